// The "team-hub" group: the team area without a team (coach and player), loading and failed,
// the board of a coach (wide and narrow) and of a read-only team, the create screen (fresh and
// refused), the invite screen (fresh, with a link, the revoke question), the join screen (the
// sign-in gate and an expired link), the library's team tab and "/team" with its navigation.
// The "team-manage" group: the members screen as its owner and as a player sees it, the team's
// statistics and one play's figures (with questions, and without any views).
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_threads.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/crypto/key_manager.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/team/team_create_screen.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/screens/team/team_invite_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/team/comment_thread_sheet.h"
#include "presentation/widgets/team/team_hub_board.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>

#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

template<typename T> T wait(Task<T> task)
{
    for (int i = 0; i < 1000 && !task.isReady(); ++i) {
        drainMicrotasks();
        QApplication::processEvents();
    }
    return task.result();
}

enum class TeamShown { loading, failed, none, team };

// The current team fixed on one state.
class SceneTeam final : public CurrentTeam {
public:
    SceneTeam(TeamShown shown, std::optional<Team> team, Completer<std::optional<Team>> pending)
        : m_shown(shown)
        , m_team(std::move(team))
        , m_never(std::move(pending))
    {
    }
    Task<std::optional<Team>> build() override
    {
        if (m_shown == TeamShown::loading)
            return m_never.task();
        if (m_shown == TeamShown::failed)
            return Task<std::optional<Team>>::failed(std::make_exception_ptr(
                StateError(QStringLiteral("Failed host lookup: 'api.example.com'"))));
        return Task<std::optional<Team>>::ready(m_shown == TeamShown::team ? m_team : std::nullopt);
    }

private:
    TeamShown m_shown;
    std::optional<Team> m_team;
    Completer<std::optional<Team>> m_never;
};

// The team's plays and threads fixed on the scene's data.
class ScenePlays final : public TeamStrategies {
public:
    explicit ScenePlays(std::vector<TeamStrategy> plays)
        : m_plays(std::move(plays))
    {
    }
    Task<std::vector<TeamStrategy>> build() override
    {
        return Task<std::vector<TeamStrategy>>::ready(m_plays);
    }

private:
    std::vector<TeamStrategy> m_plays;
};

class SceneThreads final : public TeamThreads {
public:
    explicit SceneThreads(TeamThreadsState state)
        : m_state(std::move(state))
    {
    }
    Task<TeamThreadsState> build() override { return Task<TeamThreadsState>::ready(m_state); }

private:
    TeamThreadsState m_state;
};

DateTime daysAgo(const DateTime& now, double days)
{
    return now.addMicroseconds(static_cast<int64_t>(-days * 24 * 3600 * 1e6));
}

std::vector<TeamStrategy> scenePlays(const DateTime& now)
{
    std::vector<TeamStrategy> plays;
    for (int i = 0; i < 14; ++i) {
        TeamStrategy::Fields fields;
        fields.id = QStringLiteral("ts-%1").arg(i + 1);
        fields.teamId = QStringLiteral("7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f");
        fields.sharedAt = daysAgo(now, 2 + i * 3);
        fields.status = i == 13 ? TeamStrategyStatus::archived : TeamStrategyStatus::active;
        plays.emplace_back(fields);
    }
    return plays;
}

TeamThreadsState sceneThreads(const DateTime& now)
{
    TeamThreadsState state;
    const struct {
        const char* id;
        const char* by;
        int64_t frame;
        int64_t messages;
        double daysAgo;
        CommentThreadStatus status;
    } rows[] = { { "th-1", "user-3", 2, 3, 0.2, CommentThreadStatus::open },
        { "th-2", "user-4", 0, 2, 1.5, CommentThreadStatus::open },
        { "th-3", "user-5", 5, 4, 6, CommentThreadStatus::resolved } };
    for (const auto& row : rows) {
        CommentThread::Fields fields;
        fields.id = QString::fromLatin1(row.id);
        fields.teamId = QStringLiteral("7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f");
        fields.anchorType = QStringLiteral("strategy");
        fields.strategyId = QStringLiteral("ts-1");
        fields.frameNumber = row.frame;
        fields.createdBy = QString::fromLatin1(row.by);
        fields.createdAt = daysAgo(now, row.daysAgo + 1);
        fields.status = row.status;
        fields.messageCount = row.messages;
        fields.lastMessageAt = daysAgo(now, row.daysAgo);
        state.threads.emplace_back(fields);
    }
    // The first thread is unread; the others were read after their last message.
    state.readCursors.set(QStringLiteral("th-2"), now);
    state.readCursors.set(QStringLiteral("th-3"), now);
    return state;
}

std::vector<TeamComment> sceneMessages(const QString& threadId, const DateTime& now)
{
    if (threadId != QStringLiteral("th-1"))
        return {};
    const struct {
        const char* author;
        const char* body;
        double hoursAgo;
    } rows[]
        = { { "user-3", "When the winger tucks in on frame 3, who covers the space behind?", 7 },
              { "user-1", "The full-back steps up; the near centre-back slides across.", 6 },
              { "user-3", "Got it, so I hold my line until the ball goes wide <b>again</b>?", 5 } };
    std::vector<TeamComment> list;
    int index = 0;
    for (const auto& row : rows) {
        TeamComment::Fields fields;
        fields.id = QStringLiteral("m-%1").arg(++index);
        fields.threadId = threadId;
        fields.authorId = QString::fromLatin1(row.author);
        fields.body = QString::fromUtf8(row.body);
        fields.createdAt = now.addMicroseconds(static_cast<int64_t>(-row.hoursAgo * 3600 * 1e6));
        list.emplace_back(fields);
    }
    return list;
}

AuthState signedIn(bool signedInUser)
{
    AuthState state;
    if (!signedInUser)
        return state;
    state.status = AuthStatus::authenticated;
    state.user = BackendUser { .id = QStringLiteral("user-1"),
        .email = QStringLiteral("ann.coach@example.com"),
        .displayName = QStringLiteral("Ann Fischer"),
        .isAnonymous = false,
        .emailConfirmed = true };
    state.hasEncryptionKeys = true;
    return state;
}

Team sceneTeam(bool archived)
{
    Team::Fields fields;
    fields.id = QStringLiteral("7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f");
    fields.ownerId = archived ? std::nullopt : std::optional<QString>(QStringLiteral("user-1"));
    fields.decryptedName = QStringLiteral("Riverside FC U18");
    fields.status = archived ? TeamStatus::archived : TeamStatus::active;
    fields.gskVersion = 2;
    return Team(fields);
}

// The signed-in user is user-1: the owner, or a player of the team.
std::vector<TeamMember> sceneMembers(bool viewerIsPlayer = false)
{
    std::vector<TeamMember> members;
    const struct {
        const char* id;
        TeamRole role;
        const char* name;
        int joinedDaysAgo;
    } rows[] = { { "user-1", viewerIsPlayer ? TeamRole::player : TeamRole::owner, "Dana Reyes",
                     90 },
        { "user-2", viewerIsPlayer ? TeamRole::owner : TeamRole::coach, "Sam Okafor", 40 },
        { "user-3", TeamRole::player, "Lea Brandt <b>", 1 },
        { "user-4", TeamRole::player, nullptr, 0 }, { "user-5", TeamRole::player, "Noor", -1 } };
    for (const auto& row : rows) {
        TeamMember::Fields fields;
        fields.teamId = sceneTeam(false).id();
        fields.userId = QString::fromLatin1(row.id);
        fields.role = row.role;
        fields.status
            = row.joinedDaysAgo < 0 ? TeamMemberStatus::invited : TeamMemberStatus::active;
        if (row.name)
            fields.displayName = QString::fromUtf8(row.name);
        if (row.joinedDaysAgo >= 0)
            fields.joinedAt
                = DateTime::now().addMicroseconds(-int64_t(row.joinedDaysAgo) * 86'400'000'000LL);
        members.emplace_back(fields);
    }
    return members;
}

std::optional<LeaderboardData> sceneLeaderboard()
{
    std::vector<LeaderboardEntry> rows;
    const struct {
        const char* id;
        const char* name;
        int64_t points;
    } entries[] = { { "user-3", "Lea Brandt", 120 }, { "user-1", "Dana Reyes", 95 },
        { "user-5", "Noor", 60 } };
    int64_t rank = 0;
    for (const auto& entry : entries) {
        LeaderboardEntry::Fields fields;
        fields.userId = QString::fromLatin1(entry.id);
        fields.displayName = QString::fromUtf8(entry.name);
        fields.points = entry.points;
        fields.rank = ++rank;
        rows.emplace_back(fields);
    }
    return LeaderboardData({ .teamId = sceneTeam(false).id(), .rankings = std::move(rows) });
}

std::vector<TeamInvitation> sceneInvitations(const DateTime& now)
{
    std::vector<TeamInvitation> list;
    const struct {
        const char* id;
        TeamRole role;
        int64_t used, max, hoursLeft;
        const char* by;
    } rows[] = { { "inv-1", TeamRole::player, 0, 1, 167, "user-1" },
        { "inv-2", TeamRole::coach, 2, 5, 23, "user-2" },
        { "inv-3", TeamRole::player, 9, 30, 0, "user-1" } };
    for (const auto& row : rows) {
        TeamInvitation::Fields fields;
        fields.id = QString::fromLatin1(row.id);
        fields.teamId = sceneTeam(false).id();
        fields.role = row.role;
        fields.currentUses = row.used;
        fields.maxUses = row.max;
        fields.createdBy = QString::fromLatin1(row.by);
        fields.expiresAt = now.addMicroseconds((row.hoursLeft * 3600 + 1800) * int64_t(1000000));
        fields.encryptedTokenForCreator = QStringLiteral("sealed");
        fields.creatorTokenNonce = QStringLiteral("nonce");
        list.emplace_back(fields);
    }
    return list;
}

std::vector<TrainingPlan> scenePlans(const DateTime& now)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(now.millisecondsSinceEpoch()).date();
    const auto at = [today](int days, int hour) {
        return DateTime::fromMillisecondsSinceEpoch(
            QDateTime(today.addDays(days), QTime(hour, 0)).toMSecsSinceEpoch());
    };
    const struct {
        const char* name;
        TrainingPlanType type;
        TrainingPlanStatus status;
        int days, hour;
    } rows[] = { { "Pressing triggers", TrainingPlanType::training, TrainingPlanStatus::published,
                     1, 18 },
        { "League match vs. Harbour City", TrainingPlanType::match, TrainingPlanStatus::published,
            3, 11 },
        { "Set pieces", TrainingPlanType::training, TrainingPlanStatus::published, 9, 18 },
        { "", TrainingPlanType::review, TrainingPlanStatus::published, 12, 19 },
        { "Recovery session", TrainingPlanType::training, TrainingPlanStatus::draft, 2, 17 },
        { "Counter-attacks", TrainingPlanType::training, TrainingPlanStatus::draft, 5, 17 } };
    std::vector<TrainingPlan> plans;
    int index = 0;
    for (const auto& row : rows) {
        TrainingPlan::Fields fields;
        fields.id = QStringLiteral("plan-%1").arg(++index);
        fields.name = QString::fromUtf8(row.name);
        fields.type = row.type;
        fields.status = row.status;
        fields.scheduledAt = at(row.days, row.hour);
        // The lead session holds plays, so its card has a footer.
        for (int i = 0; index == 1 && i < 3; ++i) {
            TrainingPlanItem::Fields item;
            item.teamStrategyId = QStringLiteral("ts-%1").arg(i + 1);
            item.order = i;
            fields.items.emplace_back(item);
        }
        plans.emplace_back(fields);
    }
    return plans;
}

int runTeamScenes(const QString& out, box_store::BoxStore& engine, const QString& folder,
    const std::vector<const char*>& names)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    TeamHubScreen::registerRoutes();
    StrategyBrowserScreen::registerRoute();
    const QString safe = folder + QStringLiteral("/team-hub-safe");
    QDir().mkpath(safe);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x09'));
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        const bool player = scene == QStringLiteral("landing-player")
            || scene == QStringLiteral("members-player");
        TeamShown shown = TeamShown::team;
        if (scene == QStringLiteral("hub-loading"))
            shown = TeamShown::loading;
        else if (scene == QStringLiteral("hub-error"))
            shown = TeamShown::failed;
        else if (scene.startsWith(QStringLiteral("landing"))
            || scene.startsWith(QStringLiteral("create"))
            || scene.startsWith(QStringLiteral("join"))
            || scene == QStringLiteral("library-team-tab"))
            shown = TeamShown::none;
        const bool archived = scene == QStringLiteral("board-archived");
        const DateTime now = DateTime::now();

        std::vector<state::Override> overrides;
        const AuthState auth = signedIn(scene != QStringLiteral("join-gate"));
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        const Team team = sceneTeam(archived);
        // The load the loading scene never finishes; it ends once its shot is written.
        Completer<std::optional<Team>> pending;
        overrides.push_back(currentTeamProvider.overrideWith(
            [shown, team, pending] { return std::make_shared<SceneTeam>(shown, team, pending); }));
        overrides.push_back(teamMembersProvider.overrideWith(
            [player](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return sceneMembers(player);
            }));
        overrides.push_back(teamPlanTallyProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::optional<TeamPlanTally>> {
                co_return TeamPlanTally { 3, 7 };
            }));
        overrides.push_back(teamLeaderboardProvider.overrideWith(
            [](state::Ref&) -> Task<std::optional<LeaderboardData>> {
                co_return sceneLeaderboard();
            }));
        overrides.push_back(
            teamOverviewStatsProvider.overrideWith([](state::Ref&) -> Task<TeamOverviewStats> {
                co_return TeamOverviewStats({ .teamId = QStringLiteral("team"),
                    .totalStrategies = 13,
                    .totalViews = 42,
                    .uniqueViewers = 4,
                    .strategiesWithViews = 9,
                    .avgCompletionRate = 66.5,
                    .strategiesNeedingAttention = 0 });
            }));
        overrides.push_back(
            weeklyViewDataProvider.overrideWith([](state::Ref&) -> Task<WeeklyViewData> {
                WeeklyViewData::Fields fields;
                fields.dailyCounts = { 4, 0, 7, 2, 0, 1, 3 };
                co_return WeeklyViewData(fields);
            }));
        overrides.push_back(analyticsAlertsProvider.overrideWith(
            [](state::Ref&) -> Task<std::vector<AnalyticsAlert>> {
                co_return std::vector<AnalyticsAlert> {
                    AnalyticsAlert({ .type = AnalyticsAlertType::lowViewership,
                        .title = QStringLiteral("Low viewership"),
                        .message = QStringLiteral("Only 1/4 players have viewed this strategy"),
                        .strategyId = QStringLiteral("ts-2") }),
                    AnalyticsAlert({ .type = AnalyticsAlertType::clarificationNeeded,
                        .title = QStringLiteral("Clarification needed"),
                        .message = QStringLiteral("3 player(s) flagged this strategy"),
                        .strategyId = QStringLiteral("ts-1") }),
                };
            }));
        const bool noViews = scene == QStringLiteral("strategy-analytics-empty");
        overrides.push_back(strategyAnalyticsProvider.overrideWith(
            [noViews, now](state::Ref&, const QString& id) -> Task<StrategyAnalytics> {
                StrategyAnalytics::Fields fields;
                fields.strategyId = id;
                if (!noViews) {
                    fields.totalViews = 7;
                    fields.uniqueViewers = 3;
                    fields.avgDurationSeconds = 125.4;
                    fields.completedCount = 5;
                    fields.needsClarificationCount = 1;
                    const DateTime hourAgo = now.addMicroseconds(-3'600'000'000LL);
                    fields.viewerBreakdown
                        = { PlayerViewSummary({ .viewerId = QStringLiteral("user-3"),
                                .displayName = QStringLiteral("Lea Brandt <b>"),
                                .viewCount = 3,
                                .lastViewed = hourAgo,
                                .latestStatus = QStringLiteral("needs_clarification") }),
                              PlayerViewSummary({ .viewerId = QStringLiteral("user-5"),
                                  .displayName = QStringLiteral("Noor"),
                                  .viewCount = 1,
                                  .lastViewed = hourAgo,
                                  .latestStatus = QStringLiteral("completed") }) };
                    fields.clarifications = { ClarificationEntry({ .viewId = QStringLiteral("v1"),
                        .viewerId = QStringLiteral("user-3"),
                        .displayName = QStringLiteral("Lea Brandt <b>"),
                        .feedbackText
                        = QStringLiteral("Who takes the blind side when 9 goes left?"),
                        .feedbackAt = hourAgo }) };
                }
                co_return StrategyAnalytics(fields);
            }));
        overrides.push_back(teamInvitationsProvider.overrideWith(
            [now](state::Ref&, const QString&) -> Task<std::vector<TeamInvitation>> {
                co_return sceneInvitations(now);
            }));
        const bool noPlans = scene == QStringLiteral("board-narrow");
        overrides.push_back(trainingPlansProvider.overrideWith(
            [now, noPlans](state::Ref&) -> Task<std::vector<TrainingPlan>> {
                co_return noPlans ? std::vector<TrainingPlan>() : scenePlans(now);
            }));
        overrides.push_back(teamStrategiesProvider.overrideWith(
            [now] { return std::make_shared<ScenePlays>(scenePlays(now)); }));
        overrides.push_back(teamThreadsProvider.overrideWith(
            [now] { return std::make_shared<SceneThreads>(sceneThreads(now)); }));
        overrides.push_back(threadMessagesProvider.overrideWith(
            [now](state::Ref&, const QString& id) -> Task<std::vector<TeamComment>> {
                co_return sceneMessages(id, now);
            }));
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = wait(container.readFuture(storageRepositoryProvider));
        wait(storage->metadata().setValue(QStringLiteral("user_role"),
            player ? QStringLiteral("player") : QStringLiteral("coach")));
        container.invalidate(userRoleManagerProvider);
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(scene == QStringLiteral("board-narrow") ? 720 : 1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        if (scene == QStringLiteral("library-team-tab")) {
            router.go(QStringLiteral("/strategy-browser?tab=team"));
        } else {
            router.go(QStringLiteral("/team"));
        }
        shots::settleScene(scheduler);
        if (scene.startsWith(QStringLiteral("create"))) {
            router.push(QStringLiteral("/team/create"));
            shots::settleScene(scheduler, 20);
            if (scene == QStringLiteral("create-invalid")) {
                if (auto* create = findWidget<TeamCreateScreen>(&window)) {
                    create->nameField()->setText(QStringLiteral("  R "));
                    create->createTeam().then([](const Task<void>& done) { (void)done.error(); });
                }
            }
        } else if (scene.startsWith(QStringLiteral("invite"))) {
            router.push(QStringLiteral("/team/invite"));
            shots::settleScene(scheduler, 20);
            auto* invite = findWidget<TeamInviteScreen>(&window);
            if (!invite) {
                std::fprintf(stderr, "no invite screen\n");
                return 1;
            }
            if (scene == QStringLiteral("invite-link")) {
                invite->setRole(TeamRole::coach);
                invite->stepUses(1);
                invite->showInvitation(sceneInvitations(now)[0],
                    QStringLiteral(
                        "https://velmora.app/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f#"
                        "q1w2e3r4t5y6u7i8o9p0a1s2d3f4g5h6j7k8l9z0x1c="));
            } else if (scene == QStringLiteral("invite-revoke")) {
                invite->confirmRevoke(QStringLiteral("inv-2")).then([](const Task<void>& done) {
                    (void)done.error();
                });
            }
        } else if (scene == QStringLiteral("join-gate")) {
            router.push(QStringLiteral("/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f#k"));
        } else if (scene == QStringLiteral("join-error")) {
            router.push(QStringLiteral("/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f"));
        } else if (scene.startsWith(QStringLiteral("members"))) {
            router.push(QStringLiteral("/team/manage"));
        } else if (scene == QStringLiteral("analytics")) {
            router.push(QStringLiteral("/team/analytics"));
        } else if (scene.startsWith(QStringLiteral("strategy-analytics"))) {
            router.push(QStringLiteral("/team/analytics/strategy/ts-1"));
        } else if (scene == QStringLiteral("calendar-screen")) {
            window.resize(720, 800);
            router.push(QStringLiteral("/team/calendar"));
        } else if (scene.startsWith(QStringLiteral("thread"))
            || scene == QStringLiteral("new-question")) {
            if (scene != QStringLiteral("thread-locked")) {
                container.read(backendKeyManagerProvider)->setActiveDek(QByteArray(32, '\x19'));
                // The team's key is held: the scene has no key store to read it from.
                container.notifier(gskManagerProvider)
                    ->setState(GskState { team.id(), QByteArray(32, '\x1a'), 2 });
            }
            if (scene == QStringLiteral("threads-hub")) {
                if (auto* board = findWidget<TeamHubBoard>(&window))
                    board->openQuestions();
            } else {
                QWidget* context = router.navigator()->topPage();
                CommentThreadSheet::show(context, container, router,
                    { QStringLiteral("strategy"), QStringLiteral("ts-1"), 2 })
                    .then([](const Task<void>& done) { (void)done.error(); });
            }
            shots::settleScene(scheduler, 20);
            if (auto* sheet = findWidget<CommentThreadSheet>(&window)) {
                if (scene == QStringLiteral("new-question"))
                    sheet->openNewQuestion();
                else if (scene != QStringLiteral("threads-hub"))
                    sheet->openThread(sceneThreads(now).threads.front());
            }
        }
        shots::settleScene(scheduler, 40);
        if (!shots::writeShot(window, out, scene))
            return 1;
        if (!pending.isCompleted())
            pending.complete(std::nullopt);
        shots::settleFrames(scheduler);
        for (int i = 0; i < 3 && router.navigator()->pop(); ++i)
            shots::settleFrames(scheduler, 6, true);
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

int runTeamHubGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    return runTeamScenes(out, engine, folder,
        { "hub-loading", "hub-error", "landing-coach", "landing-player", "board-wide",
            "board-narrow", "board-archived", "create-team", "create-invalid", "invite-fresh",
            "invite-link", "invite-revoke", "join-gate", "join-error", "library-team-tab",
            "app-team", "threads-hub", "thread-page", "thread-locked", "new-question",
            "calendar-screen" });
}

int runTeamManageGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    return runTeamScenes(out, engine, folder,
        { "members-owner", "members-player", "analytics", "strategy-analytics",
            "strategy-analytics-empty" });
}

} // namespace

VELMORA_SHOT_GROUP("team-hub", runTeamHubGroup);
VELMORA_SHOT_GROUP("team-manage", runTeamManageGroup);
