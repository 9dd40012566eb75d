/*
 * Edits one team training plan and saves, publishes, archives or deletes it. The constructor finds
 * the plan, fills m_editing and the fields from it and builds the form once; rebuild() refreshes
 * only the reminders, so typed text survives provider changes. m_editing holds the programme and
 * showRows() draws it. Save, archive and delete run through runPlanAction(), which locks the
 * buttons and reports failures, and the caller leaves the page on success. Reminders are stored at
 * once, apart from the save. Coroutines copy m_alive before waiting and test it before touching
 * the screen again.
 */
#include "presentation/screens/planner/training_plan_editor_screen.h"

#include "core/network/error_text.h"
#include "presentation/widgets/foundation/detached_task.h"

#include "presentation/helpers/mnemonic_text.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_strategies.h"
#include "data/services/team/training_plan_service.h"
#include "domain/planning/plan_outlines.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/planner/plan_item_row.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/planner/strategy_picker_sheet.h"
#include "presentation/widgets/plans/plan_block_sheet.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_step_sheet.h"
#include "presentation/widgets/plans/plan_step_staging.h"

#include "core/async/unhandled_error.h"
#include "core/ids.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"
#include "core/text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <any>
#include <string_view>

namespace velmora {

namespace {

// The calendar-note glyph that heads the plan's actions.
constexpr char32_t kEventNoteGlyph = 0xE616;

// Set on the bottom bar's buttons that show the save ring in place of their label.
constexpr const char* kShowsRing = "showsSaveRing";

constexpr char32_t kAlarmGlyph = 0xE855;
// The sheet's answer for "Pick date & time".
constexpr int64_t kCustomTime = -1;

QString trainingEditorError(std::exception_ptr error)
{
    return userErrorText(error);
}

// The button shows a glyph only, so its name serves as both the tooltip and the text a screen
// reader speaks.
QToolButton* trainingIconButton(char32_t glyph, const QString& name, int size, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(iconOfGlyph(glyph, currentTheme().scheme.onSurfaceVariant, size));
    button->setIconSize(QSize(size, size));
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

} // namespace

TrainingPlanEditorScreen::TrainingPlanEditorScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> id, std::optional<QString> copy,
    std::optional<DateTime> date, QWidget* parent)
    : PlannerPage(container, router, QStringLiteral("TrainingPlanEditorScreen"), parent)
    , m_copy(std::move(copy))
    , m_scheduled(std::move(date))
{
    // Made first, since loadPlan() fills it and buildForm() draws from it. The list does not exist
    // yet, so a pointer to the m_list member is passed and not the list itself. The lambda writes
    // this->container() because the constructor's parameter hides the method of that name.
    m_editing = makePlannerEditing<TrainingPlanItem>(this, m_alive,
        &TrainingPlanEditorScreen::addStrategies, &TrainingPlanEditorScreen::showRows,
        &TrainingPlanEditorScreen::m_list,
        [this] { return this->container().read(planRosterProvider); });
    watch(teamStrategiesProvider);
    // Watched so that the members' positions are loaded by the time a block sheet opens.
    watch(planRosterProvider);
    // The plan is looked up once, in the list as it stands now: a copy is made of the stored
    // plan, never of edits elsewhere.
    if (id)
        loadPlan(*id, true);
    else if (m_copy)
        loadPlan(*m_copy, false);
    // Has to follow loadPlan(), which sets m_loaded. A new plan or a copy has no stored id to look
    // reminders up by.
    if (m_loaded)
        watch(planRemindersProvider(m_loaded->id()));
    // Comes last because it reads the mode, the schedule and the loaded name, description and
    // objectives.
    buildForm();
}

// The flag is shared with the coroutines still waiting, so they can read it after the screen
// itself is gone.
TrainingPlanEditorScreen::~TrainingPlanEditorScreen()
{
    *m_alive = false;
}

// Leaves the form alone: rebuilding the fields here would throw away unsaved input whenever the
// team's plays or roster change.
void TrainingPlanEditorScreen::rebuild()
{
    showReminders();
}

// Goes by what was found for an id, but by what was asked for a copy. An id that matches no plan
// leaves m_loaded empty and counts as fresh; a copy counts as a copy even if its source was not
// found.
TrainingPlanEditorScreen::Mode TrainingPlanEditorScreen::mode() const
{
    return m_loaded ? Mode::edit : m_copy ? Mode::copy : Mode::fresh;
}

// Changes the value and its display together. It needs m_schedule, so the constructor and
// loadPlan() set m_scheduled directly and buildForm() shows it.
void TrainingPlanEditorScreen::setSchedule(std::optional<DateTime> at)
{
    m_scheduled = std::move(at);
    m_schedule->showSchedule(m_scheduled);
}

// The range starts at `now` itself, so no past moment is offered. From 9:00 on 1 June it runs to
// 9:00 on 1 June of the next year, or on 31 May if a leap day lies between.
std::pair<DateTime, DateTime> TrainingPlanEditorScreen::reminderBounds(const DateTime& now)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(now.millisecondsSinceEpoch());
    // Calendar days, so that a change of daylight-saving time keeps the wall-clock time.
    return { now, DateTime::fromMillisecondsSinceEpoch(at.addDays(365).toMSecsSinceEpoch()) };
}

// Whole hours by integer division: the offered 60, 120 and 1440 minutes read as 1, 2 and 24, and
// 90 would read as 1.
QString TrainingPlanEditorScreen::reminderOffsetText(int64_t offsetMinutes)
{
    return plannerText(
        "training.reminderOffsetLabel", { { QStringLiteral("n"), offsetMinutes / 60 } });
}

// Takes over the content of a stored plan. With `edit` the plan itself is kept in m_loaded too,
// which is what makes the later save update it; without it, only the content is taken and saving
// makes a new plan.
void TrainingPlanEditorScreen::loadPlan(const QString& planId, bool edit)
{
    // A list not loaded yet, or failed, opens the form empty (as a new plan).
    const auto plans = container().read(trainingPlansProvider);
    if (!plans.hasValue())
        return;
    // Points into the value held by `plans`, so it is used only while that local lives; everything
    // kept is copied out.
    const TrainingPlan* found = nullptr;
    for (const TrainingPlan& plan : *plans.value()) {
        if (plan.id() == planId) {
            found = &plan;
            break;
        }
    }
    if (!found)
        return;
    // The stored schedule replaces a date given by the route. A copy does not inherit the schedule
    // and keeps the route's date, if there was one.
    if (edit) {
        m_loaded = *found;
        m_scheduled = found->scheduledAt();
    }
    m_type = found->type();
    // Rows are later found, replaced and removed by uid, so each item goes through withIdentity()
    // before it becomes a row.
    std::vector<TrainingPlanItem> items;
    for (const TrainingPlanItem& item : found->items())
        items.push_back(item.withIdentity());
    // The outline is made from the plan with the identified items. Taken from *found, its steps
    // would lack the uids just given.
    const TrainingPlan identified = found->copyWith({ .items = items });
    m_editing->setRows(rowsOf(TrainingPlanOutline::outline(identified)));
    m_objectives = found->objectives();
    m_loadedName = found->name();
    m_loadedDescription = found->description();
}

// Runs once, after loading. The order inside matters: widgets start from the loaded values, and
// showRows() needs the list, the empty hint and the heading in place.
void TrainingPlanEditorScreen::buildForm()
{
    setTitle(mode() == Mode::edit  ? plannerText("training.editPlanTitle")
            : mode() == Mode::copy ? plannerText("training.planCopyTitle")
                                   : plannerText("training.newTrainingPlan"));
    // Duplicate, archive and delete act on a stored plan, so a new plan or a copy gets no menu and
    // m_menu stays null.
    if (m_loaded) {
        m_menu = new ItemActionsButton(plannerText("fieldEditor.moreOptions"));
        m_menu->setObjectName(QStringLiteral("trainingPlanActions"));
        m_menu->setAccessibleName(plannerText("fieldEditor.moreOptions"));
        m_menu->setHeader(
            m_loaded->name().isEmpty() ? plannerText("training.trainingPlan") : m_loaded->name(),
            displayName(m_loaded->status()));
        m_menu->setHeaderLeading([] {
            auto* icon = new IconLabel(kEventNoteGlyph, 24);
            icon->setColor(currentTheme().scheme.onSurfaceVariant);
            return icon;
        });
        std::vector<ItemAction> actions { { .id = QStringLiteral("duplicate"),
            .icon = ShellIcons::contentCopy,
            .label = plannerText("training.duplicatePlan") } };
        // Archiving is offered for a published plan only; a draft or an already archived one has
        // just duplicate and delete.
        if (m_loaded->status() == TrainingPlanStatus::published) {
            actions.push_back({ .id = QStringLiteral("archive"),
                .icon = ShellIcons::archive,
                .label = plannerText("training.archivePlan") });
        }
        actions.push_back({ .id = QStringLiteral("delete"),
            .icon = ShellIcons::deleteIcon,
            .label = plannerText("training.deletePlan"),
            .destructive = true });
        m_menu->setActions(std::move(actions));
        m_menu->onSelected([this](const QString& id) {
            // setSaving() disables the menu as well; this also stops a choice that still arrives
            // while a request is running.
            if (m_saving)
                return;
            if (id == QStringLiteral("duplicate")) {
                // Through the door: a team that lost its owner or locked keys open no copy.
                openNewTeamPlan(this, container(), router(), { .copyOf = m_loaded->id() });
            } else if (id == QStringLiteral("archive")) {
                // A slot cannot await, so the task is let go here; confirmArchive() reports its
                // own outcome.
                confirmArchive().then(plannerIgnore);
            } else if (id == QStringLiteral("delete")) {
                confirmDelete().then(plannerIgnore);
            }
        });
        addActionWidget(m_menu);
    }

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("trainingPlanEditor"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget(centred);
    // In a wide window the form stops growing at 720 pixels and the layout centres it in the space
    // left.
    form->setMaximumWidth(720);
    centring->addWidget(form);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    const PlanNameFields fields = addPlanNameFields(column, form, "training.planName",
        "training.planNameHint", m_loadedName, m_loadedDescription);
    m_name = fields.name;
    m_description = fields.description;
    column->addWidget(new QLabel(plannerText("training.planType"), form));
    // Writes straight to m_type, which save() reads; nothing else has to be redrawn when the type
    // changes.
    column->addWidget(new PlanTypeSegments(
        m_type, [this](TrainingPlanType type) { m_type = type; }, form));
    // The first handler opens the date picker, the second clears the schedule.
    m_schedule = new PlanScheduleField([this] { pickScheduleDate().then(plannerIgnore); },
        [this] { setSchedule(std::nullopt); }, form);
    column->addWidget(m_schedule);
    // Shows the date from the route or the loaded plan, which was set before this field existed.
    m_schedule->showSchedule(m_scheduled);
    // Reminders belong to a stored plan's id, so a plan not yet saved has no card for them and
    // m_reminderRows stays null.
    if (m_loaded)
        column->addWidget(buildRemindersCard(form));

    m_objectiveCard = new PlanObjectivesCard(m_objectives, form);
    column->addWidget(m_objectiveCard);

    const PlanProgramme programme = addPlanProgramme<TrainingPlanItem>(
        column, form, *m_editing, [this] { addStrategies().then(plannerIgnore); },
        plannerText("training.noStrategiesYet"));
    m_list = programme.list;
    m_noSteps = programme.noSteps;
    m_heading = programme.heading;
    // Only now are m_list, m_noSteps and m_heading set, and showRows() uses all three without
    // testing them.
    showRows();
    column->addStretch(1);
    scroll->setWidget(centred);
    // Only the form scrolls. The action bar goes into the outer column below it, so the save
    // buttons stay in view however long the programme is.
    pageColumn->addWidget(scroll, 1);
    buildActionBar(pageColumn, page);
    setBody(page);
}

// Chooses the buttons by the stored status. A new plan, a copy or a draft gets "save draft" and
// "save and publish"; a published or archived plan gets a single save that keeps its status.
void TrainingPlanEditorScreen::buildActionBar(QVBoxLayout* column, QWidget* page)
{
    const AppTheme& theme = currentTheme();
    auto* bar = new QFrame(page);
    bar->setObjectName(QStringLiteral("trainingPlanActionBar"));
    // The rule names the bar's object name so that the background and border do not spread to the
    // labels and buttons inside it.
    bar->setStyleSheet(
        QStringLiteral("#trainingPlanActionBar { background: %1;"
                       " border-top: 1px solid %2; }")
            .arg(theme.scheme.surfaceContainerHigh.name(), theme.scheme.outlineVariant.name()));
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(16, 10, 16, 12);
    rows->setSpacing(8);
    const bool published = m_loaded && m_loaded->status() == TrainingPlanStatus::published;
    auto* hint = new QHBoxLayout;
    auto* eye
        = new IconLabel(published ? ShellIcons::visibility : ShellIcons::visibilityOff, 16, bar);
    eye->setColor(theme.scheme.onSurfaceVariant);
    hint->addWidget(eye, 0, Qt::AlignTop);
    hint->addWidget(plannerMuted(plannerText(published ? "training.publishedVisibilityHint"
                                                       : "training.draftVisibilityHint"),
                        bar),
        1);
    rows->addLayout(hint);
    const QString filled
        = QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px;"
                         " padding: 10px; font-weight: 600; }"
                         " QPushButton:disabled { background: %3; }")
              .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name(),
                  theme.scheme.outline.name());
    // This button is transparent, so its text stands on the bar's own background, and that is the
    // colour the text is matched against.
    const QString outlined
        = QStringLiteral("QPushButton { background: transparent; color: %1; border-radius: 10px;"
                         " border: 1px solid %2; padding: 10px; font-weight: 600; }"
                         " QPushButton:disabled { color: %2; }")
              .arg(Tones::readableOn(theme.scheme.primary, { theme.scheme.surfaceContainerHigh })
                       .name(),
                  theme.scheme.outline.name());
    // Captures by reference, which holds because it is called only inside this method. The click
    // handler within outlives the method and so takes `this` and the status by value.
    const auto button = [&](const char* key, const char* kind, TrainingPlanStatus status) {
        // "&" is a shortcut mark in a button's text: doubled, it shows as itself.
        const QString text = plannerText(key);
        auto* b = new QPushButton(mnemonicSafe(text), bar);
        // The accessible name takes the text before the "&" is doubled, so a screen reader does
        // not meet the second one.
        b->setAccessibleName(text);
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("buttonKind", QString::fromLatin1(kind));
        // Compared as text: == on two const char* would compare addresses. The string_view below
        // serves the same end.
        b->setStyleSheet(QLatin1String(kind) == QLatin1String("outlined") ? outlined : filled);
        QObject::connect(b, &QPushButton::clicked, this, [this, status] {
            if (!m_saving)
                save(status).then(plannerIgnore);
        });
        // Save and Save Draft show the ring while saving; Save & Publish keeps its label.
        b->setProperty(kShowsRing, std::string_view(key) != "training.saveAndPublish");
        // setSaving() goes through this list to lock the buttons and show their ring.
        m_barButtons.push_back(b);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Passing the stored status along means that saving an archived plan does not publish it, and
    // that saving a published one does not turn it back into a draft.
    if (m_loaded && m_loaded->status() != TrainingPlanStatus::draft) {
        buttons->addWidget(button("training.save", "filled", m_loaded->status()), 1);
    } else {
        buttons->addWidget(button("training.saveDraft", "outlined", TrainingPlanStatus::draft), 1);
        buttons->addWidget(
            button("training.saveAndPublish", "filled", TrainingPlanStatus::published), 1);
    }
    rows->addLayout(buttons);
    column->addWidget(bar);
}

QWidget* TrainingPlanEditorScreen::buildRemindersCard(QWidget* form)
{
    const AppTheme& theme = currentTheme();
    auto* card = new QFrame(form);
    card->setObjectName(QStringLiteral("planReminders"));
    card->setStyleSheet(
        QStringLiteral("#planReminders { border: 1px solid %1; border-radius: 10px; }")
            .arg(theme.scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    auto* alarm = new IconLabel(kAlarmGlyph, 18, card);
    alarm->setColor(theme.scheme.onSurfaceVariant);
    header->addWidget(alarm);
    header->addWidget(plannerHeading(plannerText("training.reminders"), card), 1);
    m_addReminder = plannerTextButton(plannerText("general.add"), card);
    m_addReminder->setIcon(iconOfGlyph(ShellIcons::add, theme.accentText(), 18));
    m_addReminder->setObjectName(QStringLiteral("addReminder"));
    m_addReminder->setAccessibleName(plannerText("general.add"));
    QObject::connect(m_addReminder, &QPushButton::clicked, this,
        [this] { showAddReminderSheet().then(plannerIgnore); });
    header->addWidget(m_addReminder);
    column->addLayout(header);
    m_reminderRows = new QVBoxLayout;
    m_reminderRows->setContentsMargins(26, 0, 0, 0);
    m_reminderRows->setSpacing(2);
    column->addLayout(m_reminderRows);
    // showReminders() uses m_addReminder, m_reminderRows and m_reminders, so it can run only once
    // all three are set.
    m_reminders = card;
    showReminders();
    return card;
}

// Clears the rows and lists them again from the provider. rebuild() calls this for every kind of
// plan, so it returns at once where there is no reminders card.
void TrainingPlanEditorScreen::showReminders()
{
    if (!m_reminderRows || !m_loaded)
        return;
    // takeAt() hands over the layout item but not its widget, so both are dealt with. The widget
    // is hidden at once and deleted later, because the refresh may stem from a click on that very
    // row's button.
    while (QLayoutItem* item = m_reminderRows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // While loading or after a failed read the card lists nothing; adding stays possible.
    const auto listed = container().read(planRemindersProvider(m_loaded->id()));
    const std::vector<PlanReminder> reminders
        = listed.hasValue() ? *listed.value() : std::vector<PlanReminder> {};
    // A plan takes up to five reminders from here: with four listed the button still works, with
    // five it is off until one is cancelled.
    m_addReminder->setEnabled(reminders.size() < 5);
    const QString planId = m_loaded->id();
    for (const PlanReminder& reminder : reminders) {
        auto* row = new QWidget(m_reminders);
        row->setObjectName(QStringLiteral("planReminderRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* when = new QLabel(planScheduleText(reminder.remindAt), row);
        when->setTextFormat(Qt::PlainText);
        texts->addWidget(when);
        // Only a reminder set relative to the schedule has an offset; one set for a picked time
        // shows that time alone.
        if (reminder.offsetMinutes)
            texts->addWidget(plannerMuted(reminderOffsetText(*reminder.offsetMinutes), row));
        line->addLayout(texts, 1);
        auto* cancel
            = trainingIconButton(ShellIcons::close, plannerText("general.cancel"), 16, row);
        // The handler keeps the container, plan id and reminder id by value, because `reminder`
        // refers to a local list that is gone by the time of the click.
        state::ProviderContainer* held = &container();
        // A failed cancel is the application's to report; the entry stays.
        QObject::connect(cancel, &QToolButton::clicked, cancel, [held, planId, id = reminder.id] {
            runToGlobalHandler(
                held->notifier(planReminderActionsProvider(planId))->cancelReminder(id));
        });
        line->addWidget(cancel);
        m_reminderRows->addWidget(row);
        // A widget created under a parent already on screen starts hidden, so a row added by a
        // later refresh has to be shown.
        row->show();
    }
}

// Redraws the whole programme from m_editing, which calls this after its changes; buildForm()
// calls it once for the first display.
void TrainingPlanEditorScreen::showRows()
{
    PlanOutlineList* list = m_list;
    auto* editing = m_editing.get();
    showPlanRows<TrainingPlanItem>(
        *list, editing->rows(),
        [](const TrainingPlanItem& item) { return item.estimatedMinutes(); },
        [this, list, editing](const TrainingPlanItem& item, int position) {
            // The handlers keep the uid and not the position, because positions shift: after the
            // row at index 1 is removed, the one at 3 is at 2. The index is looked up at the
            // moment of removal.
            const QString uid = item.uid();
            return new PlanItemRow(container(), item, position, list,
                { .edit =
                        [this, uid](std::optional<PlanStepField> field) {
                            editItem(uid, field).then(plannerIgnore);
                        },
                    .remove = [editing, uid] { editing->removeRow(editing->stepIndexOf(uid)); } });
        });
    // The empty hint goes by all rows, the heading by steps alone.
    m_noSteps->setVisible(editing->rows().empty());
    m_heading->setStepCount(editing->stepCount());
}

// The one switch for a running request. m_saving turns away clicks that still come through, and
// the disabled buttons and menu show the state.
void TrainingPlanEditorScreen::setSaving(bool saving)
{
    m_saving = saving;
    for (QPushButton* button : m_barButtons) {
        if (button->property(kShowsRing).toBool())
            setButtonBusy(button, saving, kSaveRingDiameter, kSaveRingStroke);
        // Set after the ring so that the enabled state is decided here, for buttons with a ring
        // and without.
        button->setEnabled(!saving);
    }
    if (m_menu)
        m_menu->setEnabled(!saving);
}

// Offers the team's active plays in a picker, adds the chosen ones with starting values, and opens
// the sheet when just one was added. intoBlock is passed on to insertItems() to say where they go.
Task<void> TrainingPlanEditorScreen::addStrategies(std::optional<QString> intoBlock)
{
    const auto alive = m_alive;
    const auto listed = container().read(teamStrategiesProvider);
    const std::vector<TeamStrategy> shared
        = listed.hasValue() ? *listed.value() : std::vector<TeamStrategy> {};
    // A list still loading or failed was read as empty above, so it ends in this message too.
    if (shared.empty()) {
        showAppSnackBar(
            this, AppSnackKind::info, plannerText("training.noTeamStrategiesAvailable"));
        co_return;
    }
    QSet<QString> inPlan;
    for (const TrainingPlanItem& item : m_editing->strategyItems())
        inPlan.insert(item.teamStrategyId());
    // The active plays, those already in the plan shown but not offered for ticking.
    std::vector<TeamStrategy> candidates;
    std::vector<StrategyPickerSheet::Offer> offers;
    bool anyNew = false;
    for (const TeamStrategy& record : shared) {
        if (record.status() != TeamStrategyStatus::active)
            continue;
        const bool already = inPlan.contains(record.id());
        anyNew = anyNew || !already;
        // Both lists grow in the same step, so index i means the same play in each. The picker
        // gets only the offers and answers with indexes, which are looked up in `candidates`
        // below.
        candidates.push_back(record);
        offers.push_back({ .id = record.id(), .inPlan = already });
    }
    // With three active plays all in the plan there is nothing left to tick, so a message takes
    // the place of the picker.
    if (!anyNew) {
        showAppSnackBar(
            this, AppSnackKind::info, plannerText("training.allStrategiesAlreadyAdded"));
        co_return;
    }
    const std::optional<std::vector<int>> chosen
        = co_await StrategyPickerSheet::pick(this, container(), std::move(offers));
    // The screen's life is tested first. Closing the picker and confirming with nothing ticked
    // both leave the plan as it was.
    if (!*alive || !chosen || chosen->empty())
        co_return;
    std::vector<TrainingPlanItem> items;
    for (int i : *chosen) {
        // Each play starts at difficulty 3 and 10 minutes with empty notes. The fresh uid lets
        // editItem() find the new row below.
        items.emplace_back(
            TrainingPlanItem::Fields { .teamStrategyId = candidates[std::size_t(i)].id(),
                .order = 0,
                .notes = {},
                .difficulty = 3,
                .estimatedMinutes = 10,
                .presetId = std::nullopt,
                .uid = randomUuidV4() });
    }
    // Has to come before editItem(), which looks the item up in m_editing by its uid.
    m_editing->insertItems(items, intoBlock);
    // One play added: its sheet opens at once for its notes, view, minutes and difficulty.
    if (items.size() == 1) {
        Task<void> editing = editItem(items.front().uid());
        co_await editing;
    }
}

// Opens the sheet on a copy of the item and writes the result back by uid when it closes. The uid
// is a parameter by value, so it stays valid while the sheet is open.
Task<void> TrainingPlanEditorScreen::editItem(QString uid, std::optional<PlanStepField> focus)
{
    const auto alive = m_alive;
    const std::optional<TrainingPlanItem> item = m_editing->itemOf(uid);
    if (!item)
        co_return;
    Task<std::optional<PlanItemSheet::Result>> opening
        = PlanItemSheet::show(this, container(), *item, focus);
    const std::optional<PlanItemSheet::Result> edited = co_await opening;
    if (!edited || !*alive)
        co_return;
    const int at = m_editing->replaceItem(uid, edited->item);
    // A negative index means the row no longer exists. The result is then dropped, and no
    // duplicate is made either.
    if (at < 0 || !edited->duplicate)
        co_return;
    // The uid is emptied so that withIdentity() gives a new one; sharing it would leave two rows
    // that lookups by uid cannot tell apart. The copy carries the edits just made and goes
    // directly below: an item at 4 gets its duplicate at 5.
    const TrainingPlanItem copy = edited->item.copyWith({ .uid = QString() }).withIdentity();
    m_editing->insertRowAt(at + 1, PlanOutlineEditing<TrainingPlanItem>::stepRowOf(copy));
}

// The picker opens on the current schedule, or on now if there is none.
Task<void> TrainingPlanEditorScreen::pickScheduleDate()
{
    const auto alive = m_alive;
    const DateTime now = DateTime::now();
    const auto [first, last] = planScheduleBounds(now);
    const std::optional<DateTime> picked
        = co_await pickPlanSchedule(this, m_scheduled.value_or(now), first, last);
    // A dismissed picker has to stop here: passing its empty answer on to setSchedule() would
    // clear the schedule.
    if (!*alive || !picked)
        co_return;
    setSchedule(picked);
}

// Checks the name and team, then builds the plan from the form and stores it with the given
// status. The page closes only on success, so after a failure the input is still there to try
// again.
Task<void> TrainingPlanEditorScreen::save(TrainingPlanStatus status)
{
    const auto alive = m_alive;
    const QString name = trimText(m_name->text());
    // Tested after trimming, so a name of spaces alone is turned away as well.
    if (name.isEmpty()) {
        showAppSnackBar(this, AppSnackKind::warning, plannerText("training.pleaseEnterPlanName"));
        co_return;
    }
    const auto teamValue = container().read(currentTeamProvider);
    // Two layers are folded into one: whether the provider has loaded, and whether the user has a
    // team. Either lacking gives an empty `team`.
    const std::optional<Team> team
        = teamValue.hasValue() ? *teamValue.value() : std::optional<Team> {};
    if (!team)
        co_return;
    // The lambda runs inside runPlanAction()'s try block. It is no coroutine itself: it reads the
    // form at once and returns the task of savePlan(), so it does not use `this` after a wait.
    Task<bool> saving = runPlanAction(
        [this, name, status, team] {
            const std::optional<QString> userId = container().read(currentUserIdProvider);
            // Thrown so that being signed out reaches the user through the same failure message as
            // a refused request.
            if (!userId)
                throw StateError(QStringLiteral("Not signed in"));
            const GskState keys = container().read(gskManagerProvider);
            // The key manager's version counts only if it belongs to this team and is above zero;
            // otherwise the team's own record decides. With the manager at 4 and the record at 3
            // the plan gets 4, but if the manager holds another team's keys it gets 3.
            const int64_t version = keys.teamId == team->id() && keys.gskVersion > 0
                ? keys.gskVersion
                : team->gskVersion();
            const DateTime now = DateTime::now().toUtc();
            // A loaded plan is the base, so whatever the form does not edit is carried over. A new
            // plan or a copy starts from createNewPlan() and so does not overwrite the plan it
            // came from.
            const TrainingPlan base = m_loaded ? *m_loaded
                                               : container()
                                                     .read(trainingPlanServiceProvider)
                                                     ->createNewPlan(*userId, version, team->id());
            const bool publishing = status == TrainingPlanStatus::published;
            // A field left out of copyWith() keeps the base's value, so removing a date takes an
            // explicit clear(). Without it, a schedule cleared in the form would come back from
            // the stored plan.
            TrainingPlan plan = base.copyWith({ .name = name,
                .description = trimText(m_description->toPlainText()),
                .objectives = m_objectiveCard->objectives(),
                .type = m_type,
                .status = status,
                .scheduledAt
                = m_scheduled ? CopyArg<DateTime>(*m_scheduled) : CopyArg<DateTime>::clear(),
                .publishedAt = publishing ? CopyArg<DateTime>(now) : CopyArg<DateTime>::clear(),
                .gskVersion = version });
            // copyWith() above did not touch the items; the edited steps and sections enter the
            // plan here.
            plan = TrainingPlanOutline::withOutline(plan, m_editing->outline());
            return container().notifier(trainingPlanActionsProvider)->savePlan(plan);
        },
        "training.failedToSave");
    const bool saved = co_await saving;
    if (!saved || !*alive)
        co_return;
    // Shown on the window and not on this page, which is popped right after.
    showAppSnackBar(window(), AppSnackKind::success,
        plannerText(status == TrainingPlanStatus::published ? "training.planPublished"
                                                            : "training.draftSaved"));
    router().pop();
}

// Runs one request with the buttons locked and answers true only if it succeeded and the screen
// still stands. `action` is taken by value so that its captures live until the request ends.
// failedKey is a bare pointer read after the wait; the callers pass literals.
Task<bool> TrainingPlanEditorScreen::runPlanAction(
    std::function<Task<void>()> action, const char* failedKey)
{
    const auto alive = m_alive;
    setSaving(true);
    // Kept for later so that success and failure both pass the test for a closed screen and the
    // unlocking below.
    std::exception_ptr failure;
    try {
        // A request that cannot even be made (signed out) fails like a refused one.
        Task<void> running = action();
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    // Here false says only that nothing more may be done on this screen; the request itself may
    // have gone through.
    if (!*alive)
        co_return false;
    setSaving(false);
    if (failure) {
        showAppSnackBar(this, AppSnackKind::error,
            plannerText(failedKey, { { QStringLiteral("error"), trainingEditorError(failure) } }));
        co_return false;
    }
    co_return true;
}

// Asks first and locks the buttons only once the answer is yes.
Task<void> TrainingPlanEditorScreen::confirmArchive()
{
    const auto alive = m_alive;
    if (!m_loaded)
        co_return;
    ConfirmRequest request;
    request.title = plannerText("training.archivePlan");
    request.message = plannerText("training.archivePlanWarning");
    request.confirmLabel = plannerText("general.archive");
    request.icon = ShellIcons::archive;
    const bool sure = co_await showConfirm(this, std::move(request));
    if (!sure || !*alive)
        co_return;
    // The id and the container are taken as locals, so the request does not reach back into the
    // screen.
    const QString id = m_loaded->id();
    state::ProviderContainer* held = &container();
    Task<bool> archiving = runPlanAction(
        [held, id] { return held->notifier(trainingPlanActionsProvider)->archivePlan(id); },
        "training.failedToArchive");
    const bool archived = co_await archiving;
    if (!archived || !*alive)
        co_return;
    showAppSnackBar(window(), AppSnackKind::success, plannerText("training.planArchived"));
    router().pop();
}

// Runs like confirmArchive(), but with a destructive confirmation and a different way out of the
// page.
Task<void> TrainingPlanEditorScreen::confirmDelete()
{
    const auto alive = m_alive;
    if (!m_loaded)
        co_return;
    ConfirmRequest request;
    request.title = plannerText("training.deletePlan");
    request.message = plannerText("training.deletePlanWarning");
    request.confirmLabel = plannerText("general.delete");
    request.icon = ShellIcons::deleteIcon;
    request.isDestructive = true;
    const bool sure = co_await showConfirm(this, std::move(request));
    if (!sure || !*alive)
        co_return;
    const QString id = m_loaded->id();
    state::ProviderContainer* held = &container();
    Task<bool> deleting = runPlanAction(
        [held, id] { return held->notifier(trainingPlanActionsProvider)->deletePlan(id); },
        "training.failedToDeletePlan");
    const bool deleted = co_await deleting;
    if (!deleted || !*alive)
        co_return;
    showAppSnackBar(window(), AppSnackKind::success, plannerText("training.planDeleted"));
    // A plain pop() could land on the page of the plan just deleted, so its path is passed along
    // with that of the list. The id is encoded to match the path as one segment.
    leaveDeleted(router(),
        QStringLiteral("/training-plans/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
        QStringLiteral("/training-plans"));
}

// Asks in up to two steps: a sheet offers fixed offsets or a time of one's own, and the latter
// opens the date picker. The sheet answers with minutes before the session, or with kCustomTime.
Task<void> TrainingPlanEditorScreen::showAddReminderSheet()
{
    const auto alive = m_alive;
    if (!m_loaded)
        co_return;
    // The schedule as the form holds it now, saved or not.
    const std::optional<DateTime> schedule = m_scheduled;
    const AppTheme& theme = currentTheme();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reminderSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(2);
    // Adds one line to the sheet. A line without an answer is a muted note, and tapping it does
    // nothing.
    const auto choice = [&](char32_t glyph, const QString& text, std::optional<int64_t> answer) {
        auto* line = new PlanTapCard(
            text,
            [content, answer] {
                // The value goes out as int64_t, the exact type any_cast asks for below; an int
                // here would make that cast throw.
                if (answer)
                    popModalOf(content, std::any(*answer));
            },
            content);
        line->setStyleSheet(QString());
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(8, 10, 8, 10);
        auto* icon = new IconLabel(glyph, 20, line);
        icon->setColor(answer ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant);
        row->addWidget(icon);
        auto* label = answer ? new QLabel(text, line) : plannerMuted(text, line);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label, 1);
        column->addWidget(line);
    };
    // An offset counts back from the schedule, so without one a note takes the place of the three
    // choices. One day is 24 * 60 = 1440 minutes.
    if (schedule) {
        choice(ShellIcons::schedule, plannerText("training.reminderOneHourBefore"), 60);
        choice(ShellIcons::schedule, plannerText("training.reminderTwoHoursBefore"), 120);
        choice(ShellIcons::schedule, plannerText("training.reminderOneDayBefore"), 1440);
    } else {
        choice(ShellIcons::info, plannerText("training.scheduleFirstForOffsets"), std::nullopt);
    }
    choice(ShellIcons::calendarToday, plannerText("training.reminderCustomTime"), kCustomTime);
    const std::any answer = co_await showAppSheet(this, content);
    // A sheet closed without a choice gives an empty answer, which must not reach the cast.
    if (!*alive || !answer.has_value())
        co_return;
    const int64_t offset = std::any_cast<int64_t>(answer);
    // Either the offset or the picked time is passed to addReminder(), with the other left empty.
    if (offset != kCustomTime) {
        Task<void> adding = addReminder(offset, std::nullopt);
        co_await adding;
        co_return;
    }
    const DateTime now = DateTime::now();
    const auto [first, last] = reminderBounds(now);
    // Opens on the session's own time if it has one, as a reminder is likely to lie near it.
    const std::optional<DateTime> picked
        = co_await pickPlanSchedule(this, schedule.value_or(now), first, last);
    if (!*alive || !picked)
        co_return;
    Task<void> adding = addReminder(std::nullopt, picked);
    co_await adding;
}

// Stores one reminder and tells the result. It does not draw the new row: the watch on the plan's
// reminders leads to rebuild(), which lists them again.
Task<void> TrainingPlanEditorScreen::addReminder(
    std::optional<int64_t> offsetMinutes, std::optional<DateTime> remindAt)
{
    const auto alive = m_alive;
    if (!m_loaded)
        co_return;
    bool added = false;
    try {
        // Sends the schedule as it stands in the form, so an offset works with a date that has not
        // been saved yet.
        Task<bool> adding
            = container()
                  .notifier(planReminderActionsProvider(m_loaded->id()))
                  ->addReminder(offsetMinutes, remindAt, m_scheduled, m_loaded->teamId());
        added = co_await adding;
    } catch (...) {
        // An exception is treated like an answer of false, so both end in the same message below.
        added = false;
    }
    if (!*alive)
        co_return;
    // Nothing stored (signed out, no schedule for an offset) is no success either.
    showAppSnackBar(this, added ? AppSnackKind::success : AppSnackKind::error,
        plannerText(added ? "training.reminderAdded" : "training.reminderFailed"));
}

// Called from the personal planner's registerRoutes(). The route's query tells whether to edit,
// copy or start fresh, and may bring a date for the schedule.
void TrainingPlanEditorScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("training-plan-edit"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            const PlanEditorQuery query = PlanEditorQuery::of(arguments);
            return new TrainingPlanEditorScreen(
                router.container(), router, query.id, query.copy, query.date, parent);
        });
}

} // namespace velmora
