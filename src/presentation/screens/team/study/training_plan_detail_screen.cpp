/*
 * Builds the page of one team plan from provider state. The constructor sets up the watches and
 * runs the first build; after that rebuild() reads the plans, the coach flag and the play names
 * again and lays out a whole new body, ending early with a skeleton, an error or a not-found view
 * when there is no plan to show. The buttons start coroutines that can still be running after a
 * rebuild. openStrategy() and adjustSides() therefore take their parameters by value and hold a
 * stillShown() guard, which they test after waiting and before they use the page again. A changed
 * section goes out through the plan actions' notifier, not into the widgets on screen.
 */
#include "presentation/screens/team/study/training_plan_detail_screen.h"

#include "presentation/providers/team/access/team_strategy_open_flow.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "presentation/services/planner/session_sheet_action.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/planner/plan_detail_parts.h"
#include "presentation/widgets/plans/difficulty_chip.h"
#include "presentation/widgets/plans/plan_outline_view.h"
#include "presentation/widgets/plans/plan_sides_editor.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/team/study/plan_readiness_section.h"

#include "domain/planning/plan_outlines.h"
#include "domain/services/exercises/session_planner.h"

#include "data/providers/planner/session_sheet_providers.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"

#include "core/errors/error_cause.h"
#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// A badge of the header card in the container of `colour`.
QLabel* badge(const QString& text, bool bold, const QColor& colour, QWidget* parent)
{
    auto* label
        = planDetailText(text, 12, bold ? 700 : 400, currentTheme().scheme.onSurface, parent);
    // Keeps the pill on one line.
    label->setWordWrap(false);
    // setStyleSheet() replaces the whole sheet, so the rules planDetailText() set are read back
    // and put in front. Where both name the same property, the later declaration, the badge's,
    // wins.
    label->setStyleSheet(label->styleSheet()
        + QStringLiteral("%1 border-radius: 6px; padding: 2px 8px;")
              .arg(Tones::containerRules(Tones::containerOn(colour, planDetailCardGround()))));
    return label;
}

// Returns the first plan with this id, or null when there is none or the id is empty. The pointer
// leads into `plans` and is good only while that vector lives unchanged, so callers copy the plan
// before they keep it or wait.
const TrainingPlan* findPlan(const std::vector<TrainingPlan>& plans, const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    for (const TrainingPlan& plan : plans)
        if (plan.id() == id)
            return &plan;
    return nullptr;
}

} // namespace

TrainingPlanDetailScreen::TrainingPlanDetailScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString planId, QWidget* parent)
    : PlannerPage(container, router, QStringLiteral("TrainingPlanDetailScreen"), parent)
    , m_planId(std::move(planId))
{
    // Watched once for the screen's life: a holder dropped and watched afresh on each rebuild
    // would load again and rebuild again.
    watch(trainingPlansProvider);
    watch(isTeamCoachProvider);
    watch(planItemNamesProvider(m_planId));
    watch(planStudyStandingProvider(m_planId));
    watch(planRosterProvider); // loaded before a coach opens the sides sheet
    // Comes last because the build reads m_planId and the providers watched above.
    rebuildNow();
}

// Ties the route's name to a factory that takes the container from the router. An empty planId
// still builds a screen: findPlan() matches nothing for it, so the page shows the not-found view
// once the plans are there.
void TrainingPlanDetailScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("training-plan-detail"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new TrainingPlanDetailScreen(router.container(), router,
                arguments.value(QStringLiteral("planId")).toString(), parent);
        });
}

void TrainingPlanDetailScreen::rebuild()
{
    const AppTheme& theme = currentTheme();
    // Runs before any of the early returns. The actions are added again further down for a coach,
    // so without this they would pile up with each rebuild, and would stay on the bar after the
    // coach flag or the plan is gone.
    clearActions();
    const auto plans = container().read(trainingPlansProvider);
    const bool coach = container().read(isTeamCoachProvider);
    // The value is asked for before the loading state: plans still held during a reload keep the
    // page on screen, and the skeleton shows only when there is nothing to draw.
    if (!plans.hasValue()) {
        setTitle(plannerText("training.trainingPlan"));
        if (plans.isLoading()) {
            auto* group = new SkeletonGroup(this);
            auto* rows = new QVBoxLayout(group);
            rows->setContentsMargins(16, 16, 16, 16);
            for (int i = 0; i < 5; ++i)
                rows->addWidget(new Skeleton({ .height = 56, .radius = 12 }, group));
            rows->addStretch(1);
            setBody(group);
            return;
        }
        // Neither a value nor a load under way, so the load failed. Retry invalidates the
        // provider, and the watch set in the constructor brings the page back here with the new
        // state.
        auto* failed = new ErrorStateView(
            plannerText("errors.unexpected"),
            [this] { container().invalidate(trainingPlansProvider); }, plannerText("general.retry"),
            this);
        setBody(failed);
        return;
    }
    // Tells a list that loaded without this id, for which there is nothing to retry, from a list
    // that did not load.
    const TrainingPlan* found = findPlan(*plans.value(), m_planId);
    if (!found) {
        setTitle(plannerText("training.trainingPlan"));
        auto* empty = new QWidget(this);
        auto* column = new QVBoxLayout(empty);
        column->addStretch(1);
        auto* icon = new IconLabel(0xE615, 48, empty); // a crossed-out calendar
        icon->setColor(theme.scheme.onSurfaceVariant);
        column->addWidget(icon, 0, Qt::AlignCenter);
        for (QLabel* line : { planDetailText(plannerText("training.planNotFound"), 20, 600,
                                  theme.scheme.onSurface, empty),
                 planDetailText(plannerText("training.planMayBeDeleted"), 14, 400,
                     theme.scheme.onSurfaceVariant, empty) }) {
            line->setAlignment(Qt::AlignHCenter);
            column->addWidget(line);
        }
        column->addStretch(1);
        setBody(empty);
        return;
    }
    // A copy, so that the rest of the build does not hang on a pointer into the list.
    const TrainingPlan plan = *found;
    setTitle(plan.name().isEmpty() ? plannerText("training.trainingPlan") : plan.name());
    // The handlers below run long after this method has returned, so they capture this pointer and
    // the id by value. The router itself has to outlive the page's buttons.
    routing::AppRouter* at = &router();
    const QString id = plan.id();
    // The bar is the coach's; anyone reloads by the pull or F5.
    if (coach) {
        QWidget* print = addAction(
            plannerText("planner.sheet.tooltip"), 0xE415, [this] { (void)printSheet(); });
        print->setObjectName(QStringLiteral("session_sheet_button"));
        addAction(plannerText("training.duplicatePlan"), 0xE14D,
            [this, at, id] { openNewTeamPlan(this, container(), *at, { .copyOf = id }); });
        addAction(plannerText("training.editPlan"), 0xE3C9,
            [this, at, id] { editTeamPlan(this, container(), *at, id); });
    }
    const auto names = container().read(planItemNamesProvider(m_planId));

    // Pulled with the wheel or a drag at the top, or F5: the team's plans load again.
    auto* scroll = new PullRefreshArea(
        [this] {
            // The task handed back is already finished: the pull does not wait for the plans,
            // which come in through the watch.
            container().invalidate(trainingPlansProvider);
            return Task<void>::ready();
        },
        this);
    scroll->setObjectName(QStringLiteral("planDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent until setWidget() at the end hands it to the scroll area, which then owns it
    // and everything inside it.
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* list = new QWidget(page);
    // The content grows to 720 at most and the row centres it beyond that: on a page 1000 wide,
    // 140 stay free on either side.
    list->setMaximumWidth(720);
    centre->addWidget(list);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    // The header: type and status, description, date and total time.
    auto* header = planDetailCard(list);
    auto* headerRows = new QVBoxLayout(header);
    auto* badges = new QHBoxLayout;
    badges->addWidget(badge(displayName(plan.type()), true, theme.scheme.primary, header));
    // The highest surface container: a neutral one.
    badges->addWidget(
        badge(displayName(plan.status()), false, theme.scheme.onSurfaceVariant, header));
    badges->addStretch(1);
    headerRows->addLayout(badges);
    if (!plan.description().isEmpty())
        headerRows->addWidget(
            planDetailText(plan.description(), 14, 400, theme.scheme.onSurface, header));
    // The date and the minutes go on two lines where a long localised date leaves no room.
    auto* factsRow = new QWidget(header);
    factsRow->setObjectName(QStringLiteral("planDetailFacts"));
    auto* facts = new WrapLayout(factsRow, 4, 4);
    facts->addWidget(planDetailFact(ShellIcons::calendarToday,
        plan.scheduledAt() ? planScheduleText(*plan.scheduledAt())
                           : plannerText("training.noDateSet"),
        factsRow));
    // A plan whose minutes add up to 0 shows the date alone rather than a zero duration.
    if (const int64_t total = TrainingPlanOutline::totalMinutes(plan); total > 0)
        facts->addWidget(planDetailFact(ShellIcons::timer, planMinutesText(total), factsRow));
    headerRows->addWidget(factsRow);
    column->addWidget(header);
    column->addSpacing(14);

    // Null for a plan that cannot be studied yet; the spacing belongs to the button and is left
    // out with it.
    if (QWidget* study = studyButton(plan, list)) {
        column->addWidget(study);
        column->addSpacing(14);
    }
    // Needs both conditions: a player does not see the section, and a coach sees it only once the
    // plan is published.
    if (coach && plan.status() == TrainingPlanStatus::published)
        column->addWidget(new PlanReadinessSection(
            this->container(), id, exercises::exercisesApplyTo(plan),
            [at](const QString& location) { (void)at->push(location); }, list));

    if (!plan.objectives().isEmpty()) {
        column->addWidget(planDetailText(
            plannerText("training.objectives"), 15, 600, theme.scheme.onSurface, list));
        for (int i = 0; i < plan.objectives().size(); ++i) {
            auto* objective = planDetailCard(list);
            auto* line = new QHBoxLayout(objective);
            // The marks count from 1 while the list counts from 0: the objective at index 0
            // carries the mark 1.
            line->addWidget(planNumberMark(i + 1, objective));
            line->addWidget(
                planDetailText(plan.objectives()[i], 14, 400, theme.scheme.onSurface, objective),
                1);
            column->addWidget(objective);
        }
        column->addSpacing(14);
    }
    const TrainingOutline outline = TrainingPlanOutline::outline(plan);
    if (!outline.isEmpty()) {
        column->addWidget(planDetailText(
            plannerText("training.outline.programme"), 15, 600, theme.scheme.onSurface, list));
        // Stays an empty function for anyone but a coach, so the outline gets no handler for
        // changing sides. Whoever calls it has to test it first.
        std::function<void(const PlanBlock&)> sides;
        if (coach)
            sides = [this](const PlanBlock& block) { (void)adjustSides(block); };
        // `names` is captured by value, so the card builder holds its own map. Each card gets the
        // position the outline passes in, not one counted here.
        const auto views = planOutlineWidgets<TrainingPlanItem>(
            this->container(), outline,
            [](const TrainingPlanItem& item) { return item.estimatedMinutes(); }, sides,
            [this, names](const TrainingPlanItem& item, int position) -> QWidget* {
                return stepCard(item, position, names);
            });
        for (QWidget* view : views)
            column->addWidget(view);
    } else if (plan.objectives().isEmpty()) {
        // Reached only when the outline and the objectives are both empty. A plan with objectives
        // alone shows those and no message.
        column->addWidget(planDetailText(plannerText("training.planNoContentYet"), 15, 400,
                              theme.scheme.onSurfaceVariant, list),
            0, Qt::AlignCenter);
    }
    // Takes up the spare height, so a short plan stays at the top instead of spreading its cards
    // apart.
    column->addStretch(1);
    scroll->setWidget(page);
    setBody(scroll);
}

// Returns null for a plan without items or one that is not published, and rebuild() then leaves
// the button out. The label follows the study stage. Until the standing has loaded it reads as for
// a plan still to study, and the watch on the standing corrects it with the next rebuild.
QWidget* TrainingPlanDetailScreen::studyButton(const TrainingPlan& plan, QWidget* parent)
{
    if (plan.items().empty() || plan.status() != TrainingPlanStatus::published)
        return nullptr;
    const auto standing = container().read(planStudyStandingProvider(m_planId));
    const StudyStage stage = standing.hasValue() ? standing.value()->stage : StudyStage::toStudy;
    const QString label = StudyStageCopy::action(stage);
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QStringLiteral("plan-study-button"));
    button->setProperty("buttonKind", QStringLiteral("filled"));
    button->setAccessibleName(label);
    button->setMinimumHeight(48);
    button->setIcon(iconOfGlyph(ShellIcons::playArrow, currentTheme().scheme.onPrimary, 18));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: 12px; font-weight: 600; }")
            .arg(currentTheme().scheme.primary.name(), currentTheme().scheme.onPrimary.name()));
    routing::AppRouter* at = &router();
    // The id is encoded so that one holding a slash, such as "a/b", stays a single segment of the
    // path.
    const QString location = QStringLiteral("/study/") + routing::encodeComponent(plan.id());
    connect(button, &QPushButton::clicked, this, [at, location] { (void)at->push(location); });
    return button;
}

QWidget* TrainingPlanDetailScreen::stepCard(const TrainingPlanItem& item, int position,
    const OrderedMap<QString, std::optional<QString>>& names)
{
    const AppTheme& t = currentTheme();
    // Built without a parent; it gets one when rebuild() adds it to the column.
    auto* step = planDetailCard(nullptr);
    step->setProperty("position", position);
    auto* rows = new QVBoxLayout(step);
    auto* top = new QHBoxLayout;
    // Two things can be absent: the map may have no entry for the play, which gives a null
    // pointer, or the entry may hold no name. Both show the encrypted-strategy text, and only an
    // entry with a name is dereferenced twice.
    const std::optional<QString>* name = names.find(item.teamStrategyId());
    const QString shown = name && *name ? **name : plannerText("training.encryptedStrategy");
    top->addWidget(planNumberMark(position, step));
    QLabel* title = planDetailText(shown, 14, 600, t.scheme.onSurface, step);
    title->setObjectName(QStringLiteral("plan-step-name"));
    top->addWidget(title, 1);
    top->addWidget(new DifficultyChip(item.difficulty(), planDetailCardGround(), step));
    rows->addLayout(top);
    rows->addWidget(
        planDetailFact(ShellIcons::timer, planMinutesText(item.estimatedMinutes()), step));
    if (!item.notes().isEmpty()) {
        rows->addWidget(planDetailNotes(item.notes(), step));
    }
    QPushButton* view = SharingParts::textButton(
        plannerText("training.viewStrategy"), ShellIcons::playArrow, step);
    // The item is captured by value because the outline it came from is a local of rebuild() and
    // is gone by the time of a click.
    connect(view, &QPushButton::clicked, this, [this, item] { (void)openStrategy(item); });
    rows->addWidget(view, 0, Qt::AlignRight);
    return step;
}

// Finds the play among the team's strategies, then hands over to the open flow. The item is taken
// by value, so it lives in the coroutine's frame and not in the card, which a rebuild may delete
// during the wait.
Task<void> TrainingPlanDetailScreen::openStrategy(TrainingPlanItem item)
{
    const auto shown = stillShown();
    // Fetched before the first wait, while the page is sure to be there.
    AppSnack snack = AppSnack::of(this);
    std::vector<TeamStrategy> plays;
    // A failed load leaves `plays` empty, so the search below finds nothing and the user gets the
    // same message as for a play that is no longer shared.
    try {
        Task<std::vector<TeamStrategy>> listing = container().readFuture(teamStrategiesProvider);
        plays = co_await listing;
    } catch (const std::exception&) {
    }
    // The page may have gone during the load. router(), the snack and `this` are used only past
    // this test.
    if (!shown)
        co_return;
    const auto play = std::find_if(plays.begin(), plays.end(),
        [&](const TeamStrategy& p) { return p.id() == item.teamStrategyId(); });
    if (play == plays.end()) {
        snack.show(AppSnackKind::error, plannerText("training.strategyNotFound"));
        co_return;
    }
    // `play` points into `plays`, which stays in this frame until the flow has ended. The location
    // passed along is this page's own, built from the same id.
    Task<void> opening = TeamStrategyOpenFlow::open(router(), this, *play,
        QStringLiteral("/training-plans/") + routing::encodeComponent(m_planId), item.presetId());
    try {
        co_await opening;
    } catch (const std::exception&) {
        // The flow tells its own failures.
    }
}

Task<void> TrainingPlanDetailScreen::printSheet()
{
    // The reader is bound to the plan's id, not to the plan that was on screen when the button was
    // pressed.
    state::ProviderContainer& held = container();
    (void)co_await exportSessionSheet(
        this, held, playbookLoader(held), teamSheetReader(held, m_planId));
}

// Lets a coach change one section's sides and saves the plan with them. The block is a copy
// because the sheet can stay open across rebuilds that replace the one it came from.
Task<void> TrainingPlanDetailScreen::adjustSides(PlanBlock block)
{
    const auto shown = stillShown();
    const std::vector<PlanRosterPlayer> roster = container().read(planRosterProvider);
    std::optional<std::vector<PlanSide>> sides
        = co_await showPlanSidesSheet(this, block.sides(), roster);
    // Ends without saving when the page is gone or the sheet gave back no sides.
    if (!shown || !sides)
        co_return;
    // The plan is read again now, after the sheet has closed, because the list may have been
    // reloaded meanwhile. If the plan was renamed while the sheet was open, the new name is kept
    // and only this block's sides are replaced.
    std::optional<TrainingPlan> plan;
    if (const auto plans = container().read(trainingPlansProvider); plans.hasValue())
        if (const TrainingPlan* found = findPlan(*plans.value(), m_planId))
            plan = *found;
    // The plan may have been deleted in the meantime or have no layout to put sides in; then
    // nothing is saved.
    if (!plan || !plan->layout())
        co_return;
    const TrainingPlan changed = plan->copyWith(
        { .layout = PlanLayoutSides::withSides(*plan->layout(), block.id(), *sides) });
    Task<void> saving = container().notifier(trainingPlanActionsProvider)->savePlan(changed);
    // The running save is moved in, so this task owns it from here on. The guard goes along for
    // the report made once the save has ended.
    Task<void> reporting = reportSidesSaved(shown, std::move(saving), "training.failedToSave");
    co_await reporting;
}

} // namespace velmora
