/*
 * Runs the box-backed repositories of owned and received shares through create, list, find, update
 * and delete, reaching them through a StorageRepository opened for one role. Two builders make
 * records with fixed contents, so a record read back can be compared as a whole with one built
 * anew. The tests go past the repositories to the engine's boxes where they need a raw record
 * count, a stored type name or a box closed beneath a live repository. The later tests cover the
 * split between roles, what is still there after a restart, and the code, message and cause of
 * each failure.
 */
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/storage/storage_repository.h"

#include "storage_test_support.h"

namespace velmora::testing {
namespace {

// The three ids are the only inputs; times, names and encrypted fields are constants. Two calls
// with the same ids therefore describe the same link, and tests vary only the fields that the
// finders and deletes match on.
OwnedShare owned(const char* id, const char* shareId, const char* strategyId)
{
    // Member by member: GCC 12 warns of uninitialised optionals in a designated initialiser here.
    OwnedShare::Fields f;
    f.id = QString::fromLatin1(id);
    f.shareId = QString::fromLatin1(shareId);
    f.strategyId = QString::fromLatin1(strategyId);
    f.encryptedSsk = QStringLiteral("c3Nr");
    f.sskNonce = QStringLiteral("bm9uY2U=");
    f.createdAt = at("2024-01-01T10:00:00.000");
    f.strategyName = QStringLiteral("Play");
    f.shareName = QStringLiteral("Link");
    return OwnedShare(std::move(f));
}

// The share id is derived from the record id, so "receivedshare_a" gets "s-receivedshare_a" and
// records with different ids never share one. Both flags start as true, which lets an update to
// false show up in a comparison. The key, its nonce and the checksum are not set here; the
// reopening test adds them through copyWith.
ReceivedShare received(const char* id, const char* cachedStrategyId)
{
    ReceivedShare::Fields f;
    f.id = QString::fromLatin1(id);
    f.shareId = QStringLiteral("s-") + QString::fromLatin1(id);
    f.cachedStrategyId = QString::fromLatin1(cachedStrategyId);
    f.originalName = QStringLiteral("Play");
    f.receivedAt = at("2024-01-01T10:00:00.000Z");
    f.isLiveUpdating = true;
    f.hasUpdateAvailable = true;
    return ReceivedShare(std::move(f));
}

// Keeps the order of the records, so comparing its result checks the order of a listing as well as
// its members.
template<typename R> QStringList idsOf(const std::vector<R>& records)
{
    QStringList ids;
    for (const R& record : records)
        ids.push_back(record.id());
    return ids;
}

class SharingRepositoryTest : public StorageTest {
protected:
    // The engine's open share box (they are typed, so the type must be named).
    std::shared_ptr<box_store::Box> shareBox(const char* name)
    {
        // The name carries both the kind of share and the role, as in "owned_shares_coach", and
        // the value type is looked up from that full name. For this one the type is "OwnedShare".
        const QString boxName = QString::fromLatin1(name);
        return engine().box(boxName, StorageRepository::valueTypeOf(boxName));
    }
};

TEST_F(SharingRepositoryTest, OwnedSharesSavedListedFoundAndDeleted)
{
    // The this-> is required: with auto, the new variable's name already hides the fixture's
    // method inside its own initialiser.
    auto storage = this->storage();
    BoxOwnedShareRepository& shares = storage->ownedShares();
    // Records go in as b, a, c, so a listing in creation order would differ from the sorted one
    // expected below. Creating also hands back the record's own id.
    EXPECT_EQ(await(shares.createOwnedShare(owned("ownedshare_b", "s2", "strategy_1"))),
        QStringLiteral("ownedshare_b"));
    await(shares.createOwnedShare(owned("ownedshare_a", "s1", "strategy_1")));
    // Shares "s1" with ownedshare_a but belongs to another strategy. The lookup by share id below
    // thus has two candidates and must settle on the first in key order.
    await(shares.createOwnedShare(owned("ownedshare_c", "s1", "strategy_2")));

    // Key order, not creation order.
    EXPECT_EQ(idsOf(await(shares.getAllOwnedShares())),
        QStringList({ "ownedshare_a", "ownedshare_b", "ownedshare_c" }));
    EXPECT_EQ(idsOf(await(shares.getAllOwnedSharesByStrategyId(QStringLiteral("strategy_1")))),
        QStringList({ "ownedshare_a", "ownedshare_b" }));
    // "1" is the tail of "strategy_1", so this fails if the finder matches part of an id instead
    // of the whole.
    EXPECT_TRUE(await(shares.getAllOwnedSharesByStrategyId(QStringLiteral("1"))).empty());
    EXPECT_EQ(await(shares.getOwnedShareByShareId(QStringLiteral("s1")))->id(),
        QStringLiteral("ownedshare_a"));
    EXPECT_FALSE(await(shares.getOwnedShareByShareId(QStringLiteral("nope"))));

    // Create replaces a record of the same id; update stores as given.
    await(shares.createOwnedShare(owned("ownedshare_a", "s9", "strategy_1")));
    // Replacing moved ownedshare_a from "s1" to "s9", which leaves ownedshare_c as the only holder
    // of "s1". The lookup after the update below relies on that to reach the renamed record.
    EXPECT_EQ(await(shares.getOwnedShareByShareId(QStringLiteral("s9")))->id(),
        QStringLiteral("ownedshare_a"));
    const OwnedShare renamed
        = owned("ownedshare_c", "s1", "strategy_2").copyWith({ .shareName = std::nullopt });
    await(shares.updateOwnedShare(renamed));
    EXPECT_EQ(*await(shares.getOwnedShareByShareId(QStringLiteral("s1"))), renamed);

    // Deletes of ids no record has change nothing.
    const int64_t entries = shareBox("owned_shares_coach")->length();
    await(shares.deleteOwnedShare(QStringLiteral("ownedshare_zzz")));
    await(shares.deleteByShareId(QStringLiteral("nope")));
    await(shares.deleteByStrategyId(QStringLiteral("strategy_none")));
    EXPECT_EQ(shareBox("owned_shares_coach")->length(), entries);

    // Removes each match, not just the first: ownedshare_a and ownedshare_b both carry strategy_1
    // and both go. The received shares behave differently, as the next test shows.
    await(shares.deleteByStrategyId(QStringLiteral("strategy_1")));
    EXPECT_EQ(idsOf(await(shares.getAllOwnedShares())), QStringList({ "ownedshare_c" }));
    await(shares.deleteByShareId(QStringLiteral("s1")));
    EXPECT_TRUE(await(shares.getAllOwnedShares()).empty());
    // The earlier records went by strategy id and by share id, so a new one is needed to see a
    // delete by the record's own id take effect.
    await(shares.createOwnedShare(owned("ownedshare_d", "s4", "strategy_4")));
    await(shares.deleteOwnedShare(QStringLiteral("ownedshare_d")));
    EXPECT_TRUE(await(shares.getAllOwnedShares()).empty());
}

TEST_F(SharingRepositoryTest, ReceivedSharesSavedListedFoundAndDeleted)
{
    auto storage = this->storage();
    BoxReceivedShareRepository& shares = storage->receivedShares();
    EXPECT_EQ(await(shares.createReceivedShare(received("receivedshare_b", "strategy_x"))),
        QStringLiteral("receivedshare_b"));
    await(shares.createReceivedShare(received("receivedshare_a", "strategy_x")));
    await(shares.createReceivedShare(received("receivedshare_c", "strategy_y")));

    EXPECT_EQ(idsOf(await(shares.getAllReceivedShares())),
        QStringList({ "receivedshare_a", "receivedshare_b", "receivedshare_c" }));
    // Compares whole records, so a field lost or altered in storage fails here even when the id is
    // right.
    EXPECT_EQ(*await(shares.getReceivedShare(QStringLiteral("receivedshare_c"))),
        received("receivedshare_c", "strategy_y"));
    EXPECT_FALSE(await(shares.getReceivedShare(QStringLiteral("receivedshare_q"))));
    // Two records of one play: the first in key order.
    EXPECT_EQ(await(shares.getReceivedShareByCachedStrategyId(QStringLiteral("strategy_x")))->id(),
        QStringLiteral("receivedshare_a"));
    EXPECT_FALSE(await(shares.getReceivedShareByCachedStrategyId(QStringLiteral("strategy_q"))));

    // Changes two fields and leaves the rest as built. The comparison after the update then covers
    // both the new values and the untouched ones.
    const ReceivedShare checked = received("receivedshare_c", "strategy_y")
                                      .copyWith({ .lastUpdateCheck = at("2024-02-01T00:00:00.000"),
                                          .hasUpdateAvailable = false });
    await(shares.updateReceivedShare(checked));
    EXPECT_EQ(*await(shares.getReceivedShare(QStringLiteral("receivedshare_c"))), checked);

    // Neither id belongs to a record, so both deletes must finish without an error and leave the
    // count at three.
    await(shares.deleteByStrategyId(QStringLiteral("strategy_q")));
    await(shares.deleteReceivedShare(QStringLiteral("receivedshare_q")));
    EXPECT_EQ(await(shares.getAllReceivedShares()).size(), 3u);
    // Deletes only the record that the lookup by cached strategy id would return. Both a and b
    // hold strategy_x, a comes first in key order, so a goes and b stays; a second call would be
    // needed to remove b.
    await(shares.deleteByStrategyId(QStringLiteral("strategy_x")));
    EXPECT_EQ(idsOf(await(shares.getAllReceivedShares())),
        QStringList({ "receivedshare_b", "receivedshare_c" }));
    await(shares.deleteReceivedShare(QStringLiteral("receivedshare_b")));
    EXPECT_EQ(idsOf(await(shares.getAllReceivedShares())), QStringList({ "receivedshare_c" }));
}

TEST_F(SharingRepositoryTest, RolesKeepSeparateBoxes)
{
    auto coach = storage(UserRole::coach);
    auto player = storage(UserRole::player);
    // The same strategy id is used under both roles, so a box shared between them would show up in
    // the two empty listings below.
    await(coach->ownedShares().createOwnedShare(owned("ownedshare_1", "s1", "strategy_1")));
    await(player->receivedShares().createReceivedShare(received("receivedshare_1", "strategy_1")));
    EXPECT_TRUE(await(player->ownedShares().getAllOwnedShares()).empty());
    EXPECT_TRUE(await(coach->receivedShares().getAllReceivedShares()).empty());
    EXPECT_EQ(shareBox("owned_shares_coach")->length(), 1);
    EXPECT_EQ(shareBox("received_shares_player")->length(), 1);
    EXPECT_EQ(shareBox("owned_shares_coach")->valueType(), QStringLiteral("OwnedShare"));
    // Another instance of the same role sees the same records.
    EXPECT_EQ(await(storage(UserRole::coach)->ownedShares().getAllOwnedShares()).size(), 1u);
}

TEST_F(SharingRepositoryTest, FoundAgainAfterReopeningFromDisk)
{
    // Built outside the block below so that the expected values outlive the repositories and the
    // restart.
    const OwnedShare link = owned("ownedshare_1", "s1", "strategy_1");
    const ReceivedShare copy = received("receivedshare_1", "strategy_9")
                                   .copyWith({ .encryptedShareKey = QStringLiteral("a2V5"),
                                       .shareKeyNonce = QStringLiteral("bm9uY2U="),
                                       .lastKnownChecksum = QStringLiteral("sum") });
    {
        auto coach = storage(UserRole::coach);
        auto player = storage(UserRole::player);
        await(coach->ownedShares().createOwnedShare(link));
        await(coach->receivedShares().createReceivedShare(copy));
        await(player->receivedShares().createReceivedShare(received("receivedshare_2", "s_p")));
        // Created and then deleted before the restart: the exact comparison with a single record
        // below fails if the deletion does not last.
        await(coach->receivedShares().createReceivedShare(received("receivedshare_gone", "s_g")));
        await(coach->receivedShares().deleteReceivedShare(QStringLiteral("receivedshare_gone")));
        await(coach->flush());
    }
    // The block has ended, so its storage handles are released before the restart; new ones are
    // taken afterwards.
    restart();
    auto coach = storage(UserRole::coach);
    auto player = storage(UserRole::player);
    const auto links = await(coach->ownedShares().getAllOwnedShares());
    // Stops the test when the count is wrong, since links[0] on an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], link);
    EXPECT_EQ(
        await(coach->receivedShares().getAllReceivedShares()), std::vector<ReceivedShare> { copy });
    EXPECT_EQ(idsOf(await(player->receivedShares().getAllReceivedShares())),
        QStringList({ "receivedshare_2" }));
    EXPECT_TRUE(await(player->ownedShares().getAllOwnedShares()).empty());
}

TEST_F(SharingRepositoryTest, FailuresCarryTheOperationCodes)
{
    // Constructed but never opened. The getters themselves throw, before there is any task to
    // await, so a plain try and catch is enough here.
    StorageRepository unopened(opener());
    for (const auto& getter : std::initializer_list<std::function<void()>> {
             [&] { unopened.receivedShares(); }, [&] { unopened.ownedShares(); } }) {
        try {
            getter();
            ADD_FAILURE() << "no failure";
        } catch (const StorageException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("NOT_INITIALIZED"));
        }
    }

    auto storage = this->storage();
    BoxOwnedShareRepository& owners = storage->ownedShares();
    BoxReceivedShareRepository& receivers = storage->receivedShares();
    await(owners.createOwnedShare(owned("ownedshare_1", "s1", "strategy_1")));
    // The repositories were obtained while the boxes were open; closing the boxes beneath them
    // gives the calls below one common cause of failure. The coach names fit because storage()
    // without a role uses that role's boxes.
    shareBox("owned_shares_coach")->close();
    shareBox("received_shares_coach")->close();

    struct Case {
        // A function instead of a ready task, so each operation is called only when the loop
        // reaches its case.
        std::function<Task<void>()> run;
        const char* code;
        const char* message;
    };
    const OwnedShare link = owned("ownedshare_2", "s2", "strategy_2");
    const ReceivedShare copy = received("receivedshare_1", "strategy_1");
    // Drops the result so that tasks of different types fit one signature, while an exception
    // still passes through co_await. The task is taken by value and so lives in the coroutine's
    // frame; there are no captures that could dangle.
    auto done = [](auto task) -> Task<void> { co_await task; };
    // No record has this id. With open boxes the deletes would quietly do nothing, so their errors
    // below come from the closed box and not from the missing record.
    const QString id = QStringLiteral("x1");
    // Each message is only the start of the expected text, up to the colon before the cause.
    // Deletes by strategy or share id look the record up first, so theirs holds two levels: the
    // delete's own words, then "StorageException: " and the finder's message with x1. Deletes by
    // record id have no such lookup step and show one level.
    const Case cases[] = {
        { [&] { return done(owners.createOwnedShare(link)); }, "OWNED_SHARE_CREATE_FAILED",
            "Failed to create owned share: " },
        { [&] { return done(owners.getAllOwnedShares()); }, "OWNED_SHARES_GET_ALL_FAILED",
            "Failed to get all owned shares: " },
        { [&] { return done(owners.getAllOwnedSharesByStrategyId(id)); },
            "OWNED_SHARES_FIND_FAILED", "Failed to find owned shares by strategyId x1: " },
        { [&] { return done(owners.getOwnedShareByShareId(id)); }, "OWNED_SHARE_FIND_FAILED",
            "Failed to find owned share by shareId x1: " },
        { [&] { return owners.updateOwnedShare(link); }, "OWNED_SHARE_UPDATE_FAILED",
            "Failed to update owned share: " },
        { [&] { return owners.deleteOwnedShare(id); }, "OWNED_SHARE_DELETE_FAILED",
            "Failed to delete owned share: " },
        { [&] { return owners.deleteByStrategyId(id); }, "OWNED_SHARE_DELETE_BY_STRATEGY_FAILED",
            "Failed to delete owned share by strategyId: StorageException: Failed to find owned "
            "shares by strategyId x1: " },
        { [&] { return owners.deleteByShareId(id); }, "OWNED_SHARE_DELETE_BY_SHARE_ID_FAILED",
            "Failed to delete owned share by shareId: StorageException: Failed to find owned "
            "share by shareId x1: " },
        { [&] { return done(receivers.getAllReceivedShares()); }, "RECEIVED_SHARES_GET_ALL_FAILED",
            "Failed to get all received shares: " },
        { [&] { return done(receivers.getReceivedShare(id)); }, "RECEIVED_SHARE_GET_FAILED",
            "Failed to get received share x1: " },
        { [&] { return done(receivers.getReceivedShareByCachedStrategyId(id)); },
            "RECEIVED_SHARE_FIND_FAILED", "Failed to find received share by strategyId x1: " },
        { [&] { return done(receivers.createReceivedShare(copy)); }, "RECEIVED_SHARE_CREATE_FAILED",
            "Failed to create received share: " },
        { [&] { return receivers.updateReceivedShare(copy); }, "RECEIVED_SHARE_UPDATE_FAILED",
            "Failed to update received share: " },
        { [&] { return receivers.deleteReceivedShare(id); }, "RECEIVED_SHARE_DELETE_FAILED",
            "Failed to delete received share: " },
        { [&] { return receivers.deleteByStrategyId(id); },
            "RECEIVED_SHARE_DELETE_BY_STRATEGY_FAILED",
            "Failed to delete received share by strategyId: StorageException: Failed to find "
            "received share by strategyId x1: " },
    };
    for (const Case& c : cases) {
        const StorageException error = awaitStorageError(c.run());
        EXPECT_EQ(error.code(), QString::fromLatin1(c.code));
        EXPECT_TRUE(error.message().startsWith(QString::fromLatin1(c.message)))
            << error.message().toStdString();
        // The box's own words must survive the wrapping, including the cases where the finder's
        // error is wrapped again by the delete.
        EXPECT_TRUE(error.message().contains(QStringLiteral("Box has already been closed.")))
            << error.message().toStdString();
        EXPECT_TRUE(error.cause());
    }
}

} // namespace
} // namespace velmora::testing
