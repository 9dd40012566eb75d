// The "team-hub" group: the team area without a team (coach and player), loading and failed,
// the board of a coach (wide, narrow, and with one play and one plan), of a player and of a
// read-only team, the create screen (fresh and refused), the invite screen (fresh, with a link,
// the revoke question), the join screen (the sign-in gate and an expired link), the library's
// team tab and "/team" with its navigation; the wide board's agenda in German and in French.
// The "team-manage" group: the members screen as its owner and as a player sees it, failed, a
// card's actions, the position sheet, the new-owner picker and the dissolve question; the team's
// library (grid, list, an open folder, empty, locked, archived plays shown, the move sheet, a
// player's menu, the folder form); the team's statistics (loaded and loading) and one play's
// figures (with questions, and without any views).
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_folders.h"
#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/team_threads.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_invite_service.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/team/team_create_screen.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/screens/team/team_invite_screen.h"
#include "presentation/screens/team/team_join_screen.h"
#include "presentation/screens/team/team_management_screen.h"
#include "presentation/screens/team/team_strategy_browser_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/team/comment_thread_sheet.h"
#include "presentation/widgets/team/join_team_dialog.h"
#include "presentation/widgets/team/member_position_sheet.h"
#include "presentation/widgets/team/team_hub_board.h"
#include "presentation/widgets/team/team_member_card.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <iterator>
#include <vector>

namespace velmora {

namespace team_hub_shots {

using shots::waitFor;

using shots::switchLanguage;

// What the current-team provider answers. The runner starts from `team` and changes it by scene
// name.
enum class TeamShown { loading, failed, none, team };

// The current team fixed on one state.
class SceneTeam final : public CurrentTeam {
public:
    // `pending` is a copy of the runner's completer and shares its result: completing the runner's
    // copy ends the load handed out here.
    SceneTeam(TeamShown shown, std::optional<Team> team, Completer<std::optional<Team>> pending)
        : m_shown(shown)
        , m_team(std::move(team))
        , m_never(std::move(pending))
    {
    }
    Task<std::optional<Team>> build() override
    {
        // The task stays open until the runner completes it after the shot, so the hub is pictured
        // while it waits.
        if (m_shown == TeamShown::loading)
            return m_never.task();
        if (m_shown == TeamShown::failed)
            return Task<std::optional<Team>>::failed(std::make_exception_ptr(
                StateError(QStringLiteral("Failed host lookup: 'api.example.com'"))));
        // `none` gives an empty result even though a team was passed in, so the runner can build
        // the team the same way for all scenes.
        return Task<std::optional<Team>>::ready(m_shown == TeamShown::team ? m_team : std::nullopt);
    }
    // The team as a reload gives it (its key rotated meanwhile).
    void publish(Team next) { setState(state::AsyncValue<std::optional<Team>>::data(next)); }
    // Creating and taking over never end in a scene: their buttons stay busy for the shot.
    Task<void> createTeam(QString) override { return m_held.task(); }
    Task<void> claimTeam() override { return m_held.task(); }

private:
    TeamShown m_shown;
    std::optional<Team> m_team;
    Completer<std::optional<Team>> m_never;
    // Handed out by both createTeam() and claimTeam() and completed nowhere in this class, so
    // either call stays under way.
    Completer<void> m_held;
};

// An invitation being made for as long as the scene lasts.
class SceneHeldInvitation final : public TeamInvitationActions {
public:
    using TeamInvitationActions::TeamInvitationActions;
    // The arguments don't matter, as no invitation comes back. The runner puts this class in for
    // the scenes ending in "-busy"; invite-busy is the one that asks for an invitation.
    Task<TeamInviteResult> createInvitation(std::chrono::seconds, int64_t, TeamRole) override
    {
        return m_held.task();
    }

private:
    Completer<TeamInviteResult> m_held;
};

// The invitation of the join scenes: previewed as no longer valid, or unknown and then joined
// for as long as the scene lasts.
class SceneInvites final : public TeamInviteService {
public:
    // The base gets null collaborators, so a scene may call just the two methods overridden here;
    // others would have nothing to work with.
    explicit SceneInvites(bool invalid)
        : TeamInviteService(nullptr, nullptr, nullptr, RemoteBackend {}, nullptr)
        , m_invalid(invalid)
    {
    }
    // The two failures lead to different screens. The expired exception marks the link as no
    // longer valid, while the general error leaves the preview unknown, and join-busy goes on to
    // join from there.
    Task<TeamInvitePreview> previewInvite(QString, QString) override
    {
        if (m_invalid)
            return Task<TeamInvitePreview>::failed(std::make_exception_ptr(
                TeamInviteExpiredException(QString::fromLatin1(kInviteInvalidMessage))));
        return Task<TeamInvitePreview>::failed(
            std::make_exception_ptr(StateError(QStringLiteral("offline"))));
    }
    Task<TeamJoinResult> joinTeam(QString, QString) override { return m_held.task(); }

private:
    bool m_invalid;
    // Not completed by anything in the class, which keeps joining under way for the picture.
    Completer<TeamJoinResult> m_held;
};

// The team's plays and threads fixed on the scene's data.
class ScenePlays final : public TeamStrategies {
public:
    // Takes the list as the scene wants it: full, cut to one play, filed in folders or empty. The
    // choice is made in the runner.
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

// Supplies threads and read cursors together, so which thread counts as unread is settled by the
// data and not by earlier scenes.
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

// The team's folder tree and decrypted names fixed on the scene's data.
class SceneFolders final : public TeamFolders {
public:
    explicit SceneFolders(TeamFolderManifest manifest)
        : m_manifest(std::move(manifest))
    {
    }
    Task<TeamFolderManifest> build() override
    {
        return Task<TeamFolderManifest>::ready(m_manifest);
    }

private:
    TeamFolderManifest m_manifest;
};

// Stands in front of decryption: the cards get their names from this map, so no team key is needed
// for the grid or the list.
class SceneDisplay final : public TeamStrategyDisplayCache {
public:
    explicit SceneDisplay(TeamStrategyDisplayMap map)
        : m_map(std::move(map))
    {
    }
    // Returns the map itself and not a task, so the names are there when the first card is built.
    TeamStrategyDisplayMap build() override { return m_map; }

private:
    TeamStrategyDisplayMap m_map;
};

// A small tree: f-1 and f-3 at the top, f-2 inside f-1. The ids are used by libraryPlays() to file
// plays and by the library-scope scene to open f-1.
TeamFolderManifest sceneFolders()
{
    // `order` counts among folders with the same parent: f-1 and f-3 are 0 and 1 at the top, f-2
    // starts again at 0 inside f-1. A parent has to be the id of another folder in the list; an
    // empty colour means none was chosen.
    const auto folder = [](const char* id, const char* name, std::optional<QString> parent,
                            int64_t order, std::optional<int64_t> color) {
        return TeamFolder(TeamFolder::Fields { .id = QString::fromLatin1(id),
            .name = QString::fromUtf8(name),
            .colorArgb = color,
            .parentId = std::move(parent),
            .order = order,
            .description = QStringLiteral("Set pieces for the first half") });
    };
    TeamFolderManifest::Fields fields;
    // One name contains markup characters, so the shot tells whether folder names are drawn as
    // plain text.
    fields.folders = std::vector<TeamFolder> { folder("f-1", "Lineouts", {}, 0, 0xFF1E88E5),
        folder("f-2", "Short throws", QStringLiteral("f-1"), 0, std::nullopt),
        folder("f-3", "Defence <i>", {}, 1, 0xFF43A047) };
    fields.version = 3;
    return TeamFolderManifest(fields);
}

// Takes fractions of a day: 0.5 goes back 43,200,000,000 microseconds, or twelve hours. The
// product is worked out as a double and cut to whole microseconds at the end, so it can't overflow
// an int on the way.
DateTime daysAgo(const DateTime& now, double days)
{
    return now.addMicroseconds(static_cast<int64_t>(-days * 24 * 3600 * 1e6));
}

// Fourteen plays, ts-1 to ts-14, newest first. Plans, threads, alerts and the statistics route
// refer to these ids, so renumbering them breaks those links.
std::vector<TeamStrategy> scenePlays(const DateTime& now)
{
    std::vector<TeamStrategy> plays;
    for (int i = 0; i < 14; ++i) {
        TeamStrategy::Fields fields;
        fields.id = QStringLiteral("ts-%1").arg(i + 1);
        fields.teamId = QStringLiteral("7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f");
        // Three days apart: ts-1 was shared 2 days ago, ts-2 5 days ago and ts-14 41 days ago.
        fields.sharedAt = daysAgo(now, 2 + i * 3);
        // The last play, ts-14, is the archived one. That leaves 13 active plays, the total given
        // in the overview statistics.
        fields.status = i == 13 ? TeamStrategyStatus::archived : TeamStrategyStatus::active;
        plays.emplace_back(fields);
    }
    return plays;
}

// The library's plays: some filed in folders, one archived, one shared by another coach and
// edited by a third member.
std::vector<TeamStrategy> libraryPlays(const DateTime& now)
{
    std::vector<TeamStrategy> plays;
    // Matched to the plays by position: ts-1 and ts-2 lie in f-1, ts-3 in the nested f-2, ts-4 in
    // f-3. Plays after the fourth stay outside any folder.
    const std::optional<QString> folders[] = { QStringLiteral("f-1"), QStringLiteral("f-1"),
        QStringLiteral("f-2"), QStringLiteral("f-3") };
    int at = 0;
    for (const TeamStrategy& play : scenePlays(now)) {
        // Works on a copy of the fields, so id, sharing time and status stay as scenePlays() set
        // them.
        TeamStrategy::Fields fields = play.fields();
        fields.sharedBy = at == 4 ? QStringLiteral("user-2") : QStringLiteral("user-1");
        // This is ts-5: shared by user-2 and changed by user-3 twelve hours ago, so sharer and
        // editor differ on one card.
        if (at == 4) {
            fields.updatedBy = QStringLiteral("user-3");
            fields.updatedAt = daysAgo(now, 0.5);
        }
        // The bound is the length of the folder table; a fifth filed play needs a fifth entry and
        // a higher bound.
        if (at < 4)
            fields.folderId = folders[at];
        plays.emplace_back(fields);
        ++at;
    }
    return plays;
}

// Names go by position in `plays`, so the map has to be built from the final list. ts-1 becomes
// "Lineout drive", the name library-player-menu looks for.
TeamStrategyDisplayMap sceneNames(const std::vector<TeamStrategy>& plays)
{
    static const char* const names[]
        = { "Lineout drive", "Quick throw to 2", "Short peel", "Drift defence", "Blitz <b>left</b>",
              "Crash ball 12", "Box kick chase", "Switch play", "Scrum 8 pick", "Loop around 10",
              "Kick-off receipt", "Maul drive", "Tap and go", "Old backline move" };
    TeamStrategyDisplayMap map;
    std::size_t at = 0;
    for (const TeamStrategy& play : plays) {
        Strategy::Fields fields;
        fields.id = QStringLiteral("teamcopy_") + play.id();
        // The remainder keeps the index inside the table: a fifteenth play would start again with
        // the first name. The fourteen plays use each name once.
        fields.name = QString::fromUtf8(names[at % std::size(names)]);
        fields.activityId = QStringLiteral("rugby");
        // Entered as loaded data, so no card is caught while its name is still loading. The
        // activity agrees with the "selected_activity" the runner stores.
        map.set(play.id(),
            state::AsyncValue<TeamStrategyDisplay>::data(
                TeamStrategyDisplay { QStringLiteral("rugby"), fields.name, Strategy(fields) }));
        ++at;
    }
    return map;
}

// Three threads on ts-1, from newest to oldest activity. The order counts: the runner opens the
// first as the ordinary thread and the last as the resolved one.
TeamThreadsState sceneThreads(const DateTime& now)
{
    TeamThreadsState state;
    // `daysAgo` is the age of the last message, and a thread was created one day before that. For
    // th-1, 0.2 means a last message 4.8 hours ago and a start 1.2 days ago.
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
    // A cursor at `now` lies after the last message of its thread, which makes the thread read.
    // th-1 gets no cursor at all.
    state.readCursors.set(QStringLiteral("th-3"), now);
    return state;
}

// Messages exist for th-1; other ids give an empty list and not an error. The three rows agree
// with the message count that sceneThreads() gives th-1.
std::vector<TeamComment> sceneMessages(const QString& threadId, const DateTime& now)
{
    if (threadId != QStringLiteral("th-1"))
        return {};
    // Listed from oldest to newest, 7, 6 and 5 hours ago, and numbered m-1 to m-3 in that order.
    // The last body contains markup, which shows whether messages are drawn as plain text.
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

// The account is user-1, who is the owner or a player depending on the list sceneMembers()
// returns. Signed out, the default state is returned, which join-gate needs.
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
    // Says that the account has keys. Whether they are open is decided per scene, by a call to
    // setActiveDek().
    state.hasEncryptionKeys = true;
    return state;
}

// Archived teams have been ownerless for `ownerlessDays`.
Team sceneTeam(bool archived, int ownerlessDays = 29)
{
    Team::Fields fields;
    fields.id = QStringLiteral("7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f");
    fields.ownerId = archived ? std::nullopt : std::optional<QString>(QStringLiteral("user-1"));
    // Set for archived teams alone. The LL factor makes the product 64-bit: 29 days are
    // 2,505,600,000,000 microseconds. The runner passes 31 for banner-locked and 29 elsewhere,
    // which gives the banner its two forms.
    if (archived)
        fields.ownerlessSince
            = DateTime::nowUtc().addMicroseconds(-ownerlessDays * 86'400'000'000LL);
    fields.decryptedName = QStringLiteral("Riverside FC U18");
    fields.status = archived ? TeamStatus::archived : TeamStatus::active;
    // The version held in the key state of the thread scenes. The key-rotated scene publishes the
    // team again with 3.
    fields.gskVersion = 2;
    return Team(fields);
}

// The signed-in user is user-1: the owner, or a player of the team.
std::vector<TeamMember> sceneMembers(bool viewerIsPlayer = false)
{
    std::vector<TeamMember> members;
    // A negative `joinedDaysAgo` marks an invited member, a null name a member who has none. The
    // viewer's flag swaps roles in the first two rows, so the list has one owner either way.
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
        // user-5 has -1 and so is invited, without a joining date; user-4 has 0 and so is active
        // and joined today. Status and date come from one number and can't contradict each other.
        fields.status
            = row.joinedDaysAgo < 0 ? TeamMemberStatus::invited : TeamMemberStatus::active;
        // user-4 has no name, so the field stays unset and the card has to manage without one.
        if (row.name)
            fields.displayName = QString::fromUtf8(row.name);
        if (row.joinedDaysAgo >= 0)
            fields.joinedAt
                = DateTime::now().addMicroseconds(-int64_t(row.joinedDaysAgo) * 86'400'000'000LL);
        members.emplace_back(fields);
    }
    return members;
}

// Ranks are counted from the order of the rows, so they have to be listed from most points to
// fewest: 120, 95 and 60 become ranks 1, 2 and 3.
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

// The runner relies on the order and the ids: invite-link shows the first entry, and invite-revoke
// asks about inv-2.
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
        // Half an hour is added to the whole hours, so a remaining time rounded down doesn't slip
        // to the hour below while the scene runs. 167 hours become 603,000 seconds, or 167.5
        // hours; the row with 0 still has 30 minutes and hasn't expired.
        fields.expiresAt = now.addMicroseconds((row.hoursLeft * 3600 + 1800) * int64_t(1000000));
        fields.encryptedTokenForCreator = QStringLiteral("sealed");
        fields.creatorTokenNonce = QStringLiteral("nonce");
        list.emplace_back(fields);
    }
    return list;
}

// Four published plans and two drafts, all in the future. The first has to stay first: it is the
// one with plays, and the one board-one-each keeps.
std::vector<TrainingPlan> scenePlans(const DateTime& now)
{
    // The calendar date is taken in local time and the hour set on it, so a plan stands at its
    // full hour in the agenda whatever the time of day of the run. Days 1 and hour 18 mean
    // tomorrow at 18:00.
    const QDate today = QDateTime::fromMSecsSinceEpoch(now.millisecondsSinceEpoch()).date();
    const auto at = [today](int days, int hour) {
        return DateTime::fromMillisecondsSinceEpoch(
            QDateTime(today.addDays(days), QTime(hour, 0)).toMSecsSinceEpoch());
    };
    // The fourth row has an empty name on purpose of the data: the agenda gets a published plan
    // without a title of its own.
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
            // The items point to ts-1, ts-2 and ts-3 from scenePlays(), in the order 0 to 2.
            TrainingPlanItem::Fields item;
            item.teamStrategyId = QStringLiteral("ts-%1").arg(i + 1);
            item.order = i;
            fields.items.emplace_back(item);
        }
        plans.emplace_back(fields);
    }
    return plans;
}

// The runner behind both groups. For each name it derives flags, replaces the providers, builds a
// container and a window, walks to the page, writes the picture and takes everything down again.
// Returns 1 at the first scene that fails and 0 at the end.
int runTeamScenes(const QString& out, box_store::BoxStore& engine, const QString& folder,
    const std::vector<const char*>& names)
{
    // The registry belongs to the process and may have been filled by another group already.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Clears factories left by another group before this group's own routes go in.
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    TeamHubScreen::registerRoutes();
    StrategyBrowserScreen::registerRoute();
    // One folder for all scenes, so a setting stored by one scene is still there in the next.
    // Settings that matter to a scene are therefore written again each time.
    const QString safe = folder + QStringLiteral("/team-hub-safe");
    QDir().mkpath(safe);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x09'));
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        // The container and window come later in this block and so are destroyed first, while the
        // scheduler is still current.
        const ScopedCurrentScheduler scope(scheduler);
        // Decides two things below: the role stored for the app and the member list, in which
        // user-1 is then a player.
        const bool player = scene == QStringLiteral("landing-player")
            || scene == QStringLiteral("board-player") || scene == QStringLiteral("members-player")
            || scene == QStringLiteral("library-player-menu");
        const bool library = scene.startsWith(QStringLiteral("library-"))
            || scene == QStringLiteral("folder-form");
        // No plays and no folders in these two. They differ in the account's key, which
        // library-locked leaves unset.
        const bool bare
            = scene == QStringLiteral("library-empty") || scene == QStringLiteral("library-locked");
        // Whole families are matched by the start of their names, so a new scene called "join-..."
        // or "create-..." begins without a team.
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
        // The agenda in two languages whose dates read in another order than English.
        const std::optional<i18n::AppLocale> language = scene == QStringLiteral("agenda-de")
            ? std::optional(i18n::AppLocale::de)
            : scene == QStringLiteral("agenda-fr") ? std::optional(i18n::AppLocale::fr)
                                                   : std::nullopt;
        // Switched before the window exists, so its texts are built in the scene's language.
        if (language)
            switchLanguage(*language);
        const bool locked = scene == QStringLiteral("banner-locked");
        // banner-locked counts as archived too; it differs from the others in how long the team
        // has been without an owner.
        const bool archived = scene == QStringLiteral("board-archived")
            || scene == QStringLiteral("banner-busy") || locked;
        // Covers create-busy, invite-busy, join-busy and banner-busy. They get an open account key
        // below and then start an action that doesn't finish.
        const bool busy = scene.endsWith(QStringLiteral("-busy"));
        // Read once per scene, so the plays, threads, invitations and plans are dated from the
        // same moment.
        const DateTime now = DateTime::now();

        // The list has to be complete before the container is built, as it is moved into it.
        std::vector<state::Override> overrides;
        const AuthState auth = signedIn(scene != QStringLiteral("join-gate"));
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        const Team team = sceneTeam(archived, locked ? 31 : 29);
        // The load the loading scene never finishes; it ends once its shot is written.
        Completer<std::optional<Team>> pending;
        overrides.push_back(currentTeamProvider.overrideWith(
            [shown, team, pending] { return std::make_shared<SceneTeam>(shown, team, pending); }));
        const bool membersFail = scene == QStringLiteral("members-error");
        overrides.push_back(teamMembersProvider.overrideWith(
            [player, membersFail](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                // Thrown inside a coroutine, the error ends up in the task, so the members screen
                // meets it the way it meets a failed load.
                if (membersFail)
                    throw StateError(QStringLiteral("Failed host lookup: 'api.example.com'"));
                // The team id isn't looked at: whichever team is asked for, the same five members
                // come back.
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
        // The statistics that never arrive in the loading scene; abandoned once it is written.
        const bool statsLoading = scene == QStringLiteral("analytics-loading");
        // One completer for each of the three requests, because their results differ in type. None
        // is completed here, so all parts of the statistics page stay loading.
        Completer<TeamOverviewStats> overviewPending;
        Completer<WeeklyViewData> weekPending;
        Completer<std::vector<AnalyticsAlert>> alertsPending;
        overrides.push_back(teamOverviewStatsProvider.overrideWith(
            [statsLoading, overviewPending](state::Ref&) -> Task<TeamOverviewStats> {
                // The coroutine suspends at this await and stays there, so the figures after it
                // are not reached in the loading scene.
                if (statsLoading) {
                    Task<TeamOverviewStats> waiting = overviewPending.task();
                    co_return co_await waiting;
                }
                co_return TeamOverviewStats({ .teamId = QStringLiteral("team"),
                    .totalStrategies = 13,
                    .totalViews = 42,
                    .uniqueViewers = 4,
                    .strategiesWithViews = 9,
                    .avgCompletionRate = 66.5,
                    .strategiesNeedingAttention = 0 });
            }));
        overrides.push_back(weeklyViewDataProvider.overrideWith(
            [statsLoading, weekPending](state::Ref&) -> Task<WeeklyViewData> {
                if (statsLoading) {
                    Task<WeeklyViewData> waiting = weekPending.task();
                    co_return co_await waiting;
                }
                WeeklyViewData::Fields fields;
                // One count for each of seven days. Two are zero, so the chart also shows days
                // without views; the sum is 17 of the 42 views in the overview.
                fields.dailyCounts = { 4, 0, 7, 2, 0, 1, 3 };
                co_return WeeklyViewData(fields);
            }));
        overrides.push_back(analyticsAlertsProvider.overrideWith(
            [statsLoading, alertsPending](state::Ref&) -> Task<std::vector<AnalyticsAlert>> {
                if (statsLoading) {
                    Task<std::vector<AnalyticsAlert>> waiting = alertsPending.task();
                    co_return co_await waiting;
                }
                // Both alerts name plays from scenePlays(), ts-2 and ts-1, one for each kind of
                // alert.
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
                // Without views, everything but the id keeps its default. That is the answer for a
                // play that exists but has not been watched.
                if (!noViews) {
                    fields.totalViews = 7;
                    fields.uniqueViewers = 3;
                    fields.avgDurationSeconds = 125.4;
                    fields.completedCount = 5;
                    fields.needsClarificationCount = 1;
                    // One hour before the scene's `now`, shared by both viewers and the question.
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
                    // The question comes from user-3, the viewer whose latest status above asks
                    // for clarification, so list and question fit together.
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
        const bool noPlans
            = scene == QStringLiteral("board-narrow") || scene == QStringLiteral("agenda-empty");
        // One play and one plan: the tiles' labels in their singular.
        const bool oneEach = scene == QStringLiteral("board-one-each");
        overrides.push_back(trainingPlansProvider.overrideWith(
            [now, noPlans, oneEach](state::Ref&) -> Task<std::vector<TrainingPlan>> {
                std::vector<TrainingPlan> plans
                    = noPlans ? std::vector<TrainingPlan>() : scenePlans(now);
                // Keeps the first plan, the one that holds plays. The size check guards begin() +
                // 1, which an empty list doesn't have.
                if (oneEach && plans.size() > 1)
                    plans.erase(plans.begin() + 1, plans.end());
                co_return plans;
            }));
        std::vector<TeamStrategy> plays = scenePlays(now);
        if (oneEach && plays.size() > 1)
            plays.erase(plays.begin() + 1, plays.end());
        // Replaces the list instead of adding to it: the same fourteen plays, now with folders,
        // sharer and editor.
        if (library)
            plays = libraryPlays(now);
        // Has to come after the library's list is put in, which would otherwise fill the empty
        // scenes again.
        if (bare)
            plays.clear();
        overrides.push_back(teamStrategiesProvider.overrideWith(
            [plays] { return std::make_shared<ScenePlays>(plays); }));
        // Outside the library scenes, the folder and name providers keep their own behaviour.
        if (library) {
            const TeamFolderManifest folders = bare ? TeamFolderManifest::empty() : sceneFolders();
            overrides.push_back(teamFoldersProvider.overrideWith(
                [folders] { return std::make_shared<SceneFolders>(folders); }));
            // Built from the list as it finally stands. In the empty scenes the map is empty too.
            const TeamStrategyDisplayMap names = sceneNames(plays);
            overrides.push_back(teamStrategyDisplayCacheProvider.overrideWith(
                [names] { return std::make_shared<SceneDisplay>(names); }));
        }
        overrides.push_back(teamThreadsProvider.overrideWith(
            [now] { return std::make_shared<SceneThreads>(sceneThreads(now)); }));
        // Answers by thread id, so the sheet gets the messages of the thread it opens.
        overrides.push_back(threadMessagesProvider.overrideWith(
            [now](state::Ref&, const QString& id) -> Task<std::vector<TeamComment>> {
                co_return sceneMessages(id, now);
            }));
        // Takes effect in invite-busy. The other busy scenes are held elsewhere: create-busy and
        // banner-busy in SceneTeam, join-busy in SceneInvites.
        if (busy) {
            overrides.push_back(teamInvitationActionsProvider.overrideWith(
                [](const QString& id) { return std::make_shared<SceneHeldInvitation>(id); }));
        }
        // The remaining join scenes keep the normal service; join-preview gets its preview handed
        // to the screen directly.
        if (scene == QStringLiteral("join-busy") || scene == QStringLiteral("join-invalid")) {
            overrides.push_back(teamInviteServiceProvider.overrideWithValue(
                std::make_shared<SceneInvites>(scene == QStringLiteral("join-invalid"))));
        }
        state::ProviderContainer container(std::move(overrides));
        // Startup is reported as finished by hand, with the opener for the shared folder, before
        // the storage repository is read. Draining the microtasks runs what was waiting for the
        // signal.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = waitFor(container.readFuture(storageRepositoryProvider));
        // Written in each scene, because the shared store still holds the role of the scene
        // before.
        waitFor(storage->metadata().setValue(QStringLiteral("user_role"),
            player ? QStringLiteral("player") : QStringLiteral("coach")));
        waitFor(storage->metadata().setValue(
            QStringLiteral("selected_activity"), QStringLiteral("rugby")));
        // The scenes share one store: each library scene sets its own layout.
        if (library)
            waitFor(storage->metadata().setValue(QStringLiteral("team_strategy_browser_view_mode"),
                scene == QStringLiteral("library-list") ? QStringLiteral("list")
                                                        : QStringLiteral("grid")));
        // Done before the window is built, so the pages come up with the key already open. The
        // thread scenes open it themselves later on.
        if ((library && scene != QStringLiteral("library-locked")) || busy)
            container.read(backendKeyManagerProvider)->setActiveDek(QByteArray(32, '\x19'));
        // A role read before the setting was stored would be out of date; the next read fetches it
        // again.
        container.invalidate(userRoleManagerProvider);
        // The theme host is shared by the process, so the light theme is set anew and doesn't
        // depend on what ran before.
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        // Menus of wide windows are windows of their own: these scenes show the sheet instead.
        const bool sheetSized = scene == QStringLiteral("member-actions")
            || scene == QStringLiteral("library-player-menu");
        // The size is set before the window is shown, so the first layout already has the scene's
        // width: 720 for the narrow board, 560 for the sheets and 1280 for the rest.
        window.resize(
            scene == QStringLiteral("board-narrow") ? 720 : (sheetSized ? 560 : 1280), 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        if (scene == QStringLiteral("library-team-tab")) {
            router.go(QStringLiteral("/strategy-browser?tab=team"));
        } else {
            router.go(QStringLiteral("/team"));
        }
        // The first page has to stand before another is pushed on it or a widget is looked up in
        // it.
        shots::settleScene(scheduler);
        if (scene.startsWith(QStringLiteral("create"))) {
            router.push(QStringLiteral("/team/create"));
            shots::settleScene(scheduler, 20);
            if (scene == QStringLiteral("create-invalid")
                || scene == QStringLiteral("create-busy")) {
                // create-team skips this and shows the empty form.
                if (auto* create = findWidget<TeamCreateScreen>(&window)) {
                    // The refused name is one letter between spaces, so it is too short once
                    // trimmed. The busy scene needs a valid name, or the call wouldn't get as far
                    // as SceneTeam::createTeam().
                    create->nameField()->setText(scene == QStringLiteral("create-busy")
                            ? QStringLiteral("Riverside Hawks")
                            : QStringLiteral("  R "));
                    // Not awaited: in the busy scene the task doesn't end, and waiting for it
                    // would hold up the run. An error is read and dropped, as the form shows the
                    // refusal.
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
            // The form is set first and the finished invitation shown after it, so the link
            // appears without one being created.
            if (scene == QStringLiteral("invite-link")) {
                invite->setRole(TeamRole::coach);
                invite->stepUses(1);
                invite->showInvitation(sceneInvitations(now)[0],
                    QStringLiteral(
                        "https://velmora.app/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f#"
                        "q1w2e3r4t5y6u7i8o9p0a1s2d3f4g5h6j7k8l9z0x1c="));
            } else if (scene == QStringLiteral("invite-busy")) {
                // Ends up in SceneHeldInvitation and stays open, so it isn't awaited.
                invite->generateInvite().then([](const Task<void>& done) { (void)done.error(); });
            } else if (scene == QStringLiteral("invite-revoke")) {
                // The task waits for an answer to the question. Nobody gives one, and the picture
                // shows the question itself.
                invite->confirmRevoke(QStringLiteral("inv-2")).then([](const Task<void>& done) {
                    (void)done.error();
                });
            }
        } else if (scene == QStringLiteral("join-busy")
            || scene == QStringLiteral("join-invalid")) {
            // The preview fails in both scenes. join-invalid stops at that; join-busy goes on with
            // joinTeam(), which SceneInvites holds open.
            router.push(QStringLiteral("/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f#"
                                       "q1w2e3r4t5y6u7i8o9p0a1s2d3f4g5h6j7k8l9z0x1c="));
            shots::settleScene(scheduler, 20);
            if (auto* join = findWidget<TeamJoinScreen>(&window);
                join && scene == QStringLiteral("join-busy"))
                join->joinTeam().then([](const Task<void>& done) { (void)done.error(); });
        } else if (scene == QStringLiteral("join-link-refused")) {
            // A pasted text that is no join link: the reason in its own row under the field.
            JoinTeamDialog::show(window.centralWidget())
                .then([](const Task<std::optional<PastedInvite>>& done) { (void)done.error(); });
            // The dialog needs to be up before it can be found; its own task ends when it closes
            // and is not awaited.
            shots::settleScene(scheduler, 20);
            if (auto* dialog = findWidget<JoinTeamDialog>(&window)) {
                dialog->linkField()->setPlainText(QStringLiteral("https://example.com/join?t=1#k"));
                dialog->submit();
            }
        } else if (scene == QStringLiteral("banner-busy")) {
            // The banner's button is found by its object name, and the cast gives null if it is
            // missing or no push button; the scene then goes on without the click.
            if (auto* claim = qobject_cast<QPushButton*>(
                    window.findChild<QWidget*>(QStringLiteral("claimTeam"))))
                claim->click();
            shots::settleScene(scheduler, 20);
            // The click above opens a question that has a button of its own. It is found by its
            // visible English text, after the settling that brings it up.
            for (auto* button : window.findChildren<QPushButton*>()) {
                if (button->isVisible() && button->text() == QStringLiteral("Take over")) {
                    button->click();
                    // Stops at the first match, because a click can change the very widgets the
                    // list points to.
                    break;
                }
            }
        } else if (scene == QStringLiteral("join-gate")) {
            // The account is signed out in this scene, so the page shows the sign-in gate and not
            // the invitation.
            router.push(QStringLiteral("/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f#k"));
        } else if (scene == QStringLiteral("join-preview")) {
            router.push(QStringLiteral("/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f#"
                                       "q1w2e3r4t5y6u7i8o9p0a1s2d3f4g5h6j7k8l9z0x1c="));
            shots::settleScene(scheduler, 20);
            // Goes straight to the screen and so doesn't depend on what the invite service
            // answers.
            if (auto* join = findWidget<TeamJoinScreen>(&window))
                join->showPreview({ TeamRole::coach, QStringLiteral("Riverside FC U18") });
        } else if (scene == QStringLiteral("key-rotated")) {
            // A reload brings the team at its next key version: the owner is told.
            Team::Fields next;
            // Everything but the key version is carried over, so the step from 2 to 3 is the one
            // change the page can react to.
            next.id = team.id();
            next.ownerId = team.ownerId();
            next.decryptedName = team.decryptedName();
            next.status = team.status();
            next.gskVersion = team.gskVersion() + 1;
            // The cast holds because the override above builds a SceneTeam for this provider. The
            // first page has settled on version 2 by now, which makes this a change and not a
            // first load.
            std::static_pointer_cast<SceneTeam>(container.notifier(currentTeamProvider))
                ->publish(Team(next));
        } else if (scene == QStringLiteral("join-error")) {
            // This link lacks the part after "#" that the other join links carry, so there is no
            // key in it.
            router.push(QStringLiteral("/join?t=7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f"));
        } else if (scene.startsWith(QStringLiteral("members"))
            || scene == QStringLiteral("member-actions")
            || scene == QStringLiteral("position-sheet")
            || scene == QStringLiteral("transfer-picker")
            || scene == QStringLiteral("dissolve-confirm")) {
            router.push(QStringLiteral("/team/manage"));
            shots::settleScene(scheduler, 20);
            auto* manage = findWidget<TeamManagementScreen>(&window);
            // Without the screen there is nothing to press, so the whole group ends here with an
            // error.
            if (!manage) {
                std::fprintf(stderr, "no management screen\n");
                return 1;
            }
            if (scene == QStringLiteral("member-actions")) {
                // user-3 is a player seen by the owner. Both the card and its button are checked,
                // since a card may come without actions.
                if (TeamMemberCard* card = manage->cardOf(QStringLiteral("user-3"));
                    card && card->actionsButton())
                    card->actionsButton()->open();
            } else if (scene == QStringLiteral("position-sheet")) {
                // The sheet takes a member and not an id, so the list is built again and searched.
                // Called without an argument it is the owner's view, which fits this scene.
                for (const TeamMember& member : sceneMembers()) {
                    if (member.userId() == QStringLiteral("user-3"))
                        MemberPositionSheet::show(manage, container, member)
                            .then([](const Task<void>& done) { (void)done.error(); });
                }
                // The sheet has to be built before it can be found and its positions toggled.
                shots::settleScene(scheduler, 20);
                // Two positions picked, as a coach would.
                if (auto* sheet = findWidget<MemberPositionSheet>(&window)) {
                    sheet->toggle(QStringLiteral("10"));
                    sheet->toggle(QStringLiteral("12"));
                }
            } else if (scene == QStringLiteral("transfer-picker")
                || scene == QStringLiteral("dissolve-confirm")) {
                // The buttons are found by their English text, so these scenes depend on the app
                // running in English.
                const QString label = scene == QStringLiteral("transfer-picker")
                    ? QStringLiteral("Transfer ownership")
                    : QStringLiteral("Dissolve team");
                for (auto* button : manage->findChildren<QPushButton*>()) {
                    // A hidden button with the same text is passed over; the first visible one is
                    // pressed and ends the search.
                    if (button->text() == label && button->isVisible()) {
                        button->click();
                        break;
                    }
                }
            }
        } else if (library) {
            router.push(QStringLiteral("/team/strategies"));
            shots::settleScene(scheduler, 20);
            auto* browser = findWidget<TeamStrategyBrowserScreen>(&window);
            if (!browser) {
                std::fprintf(stderr, "no team library screen\n");
                return 1;
            }
            // The screen is driven through its own methods, without clicks. library-scope opens
            // f-1, which holds two plays and the folder f-2; library-archived brings in ts-14; the
            // move sheet is asked for ts-1.
            if (scene == QStringLiteral("library-scope"))
                browser->openFolder(QStringLiteral("f-1"));
            else if (scene == QStringLiteral("library-archived"))
                browser->setShowArchived(true);
            else if (scene == QStringLiteral("library-move-sheet"))
                browser->callbacks().onItemAction(QStringLiteral("move"), QStringLiteral("ts-1"));
            else if (scene == QStringLiteral("folder-form"))
                browser->createFolderHere();
            else if (scene == QStringLiteral("library-player-menu")) {
                shots::settleScene(scheduler, 20);
                // The button doesn't know its play, so the card is recognised two parents up by
                // its accessible name, that of ts-1. Another layer between button and card would
                // make this search find nothing.
                for (auto* button : findWidgets<ItemActionsButton>(&window)) {
                    if (button->isVisible() && button->parentWidget()
                        && button->parentWidget()->parentWidget()
                        && button->parentWidget()->parentWidget()->accessibleName()
                            == QStringLiteral("Lineout drive")) {
                        button->open();
                        break;
                    }
                }
            }
        } else if (scene == QStringLiteral("analytics")
            || scene == QStringLiteral("analytics-loading")) {
            // Both scenes use the same route; whether the figures arrive was settled by the
            // overrides.
            router.push(QStringLiteral("/team/analytics"));
        } else if (scene.startsWith(QStringLiteral("strategy-analytics"))) {
            // The last part of the route is the play's id, which strategyAnalyticsProvider
            // receives and puts into its answer.
            router.push(QStringLiteral("/team/analytics/strategy/ts-1"));
        } else if (scene == QStringLiteral("calendar-screen")) {
            // Narrowed after the window is up, so the calendar is laid out for 720 pixels while
            // the hub beneath it began at 1280.
            window.resize(720, 800);
            router.push(QStringLiteral("/team/calendar"));
        } else if (scene.startsWith(QStringLiteral("thread"))
            || scene == QStringLiteral("new-question")) {
            // Comes before the sheet is opened, which then finds the keys in place. thread-locked
            // leaves both the account's and the team's key out at this point.
            if (scene != QStringLiteral("thread-locked")) {
                container.read(backendKeyManagerProvider)->setActiveDek(QByteArray(32, '\x19'));
                // The team's key is held: the scene has no key store to read it from.
                container.notifier(gskManagerProvider)
                    ->setState(GskState { team.id(), QByteArray(32, '\x1a'), 2 });
            }
            // The hub opens its questions for the whole team. The other scenes open the sheet at
            // one place, frame 2 of ts-1, where th-1 is anchored.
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
            // threads-hub stays on the list. thread-page and thread-locked open th-1, the first
            // thread; thread-resolved opens th-3, the last one.
            if (auto* sheet = findWidget<CommentThreadSheet>(&window)) {
                if (scene == QStringLiteral("new-question"))
                    sheet->openNewQuestion();
                else if (scene == QStringLiteral("thread-resolved"))
                    sheet->openThread(sceneThreads(now).threads.back());
                else if (scene != QStringLiteral("threads-hub"))
                    sheet->openThread(sceneThreads(now).threads.front());
            }
        }
        // The landing comes in over 600 ms: shown once it stands.
        shots::settleScene(scheduler, shown == TeamShown::none ? 80 : 40);
        // The result is kept and not acted on yet, so the language is put back even when writing
        // fails.
        const bool written = shots::writeShot(window, out, scene);
        // The language is shared by the process, and later scenes find buttons by their English
        // texts.
        if (language)
            switchLanguage(i18n::AppLocale::en);
        if (!written)
            return 1;
        // Ends the load that hub-loading left open, so nothing still waits for it when the
        // container goes. Elsewhere nobody listens, and completing it does no more than mark it
        // done.
        if (!pending.isCompleted())
            pending.complete(std::nullopt);
        shots::settleFrames(scheduler);
        // Leaves at most three pages, with frames after each so that one has gone before the next
        // begins to leave.
        for (int i = 0; i < 3 && router.navigator()->pop(); ++i)
            shots::settleFrames(scheduler, 6, true);
        // Taken out of the window, the page tree belongs to this code. It is deleted while the
        // router and the container are alive; the frames that follow run what the deletion queued.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

int runTeamHubGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // Each name is both the switch for the conditions in the runner and the name handed to
    // writeShot(). Names without a branch of their own, such as board-wide or app-team, show the
    // hub as it stands after the first settling.
    return runTeamScenes(out, engine, folder,
        { "hub-loading", "hub-error", "landing-coach", "landing-player", "board-wide",
            "board-narrow", "board-archived", "banner-locked", "agenda-empty", "key-rotated",
            "create-team", "create-invalid", "create-busy", "invite-fresh", "invite-link",
            "invite-busy", "invite-revoke", "join-gate", "join-preview", "join-error", "join-busy",
            "join-invalid", "join-link-refused", "banner-busy", "library-team-tab", "app-team",
            "threads-hub", "thread-page", "thread-resolved", "thread-locked", "new-question",
            "calendar-screen", "agenda-de", "agenda-fr", "board-one-each", "board-player" });
}

// These scenes go on from the hub to the management, library and statistics pages. The runner is
// the same, so a change to its set-up affects both groups.
int runTeamManageGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    return runTeamScenes(out, engine, folder,
        { "members-owner", "members-player", "members-error", "member-actions", "position-sheet",
            "transfer-picker", "dissolve-confirm", "library-grid", "library-list", "library-scope",
            "library-empty", "library-locked", "library-archived", "library-move-sheet",
            "library-player-menu", "folder-form", "analytics", "analytics-loading",
            "strategy-analytics", "strategy-analytics-empty" });
}

} // namespace team_hub_shots

VELMORA_SHOT_GROUP("team-hub", team_hub_shots::runTeamHubGroup);
// A group of its own, so these pages can be shot without the hub's scenes.
VELMORA_SHOT_GROUP("team-manage", team_hub_shots::runTeamManageGroup);

} // namespace velmora
