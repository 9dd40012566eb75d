/*
 * Builds a form for a new, copied or existing personal plan and saves or deletes it through the
 * plans provider. The constructor loads the source plan into members, then buildForm() creates
 * widgets from them; from there on the outline lives in m_editing and showRows() draws it. The
 * texts and objectives are read back from their widgets on saving, while type and date are written
 * to members as they change. Dialogs and saves are coroutines that copy m_alive first and test it
 * after waiting, before they touch the screen.
 */
#include "presentation/screens/planner/personal_plan_editor_screen.h"

#include "core/network/error_text.h"
#include "presentation/widgets/foundation/one_line_label.h"

#include "data/providers/auth_provider.h"
#include "data/providers/planner/personal_plan_providers.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/services/planner/personal_plan_service.h"
#include "domain/planning/plan_outlines.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/planner/plan_item_row.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/planner/strategy_picker_sheet.h"
#include "presentation/widgets/plans/plan_block_sheet.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_step_sheet.h"
#include "presentation/widgets/plans/plan_step_staging.h"

#include "core/ids.h"
#include "core/state/provider_container.h"
#include "core/text.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

QString planEditorError(std::exception_ptr error)
{
    return userErrorText(error);
}

// The play picker: the ticked entries in the order offered, none when dismissed.
Task<std::optional<MetadataList>> pickPlays(
    QWidget* context, state::ProviderContainer& container, MetadataList offered)
{
    // Offers are built in the order of offered, so the picker's numbers are indexes into that
    // list. With A, B and C offered, the ticks 0 and 2 give A and C.
    std::vector<StrategyPickerSheet::Offer> offers;
    for (const StrategyMetadata& play : offered)
        offers.push_back({ .id = play.id(), .name = play.name(), .activityId = play.activityId() });
    const std::optional<std::vector<int>> ticked
        = co_await StrategyPickerSheet::pick(context, container, std::move(offers));
    // Dismissal gives no value, while confirming without a tick gives an empty list;
    // addStrategies() does nothing in either case.
    if (!ticked)
        co_return std::nullopt;
    MetadataList chosen;
    for (int i : *ticked)
        chosen.push_back(offered[std::size_t(i)]);
    co_return chosen;
}

// One play of the programme: its number, name (or "Deleted strategy"), staging, remove and
// handle; a tap edits it without a field, a pill on its field.
QWidget* itemRow(const PersonalPlanItem& item, const std::optional<QString>& name, int position,
    PlanOutlineList* list, std::function<void()> onRemove,
    std::function<void(std::optional<PlanStepField>)> onEdit)
{
    const AppTheme& theme = currentTheme();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("planItemRow"));
    card->setStyleSheet(
        QStringLiteral("#planItemRow { border: 1px solid %1; border-radius: 10px; }")
            .arg(theme.scheme.outlineVariant.name()));
    const QString shown = name ? *name : plannerText("planner.missingStrategy");
    card->setAccessibleName(shown);
    // A tap on the row passes no field, so the sheet opens without a focus, whereas a pill below
    // passes the field it stands for. onEdit is copied into both handlers.
    QVBoxLayout* texts = addPlanStepRowParts(
        card, position, list, std::move(onRemove), [onEdit] { onEdit(std::nullopt); });
    texts->addWidget(new OneLineLabel(shown, card));
    // The staging widget works on a PlanStep, so the three values it shows are copied over from
    // the item.
    PlanStep step;
    step.notes = item.notes();
    step.difficulty = item.difficulty();
    step.minutes = item.estimatedMinutes();
    // The row is unfilled: it stands in a section's frame or on the page.
    texts->addWidget(new PlanStepStaging(step, true, std::nullopt,
        [onEdit](PlanStepField field) { onEdit(field); }, card,
        { theme.scheme.surface, theme.scaffoldBackground }));
    return card;
}

} // namespace

std::pair<DateTime, DateTime> PersonalPlanEditorScreen::scheduleBounds(const DateTime& now)
{
    return planScheduleBounds(now);
}

PersonalPlanEditorScreen::PersonalPlanEditorScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> id, std::optional<QString> copy,
    std::optional<DateTime> date, QWidget* parent)
    : PlannerPage(container, router, QStringLiteral("PersonalPlanEditorScreen"), parent)
    , m_copy(std::move(copy))
    , m_scheduled(std::move(date))
{
    // Must exist before loadPlan(), which puts the loaded rows into it. The list is passed as a
    // pointer to the member because buildForm() has not created it yet.
    m_editing = makePlannerEditing<PersonalPlanItem>(this, m_alive,
        &PersonalPlanEditorScreen::addStrategies, &PersonalPlanEditorScreen::showRows,
        &PersonalPlanEditorScreen::m_list);
    watch(strategiesMetadataCacheProvider);
    // The id takes precedence when both id and copy are given. In either case loading comes before
    // buildForm(), which reads the loaded values once to fill the fields.
    if (id)
        loadPlan(*id, true);
    else if (m_copy)
        loadPlan(*m_copy, false);
    buildForm();
}

// Waiting coroutines share ownership of the flag, so they can still read it after the screen has
// been destroyed, find false and stop.
PersonalPlanEditorScreen::~PersonalPlanEditorScreen()
{
    *m_alive = false;
}

void PersonalPlanEditorScreen::loadPlan(const QString& planId, bool edit)
{
    const auto plans = container().read(personalPlansProvider);
    if (!plans.hasValue())
        return;
    const PersonalPlan* found = nullptr;
    for (const PersonalPlan& plan : *plans.value()) {
        if (plan.id() == planId) {
            found = &plan;
            break;
        }
    }
    if (!found)
        return;
    // Only an edit keeps the source plan and takes over its date. A copy leaves m_existing empty,
    // so save() starts from a newly created plan, and its date stays the one passed to the
    // constructor.
    if (edit) {
        m_existing = *found;
        m_scheduled = found->scheduledAt();
    }
    m_type = found->type();
    std::vector<PersonalPlanItem> items;
    // Rows are later found, replaced and removed by the uid of their item, so the items go through
    // withIdentity() before the outline is made from them.
    for (const PersonalPlanItem& item : found->items())
        items.push_back(item.withIdentity());
    const PersonalPlan identified = found->copyWith({ .items = items });
    m_editing->setRows(rowsOf(PersonalPlanOutline::outline(identified)));
    // These wait in members because their widgets do not exist yet.
    m_objectives = found->objectives();
    m_loadedName = found->name();
    m_loadedDescription = found->description();
}

// Gives an empty table while the strategies have no value, and the rows then show the
// missing-strategy text.
QHash<QString, QString> PersonalPlanEditorScreen::strategyNames() const
{
    QHash<QString, QString> names;
    const auto plays = container().read(strategiesMetadataCacheProvider);
    if (plays.hasValue()) {
        for (const StrategyMetadata& play : *plays.value())
            names.insert(play.id(), play.name());
    }
    return names;
}

void PersonalPlanEditorScreen::buildForm()
{
    const AppTheme& theme = currentTheme();
    setTitle(editing() ? plannerText("planner.editPlanTitle")
            : m_copy   ? plannerText("training.planCopyTitle")
                       : plannerText("planner.newPlanTitle"));
    // The delete action exists for an edited plan alone; elsewhere m_delete is tested before use.
    if (editing()) {
        m_delete = addAction(plannerText("planner.deletePlan"), outlined(ShellIcons::deleteIcon),
            [this] { confirmDelete().then(plannerIgnore); });
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("plannerEditor"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    const PlanNameFields fields = addPlanNameFields(column, form, "planner.planName",
        "planner.planNameHint", m_loadedName, m_loadedDescription);
    m_name = fields.name;
    m_description = fields.description;

    column->addWidget(new QLabel(plannerText("training.planType"), form));
    // The choice goes straight into m_type, which save() reads, so the control itself needs no
    // pointer here.
    column->addWidget(new PlanTypeSegments(
        m_type, [this](TrainingPlanType type) { m_type = type; }, form));
    // The field gets one handler for picking a date and one for clearing it. It shows what
    // showSchedule() gives it, so both ways must call that after changing m_scheduled.
    m_schedule = new PlanScheduleField([this] { pickScheduleDate().then(plannerIgnore); },
        [this] {
            m_scheduled.reset();
            showSchedule();
        },
        form);
    column->addWidget(m_schedule);
    showSchedule();

    // From here on the card holds the objectives being edited; save() asks the card and not
    // m_objectives.
    m_objectiveCard = new PlanObjectivesCard(m_objectives, form);
    column->addWidget(m_objectiveCard);

    const PlanProgramme programme = addPlanProgramme<PersonalPlanItem>(
        column, form, *m_editing, [this] { addStrategies().then(plannerIgnore); },
        plannerText("planner.noStrategiesYet"));
    m_list = programme.list;
    m_noSteps = programme.noSteps;
    m_heading = programme.heading;
    // Needs the list, the empty text and the heading assigned just above, as showRows() uses the
    // three without a test.
    showRows();

    m_save = new QPushButton(plannerText("training.save"), form);
    m_save->setProperty("buttonKind", QStringLiteral("filled"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px;"
                       " padding: 10px; font-weight: 600; }"
                       " QPushButton:disabled { background: %3; }")
            .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name(),
                theme.scheme.outline.name()));
    QObject::connect(m_save, &QPushButton::clicked, m_save, [this] { save().then(plannerIgnore); });
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(form);
    setBody(scroll);
}

void PersonalPlanEditorScreen::showSchedule()
{
    m_schedule->showSchedule(m_scheduled);
}

void PersonalPlanEditorScreen::showRows()
{
    // The names are looked up once per call and copied into the row builders, which may run later
    // than this method.
    const QHash<QString, QString> names = strategyNames();
    PlanOutlineList* list = m_list;
    auto* editing = m_editing.get();
    showPlanRows<PersonalPlanItem>(
        *list, editing->rows(),
        [](const PersonalPlanItem& item) { return item.estimatedMinutes(); },
        [this, names, list, editing](const PersonalPlanItem& item, int position) {
            const auto name = names.constFind(item.strategyId());
            const std::optional<QString> known
                = name == names.constEnd() ? std::nullopt : std::optional<QString>(*name);
            // The handlers keep the uid and not the position: rows can be moved or removed after
            // the row was built, and the step index is worked out from the uid at the moment of
            // the click.
            const QString uid = item.uid();
            return itemRow(
                item, known, position, list,
                [editing, uid] { editing->removeRow(editing->stepIndexOf(uid)); },
                [this, uid, known](std::optional<PlanStepField> field) {
                    editItemStep(uid, known.value_or(plannerText("planner.missingStrategy")), field)
                        .then(plannerIgnore);
                });
        },
        // The play's name is looked up here: a row is kept only while it is the same.
        [names](const PersonalPlanItem& item) {
            // A missing name gives 1 and a known name twice its hash, which is even: a hash of 21
            // gives 42. The two cases can't collide, so a row is drawn anew when its strategy's
            // name appears or disappears.
            const auto name = names.constFind(item.strategyId());
            return name == names.constEnd() ? std::size_t(1) : std::size_t(qHash(*name)) * 2;
        });
    // The empty text follows the rows, while the heading counts steps. Both must be refreshed with
    // the list, or they would describe the outline before the change.
    m_noSteps->setVisible(editing->rows().empty());
    m_heading->setStepCount(editing->stepCount());
}

Task<void> PersonalPlanEditorScreen::editItemStep(
    QString uid, QString heading, std::optional<PlanStepField> field)
{
    // A copy of the shared flag in the coroutine's own frame, so the test after the sheet does not
    // go through the screen, which may be gone by then.
    const auto alive = m_alive;
    const std::optional<PersonalPlanItem> item = m_editing->itemOf(uid);
    if (!item)
        co_return;
    PlanStep step;
    step.notes = item->notes();
    step.difficulty = item->difficulty();
    step.minutes = item->estimatedMinutes();
    PlanStepSheet::Options options { .heading = std::move(heading), .step = step, .focus = field };
    const std::optional<PlanStepSheet::Result> edited
        = co_await PlanStepSheet::open(this, std::move(options));
    // The flag is tested before m_editing is used again. A dismissed sheet changes nothing.
    if (!edited || !*alive)
        co_return;
    // The row is found again by its uid: the outline may have changed meanwhile.
    const std::optional<PersonalPlanItem> now = m_editing->itemOf(uid);
    if (!now)
        co_return;
    // Starts from the item as it is now and replaces the three edited values, so its other fields
    // keep what they have at this point.
    m_editing->replaceItem(uid,
        now->copyWith({ .notes = edited->step.notes,
            .difficulty = edited->step.difficulty,
            .estimatedMinutes = edited->step.minutes }));
}

// Used in pairs around a save or a deletion: true before the wait, false after it once the screen
// is known to be alive. It blocks both buttons, so neither action can be started from them while
// the other runs.
void PersonalPlanEditorScreen::setBusy(bool busy)
{
    m_busy = busy;
    setButtonBusy(m_save, busy, kSaveRingDiameter, kSaveRingStroke);
    m_save->setEnabled(!busy);
    if (m_delete)
        m_delete->setEnabled(!busy);
}

Task<void> PersonalPlanEditorScreen::addStrategies(std::optional<QString> intoBlock)
{
    const auto alive = m_alive;
    const auto plays = container().read(strategiesMetadataCacheProvider);
    const MetadataList library = plays.hasValue() ? *plays.value() : MetadataList {};
    // An empty library and a library whose plays are all in the plan get different messages, so
    // this test comes before the filter. Strategies that have not loaded count as an empty
    // library.
    if (library.empty()) {
        showAppSnackBar(this, AppSnackKind::info, plannerText("planner.noStrategiesAvailable"));
        co_return;
    }
    // Plays already in the outline are not offered again. With A, B and C in the library and B in
    // the plan, the picker lists A and C.
    QSet<QString> inOutline;
    for (const PersonalPlanItem& item : m_editing->strategyItems())
        inOutline.insert(item.strategyId());
    MetadataList available;
    for (const StrategyMetadata& play : library) {
        if (!inOutline.contains(play.id()))
            available.push_back(play);
    }
    if (available.empty()) {
        showAppSnackBar(this, AppSnackKind::info, plannerText("planner.allStrategiesAlreadyAdded"));
        co_return;
    }
    const std::optional<MetadataList> chosen = co_await pickPlays(this, container(), available);
    if (!*alive || !chosen || chosen->empty())
        co_return;
    std::vector<PersonalPlanItem> items;
    // A new uid per item lets the editor address the row later, including in the sheet opened
    // below for a single play.
    for (const StrategyMetadata& play : *chosen) {
        items.emplace_back(PersonalPlanItem::Fields {
            .strategyId = play.id(), .order = 0, .uid = randomUuidV4() });
    }
    // The block is passed on as received; without one the choice of place is left to
    // insertItems().
    m_editing->insertItems(items, intoBlock);
    // One play added: its sheet opens at once, as in the team editor.
    if (items.size() == 1) {
        Task<void> editing
            = editItemStep(items.front().uid(), chosen->front().name(), std::nullopt);
        co_await editing;
    }
}

Task<void> PersonalPlanEditorScreen::pickScheduleDate()
{
    const auto alive = m_alive;
    // One reading of the clock serves both the bounds and the starting value for an undated plan,
    // so the two agree.
    const DateTime now = DateTime::now();
    const auto [first, last] = scheduleBounds(now);
    const DateTime initial = m_scheduled ? *m_scheduled : now;
    const std::optional<DateTime> picked = co_await pickPlanSchedule(this, initial, first, last);
    if (!*alive || !picked)
        co_return;
    // Reached with a picked date. Dismissing the picker keeps the earlier one, and removing a date
    // goes through the clear handler of the schedule field.
    m_scheduled = picked;
    showSchedule();
}

Task<void> PersonalPlanEditorScreen::save()
{
    const auto alive = m_alive;
    // The name is trimmed before the test, so a name of spaces is refused as empty. This happens
    // before setBusy(true), which leaves the buttons usable after the warning.
    const QString name = trimText(m_name->text());
    if (name.isEmpty()) {
        showAppSnackBar(this, AppSnackKind::warning, plannerText("planner.pleaseEnterPlanName"));
        co_return;
    }
    setBusy(true);
    // The exception is stored and reported after the try block, so success and failure both pass
    // the same alive test and the same setBusy(false).
    std::exception_ptr failure;
    bool saved = false;
    try {
        // A new plan needs an owner; without a signed-in user it gets PersonalPlans::localOwner.
        // An existing plan is the base itself, so what the form does not cover carries over from
        // it.
        const std::optional<QString> userId = container().read(currentUserIdProvider);
        const PersonalPlan base = m_existing
            ? *m_existing
            : container()
                  .read(personalPlanServiceProvider)
                  ->createNewPlan(userId.value_or(PersonalPlans::localOwner));
        // A removed date is passed as an explicit clear, which sets it apart from a field that is
        // left out and keeps the value of the base plan.
        PersonalPlan plan = base.copyWith({ .name = name,
            .description = trimText(m_description->toPlainText()),
            .objectives = m_objectiveCard->objectives(),
            .type = m_type,
            .scheduledAt
            = m_scheduled ? CopyArg<DateTime>(*m_scheduled) : CopyArg<DateTime>::clear() });
        // The outline is applied to the plan that already has the form's values, so the saved plan
        // carries both.
        plan = PersonalPlanOutline::withOutline(plan, m_editing->outline());
        Task<void> saving = container().notifier(personalPlansProvider)->savePlan(plan);
        co_await saving;
        saved = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // The save may have finished after the screen was closed. Its result is then left unreported,
    // since the buttons and the router belong to the screen.
    if (!*alive)
        co_return;
    setBusy(false);
    // On failure the page stays open with its input, so the save can be tried again.
    if (!saved) {
        showAppSnackBar(this, AppSnackKind::error,
            plannerText(
                "planner.failedToSave", { { QStringLiteral("error"), planEditorError(failure) } }));
        co_return;
    }
    // Shown on the window because this page is about to be popped; the error message above is
    // shown on the page, which stays. The pop comes last, as nothing here may use the screen after
    // it.
    showAppSnackBar(window(), AppSnackKind::success, plannerText("planner.planSaved"));
    router().pop();
}

Task<void> PersonalPlanEditorScreen::confirmDelete()
{
    const auto alive = m_alive;
    // Deletion needs a stored plan, and its id is read from m_existing below.
    if (!m_existing)
        co_return;
    ConfirmRequest request;
    request.title = plannerText("planner.deletePlan");
    request.message = plannerText("planner.deletePlanWarning");
    request.confirmLabel = plannerText("general.delete");
    // The confirm dialog always draws its icon: without one it showed an empty box.
    request.icon = 0xE872;
    request.isDestructive = true;
    const bool sure = co_await showConfirm(this, std::move(request));
    // Cancelling and a screen closed during the question both end here, before anything is marked
    // busy or deleted.
    if (!sure || !*alive)
        co_return;
    setBusy(true);
    // A copy of the id, used for the deletion and once more for the route after the wait.
    const QString id = m_existing->id();
    std::exception_ptr failure;
    bool deleted = false;
    try {
        Task<void> deleting = container().notifier(personalPlansProvider)->deletePlan(id);
        co_await deleting;
        deleted = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // As in save(), the screen is tested before the buttons are released, whatever the deletion
    // gave.
    if (!*alive)
        co_return;
    setBusy(false);
    if (!deleted) {
        showAppSnackBar(this, AppSnackKind::error,
            plannerText("planner.failedToDelete",
                { { QStringLiteral("error"), planEditorError(failure) } }));
        co_return;
    }
    showAppSnackBar(window(), AppSnackKind::success, plannerText("planner.planDeleted"));
    // Passes the route of the deleted plan's own page along with the planner's, so that leaving
    // does not have to end on a page whose plan is gone. The id is percent-encoded as in a path:
    // "a b" gives "/planner/a%20b".
    leaveDeleted(router(),
        QStringLiteral("/planner/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
        QStringLiteral("/planner"));
}

} // namespace velmora
