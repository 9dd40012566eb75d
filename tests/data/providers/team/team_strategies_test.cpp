/*
 * Shares, lists, opens and changes team plays on a coach's and a player's device, and compares
 * refusals by exact message and code. A shared play comes back as a record of
 * teamStrategiesProvider, and the notifier of that same provider opens or changes it. Where a test
 * alters rows by SQL or sets a fault on loading, it invalidates the provider so that the next read
 * loads anew. Clearing the journal just before a call is what lets a test prove that no request
 * went out.
 */
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_strategies.h"
#include "data/repositories/team_strategy/local_team_strategy_repository.h"

#include "core/errors/business_exceptions.h"

#include "coach_and_player.h"

namespace velmora::testing {
namespace {

// A coach shares plays; a player's device lists and opens them.
class TeamStrategiesTest : public CoachAndPlayerTest {
protected:
    std::vector<TeamStrategy> list(TeamDevice& d)
    {
        return await(d.container().readFuture(teamStrategiesProvider));
    }
    std::shared_ptr<TeamStrategies> holder(TeamDevice& d)
    {
        return d.container().notifier(teamStrategiesProvider);
    }
    // Flattens a failure to its message and code, so one comparison covers both. Success gives two
    // empty strings, an AppException without a code gives its message and an empty code, and an
    // exception of another type gives "other".
    template<typename T> std::pair<QString, QString> refusal(Task<T> task)
    {
        const std::exception_ptr error = failureOf(std::move(task));
        try {
            // A null exception_ptr must not be rethrown, so a task that succeeded skips the throw
            // and ends at the empty pair below.
            if (error)
                std::rethrow_exception(error);
        } catch (const AppException& e) {
            return { e.message(), e.code().value_or(QString()) };
        } catch (...) {
            return { QStringLiteral("other"), QString() };
        }
        return {};
    }
};

TEST_F(TeamStrategiesTest, SharedPlaysListNewestFirstAndOpenForMembers)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    shareAs(coaching, "strategy_a", "Corner");
    shareAs(coaching, "strategy_b", "Press");
    const std::vector<TeamStrategy> shared = list(coaching);
    ASSERT_EQ(shared.size(), 2u);
    // strategy_b was shared last, so it comes at index 0 and strategy_a, named Corner, at index 1.
    // The checks on the player's device rely on the same order.
    EXPECT_EQ(shared[0].strategyId(), QStringLiteral("b"))
        << "the row keeps the id without its prefix";

    // The player's team is loaded before the list is read, since a device without a team lists
    // nothing.
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    (void)await(playing.container().readFuture(currentTeamProvider));
    const std::vector<TeamStrategy> seen = list(playing);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(await(holder(playing)->decryptStrategy(seen[1])).name(), QStringLiteral("Corner"));
    EXPECT_EQ(await(holder(playing)->decryptStrategyName(seen[0])), QStringLiteral("Press"));
    EXPECT_EQ(TeamStrategies::localCopyIdFor(seen[0]), QStringLiteral("teamcopy_b"));

    // A row that does not read stays out; the rest show.
    ownerSql(QStringLiteral("UPDATE public.team_strategies SET content_checksum = NULL WHERE "
                            "strategy_id = 'a'"));
    // Drops the loaded list of two, so the next read has to meet the changed row.
    playing.container().invalidate(teamStrategiesProvider);
    ASSERT_EQ(list(playing).size(), 1u);

    // Unreachable backend: the cached list of the team, newest first (the cache keeps what
    // earlier loads wrote).
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_strategies" } });
    playing.container().invalidate(teamStrategiesProvider);
    const std::vector<TeamStrategy> cached = list(playing);
    // Two again, although the load just before gave one: the first load cached both plays, and the
    // load that left out strategy a did not take it from the cache.
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[0].strategyId(), QStringLiteral("b"));
    EXPECT_EQ(cached[1].strategyId(), QStringLiteral("a"));
}

TEST_F(TeamStrategiesTest, WritesAndTheirRefusals)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    shareAs(coaching, "strategy_a", "Corner");
    std::vector<TeamStrategy> shared = list(coaching);
    ASSERT_EQ(shared.size(), 1u);
    // The row id, not the play id, addresses the shared play in the update, move, archive and
    // delete calls that follow.
    const QString row = shared[0].id();

    // Unchanged content writes nothing.
    control("DELETE", "/journal");
    // The name is still Corner, so no PATCH is sent; the next call changes it to Corner 2 and one
    // PATCH goes out. The journal is not cleared in between, so that count of 1 covers both calls.
    await(holder(coaching)->updateSharedStrategy(
        testing::play(QStringLiteral("strategy_a"), QStringLiteral("Corner"), at("2025-02-01")),
        row));
    EXPECT_TRUE(journal("/rest/v1/team_strategies", "PATCH").empty());
    await(holder(coaching)->updateSharedStrategy(
        testing::play(QStringLiteral("strategy_a"), QStringLiteral("Corner 2"), at("2025-02-01")),
        row));
    EXPECT_EQ(journal("/rest/v1/team_strategies", "PATCH").size(), 1u);
    shared = list(coaching);
    EXPECT_EQ(await(holder(coaching)->decryptStrategyName(shared[0])), QStringLiteral("Corner 2"));

    // A folder move shows at once; a refused one is undone; the same folder sends nothing.
    await(holder(coaching)->moveToFolder(row, QStringLiteral("f1")));
    EXPECT_EQ(list(coaching)[0].folderId(), QStringLiteral("f1"));
    control("DELETE", "/journal");
    await(holder(coaching)->moveToFolder(row, QStringLiteral("f1")));
    EXPECT_TRUE(journal("/rest/v1/team_strategies", "PATCH").empty());
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "PATCH" },
        { "path_prefix", "/rest/v1/team_strategies" } });
    // Moving to no folder is a real change from f1, so it goes to the backend and gets the 400.
    // The list must then show f1 again, not the empty folder that was asked for.
    EXPECT_NE(failureOf(holder(coaching)->moveToFolder(row, std::nullopt)), nullptr);
    EXPECT_EQ(list(coaching)[0].folderId(), QStringLiteral("f1"));
    // The fault carries no count, so it is lifted here before the writes that have to succeed.
    control("DELETE", "/faults");

    // An archived play stays in the list with another status, while a deleted one leaves it. Each
    // step is checked through the list without an invalidate, so these calls must also bring the
    // device's own list up to date.
    await(holder(coaching)->archiveSharedStrategy(row));
    EXPECT_EQ(list(coaching)[0].status(), TeamStrategyStatus::archived);
    await(holder(coaching)->unarchiveSharedStrategy(row));
    EXPECT_EQ(list(coaching)[0].status(), TeamStrategyStatus::active);
    await(holder(coaching)->deleteSharedStrategy(row));
    EXPECT_TRUE(list(coaching).empty());

    // A team whose owner left more than 30 days ago takes no new plays, before any key is asked.
    ownerSql(QStringLiteral("UPDATE public.teams SET owner_id = NULL, status = 'archived', "
                            "ownerless_since = now() - interval '31 days' WHERE id = '%1'")
                 .arg(team.id()));
    // The device still holds the team as it was before the SQL, so the ownerless state has to be
    // loaded before sharing is tried. With 31 days the team is one day past the limit.
    coaching.container().invalidate(currentTeamProvider);
    (void)await(coaching.container().readFuture(currentTeamProvider));
    EXPECT_EQ(refusal(holder(coaching)->shareStrategy(testing::play(
                  QStringLiteral("strategy_c"), QStringLiteral("Late"), at("2025-02-01")))),
        std::make_pair(
            QStringLiteral("Team is read-only: its owner left"), QStringLiteral("TEAM_READ_ONLY")));
    // The list follows the reloaded team; its load ends before the device goes.
    EXPECT_TRUE(list(coaching).empty());
    settle();
}

TEST_F(TeamStrategiesTest, WithoutATeamOrAKeyNothingIsSharedOrOpened)
{
    Member outsider = member(otherAccount());
    TeamDevice alone(outsider, crypto, signedInAs(outsider.userId()));
    control("DELETE", "/journal");
    EXPECT_TRUE(list(alone).empty());
    // No method is named, so even a GET on the table would fail this check.
    EXPECT_TRUE(journal("/rest/v1/team_strategies").empty()) << "no team, no call";
    EXPECT_EQ(refusal(holder(alone)->shareStrategy(testing::play(
                  QStringLiteral("strategy_x"), QStringLiteral("X"), at("2025-02-01")))),
        std::make_pair(QStringLiteral("No active team"), QStringLiteral("NO_TEAM")));
    // A pushed copy without a team is not sent, and says so.
    EXPECT_EQ(
        refusal(holder(alone)->updateSharedStrategy(
            testing::play(QStringLiteral("strategy_x"), QStringLiteral("X"), at("2025-02-01")),
            QStringLiteral("row"))),
        std::make_pair(QStringLiteral("No active team"), QStringLiteral("NO_TEAM")));

    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    shareAs(coaching, "strategy_a", "Corner");
    // Taken while the keys are still there, because the record is needed after they are gone. at()
    // turns an empty list into an exception instead of an invalid access.
    TeamStrategy record = list(coaching).at(0);
    // Keys locked on a device that holds none of the team's: nothing opens the play.
    coach.storage->entries.clear();
    // The stored entries, the member's keys and the GSK held by the manager are emptied together,
    // so that none of them can supply what the record needs.
    coach.keys->clearKeys();
    coaching.container().notifier(gskManagerProvider)->clearGsk();
    EXPECT_EQ(refusal(holder(coaching)->decryptStrategy(record)),
        std::make_pair(
            QStringLiteral("GSK not available for decryption"), QStringLiteral("NO_GSK")));
    // Nor is a changed copy pushed: the push fails instead of passing for an update.
    control("DELETE", "/journal");
    // Corner 2 differs from the shared Corner, so the missing PATCH below cannot be explained by
    // the skip for unchanged content.
    EXPECT_EQ(refusal(holder(coaching)->updateSharedStrategy(
                  testing::play(
                      QStringLiteral("strategy_a"), QStringLiteral("Corner 2"), at("2025-02-01")),
                  record.id())),
        std::make_pair(QStringLiteral("GSK not available"), QStringLiteral("NO_GSK")));
    EXPECT_TRUE(journal("/rest/v1/team_strategies", "PATCH").empty());
}

} // namespace
} // namespace velmora::testing
