#include "data/providers/notification_preferences_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/settings_team_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/crypto/crypto_service.h"

#include "core/async_test_support.h"
#include "core/state/provider_container.h"
#include "data/repositories/remote/standin_backend.h"

namespace velmora::testing {
namespace {

// The controller over the stand-in: the device's own team and user, the team's row read and
// written through the real repository.
class NotificationPreferencesTest : public StandinBackendTest {
protected:
    // The base class comes first, because the device and its backend are used right away. The team
    // is really created on the server, since the preference rows are looked up by its id.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        teams = std::make_shared<RemoteTeamRepository>(device->backend(), nullptr);
        team = await(teams->createTeam(QStringLiteral("c2VhbGVkIG5hbWU="),
            QStringLiteral("bm9uY2Vub25jZTE="),
            QString::fromLatin1(CryptoService().generateX25519KeyPair().publicKey.toBase64())));
        std::vector<state::Override> overrides;
        overrides.push_back(remoteTeamRepositoryProvider.overrideWithValue(teams));
        overrides.push_back(
            currentUserIdProvider.overrideWithValue(std::optional<QString>(device->userId)));
        overrides.push_back(settingsTeamProvider.overrideWithValue(std::optional<Team>(team)));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    void TearDown() override
    {
        container.reset();
        control("DELETE", "/faults");
    }

    NotificationPreferences shown()
    {
        return await(container->readFuture(notificationPreferencesControllerProvider));
    }
    std::shared_ptr<NotificationPreferencesController> controller()
    {
        return container->notifier(notificationPreferencesControllerProvider);
    }
    // Tells a missing row (std::nullopt) from a row with every flag on, which the controller would
    // show alike.
    std::optional<NotificationPreferences> stored()
    {
        const auto row = await(teams->fetchNotificationPrefs(team.id(), device->userId));
        return row ? std::optional(NotificationPreferences::fromSupabase(*row)) : std::nullopt;
    }
    // Only one POST is refused, so the write after it goes through.
    void failNextWrite()
    {
        fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/team_notification_prefs" },
            { "method", "POST" }, { "status", 500 }, { "body", "{}" }, { "count", 1 } });
    }

    std::shared_ptr<RemoteTeamRepository> teams;
    Team team;
    std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(NotificationPreferencesTest, NoRowShowsAllOnAndASwitchWritesTheWholeRow)
{
    EXPECT_EQ(shown(), NotificationPreferences());
    EXPECT_EQ(stored(), std::nullopt);
    // One flag is changed on top of what is shown, and the row written holds the other flags as
    // well.
    await(controller()->save(shown().copyWith({ .threadEvents = false })));
    EXPECT_EQ(stored(), NotificationPreferences({ .threadEvents = false }));
    // Read back by a fresh holder.
    container->invalidate(notificationPreferencesControllerProvider);
    EXPECT_EQ(shown(), NotificationPreferences({ .threadEvents = false }));
}

TEST_F(NotificationPreferencesTest, AFailedWriteRestoresOnlyWhileNoLaterSaveStarted)
{
    EXPECT_EQ(shown(), NotificationPreferences());
    failNextWrite();
    EXPECT_TRUE(failureOf(controller()->save(NotificationPreferences({ .reminders = false }))));
    EXPECT_EQ(shown(), NotificationPreferences()) << "put back";
    EXPECT_EQ(stored(), std::nullopt);

    // One of two overlapping saves fails (the one whose write reaches the server first: the
    // two travel on connections of their own). The first failing leaves the second's choice
    // shown and stored; the second failing puts back the first's, which the server kept.
    failNextWrite();
    // The later choice contains the earlier one, as when a second switch is flipped after the
    // first. If the first save fails, both flags end up off. If the second fails, only planEvents
    // does.
    const NotificationPreferences earlier({ .planEvents = false });
    const NotificationPreferences latest({ .planEvents = false, .strategyEvents = false });
    Task<void> first = controller()->save(earlier);
    // Started before the first is waited for, otherwise the saves would not overlap.
    Task<void> second = controller()->save(latest);
    // Either task may be the failed one, so both are only pumped until they settle and asked for
    // their error afterwards.
    ASSERT_TRUE(pumpUntilReady(first, 20000));
    ASSERT_TRUE(pumpUntilReady(second, 20000));
    ASSERT_NE(first.hasError(), second.hasError()) << "exactly one write met the fault";
    const NotificationPreferences standing = first.hasError() ? latest : earlier;
    EXPECT_EQ(shown(), standing);
    EXPECT_EQ(stored(), standing);
}

TEST_F(NotificationPreferencesTest, ASaveAfterAFailedReadWritesTheChangedFlagAlone)
{
    // Only strategy_events is given, and the other columns take the table's defaults. The holder
    // must not learn of this false flag before the save.
    ownerSql(QStringLiteral("INSERT INTO public.team_notification_prefs (team_id, user_id, "
                            "strategy_events) VALUES ('%1', '%2', false)")
                 .arg(team.id(), device->userId));
    // The count leaves room for the read to be repeated and fail again.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/team_notification_prefs" },
        { "method", "GET" }, { "status", 500 }, { "body", "{}" }, { "count", 10 } });
    EXPECT_EQ(shown(), NotificationPreferences()) << "the defaults stand in";
    // The shown defaults have strategyEvents on while the server has it off. Writing the whole row
    // here would switch it back on, so only the reminders flag may be sent.
    await(controller()->save(shown().copyWith({ .reminders = false })));
    // Has to come before stored(), which reads the same table and would meet the faults still
    // left.
    control("DELETE", "/faults");
    EXPECT_EQ(stored(), NotificationPreferences({ .strategyEvents = false, .reminders = false }));
}

TEST_F(NotificationPreferencesTest, WithoutATeamNothingIsSent)
{
    std::vector<state::Override> overrides;
    overrides.push_back(remoteTeamRepositoryProvider.overrideWithValue(teams));
    overrides.push_back(
        currentUserIdProvider.overrideWithValue(std::optional<QString>(device->userId)));
    overrides.push_back(settingsTeamProvider.overrideWithValue(std::optional<Team>()));
    // Overrides are handed over when a container is made, so a different team value takes a new
    // container, which replaces the one from SetUp.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    EXPECT_EQ(shown(), NotificationPreferences());
    // The save completes without an error, yet its choice is not taken up: planEvents still shows
    // as on.
    await(controller()->save(NotificationPreferences({ .planEvents = false })));
    EXPECT_EQ(shown(), NotificationPreferences());
    // Looks under the fixture's real team, where a row would turn up had the save been sent for
    // it.
    EXPECT_EQ(stored(), std::nullopt);
}

} // namespace
} // namespace velmora::testing
