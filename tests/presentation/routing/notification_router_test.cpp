/*
 * Checks how a tapped notification becomes a location to open, and when that happens. A tap goes
 * through handleTap, which opens it at once or keeps it pending until the router is ready, a
 * navigator is attached and, for plan notifications, the role is known. The first tests give the
 * router a role directly; the provider tests let the role come from the account and the team, and
 * the last one follows a tap from the push listener to the router.
 */
#include "presentation/services/notification_router.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"
#include "data/memory_secure_storage.h"
#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/notification_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/user_role_provider.h"
#include "data/services/device_id_service.h"
#include "data/services/notifications/fcm_service.h"
#include "presentation/providers/team/team_fakes.h"
#include "presentation/services/push_registration.h"

#include <gtest/gtest.h>

namespace velmora {

namespace {

// A null planId leaves the key out altogether, which is how the tests model a plan notification
// that lacks its id.
NotificationData tap(const char* type, const char* planId = nullptr)
{
    NotificationData data;
    data.insert(QStringLiteral("type"), QString::fromLatin1(type));
    if (planId)
        data.insert(QStringLiteral("plan_id"), QString::fromUtf8(planId));
    return data;
}

TEST(NotificationRouterTest, LocationsByTypeAndRole)
{
    struct Row {
        NotificationData data;
        UserRole role;
        // Empty when the tap has nowhere to go: an unknown type, no type, or a plan type without
        // its id.
        std::optional<QString> location;
    };
    const Row rows[] = {
        { tap("plan_reminder", "p1"), UserRole::player, QStringLiteral("/study/p1") },
        { tap("plan_published", "p1"), UserRole::coach, QStringLiteral("/training-plans/p1") },
        { tap("plan_updated", "p1"), UserRole::player, QStringLiteral("/study/p1") },
        { tap("training_plan_published", "p1"), UserRole::coach,
            QStringLiteral("/training-plans/p1") },
        // The plan id is one path segment, whatever it holds.
        { tap("plan_updated", "a/b?c#d"), UserRole::coach,
            QStringLiteral("/training-plans/a%2Fb%3Fc%23d") },
        { tap("plan_updated"), UserRole::coach, std::nullopt },
        { tap("strategy_shared"), UserRole::player, QStringLiteral("/team/strategies") },
        { tap("strategy_updated"), UserRole::coach, QStringLiteral("/team/strategies") },
        { tap("comment_reply"), UserRole::coach, QStringLiteral("/team/strategies") },
        { tap("thread_created"), UserRole::coach, QStringLiteral("/team/strategies") },
        { tap("thread_message"), UserRole::coach, QStringLiteral("/team/strategies") },
        { tap("thread_resolved"), UserRole::coach, QStringLiteral("/team/strategies") },
        { tap("clarification_raised"), UserRole::coach, QStringLiteral("/team/analytics") },
        { tap("achievement_unlocked"), UserRole::player, QStringLiteral("/achievements") },
        { tap("something_else"), UserRole::coach, std::nullopt },
        { NotificationData {}, UserRole::coach, std::nullopt },
    };
    // Only the plan types depend on the role here: a player gets /study and a coach
    // /training-plans. The type is printed on failure, because the rows have no names of their
    // own.
    for (const Row& row : rows)
        EXPECT_EQ(NotificationRouter::locationFor(row.data, row.role), row.location)
            << row.data.value(QStringLiteral("type")).toStdString();
}

class RouterFixture : public ::testing::Test {
protected:
    // Empty stands for a role that is not known yet.
    std::optional<UserRole> role = UserRole::player;
    QStringList opened;
    // The callback reads the role anew each time it is asked, so a test can change the field
    // between a tap and its retry.
    NotificationRouter router { [this] { return role; } };
    void attach()
    {
        router.attachNavigator([this](const QString& location) { opened << location; });
    }
};

TEST_F(RouterFixture, StartUpTapWaitsAndGoesHomeWithTheUser)
{
    attach();
    router.handleTap(tap("plan_reminder", "p7"));
    EXPECT_TRUE(opened.isEmpty());
    // A second tap replaces the first.
    router.handleTap(tap("plan_reminder", "p8"));
    // Dispatching opens the waiting tap and reports whether one was opened. Here p8 has replaced
    // p7, so one location opens, and the second call finds nothing left and returns false.
    EXPECT_TRUE(router.dispatchPending());
    EXPECT_EQ(opened, QStringList { QStringLiteral("/study/p8") });
    EXPECT_FALSE(router.dispatchPending());
}

TEST_F(RouterFixture, SentToRoleSelectionTheTapIsDropped)
{
    router.handleTap(tap("plan_reminder", "p7"));
    attach();
    EXPECT_TRUE(opened.isEmpty()) << "not ready yet";
    // Becoming ready this way discards what was waiting instead of opening it, in contrast to
    // dispatchPending. The retry afterwards confirms that the tap is gone and not merely delayed.
    router.markReady();
    EXPECT_FALSE(router.pending().has_value());
    router.retryPending();
    EXPECT_TRUE(opened.isEmpty());
    // Once ready, taps open at once.
    router.handleTap(tap("achievement_unlocked"));
    EXPECT_EQ(opened, QStringList { QStringLiteral("/achievements") });
}

TEST_F(RouterFixture, UnknownRoleKeepsThePlanTapUntilARetry)
{
    attach();
    router.markReady();
    role.reset();
    // The location for a plan differs by role, so with no role the tap is kept although the router
    // is ready and has a navigator.
    router.handleTap(tap("plan_updated", "p2"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(router.pending().has_value());
    // Other types need no role.
    router.handleTap(tap("strategy_updated"));
    // This tap opens directly and leaves the waiting plan tap in place; p2 is still the one opened
    // by the retry below.
    EXPECT_EQ(opened, QStringList { QStringLiteral("/team/strategies") });
    EXPECT_FALSE(router.dispatchPending()) << "still unknown: pending again";
    role = UserRole::coach;
    router.retryPending();
    EXPECT_EQ(opened.last(), QStringLiteral("/training-plans/p2"));
    EXPECT_FALSE(router.pending().has_value());
}

TEST_F(RouterFixture, AttachingWhenReadyRetriesThePendingTap)
{
    // With nothing pending this call still makes the router ready. The next tap is then held back
    // just by the missing navigator, and attaching one opens it.
    router.dispatchPending();
    router.handleTap(tap("comment_reply"));
    EXPECT_TRUE(opened.isEmpty()) << "no navigator yet";
    attach();
    EXPECT_EQ(opened, QStringList { QStringLiteral("/team/strategies") });
    // A plan tap without a plan id does nothing and is not kept.
    router.handleTap(tap("plan_reminder"));
    // A missing plan id cannot be cured by waiting, so this tap is dropped, whereas one with an
    // unknown role is kept.
    EXPECT_FALSE(router.pending().has_value());
    EXPECT_EQ(opened.size(), 1);
}

TEST(NotificationRouterProviderTest, NoRoleYetMeansCoach)
{
    // Built without a role callback, the router treats the user as a coach, so the plan opens
    // under /training-plans instead of waiting.
    NotificationRouter router;
    QStringList opened;
    router.attachNavigator([&opened](const QString& location) { opened << location; });
    router.markReady();
    router.handleTap(tap("plan_published", "x"));
    EXPECT_EQ(opened, QStringList { QStringLiteral("/training-plans/x") });
}

// A team whose load finishes when the test says so.
class LoadingTeam final : public CurrentTeam {
public:
    // Copies of a Completer share one state, so the test can keep its own copy and finish the load
    // through it after the provider has been built.
    explicit LoadingTeam(Completer<std::optional<Team>> loaded)
        : m_loaded(std::move(loaded))
    {
    }
    Task<std::optional<Team>> build() override { return m_loaded.task(); }

private:
    Completer<std::optional<Team>> m_loaded;
};

// A coach by account: in another coach's team they play, and a plan tap opens its study page.
TEST(NotificationRouterProviderTest, ThePlanTapWaitsForTheTeamAndFollowsTheRoleInIt)
{
    const struct {
        const char* name;
        // When false, the team load finishes with no team, and the role in that row plays no part.
        bool inTeam;
        TeamRole role;
        const char* location;
    } cases[] = {
        { "a player in another coach's team", true, TeamRole::player, "/study/p1" },
        { "a coach of the team", true, TeamRole::coach, "/training-plans/p1" },
        { "the team's owner", true, TeamRole::owner, "/training-plans/p1" },
        { "no team: the account's role", false, TeamRole::player, "/training-plans/p1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Completer<std::optional<Team>> team;
        const Completer<std::vector<TeamMember>> members;
        // The account's role is coach in all four cases, so a /study location can come just from
        // the role held in the team. Both loads hang on completers, which lets the test stop
        // between them.
        state::ProviderContainer container({
            currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("me"))),
            requireUserRoleProvider.overrideWithValue(UserRole::coach),
            currentTeamProvider.overrideWith(
                [team] { return std::make_shared<LoadingTeam>(team); }),
            teamMembersProvider.overrideWith(
                [members](state::Ref&, const QString&) { return members.task(); }),
        });
        const std::shared_ptr<NotificationRouter> router
            = container.read(notificationRouterProvider);
        QStringList opened;
        router->attachNavigator([&opened](const QString& location) { opened << location; });
        // The router is ready and attached before the tap, so the only thing that can hold the tap
        // back is the role that is still loading.
        router->markReady();
        router->handleTap(tap("plan_published", "p1"));
        drainMicrotasks();
        EXPECT_TRUE(opened.isEmpty()) << "the team still loads";
        if (c.inTeam) {
            Team::Fields fields;
            fields.id = QStringLiteral("team-1");
            // Knowing the team is not enough, since the user's role is found in the member list.
            // Opening now could send a player to the coach's page.
            team.complete(Team(fields));
            drainMicrotasks();
            EXPECT_TRUE(opened.isEmpty()) << "its members still load";
            // The list also holds another coach as owner, so the router must pick the entry of the
            // current user, me, and not simply the first one.
            members.complete({ testing::teamMember("coach", TeamRole::owner),
                testing::teamMember("me", c.role) });
        } else {
            team.complete(std::nullopt);
        }
        // The loaded value passes through several dependent providers before it reaches the
        // router, and each may queue more work, so the queue is drained a few times.
        for (int i = 0; i < 4; ++i)
            drainMicrotasks();
        EXPECT_EQ(opened, QStringList { QString::fromLatin1(c.location) });
        EXPECT_FALSE(router->pending().has_value());
    }
}

// Grants permission but offers no token and no message from the launch, so the sole tap in the
// test is the one it sends itself through the kept listeners.
struct AllowingPush final : PushMessaging {
    Listeners listeners;
    Task<bool> requestPermission() override { return Task<bool>::ready(true); }
    Task<std::optional<QString>> token() override
    {
        return Task<std::optional<QString>>::ready(std::nullopt);
    }
    Task<std::optional<PushMessage>> initialMessage() override
    {
        return Task<std::optional<PushMessage>>::ready(std::nullopt);
    }
    void listen(Listeners l) override { listeners = std::move(l); }
};

struct QuietFacility final : NotificationFacility {
    Task<void> initialize() override { return Task<void>::ready(); }
    Task<uint32_t> show(QString, QString, QString) override { return Task<uint32_t>::ready(1); }
};

// Reports the same user id as the signed-in provider in the test, and accepts token changes
// without doing anything.
struct SignedIn final : PushTokenBackend {
    bool hasSession() const override { return true; }
    std::optional<QString> userId() const override { return QStringLiteral("user-1"); }
    Task<void> registerDeviceToken(Json) override { return Task<void>::ready(); }
    Task<void> removeDeviceToken(QString, QString) override { return Task<void>::ready(); }
};

TEST(PushRegistrationTest, ASignedInUserStartsPushAfterTheStepAndItsTapsReachTheRouter)
{
    // Held by its concrete type so that the test can reach the listeners, while the container sees
    // the same object through the PushMessaging interface.
    const auto push = std::make_shared<AllowingPush>();
    state::ProviderContainer container({
        signedInUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("user-1"))),
        pushMessagingProvider.overrideWithValue(std::shared_ptr<PushMessaging>(push)),
        notificationFacilityProvider.overrideWithValue(
            std::shared_ptr<NotificationFacility>(std::make_shared<QuietFacility>())),
        pushTokenBackendProvider.overrideWithValue(
            std::shared_ptr<PushTokenBackend>(std::make_shared<SignedIn>())),
        requestExecutorProvider.overrideWithValue(std::shared_ptr<RequestExecutor>()),
        deviceIdServiceProvider.overrideWithValue(
            std::make_shared<DeviceIdService>(std::make_shared<velmora::testing::EntryStorage>())),
    });
    // Reading the provider is what sets the registration going. It returns the user id at once,
    // but the listeners are installed by a queued step, so they are still empty until the drain
    // below.
    EXPECT_EQ(container.read(pushRegistrationProvider), QStringLiteral("user-1"));
    EXPECT_FALSE(push->listeners.opened) << "push starts after the current step";
    drainMicrotasks();
    ASSERT_TRUE(push->listeners.opened);
    // Calls the listener as the platform would when the user opens a notification.
    push->listeners.opened(PushMessage { .data = tap("achievement_unlocked") });
    // Read from the same container, so this is the router the registration passed the tap to.
    // Nobody has marked it ready, so the tap must be waiting there, with its data intact.
    const auto router = container.read(notificationRouterProvider);
    ASSERT_TRUE(router->pending().has_value()) << "start-up has not decided yet";
    EXPECT_EQ(
        router->pending()->value(QStringLiteral("type")), QStringLiteral("achievement_unlocked"));
}

} // namespace

} // namespace velmora
