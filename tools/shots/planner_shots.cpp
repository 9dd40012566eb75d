// The "planner" group: the personal session list (with sessions on every shelf, and empty), the
// editor (new, and editing a session with objectives and plays) and the session's page (found,
// and missing), the team's plan list (a coach's, and a player's without plans), the month
// calendar (a day selected, and no day), the target sheet of a new session, and the team plan
// editor (a draft, a published plan with reminders, a play's sheet, the reminder sheet, the
// objective dialog and the play picker), the personal editor's play picker, a play of the personal
// editor carried mid-drag, and the team's plan list loading and scrolled under its pinned header.
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/planner/personal_plan_editor_screen.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "presentation/screens/planner/training_plan_editor_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/planner/plan_calendar.h"
#include "presentation/widgets/planner/plan_item_row.h"
#include "presentation/widgets/planner/plan_target_sheet.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmora {

namespace planner_shots {

PersonalPlanItem step(const char* play, int64_t order, int64_t minutes, int64_t difficulty)
{
    return PersonalPlanItem({ .strategyId = QString::fromLatin1(play),
        .order = order,
        .notes = order == 0 ? QStringLiteral("Call it <b>early</b>") : QString(),
        .difficulty = difficulty,
        .estimatedMinutes = minutes,
        .uid = QStringLiteral("uid-") + QString::fromLatin1(play) });
}

// A title of 150 characters and a coach note of three lines: rows and pills keep to one line.
const QString kLongTitle
    = QString(QStringLiteral("Warm-up rondo in pairs, two touches, ")).repeated(5).left(150);
const QString kThreeLineNote
    = QStringLiteral("Press high\nWin it back in five seconds\nShoot early");

std::vector<PersonalPlan> fixturePlans()
{
    const DateTime now = DateTime::now();
    const auto inDays = [&now](int days) { return now.addMilliseconds(int64_t(days) * 86400000); };
    return {
        PersonalPlan({ .id = QStringLiteral("p-tue"),
            .ownerId = QStringLiteral("local"),
            .name = QStringLiteral("Tuesday lineouts"),
            .description = QStringLiteral("Own ball first, then the steal."),
            .items = { step("s-lineout", 0, 15, 2), step("s-gone", 1, 20, 4) },
            .objectives
            = { QStringLiteral("Win our own ball"), QStringLiteral("Quick ball off the top") },
            .type = TrainingPlanType::training,
            .scheduledAt = inDays(2),
            .createdAt = inDays(-3) }),
        PersonalPlan({ .id = QStringLiteral("p-match"),
            .ownerId = QStringLiteral("local"),
            .name = QStringLiteral("Derby day"),
            .items = { step("s-lineout", 0, 10, 3) },
            .type = TrainingPlanType::match,
            .scheduledAt = inDays(6),
            .createdAt = inDays(-1) }),
        PersonalPlan({ .id = QStringLiteral("p-review"),
            .ownerId = QStringLiteral("local"),
            .name = QString(),
            .type = TrainingPlanType::review,
            .scheduledAt = inDays(-4),
            .createdAt = inDays(-9) }),
        PersonalPlan({ .id = QStringLiteral("p-long"),
            .ownerId = QStringLiteral("local"),
            .name = QStringLiteral("Long names"),
            .items = { PersonalPlanItem({ .strategyId = QStringLiteral("s-long"),
                           .order = 0,
                           .notes = kThreeLineNote,
                           .difficulty = 3,
                           .estimatedMinutes = 15,
                           .uid = QStringLiteral("uid-s-long") }),
                step("s-lineout", 1, 10, 2) },
            .type = TrainingPlanType::training,
            .scheduledAt = inDays(8),
            .createdAt = inDays(-2) }),
        PersonalPlan({ .id = QStringLiteral("p-warm"),
            .ownerId = QStringLiteral("local"),
            .name = QStringLiteral("Standard warm-up"),
            .items = { step("s-lineout", 0, 12, 1) },
            .createdAt = inDays(-20) }),
    };
}

class ScenePlans final : public PersonalPlans {
public:
    explicit ScenePlans(std::vector<PersonalPlan> plans)
        : m_plans(std::move(plans))
    {
    }
    Task<std::vector<PersonalPlan>> build() override
    {
        return Task<std::vector<PersonalPlan>>::ready(m_plans);
    }

private:
    std::vector<PersonalPlan> m_plans;
};

class SceneLibrary final : public StrategiesMetadataCache {
public:
    Task<MetadataList> build() override
    {
        return Task<MetadataList>::ready(
            MetadataList { StrategyMetadata({ .id = QStringLiteral("s-lineout"),
                               .name = QStringLiteral("Lineout: front ball") }),
                StrategyMetadata(
                    { .id = QStringLiteral("s-maul"), .name = QStringLiteral("Driving maul") }),
                StrategyMetadata({ .id = QStringLiteral("s-long"), .name = kLongTitle }) });
    }
};

std::vector<TrainingPlan> teamPlans()
{
    const DateTime now = DateTime::now();
    const auto inDays = [&now](int days) { return now.addMilliseconds(int64_t(days) * 86400000); };
    const auto plan
        = [](const char* id, const char* name, TrainingPlanType type, TrainingPlanStatus status,
              std::optional<DateTime> at, DateTime created, int items) {
              std::vector<TrainingPlanItem> steps;
              for (int i = 0; i < items; ++i)
                  steps.push_back(TrainingPlanItem({ .teamStrategyId = "t", .order = i }));
              return TrainingPlan({ .id = id,
                  .teamId = "team",
                  .name = name,
                  .items = steps,
                  .type = type,
                  .status = status,
                  .scheduledAt = at,
                  .createdAt = created });
          };
    return {
        plan("t1", "Tuesday Training", TrainingPlanType::training, TrainingPlanStatus::published,
            inDays(2), inDays(-5), 3),
        plan("t2", "Derby prep", TrainingPlanType::match, TrainingPlanStatus::draft, inDays(5),
            inDays(-1), 1),
        plan("t3", "Film session", TrainingPlanType::review, TrainingPlanStatus::published,
            inDays(-3), inDays(-9), 0),
        plan("t4", "", TrainingPlanType::training, TrainingPlanStatus::published, std::nullopt,
            inDays(-2), 2),
        plan("t5", "Pre-season", TrainingPlanType::training, TrainingPlanStatus::archived,
            inDays(-60), inDays(-90), 6),
    };
}

std::vector<PlanCalendarEntry> calendarEntries(const DateTime& today)
{
    const auto inDays = [&today](int days, int hour) {
        return today.addMilliseconds(int64_t(days) * 86400000 + int64_t(hour) * 3600000);
    };
    return {
        { "c1", inDays(0, 2), TrainingPlanType::training, "Tuesday Training", "3 strategies", false,
            PlanSource::team },
        { "c2", inDays(0, 4), TrainingPlanType::match, "Derby prep", "1 strategy", true,
            PlanSource::team },
        { "c3", inDays(0, 6), TrainingPlanType::training, "My own drills", "2 strategies", false,
            PlanSource::personal },
        { "c4", inDays(3, 0), TrainingPlanType::review, "Film session", "No strategies", false,
            PlanSource::team },
        { "c5", inDays(9, 0), TrainingPlanType::training, "Lineouts", "4 strategies", false,
            PlanSource::personal },
    };
}

class SceneTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override
    {
        return Task<std::optional<Team>>::ready(
            Team(Team::Fields { .id = QStringLiteral("team") }));
    }
};

class ScenePlays final : public TeamStrategies {
public:
    Task<std::vector<TeamStrategy>> build() override
    {
        std::vector<TeamStrategy> plays;
        for (const char* id : { "ts-lineout", "ts-maul", "ts-locked", "ts-scrum" }) {
            TeamStrategy::Fields fields;
            fields.id = QString::fromLatin1(id);
            fields.teamId = QStringLiteral("team");
            fields.status = TeamStrategyStatus::active;
            plays.emplace_back(std::move(fields));
        }
        return Task<std::vector<TeamStrategy>>::ready(std::move(plays));
    }
};

// Two shared plays opened (the lineout with two views) and one that does not open.
TeamStrategyBrief sceneBrief(const QString& id)
{
    if (id == QStringLiteral("ts-lineout")) {
        return { QStringLiteral("Lineout: front ball"),
            { VisibilityPreset({ .id = "attack", .name = "Attack only" }),
                VisibilityPreset({ .id = "all", .name = "Everyone" }) } };
    }
    if (id == QStringLiteral("ts-maul"))
        return { QStringLiteral("Driving maul"), {} };
    return {};
}

std::vector<TrainingPlan> editorPlans()
{
    const DateTime session = DateTime::now().addMilliseconds(3 * 86400000LL);
    const auto item = [](const char* play, int64_t order, const char* notes, int64_t minutes,
                          std::optional<QString> preset) {
        return TrainingPlanItem({ .teamStrategyId = QString::fromLatin1(play),
            .order = order,
            .notes = QString::fromUtf8(notes),
            .difficulty = 2 + order,
            .estimatedMinutes = minutes,
            .presetId = preset,
            .uid = QStringLiteral("uid-") + QString::fromLatin1(play) });
    };
    const std::vector<TrainingPlanItem> items { item("ts-lineout", 0, "Call it early", 15,
                                                    QStringLiteral("attack")),
        item("ts-maul", 1, "", 10, std::nullopt), item("ts-locked", 2, "", 5, std::nullopt) };
    const auto plan = [&](const char* id, const char* name, TrainingPlanStatus status) {
        return TrainingPlan({ .id = QString::fromLatin1(id),
            .teamId = "team",
            .name = QString::fromUtf8(name),
            .description = QStringLiteral("Set piece work before the derby"),
            .items = items,
            .objectives
            = { QStringLiteral("Win our own lineout"), QStringLiteral("Drive from every catch") },
            .type = TrainingPlanType::training,
            .status = status,
            .scheduledAt = session });
    };
    // A free step of a long title and a play with a three-line note, in one section.
    TrainingPlan longOne = plan("long", "Long names", TrainingPlanStatus::draft);
    std::vector<TrainingPlanItem> longItems = items;
    longItems[0] = longItems[0].copyWith({ .notes = kThreeLineNote });
    longOne = longOne.copyWith({ .items = longItems,
        .layout = PlanLayout({ .blocks = { PlanBlock({ .id = QStringLiteral("b-long"),
                                   .title = QStringLiteral("Set pieces"),
                                   .entries = { QStringLiteral("uid-ts-lineout"),
                                       QStringLiteral("fs-long"), QStringLiteral("uid-ts-maul") },
                                   .freeSteps = { PlanFreeStep({ .id = QStringLiteral("fs-long"),
                                       .title = kLongTitle,
                                       .minutes = 10,
                                       .notes = kThreeLineNote }) } }) } }) });
    return { plan("draft", "Derby set pieces", TrainingPlanStatus::draft),
        plan("published", "Thursday squad", TrainingPlanStatus::published), longOne };
}

int runCalendarScene(const QString& out, const QString& scene)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const DateTime today = DateTime::now();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1280, 800);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    PlanCalendar::Settings settings;
    settings.title = QStringLiteral("Team schedule");
    settings.entries = calendarEntries(today);
    settings.onEntryTap = [](const QString&) {};
    settings.onAddPlan = [](std::optional<DateTime>) {};
    settings.onViewAll = [] {};
    settings.today = today;
    auto* calendar = new PlanCalendar(std::move(settings), page);
    column->addWidget(calendar, 0, Qt::AlignHCenter);
    column->addStretch(1);
    window.setCentralWidget(page);
    window.show();
    if (scene == QStringLiteral("plan-calendar")) {
        // The selected day tapped again: no detail.
        const QDate day = *calendar->selectedDay();
        calendar->tapDay(day);
    }
    shots::settleScene(scheduler);
    return shots::writeShot(window, out, scene) ? 0 : 1;
}

int runPlannerGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    routing::AppRouter::clearScreenFactoriesForTesting();
    PersonalPlanListScreen::registerRoutes();
    const QString safe = folder + QStringLiteral("/planner-safe");
    QDir().mkpath(safe);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    const char* names[] = { "planner-list", "planner-list-empty", "planner-editor-new",
        "planner-editor-edit", "planner-detail", "planner-detail-missing", "training-list",
        "training-list-player-empty", "plan-target-sheet", "training-editor-draft",
        "training-editor-published", "plan-item-sheet", "reminder-sheet", "objective-dialog",
        "team-picker", "planner-picker", "planner-editor-drag", "training-list-loading",
        "training-list-pinned", "training-editor-long", "planner-editor-long",
        "objective-dialog-dark" };
    for (const char* name : names) {
        // A "-dark" scene is its light one in the dark theme.
        const QString shot = QString::fromLatin1(name);
        const bool dark = shot.endsWith(QStringLiteral("-dark"));
        const QString scene = dark ? shot.chopped(5) : shot;
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        const std::vector<PersonalPlan> plans = scene == QStringLiteral("planner-list-empty")
            ? std::vector<PersonalPlan> {}
            : fixturePlans();
        std::vector<state::Override> overrides;
        overrides.push_back(authProvider.overrideWith(
            [] { return std::make_shared<shots::SceneAuth>(AuthState::signedOut()); }));
        overrides.push_back(personalPlansProvider.overrideWith(
            [plans] { return std::make_shared<ScenePlans>(plans); }));
        overrides.push_back(strategiesMetadataCacheProvider.overrideWith(
            [] { return std::make_shared<SceneLibrary>(); }));
        const bool player = scene == QStringLiteral("training-list-player-empty");
        // The team editor's scenes: a draft, or a published plan and what opens over it.
        const bool editing = scene == QStringLiteral("training-editor-draft")
            || scene == QStringLiteral("training-editor-long")
            || scene == QStringLiteral("training-editor-published")
            || scene == QStringLiteral("plan-item-sheet")
            || scene == QStringLiteral("reminder-sheet")
            || scene == QStringLiteral("objective-dialog")
            || scene == QStringLiteral("team-picker");
        overrides.push_back(isTeamCoachProvider.overrideWithValue(!player));
        const bool late = scene == QStringLiteral("training-list-loading");
        overrides.push_back(trainingPlansProvider.overrideWith(
            [player, editing, late](state::Ref&) -> Task<std::vector<TrainingPlan>> {
                // Still on its way when the shot is taken: the first load's placeholders.
                if (late)
                    co_await Scheduler::current().delay(std::chrono::hours(1));
                co_return editing ? editorPlans()
                    : player      ? std::vector<TrainingPlan> {}
                                  : teamPlans();
            }));
        overrides.push_back(
            currentTeamProvider.overrideWith([] { return std::make_shared<SceneTeam>(); }));
        overrides.push_back(
            teamStrategiesProvider.overrideWith([] { return std::make_shared<ScenePlays>(); }));
        overrides.push_back(teamStrategyBriefProvider.overrideWith(
            [](state::Ref&, const QString& id) { return sceneBrief(id); }));
        overrides.push_back(planRosterProvider.overrideWithValue({}));
        overrides.push_back(planRemindersProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<PlanReminder>> {
                const DateTime session = DateTime::now().addMilliseconds(3 * 86400000LL);
                co_return std::vector<PlanReminder> { { .id = "r1",
                    .offsetMinutes = 1440,
                    .remindAt = session.addMilliseconds(-86400000LL) } };
            }));
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        (void)container.readFuture(personalPlansProvider);
        (void)container.readFuture(strategiesMetadataCacheProvider);
        (void)container.readFuture(trainingPlansProvider);
        (void)container.readFuture(teamStrategiesProvider);
        (void)container.readFuture(currentTeamProvider);
        drainMicrotasks();
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        // Low enough for the plan list to scroll under its pinned header.
        window.resize(1280, scene == QStringLiteral("training-list-pinned") ? 330 : 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        const QString location = scene == QStringLiteral("planner-editor-new")
            ? QStringLiteral("/planner/edit")
            : scene == QStringLiteral("planner-editor-edit")
                || scene == QStringLiteral("planner-picker")
                || scene == QStringLiteral("planner-editor-drag")
            ? QStringLiteral("/planner/edit?id=p-tue")
            : scene == QStringLiteral("planner-detail") ? QStringLiteral("/planner/p-tue")
            : scene == QStringLiteral("planner-detail-missing")
            ? QStringLiteral("/planner/nothing-here")
            : scene.startsWith(QStringLiteral("training-list")) ? QStringLiteral("/training-plans")
            : scene == QStringLiteral("training-editor-draft")
            ? QStringLiteral("/training-plans/edit?id=draft")
            : scene == QStringLiteral("training-editor-long")
            ? QStringLiteral("/training-plans/edit?id=long")
            : scene == QStringLiteral("planner-editor-long")
            ? QStringLiteral("/planner/edit?id=p-long")
            : editing ? QStringLiteral("/training-plans/edit?id=published")
                      : QStringLiteral("/planner");
        router.go(location);
        if (scene == QStringLiteral("plan-target-sheet")) {
            shots::settleScene(scheduler);
            (void)showPlanTargetSheet(window.centralWidget(), DateTime::now());
        }
        if (editing) {
            shots::settleScene(scheduler);
            auto* editor = findWidget<TrainingPlanEditorScreen>(window.centralWidget());
            if (!editor)
                return 1;
            if (scene == QStringLiteral("plan-item-sheet"))
                editor->editItem(QStringLiteral("uid-ts-lineout")).then(plannerIgnore);
            else if (scene == QStringLiteral("reminder-sheet"))
                editor->showAddReminderSheet().then(plannerIgnore);
            else if (scene == QStringLiteral("objective-dialog"))
                editor->objectiveCard().add().then(plannerIgnore);
            else if (scene == QStringLiteral("team-picker"))
                editor->addStrategies().then(plannerIgnore);
        }
        if (scene.endsWith(QStringLiteral("-editor-long"))) {
            // Scrolled to the programme: the long title and the three-line notes.
            shots::settleScene(scheduler);
            const QList<PlanOutlineList*> lists
                = findWidgets<PlanOutlineList>(window.centralWidget());
            QScrollArea* area = nullptr;
            for (QWidget* up = lists.isEmpty() ? nullptr : lists.back(); up && !area;
                 up = up->parentWidget())
                area = qobject_cast<QScrollArea*>(up);
            if (!area)
                return 1;
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        if (scene == QStringLiteral("planner-picker")) {
            shots::settleScene(scheduler);
            auto* editor = findWidget<PersonalPlanEditorScreen>(window.centralWidget());
            if (!editor)
                return 1;
            editor->addStrategies().then(plannerIgnore);
        }
        if (scene == QStringLiteral("planner-editor-drag")) {
            // The session's last play carried up to the top, the button still held.
            shots::settleScene(scheduler);
            // The programme's list, after the objectives' own.
            const QList<PlanOutlineList*> lists
                = findWidgets<PlanOutlineList>(window.centralWidget());
            PlanOutlineList* list = lists.isEmpty() ? nullptr : lists.back();
            const QList<PlanDragHandle*> handles
                = list ? list->findChildren<PlanDragHandle*>() : QList<PlanDragHandle*> {};
            int from = -1;
            for (PlanDragHandle* handle : handles)
                from = std::max(from, list->indexOfRow(handle));
            if (from < 0)
                return 1;
            list->startDrag(from);
            list->dragTo(QPoint(list->width() / 2, 12));
        }
        if (scene == QStringLiteral("training-list-pinned")) {
            shots::settleScene(scheduler);
            auto* area = window.centralWidget()->findChild<QScrollArea*>(
                QStringLiteral("trainingPlanList"));
            if (!area)
                return 1;
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2 + 40);
        }
        // Sheets slide in over a few hundred milliseconds: shot once they are up.
        shots::settleScene(scheduler,
            editing || scene == QStringLiteral("plan-target-sheet")
                    || scene == QStringLiteral("planner-picker")
                ? 50
                : 8);
        // The objective dialog is a window of its own over the editor's.
        QWidget* shown = &window;
        if (scene == QStringLiteral("objective-dialog")) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (qobject_cast<QDialog*>(top) && top->isVisible())
                    shown = top;
            }
        }
        if (!shots::writeShot(*shown, out, shot))
            return 1;
        if (shown != &window)
            shown->close();
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 2, true);
    }
    for (const char* name : { "plan-calendar-day", "plan-calendar" }) {
        if (runCalendarScene(out, QString::fromLatin1(name)) != 0)
            return 1;
    }
    return 0;
}

} // namespace planner_shots

VELMORA_SHOT_GROUP("planner", planner_shots::runPlannerGroup);
VELMORA_SHOT_GROUP("plans", planner_shots::runPlannerGroup);

} // namespace velmora
