/*
 * Follows a team play from its shared row to a local copy in a device's own library. The access
 * object turns a record into a stored copy, the display cache keeps a value or an error for each
 * requested row id, and the brief provider takes the name from there. A copy that carries the
 * record's checksum opens even with locked keys, while a changed record needs the keys again.
 * Tests load the list, request plays, then drive the event loop until every requested record has
 * an outcome.
 */
#include "data/providers/storage_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/business_exceptions.h"

#include "coach_and_player.h"

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

// A coach shares plays; a player's device resolves them into local copies.
class TeamStrategyAccessTest : public CoachAndPlayerTest {
protected:
    // Loads the team before its plays, so the list belongs to a known team. After an invalidate,
    // the same call gives the reloaded records.
    std::vector<TeamStrategy> list(TeamDevice& d)
    {
        (void)await(d.container().readFuture(currentTeamProvider));
        return await(d.container().readFuture(teamStrategiesProvider));
    }
    // The device's list is loaded before the share.
    void shareAs(TeamDevice& d, const char* id, const char* name)
    {
        (void)list(d);
        // The class name is needed: this function hides the base version, and an unqualified call
        // would call itself without end.
        CoachAndPlayerTest::shareAs(d, id, name);
    }
    std::shared_ptr<TeamStrategyDisplayCache> cache(TeamDevice& d)
    {
        return d.container().notifier(teamStrategyDisplayCacheProvider);
    }
    // Until the device's cache holds an outcome for every id and no resolution runs.
    bool settledFor(TeamDevice& d, const std::vector<TeamStrategy>& records)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            // Nothing else runs the loop while this function holds the thread, so Qt events and
            // queued microtasks are both driven by hand. Without that no outcome could arrive, and
            // the wait would end after 20 seconds with false.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            drainMicrotasks();
            const TeamStrategyDisplayMap entries
                = d.container().read(teamStrategyDisplayCacheProvider);
            const bool all
                = std::all_of(records.begin(), records.end(), [&](const TeamStrategy& r) {
                      // A missing entry, or one with neither value nor error, is still open. A
                      // refusal settles a play just as a value does, so callers have to check
                      // which of the two they got.
                      const auto* e = entries.find(r.id());
                      return e && (e->hasValue() || e->hasError());
                  });
            // The progress check matters for a retry: an entry that still holds an earlier error
            // would pass the first half before the new run has ended.
            if (all && !d.container().read(teamStrategyResolutionProgressProvider))
                return true;
        }
        return false;
    }
    // Gives the reason of a denied access and nullopt for a failure of another type. The entry
    // must hold an error, since a null exception_ptr cannot be rethrown.
    std::optional<QString> reasonOf(const state::AsyncValue<TeamStrategyDisplay>& entry)
    {
        try {
            std::rethrow_exception(entry.error());
        } catch (const TeamAccessDeniedException& e) {
            return e.reason();
        } catch (...) {
        }
        return std::nullopt;
    }
};

TEST_F(TeamStrategyAccessTest, CopyIdsDropThePlayPrefix)
{
    // strategy_1b2c loses strategy_ and gains teamcopy_; plain has no such prefix, so it is kept
    // whole behind teamcopy_.
    EXPECT_EQ(TeamStrategyAccess::localCopyIdFor(QStringLiteral("strategy_1b2c")),
        QStringLiteral("teamcopy_1b2c"));
    EXPECT_EQ(TeamStrategyAccess::localCopyIdFor(QStringLiteral("plain")),
        QStringLiteral("teamcopy_plain"));
    EXPECT_EQ(TeamStrategyAccess::localCopyId(TeamStrategy({ .id = QStringLiteral("row-9") })),
        QStringLiteral("teamcopy_row-9"))
        << "a record without its play id takes the row id";
}

TEST_F(TeamStrategyAccessTest, PlaysResolveOnceAndLockedKeysAreRetriedAfterUnlocking)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    shareAs(coaching, "strategy_a", "Corner");
    shareAs(coaching, "strategy_b", "Press");

    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    const std::vector<TeamStrategy> shared = list(playing);
    ASSERT_EQ(shared.size(), 2u);
    // Newest first makes shared[0] the play Press and shared[1] the play Corner. The row id stays
    // the same when the content changes, so it finds the entry and the brief throughout the test.
    const QString rowB = shared[0].id();

    // The brief of a play not resolved yet is empty and asks for it.
    auto briefWatch = playing.container().listen(
        teamStrategyBriefProvider(rowB), [](const auto&, const auto&) {});
    EXPECT_EQ(playing.container().read(teamStrategyBriefProvider(rowB)), TeamStrategyBrief {});
    // The brief asks for rowB, resolveAll for both rows and the single request for shared[1]
    // again. That makes four asks, yet the count is 2, because a row already queued is not added a
    // second time.
    cache(playing)->resolveAll(shared);
    cache(playing)->request(shared[1]); // already queued: asked once
    EXPECT_EQ(cache(playing)->requestedCount(), 2);
    ASSERT_TRUE(settledFor(playing, shared));
    EXPECT_EQ(
        playing.container().read(teamStrategyBriefProvider(rowB)).name, QStringLiteral("Press"));

    // The copy is a play of the player's own library, marked as the team's.
    const auto access = playing.container().read(teamStrategyAccessProvider);
    const std::optional<Strategy> copy = await(access->cachedCopy(shared[0]));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->id(), QStringLiteral("teamcopy_b"));
    const Json& metadata = copy->metadata().json();
    // A missing key gives the default and so fails the comparison instead of throwing.
    EXPECT_EQ(metadata.value("isTeamCopy", false), true);
    EXPECT_EQ(metadata.value("isReceivedShare", false), true);
    // This mark holds the row id, not the play id b from which the copy's own id is built. The
    // checksum beside it records which content the copy was made from.
    EXPECT_EQ(metadata.value("teamStrategyId", std::string()), rowB.toStdString());
    EXPECT_EQ(
        metadata.value("teamChecksum", std::string()), shared[0].contentChecksum().toStdString());

    // Evicted entries come back from the stored copies without decrypting, even while locked.
    // (The brief is let go first: watched, it would ask again at once and, locked, be refused.)
    briefWatch.close();
    // With no current records every entry is stale, so the display cache is emptied. The stored
    // copies are kept apart from it and survive, which the warming below depends on.
    cache(playing)->evictStale({});
    EXPECT_TRUE(playing.container().read(teamStrategyDisplayCacheProvider).isEmpty());
    player.keys->clearKeys();
    await(cache(playing)->warmFromCache(shared));
    EXPECT_EQ(playing.container().read(teamStrategyDisplayCacheProvider).size(), 2u);
    // A fresh copy opens with locked keys; a stale one is refused for them.
    EXPECT_EQ(await(access->obtainLocalCopy(shared[1])).name(), QStringLiteral("Corner"));

    // The coach changes a play: its entry goes, and with the keys locked every play waiting is
    // refused for them; after unlocking it resolves again with the new content.
    await(coaching.container()
              .notifier(teamStrategiesProvider)
              ->updateSharedStrategy(testing::play(QStringLiteral("strategy_b"),
                                         QStringLiteral("Press 2"), at("2025-02-01")),
                  rowB));
    // The update ran on the coach's device, and the player's loaded list still has the old record.
    // Reloading gives changed[0] the new checksum.
    playing.container().invalidate(teamStrategiesProvider);
    const std::vector<TeamStrategy> changed = list(playing);
    // Only the record of rowB differs from the one its entry was made for, so eviction against the
    // new list drops that entry and leaves the one for shared[1].
    cache(playing)->evictStale(changed);
    EXPECT_FALSE(playing.container().read(teamStrategyDisplayCacheProvider).contains(rowB));
    EXPECT_TRUE(
        playing.container().read(teamStrategyDisplayCacheProvider).contains(shared[1].id()));
    // A stored copy of this play exists, but it was made from the old content. A new one needs the
    // keys, and these have been locked since clearKeys above.
    const std::exception_ptr refused = failureOf(access->obtainLocalCopy(changed[0]));
    try {
        // Only the denial is caught; an exception of another type leaves the test body and fails
        // the test there.
        std::rethrow_exception(refused);
    } catch (const TeamAccessDeniedException& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Encryption keys not available. Please unlock your account first."));
        EXPECT_EQ(e.reason(), QStringLiteral("dek_unavailable"));
    }
    cache(playing)->request(changed[0]);
    ASSERT_TRUE(settledFor(playing, changed));
    // find gives a pointer, and settledFor has just confirmed an entry for every record, so it can
    // be dereferenced.
    const auto lockedEntry = *playing.container().read(teamStrategyDisplayCacheProvider).find(rowB);
    EXPECT_FALSE(lockedEntry.hasValue());
    EXPECT_EQ(reasonOf(lockedEntry), QStringLiteral("dek_unavailable"));

    // A refusal is not final: once the key is set, a request for the same record runs again even
    // though its entry already holds an outcome.
    player.keys->setActiveDek(player.dek);
    cache(playing)->request(changed[0]);
    ASSERT_TRUE(settledFor(playing, changed));
    EXPECT_EQ(
        playing.container().read(teamStrategyBriefProvider(rowB)).name, QStringLiteral("Press 2"));
    settle();
}

TEST_F(TeamStrategyAccessTest, PlaysResolvedInOneSliceOfWorkGoOutAsOneChange)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    shareAs(coaching, "strategy_a", "Corner");
    shareAs(coaching, "strategy_b", "Press");
    shareAs(coaching, "strategy_c", "Drift");
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    const std::vector<TeamStrategy> shared = list(playing);
    ASSERT_EQ(shared.size(), 3u);

    // A clock that stands still: every play resolves within the first slice.
    VirtualScheduler clock;
    // Sharing and listing are done by now, so the still clock governs only the resolution below.
    // The scope is declared after the clock and therefore ends before the clock is destroyed.
    const ScopedCurrentScheduler scope(clock);
    std::vector<std::size_t> sizes;
    // Notes the size of the map at each change: one batch gives {3}, while sending the plays out
    // one by one would give {1, 2, 3}.
    auto changes = playing.container().listen(teamStrategyDisplayCacheProvider,
        [&](const auto&, const TeamStrategyDisplayMap& next) { sizes.push_back(next.size()); });
    cache(playing)->resolveAll(shared);
    // This timer runs on real time, so the limit of 20 seconds holds even though the virtual clock
    // stands still.
    QElapsedTimer waited;
    waited.start();
    while (sizes.empty() && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        drainMicrotasks();
    }
    // Time stays where it is, but work that is already due gets its turn. A further change at this
    // point would add a second element to sizes.
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(sizes, std::vector<std::size_t> { 3 }) << "one change for the three plays";
    const TeamStrategyDisplayMap entries
        = playing.container().read(teamStrategyDisplayCacheProvider);
    for (const TeamStrategy& record : shared) {
        const auto* entry = entries.find(record.id());
        // Three refusals would also make a map of size 3, so each entry must hold a value as well.
        ASSERT_TRUE(entry && entry->value());
    }
    EXPECT_FALSE(playing.container().read(teamStrategyResolutionProgressProvider))
        << "the run is done";
    changes.close();
    settle();
}

TEST_F(TeamStrategyAccessTest, AForkIsANewPlayOfTheLibraryWithoutTheTeamMarks)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    shareAs(coaching, "strategy_a", "Corner");
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    const std::vector<TeamStrategy> shared = list(playing);
    ASSERT_EQ(shared.size(), 1u);
    const Strategy fork
        = await(playing.container().notifier(teamStrategiesProvider)->forkToPlaybook(shared[0]));
    EXPECT_EQ(fork.name(), QStringLiteral("Corner"));
    // With either of these ids the fork would not be a play of its own; under teamcopy_a it would
    // take the place of the team's copy in the library.
    EXPECT_NE(fork.id(), QStringLiteral("a"));
    EXPECT_NE(fork.id(), QStringLiteral("teamcopy_a"));
    // The keys themselves must be gone: a mark that is present but set to false fails too.
    for (const char* key : { "isReceivedShare", "isTeamCopy", "teamStrategyId", "teamChecksum" })
        EXPECT_FALSE(fork.metadata().json().contains(key)) << key;
    // The returned play alone does not prove that it was saved, so the fork is read back from the
    // device's storage by its new id.
    const std::shared_ptr<StorageRepository> storage
        = await(playing.container().readFuture(roleAwareStorageRepositoryProvider));
    ASSERT_TRUE(storage);
    const std::optional<Strategy> stored = await(storage->strategies().getStrategy(fork.id()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name(), QStringLiteral("Corner"));
    settle();
}

// The coach edits the team's play in its local copy and pushes it: the list that reloads after
// the push keeps that copy, which now carries the new checksum.
TEST_F(TeamStrategyAccessTest, APushedCopyStaysInTheLibrary)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    shareAs(coaching, "strategy_a", "Corner");
    const std::vector<TeamStrategy> shared = list(coaching);
    ASSERT_EQ(shared.size(), 1u);
    const auto access = coaching.container().read(teamStrategyAccessProvider);
    const Strategy copy = await(access->obtainLocalCopy(shared[0]));
    ASSERT_EQ(copy.id(), QStringLiteral("teamcopy_a"));

    // copyWith changes the name only, so the pushed play still has the id teamcopy_a. The second
    // argument says which shared row it updates.
    await(coaching.container()
              .notifier(teamStrategiesProvider)
              ->updateSharedStrategy(
                  copy.copyWith({ .name = QStringLiteral("Corner 2") }), shared[0].id()));
    const std::vector<TeamStrategy> reloaded = list(coaching);
    ASSERT_EQ(reloaded.size(), 1u);
    // With equal checksums the old copy would still be fresh, and the checks below would prove
    // nothing about the push.
    ASSERT_NE(reloaded[0].contentChecksum(), shared[0].contentChecksum());
    // Settling comes before the copy is read, so that a removal set off by the reload would show
    // up here.
    settle();
    const std::shared_ptr<StorageRepository> storage
        = await(coaching.container().readFuture(roleAwareStorageRepositoryProvider));
    const std::optional<Strategy> kept = await(storage->strategies().getStrategy(copy.id()));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->deletedAt()) << "the copy went to the trash";
    EXPECT_EQ(kept->metadata().json().value("teamChecksum", std::string()),
        reloaded[0].contentChecksum().toStdString());
    EXPECT_TRUE(TeamStrategyAccess::isFresh(*kept, reloaded[0]));
}

} // namespace
} // namespace velmora::testing
