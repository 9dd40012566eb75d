// The coach and player homes for the shot group "home": a coach's first run, the home with a
// week of sessions, a session soon, drafts to publish, a selected day, the month, a session
// without plays, the library still loading or failing, the claim card, a team of one, the
// welcome tour (first,
// last and dark) and the discover tip, and a player's first run, rail, resumed play, lessons to
// take, the collect card just after "I know this already", the team's new plays and its
// playbook, each in the real window on a fixed
// clock. The "app-" scenes are the window as the application builds it (every screen's route,
// the lessons and their stored flags, plays in a real box): the coach's and the player's home,
// and the first lesson opened from the coach home's "Start".
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "core/state/state.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/home_clock.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/planner/merged_sessions_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_hub_summary.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/content/default_content_service.h"
#include "presentation/app/app_screens.h"
#include "presentation/providers/home/player_home_providers.h"
#include "presentation/providers/team/exercises/exercise_seed_providers.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/editor/editor_body_ports.h"
#include "presentation/screens/home/coach_welcome_screen.h"
#include "presentation/screens/home/player_welcome_screen.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_thumbnails.h"
#include "presentation/widgets/home/coach_home_card.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QPushButton>

#include <cstdio>

namespace velmora::shots {

namespace {

DateTime at(int day, int hour, int minute = 0)
{
    return DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch());
}

// Wednesday, 4 March 2026, 10:15.
const DateTime kNow = at(4, 10, 15);

ScheduledSession session(const char* id, const char* name, DateTime start, int64_t items,
    PlanSource source, bool draft = false, std::optional<int64_t> minutes = std::nullopt)
{
    ScheduledSession s;
    s.id = QString::fromLatin1(id);
    s.name = QString::fromUtf8(name);
    s.start = start;
    s.itemCount = items;
    s.source = source;
    s.isDraft = draft;
    s.minutes = minutes;
    return s;
}

// A library that lists fixed plays, is still being read, or cannot be read.
class ShotPlays : public StrategiesMetadataCache {
public:
    enum class Reading { done, pending, failed };
    explicit ShotPlays(MetadataList plays, Reading reading = Reading::done)
        : m_plays(std::move(plays))
        , m_reading(reading)
    {
    }
    Task<MetadataList> build() override
    {
        if (m_reading == Reading::pending)
            return m_never.task();
        if (m_reading == Reading::failed)
            return Task<MetadataList>::failed(
                StateError(QStringLiteral("The library could not be read")));
        return Task<MetadataList>::ready(m_plays);
    }

private:
    MetadataList m_plays;
    Reading m_reading;
    Completer<MetadataList> m_never;
};

// A coach's team that nobody has joined yet.
class ShotTeam : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override
    {
        Team::Fields fields;
        fields.id = QStringLiteral("team-shot");
        fields.decryptedName = QStringLiteral("Harbour Rovers");
        return Task<std::optional<Team>>::ready(Team(fields));
    }
};

MetadataList somePlays()
{
    const struct {
        const char* id;
        const char* name;
        const char* activity;
        int64_t minutesAgo;
        int64_t objects;
        bool half;
    } rows[] = {
        { "p1", "Corner routine A", "soccer", 12, 14, false },
        { "p2", "High press 4-3-3", "soccer", 3 * 60, 22, false },
        { "p3", "Throw-in left side", "soccer", 26 * 60, 9, true },
        { "p4", "Counter after turnover", "soccer", 5 * 24 * 60, 17, false },
        { "p5", "Free kick wall", "soccer", 12 * 24 * 60, 12, false },
    };
    MetadataList plays;
    for (const auto& row : rows) {
        StrategyMetadata::Fields fields;
        fields.id = QString::fromLatin1(row.id);
        fields.name = QString::fromUtf8(row.name);
        fields.activityId = QString::fromLatin1(row.activity);
        fields.createdAt = kNow.addMicroseconds(-row.minutesAgo * 60 * 1000000 - 1000000);
        fields.modifiedAt = kNow.addMicroseconds(-row.minutesAgo * 60 * 1000000);
        fields.objectCount = row.objects;
        if (row.half)
            fields.metadata = JsonMap(Json { { "halfFieldMode", true } });
        plays.push_back(StrategyMetadata(fields));
    }
    return plays;
}

std::vector<ScheduledSession> sessionsFor(const QString& scene)
{
    if (scene == QStringLiteral("coach-session-soon")
        || scene == QStringLiteral("coach-day-selected")
        || scene == QStringLiteral("coach-month")) {
        return { session("s1", "Tuesday shape work", at(3, 18, 30), 3, PlanSource::personal),
            session("s2", "Pressing triggers", at(4, 19, 30), 4, PlanSource::team, false, 75),
            session("s3", "Set pieces", at(6, 18, 0), 5, PlanSource::team),
            session("s4", "Recovery and review", at(7, 10, 0), 2, PlanSource::personal) };
    }
    if (scene == QStringLiteral("coach-empty-session"))
        return { session("e1", "Thursday training", at(5, 18, 0), 0, PlanSource::team) };
    if (scene == QStringLiteral("coach-drafts")) {
        return { session("d1", "Thursday tactics", at(5, 18, 0), 3, PlanSource::team, true),
            session("d2", "Match prep", at(13, 18, 0), 4, PlanSource::team, true) };
    }
    return {};
}

// The team's shared plays: two on the 1st, three since the 3rd (none when asked).
class ShotTeamPlays : public TeamStrategies {
public:
    explicit ShotTeamPlays(bool none = false)
        : m_none(none)
    {
    }
    Task<std::vector<TeamStrategy>> build() override
    {
        std::vector<TeamStrategy> plays;
        if (m_none)
            return Task<std::vector<TeamStrategy>>::ready(plays);
        const DateTime shared[] = { at(3, 9), at(3, 17), at(4, 8), at(1, 10), at(1, 11) };
        for (int i = 0; i < 5; ++i)
            plays.push_back(
                TeamStrategy(TeamStrategy::Fields { .id = QStringLiteral("team-play-%1").arg(i),
                    .teamId = QStringLiteral("team-shot"),
                    .sharedAt = shared[i] }));
        return Task<std::vector<TeamStrategy>>::ready(plays);
    }

private:
    bool m_none;
};

// The team plan a player's scenes lead with: Thursday's session of three plays, where the
// player stands in its study and how many exercises are due before it.
void leadPlanOverrides(std::vector<state::Override>& overrides, StudyStage stage, int64_t due)
{
    std::vector<TrainingPlanItem> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(TrainingPlanItem(TrainingPlanItem::Fields {
            .teamStrategyId = QStringLiteral("t%1").arg(i), .order = i }));
    const TrainingPlan plan(TrainingPlan::Fields { .id = QStringLiteral("plan-shot"),
        .teamId = QStringLiteral("team-shot"),
        .name = QStringLiteral("Thursday set pieces"),
        .items = items,
        .status = TrainingPlanStatus::published,
        .scheduledAt = at(5, 18) });
    overrides.push_back(
        currentTeamProvider.overrideWith([] { return std::make_shared<ShotTeam>(); }));
    overrides.push_back(trainingPlansProvider.overrideWithValue({ plan }));
    overrides.push_back(
        teamStrategiesProvider.overrideWith([] { return std::make_shared<ShotTeamPlays>(true); }));
    const StudyStanding standing { stage == StudyStage::finished ? 3 : 1, stage, 3 };
    overrides.push_back(planStudyStandingProvider.overrideWith(
        [standing](state::Ref&, const QString&) -> Task<StudyStanding> {
            return Task<StudyStanding>::ready(standing);
        }));
    const exercises::DueSummary summary { due, due > 0 ? std::optional(at(5, 18)) : std::nullopt };
    overrides.push_back(exercisesDueProvider.overrideWith(
        [summary](state::Ref&, const QString&) -> Task<exercises::DueSummary> {
            return Task<exercises::DueSummary>::ready(summary);
        }));
}

// A scene's window over a router that redirects nowhere, shown.
struct SceneWindow {
    explicit SceneWindow(state::ProviderContainer& container)
        : router(container)
    {
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        router.setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        window.setCentralWidget(router.navigator(&window));
        window.show();
    }
    QMainWindow window;
    routing::AppRouter router;
};

// Settles, lets 700 ms pass (the homes' fade and tour wait) and settles again.
void settleAround(VirtualScheduler& scheduler, int rounds)
{
    settleScene(scheduler, rounds);
    scheduler.advance(std::chrono::milliseconds(700));
    settleScene(scheduler, rounds);
}

int runScene(const QString& out, const QString& scene, box_store::BoxStore& engine,
    const QString& folder, int index)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    const bool playerScene = scene.startsWith(QStringLiteral("player"));
    const bool firstRun = scene.endsWith(QStringLiteral("first-run"));
    std::vector<state::Override> overrides;
    overrides.push_back(homeFixedNowProvider.overrideWithValue(kNow));
    overrides.push_back(mergedSessionsProvider.overrideWithValue(sessionsFor(scene)));
    // The rail is for a player halfway set up: lessons skipped, no play yet.
    // The lessons to take are for a player with a lesson done and no play yet.
    const bool railScene
        = scene == QStringLiteral("player-rail") || scene == QStringLiteral("player-learn");
    // The collect scene starts as a first run.
    if (!firstRun && scene != QStringLiteral("player-collect")) {
        // The playbook leads only for a player without plays of their own.
        const MetadataList plays = railScene || scene == QStringLiteral("player-team-playbook")
            ? MetadataList {}
            : somePlays();
        const ShotPlays::Reading reading = scene == QStringLiteral("coach-loading")
            ? ShotPlays::Reading::pending
            : (scene == QStringLiteral("coach-recent-error") ? ShotPlays::Reading::failed
                                                             : ShotPlays::Reading::done);
        overrides.push_back(strategiesMetadataCacheProvider.overrideWith(
            [plays, reading] { return std::make_shared<ShotPlays>(plays, reading); }));
    }
    if (scene == QStringLiteral("coach-no-members")) {
        overrides.push_back(
            currentTeamProvider.overrideWith([] { return std::make_shared<ShotTeam>(); }));
        overrides.push_back(
            teamHubSummaryProvider.overrideWithValue(TeamHubSummary { .memberCount = 1 }));
    }
    if (scene == QStringLiteral("player-exercises"))
        leadPlanOverrides(overrides, StudyStage::finished, 1);
    if (scene == QStringLiteral("player-study"))
        leadPlanOverrides(overrides, StudyStage::inProgress, 0);
    // The team's five shared plays, three of them since the player last looked (new plays),
    // or all seen (the playbook, for a player with no play of their own).
    const bool teamPlaysScene = scene == QStringLiteral("player-new-plays")
        || scene == QStringLiteral("player-team-playbook");
    if (teamPlaysScene) {
        overrides.push_back(
            currentTeamProvider.overrideWith([] { return std::make_shared<ShotTeam>(); }));
        overrides.push_back(trainingPlansProvider.overrideWithValue({}));
        overrides.push_back(
            teamStrategiesProvider.overrideWith([] { return std::make_shared<ShotTeamPlays>(); }));
    }
    state::ProviderContainer container(std::move(overrides));
    container.read(appStartupSignalProvider)
        ->complete(
            BoxOpener(engine, folder + QStringLiteral("/home") + QString::number(index), nullptr));
    drainMicrotasks();
    waitFor<2000>(container.notifier(userRoleManagerProvider)
                      ->setRole(playerScene ? UserRole::player : UserRole::coach));
    waitFor<2000>(container.notifier(activityPreferenceProvider)
                      ->setSelectedActivity(QStringLiteral("soccer")));
    container.notifier(thumbnailServiceProvider)
        ->setState(makeStrategyThumbnailService(folder + QStringLiteral("/thumbnails")));
    installBrowserThumbnails(container);
    if (scene == QStringLiteral("player-rail")) {
        waitFor<2000>(container.readFuture(playerHomeMarkersManagerProvider));
        waitFor<2000>(container.notifier(playerHomeMarkersManagerProvider)->skipTutorials());
    }
    if (scene == QStringLiteral("player-learn")) {
        // The collect scene's "I know this already" is stored past its own scene: the lessons
        // are offered again.
        waitFor<2000>(container.readFuture(playerHomeMarkersManagerProvider));
        waitFor<2000>(container.notifier(playerHomeMarkersManagerProvider)->restoreTutorials());
        waitFor<2000>(container.notifier(tutorialCompletionProvider)
                          ->completeTutorial(QStringLiteral("explore_strategy")));
    }
    if (scene == QStringLiteral("coach-claim")) {
        waitFor<2000>(container.readFuture(coachHomeMarkersManagerProvider));
        waitFor<2000>(container.notifier(coachHomeMarkersManagerProvider)->markClaimEligible(true));
    }
    if (teamPlaysScene) {
        // Seen on the 2nd, or after every share.
        const DateTime seen = scene == QStringLiteral("player-new-plays") ? at(2, 12) : at(4, 9);
        auto storage = waitFor<2000>(container.readFuture(storageRepositoryProvider));
        waitFor<2000>(storage->metadata().setValue(
            QStringLiteral("player_team_content_seen_at"), seen.toIso8601()));
        waitFor<2000>(
            storage->metadata().setValue(QStringLiteral("player_tutorials_skipped"), true));
        container.invalidate(playerHomeMarkersManagerProvider);
    }
    if (scene == QStringLiteral("player-resume")) {
        waitFor<2000>(container.readFuture(playerHomeMarkersManagerProvider));
        waitFor<2000>(container.notifier(playerHomeMarkersManagerProvider)
                          ->recordStrategyOpened(QStringLiteral("p2")));
    }

    SceneWindow shown(container);
    QMainWindow& window = shown.window;
    routing::AppRouter& router = shown.router;
    const auto settle = [&](int rounds = 20) { settleAround(scheduler, rounds); };
    const bool tourScene = scene.startsWith(QStringLiteral("coach-tour"));
    const bool darkScene = scene.endsWith(QStringLiteral("-dark"));
    if (darkScene)
        ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
    router.go(playerScene ? QStringLiteral("/player")
            : tourScene   ? QStringLiteral("/coach?tour=welcome")
                          : QStringLiteral("/coach"));
    settle(40);
    // The tip waits for the markers and the library to be read.
    if (auto* home = findWidget<CoachWelcomeScreenV2>(&window);
        home && scene == QStringLiteral("coach-discover-tip"))
        for (int round = 0; round < 20 && !(home->tour() && home->tour()->isRunning()); ++round)
            settle();
    // The welcome tour on its second stop (the bar) in the dark, or on its last.
    if (auto* home = findWidget<CoachWelcomeScreenV2>(&window); home && home->tour()) {
        ShowcaseWithDismiss* tour = home->tour();
        if (darkScene)
            tour->next();
        if (scene == QStringLiteral("coach-tour-last-stop"))
            while (tour->isRunning() && !tour->isLastStop())
                tour->next();
        settle();
    }
    if (scene == QStringLiteral("coach-month")) {
        if (auto* home = findWidget<CoachWelcomeScreenV2>(&window); home && !home->monthOpen())
            home->toggleMonth();
        settle();
    }
    if (scene == QStringLiteral("coach-day-selected")) {
        if (auto* home = findWidget<CoachWelcomeScreenV2>(&window))
            home->selectDay(at(6, 0));
        settle();
    }
    // The player's own "I know this already": the rail and the collect card at once, under the
    // snack bar that offers Undo.
    if (scene == QStringLiteral("player-collect")) {
        if (auto* link = findWidget<IKnowThisLink>(&window))
            link->click();
        settle();
    }
    const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
    const bool written = window.grab().toImage().save(path);
    std::printf("%s\n", qPrintable(path));
    delete window.takeCentralWidget();
    settleFrames(scheduler, 6, true);
    uninstallBrowserThumbnails();
    if (darkScene)
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    return written ? 0 : 1;
}

// Three of the sport's built-in plays stored in `role`'s library of the box at `opener`, as
// new plays of the coach's own: the newest 12 minutes before the clock, the others hours and a
// day before. The id of the second.
QString storeBuiltInPlays(const BoxOpener& opener, UserRole role)
{
    DefaultContentService content;
    const std::vector<DefaultEntry> entries
        = waitFor<2000>(content.getStrategiesForActivity(QStringLiteral("soccer")));
    StorageRepository storage(opener, role);
    waitFor<2000>(storage.initialize());
    const int64_t minutesAgo[] = { 12, 3 * 60, 26 * 60 };
    const char* names[] = { "Corner routine A", "High press 4-3-3", "Throw-in left side" };
    QString second;
    for (std::size_t i = 0; i < 3 && i < entries.size(); ++i) {
        const DateTime when = kNow.addMicroseconds(-minutesAgo[i] * 60 * 1000000);
        Strategy play = waitFor<2000>(content.loadAsStrategy(entries[i]));
        Strategy::Changes changes;
        changes.name = QString::fromUtf8(names[i]);
        changes.createdAt = when;
        changes.modifiedAt = when;
        play = play.copyWith(changes);
        waitFor<2000>(storage.strategies().createStrategy(play));
        if (i == 1)
            second = play.id();
    }
    return second;
}

// The window as the application builds it, on a fixed clock: a coach with three plays and a
// lesson done, a player back at a play, or a new coach who pressed the home's "Start".
int runAppScene(const QString& out, const QString& scene, box_store::BoxStore& engine,
    const QString& folder, int index)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    const bool player = scene == QStringLiteral("app-player-home");
    const bool lesson = scene == QStringLiteral("app-lesson-started");
    const BoxOpener opener(
        engine, folder + QStringLiteral("/app") + QString::number(index), nullptr);
    QString resumed;
    if (!lesson)
        resumed = storeBuiltInPlays(opener, player ? UserRole::player : UserRole::coach);
    std::vector<state::Override> overrides;
    overrides.push_back(homeFixedNowProvider.overrideWithValue(kNow));
    state::ProviderContainer container(std::move(overrides));
    installEditorLessons(container);
    container.notifier(tutorialCompletionStoreProvider)
        ->setState(metadataTutorialCompletionStore(container));
    installEditorBodyPorts(container);
    container.read(appStartupSignalProvider)->complete(opener);
    drainMicrotasks();
    waitFor<2000>(container.notifier(userRoleManagerProvider)
                      ->setRole(player ? UserRole::player : UserRole::coach));
    waitFor<2000>(container.notifier(activityPreferenceProvider)
                      ->setSelectedActivity(QStringLiteral("soccer")));
    container.notifier(thumbnailServiceProvider)
        ->setState(makeStrategyThumbnailService(folder + QStringLiteral("/thumbnails")));
    installBrowserThumbnails(container);
    if (player) {
        waitFor<2000>(container.notifier(tutorialCompletionProvider)
                          ->completeTutorial(QStringLiteral("explore_strategy")));
        waitFor<2000>(container.readFuture(playerHomeMarkersManagerProvider));
        waitFor<2000>(
            container.notifier(playerHomeMarkersManagerProvider)->recordStrategyOpened(resumed));
    } else if (!lesson) {
        waitFor<2000>(container.notifier(tutorialCompletionProvider)
                          ->completeTutorial(QStringLiteral("create_first")));
        waitFor<2000>(container.readFuture(coachHomeMarkersManagerProvider));
        waitFor<2000>(container.notifier(coachHomeMarkersManagerProvider)->markDiscoverTipShown());
    }

    SceneWindow shown(container);
    QMainWindow& window = shown.window;
    routing::AppRouter& router = shown.router;
    const auto settle = [&](int rounds = 40) { settleAround(scheduler, rounds); };
    router.go(player ? QStringLiteral("/player") : QStringLiteral("/coach"));
    settle();
    if (lesson) {
        // The guided hero's own button, as a new coach presses it.
        auto* home = findWidget<CoachWelcomeScreenV2>(&window);
        CoachHomeCard* hero = home ? home->heroCard() : nullptr;
        if (!hero || hero->buttonText() != QStringLiteral("Start")) {
            std::fprintf(stderr, "%s: the home offers no guided start (%s)\n", qPrintable(scene),
                hero ? qPrintable(hero->titleText()) : "no hero");
            return 1;
        }
        for (QPushButton* button : findWidgets<QPushButton>(hero)) {
            if (button->objectName() == QStringLiteral("coach-home-cta")) {
                button->click();
                break;
            }
        }
        for (int round = 0; round < 6; ++round)
            settle();
    }
    const bool written = writeShot(window, out, scene);
    delete window.takeCentralWidget();
    settleFrames(scheduler, 6, true);
    uninstallBrowserThumbnails();
    return written ? 0 : 1;
}

int runHomeGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    routing::AppRouter::clearScreenFactoriesForTesting();
    CoachWelcomeScreenV2::registerRoute();
    PlayerWelcomeScreenV2::registerRoute();
    // The tip comes first among the scenes with plays, the claim last of the coach's, the
    // player's lessons before the skip: their stored markers outlive a scene.
    const char* scenes[] = { "coach-first-run", "coach-discover-tip", "coach-plan-next",
        "coach-session-soon", "coach-drafts", "coach-day-selected", "coach-month",
        "coach-empty-session", "coach-loading", "coach-recent-error", "coach-no-members",
        "coach-tour", "coach-tour-last-stop", "coach-tour-dark", "coach-claim", "player-first-run",
        "player-collect", "player-learn", "player-rail", "player-resume", "player-exercises",
        "player-study", "player-new-plays", "player-team-playbook" };
    int index = 0;
    for (const char* name : scenes) {
        if (runScene(out, QString::fromLatin1(name), engine, folder, ++index) != 0)
            return 1;
    }
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerAppScreens();
    // The lesson's new coach first: the engine keeps a library box open across scenes, so the
    // plays the coach's home stores would be that coach's too.
    for (const char* name : { "app-lesson-started", "app-coach-home", "app-player-home" }) {
        if (runAppScene(out, QString::fromLatin1(name), engine, folder, ++index) != 0)
            return 1;
    }
    routing::AppRouter::clearScreenFactoriesForTesting();
    return 0;
}

} // namespace

} // namespace velmora::shots

VELMORA_SHOT_GROUP("home", velmora::shots::runHomeGroup);
