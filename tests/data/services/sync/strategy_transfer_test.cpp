#include "data/services/sync/sync_handlers.h"

#include "data/models/id_utils.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/services/backup/restore_planner.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_failures.h"
#include "data/services/sync/sync_library_verifier.h"

#include "../../repositories/remote/standin_backend.h"
#include "../../repositories/storage_test_support.h"

#include "core/errors/network_exceptions.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The play handler without folders: every folder phase succeeds with nothing to do.
class TransferHandler final : public SyncStrategyHandler {
public:
    using SyncStrategyHandler::SyncStrategyHandler;
    Task<void> processStrategyGroupSyncOperation(SyncOperation) override { co_return; }
    Task<void> repairOrphanedGroups() override { co_return; }
    // The result is a number of failures, so 0 tells the pass that the folder phase had none.
    Task<int64_t> syncStrategyGroups() override { co_return 0; }
};

// One device's library in memory and its handler over the device's backend.
struct Side {
    std::vector<Strategy> plays;
    std::vector<StrategyGroup> folders;
    // Collected in the order sent and not emptied between passes, so a check on the size has to
    // count earlier calls too.
    std::vector<SyncItemEvent> events;
    std::shared_ptr<RemoteStrategyRepository> repository;
    std::shared_ptr<RemoteStrategyGroupRepository> folderRepository;
    // The handlers are built on *context. Declared before them, it is destroyed after them.
    std::unique_ptr<SyncEngineContext> context;
    std::unique_ptr<TransferHandler> handler;
    // The play handler with its own folder phase.
    std::unique_ptr<SyncStrategyHandler> folderHandler;
    // Run once before the next read of the device id, the last step before a play's write:
    // what another writer does between the pass's listing and that write.
    std::function<Task<void>()> beforeWrite;

    const StrategyGroup* folder(const QString& id) const
    {
        for (const auto& f : folders)
            if (f.id() == id)
                return &f;
        return nullptr;
    }

    // The pointer leads into plays. An upload or pass can replace, add or erase entries, so look
    // the play up again afterwards.
    const Strategy* find(const QString& id) const
    {
        for (const auto& p : plays)
            if (p.id() == id)
                return &p;
        return nullptr;
    }
};

class StrategyTransferTest : public testing::StandinBackendTest {
protected:
    std::unique_ptr<Side> sideOf(Device& d, const QString& deviceId)
    {
        auto side = std::make_unique<Side>();
        // The callbacks below keep this raw pointer. It stays valid because the Side lives on the
        // heap and returning the unique_ptr does not move it; a Side returned by value would leave
        // them dangling.
        Side* s = side.get();
        side->repository = std::make_shared<RemoteStrategyRepository>(d.backend(), nullptr);
        SyncEngineContext::Services services;
        services.keyManager = keys;
        services.strategies = side->repository;
        side->folderRepository
            = std::make_shared<RemoteStrategyGroupRepository>(d.backend(), nullptr);
        services.strategyGroups = side->folderRepository;
        services.templates = std::make_shared<RemoteTemplateRepository>(d.backend(), nullptr);
        // The device is captured by reference, so it has to outlive the side. Tests therefore
        // create a second device before the side that uses it.
        services.currentUserId = [&d] { return std::optional<QString>(d.userId); };
        services.deviceId = [s, deviceId] { return deviceIdOf(s, deviceId); };
        // Read at each call, which lets a test cut the connection halfway by setting online on the
        // device.
        services.isOnline = [&d] { return d.online; };
        SyncEngineContext::Storage storage;
        // Hands out a copy, so a pass can walk its list while saves and deletions change the
        // side's own vector.
        storage.getLocalStrategies = [s]() -> Task<std::vector<Strategy>> { co_return s->plays; };
        storage.getLocalTemplates
            = []() -> Task<std::vector<Strategy>> { co_return std::vector<Strategy> {}; };
        // The id is taken by value because a coroutine may go on running after the caller's
        // argument is gone.
        storage.getLocalStrategy = [s](QString id) -> Task<std::optional<Strategy>> {
            const Strategy* p = s->find(id);
            co_return p ? std::optional<Strategy>(*p) : std::nullopt;
        };
        // A known id is replaced in its place and a new one goes to the end. The order of plays
        // therefore tells in which order the ids came in, which the test of restored plays checks.
        storage.saveLocalStrategy = [s](Strategy play) -> Task<void> {
            for (auto& p : s->plays)
                if (p.id() == play.id()) {
                    p = play;
                    co_return;
                }
            s->plays.push_back(play);
        };
        // Deleting an id that is not there does nothing.
        storage.deleteLocalStrategy = [s](QString id) -> Task<void> {
            std::erase_if(s->plays, [&](const Strategy& p) { return p.id() == id; });
            co_return;
        };
        storage.getLocalStrategyGroup = [s](QString id) -> Task<std::optional<StrategyGroup>> {
            for (const auto& f : s->folders)
                if (f.id() == id)
                    co_return f;
            co_return std::nullopt;
        };
        storage.getLocalStrategyGroups
            = [s]() -> Task<std::vector<StrategyGroup>> { co_return s->folders; };
        storage.saveLocalStrategyGroup = [s](StrategyGroup group) -> Task<void> {
            for (auto& f : s->folders)
                if (f.id() == group.id()) {
                    f = group;
                    co_return;
                }
            s->folders.push_back(group);
        };
        storage.deleteLocalStrategyGroup = [s](QString id) -> Task<void> {
            std::erase_if(s->folders, [&](const StrategyGroup& f) { return f.id() == id; });
            co_return;
        };
        // Both handlers work on this one context, so conflicts and the foreign count end up in one
        // place whichever handler a test uses.
        side->context = std::make_unique<SyncEngineContext>(services, storage);
        side->context->onItemEvent = [s](const SyncItemEvent& e) { s->events.push_back(e); };
        side->handler = std::make_unique<TransferHandler>(
            *side->context, std::make_shared<SyncEncodingHelper>(keys));
        side->folderHandler = std::make_unique<SyncStrategyHandler>(
            *side->context, std::make_shared<SyncEncodingHelper>(keys));
        return side;
    }

    // Gives the device id, but first runs the side's waiting beforeWrite step to its end. That
    // puts another writer's work right between a pass's listing and its own write, without threads
    // or timing.
    static Task<QString> deviceIdOf(Side* s, QString deviceId)
    {
        // The step is taken out before it runs, so it happens once. Left in place it would run
        // again at each later read of the device id, and a test could not tell from the empty
        // function that it had run.
        if (const auto step = std::exchange(s->beforeWrite, {}))
            co_await step();
        co_return deviceId;
    }

    // Random, because a play id is unique across accounts in the cloud, as the test of an id held
    // by a stranger shows. A fixed id could meet the row of another test.
    static QString freshId()
    {
        return QStringLiteral("strategy_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    // Gives a play at version 4 without a checksum, which the sync takes as never uploaded.
    // Versions 3 and 5 elsewhere in the tests are meant as older and newer than this 4. The
    // groupId is set even if the side has no such folder.
    Strategy playWith(const QString& id, std::optional<QString> groupId = {})
    {
        Strategy base
            = testing::play(id, QStringLiteral("Scrum move"), testing::at("2024-04-01T08:00:00Z"));
        Strategy::Changes changes;
        changes.version = 4;
        if (groupId)
            changes.groupId = *groupId;
        return base.copyWith(changes);
    }

    // Shared by the sides of a test, so a key that is changed or cleared here changes for both
    // devices at once.
    std::shared_ptr<KeyManager> keys = [] {
        auto k = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
        k->setActiveDek(QByteArray(32, 'a'));
        return k;
    }();
};

// The first device uploads, then a second sign-in of the same account downloads. The stamps are
// compared with the row itself, since a checksum differing from the row's would make the next pass
// see a change or a conflict.
TEST_F(StrategyTransferTest, AnUploadedPlayReachesTheOtherDeviceStampedAsTheCloudHoldsIt)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString id = freshId();
    // A well-formed folder id for which here->folders has no folder.
    const QString missingFolder
        = QStringLiteral("strategygroup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    here->plays.push_back(playWith(id, missingFolder));
    await(here->handler->uploadStrategyInternal(here->plays.front()));

    const Strategy& uploaded = *here->find(id);
    EXPECT_FALSE(uploaded.groupId()) << "a folder this device does not have is dropped";
    EXPECT_EQ(uploaded.lastModifiedByDevice(), QStringLiteral("device-here"));
    EXPECT_EQ(uploaded.ownerUserId(), device->userId);
    const auto row = await(here->repository->fetchMetadata(id));
    ASSERT_TRUE(row);
    EXPECT_EQ(uploaded.checksum(), row->checksum) << "the next comparison finds it synced";
    EXPECT_EQ(row->version, 4);

    auto second = newDevice(email, false);
    auto there = sideOf(*second, QStringLiteral("device-there"));
    // The other device starts with the play in a folder of its own, so the download has to replace
    // an existing record and not just add one.
    there->plays.push_back(playWith(id, QStringLiteral("strategygroup_local")));
    const auto downloaded = await(there->handler->downloadStrategy(id, true));
    ASSERT_TRUE(downloaded);
    const Strategy& stored = *there->find(id);
    EXPECT_EQ(stored.name(), QStringLiteral("Scrum move"));
    EXPECT_EQ(stored.version(), 4);
    EXPECT_EQ(stored.checksum(), row->checksum);
    EXPECT_EQ(stored.lastModifiedByDevice(), QStringLiteral("device-here"));
    EXPECT_EQ(stored.ownerUserId(), second->userId);
    EXPECT_FALSE(stored.groupId()) << "a row without folder leaves the play at the root";
    ASSERT_EQ(there->events.size(), 1u);
    // The event says added although this device already had a play with the id.
    EXPECT_EQ(there->events[0].type, SyncItemEventType::added);
    EXPECT_EQ(there->events[0].id, id);
}

// A seal made ahead may be used just when the play sent is the one that was sealed. The three
// plays are one left as it was, one edited after its seal, and one the upload itself has to change
// first.
TEST_F(StrategyTransferTest, APlaySealedAheadGoesOutOnlyAsItWasSealed)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    auto second = newDevice(email, false);
    auto there = sideOf(*second, QStringLiteral("device-there"));
    const QString same = freshId();
    const QString edited = freshId();
    const QString filed = freshId();
    // The folder of the third play does not exist here, so the upload drops it. Its seal was made
    // with the folder still in place and no longer fits.
    here->plays = { playWith(same), playWith(edited),
        playWith(filed, QStringLiteral("strategygroup_gone")) };
    // This starts the sealing and writes nothing to the cloud; the rows come from the uploads
    // below.
    for (const Strategy& play : here->plays)
        here->handler->sealAhead(play);
    // Edited after its seal was started: the edit is what reaches the cloud.
    const Strategy renamed
        = here->plays[1].copyWith({ .name = QStringLiteral("Scrum move, wide") });
    await(here->handler->uploadStrategyInternal(here->plays[0]));
    await(here->handler->uploadStrategyInternal(renamed));
    await(here->handler->uploadStrategyInternal(here->plays[2]));
    const std::pair<QString, const char*> rows[]
        = { { same, "Scrum move" }, { edited, "Scrum move, wide" }, { filed, "Scrum move" } };
    for (const auto& [id, name] : rows) {
        // With false the play is returned without being stored, so the check sees just what the
        // row contains.
        const auto downloaded = await(there->handler->downloadStrategy(id, false));
        ASSERT_TRUE(downloaded) << name;
        EXPECT_EQ(downloaded->name(), QString::fromLatin1(name));
        const auto row = await(here->repository->fetchMetadata(id));
        ASSERT_TRUE(row);
        EXPECT_EQ(here->find(id)->checksum(), row->checksum) << name;
    }
    EXPECT_FALSE(here->find(filed)->groupId()) << "a play to prepare is sealed when it is sent";
}

TEST_F(StrategyTransferTest, InThePassOrderEachPlayGoesOutAsItWasSealedAhead)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    auto second = newDevice(email, false);
    auto there = sideOf(*second, QStringLiteral("device-there"));
    // Different names show in the downloaded play whose content was sent.
    for (int i = 0; i < 3; ++i)
        here->plays.push_back(
            playWith(freshId()).copyWith({ .name = QStringLiteral("Play %1").arg(i) }));
    // As the pass goes: the next play's seal starts before the current upload takes its own.
    here->handler->sealAhead(here->plays[1]);
    await(here->handler->uploadStrategyInternal(here->plays[0]));
    // Two seals are waiting now, those of plays 1 and 2. Starting the second must not push out the
    // first, which the next upload still needs.
    here->handler->sealAhead(here->plays[2]);
    // A seal holds the key it was made with: play 1's was made before the key changed, so the
    // other device, with the first key, opens play 1 only if its seal ahead was the one sent.
    keys->setActiveDek(QByteArray(32, 'b'));
    await(here->handler->uploadStrategyInternal(here->plays[1]));
    // Both devices use the same manager, so the first key has to be back before the other side
    // opens the row.
    keys->setActiveDek(QByteArray(32, 'a'));
    const QString id = here->plays[1].id();
    const auto downloaded = await(there->handler->downloadStrategy(id, false));
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->name(), QStringLiteral("Play 1"));
    EXPECT_EQ(here->find(id)->checksum(), await(here->repository->fetchMetadata(id))->checksum);
}

// The upload moves the play to a new valid id before it writes: the play is stored under the new
// id, the old record is deleted, and the metadata keeps the old id and the time of the move.
TEST_F(StrategyTransferTest, APlayWithAnInvalidIdIsStoredAndUploadedUnderItsMigratedId)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    // Digits where freshId has a UUID, a form that does not pass as a valid play id.
    const QString legacy = QStringLiteral("strategy_1700000000123");
    here->plays.push_back(playWith(legacy));
    await(here->handler->uploadStrategyInternal(here->plays.front()));
    ASSERT_EQ(here->plays.size(), 1u) << "the old record is gone";
    const Strategy& moved = here->plays.front();
    EXPECT_TRUE(IdUtils::isValidStrategyId(moved.id()));
    const Json& metadata = moved.metadata().json();
    EXPECT_EQ(metadata.value("originalId", ""), legacy.toStdString());
    EXPECT_TRUE(metadata.contains("migratedAt"));
    EXPECT_TRUE(await(here->repository->fetchMetadata(moved.id())));
}

// The stranger's upload takes the id first. The write of the same id from this account then cannot
// go through, so the play is given a new id, the old local record goes, and the upload is done
// again.
TEST_F(StrategyTransferTest, AnIdAnotherAccountHoldsIsExchangedAndThePlaySentAgain)
{
    auto stranger = otherAccount();
    auto theirs = sideOf(*stranger, QStringLiteral("device-stranger"));
    const QString id = freshId();
    await(theirs->handler->uploadStrategyInternal(playWith(id)));

    auto here = sideOf(*device, QStringLiteral("device-here"));
    here->plays.push_back(playWith(id));
    await(here->handler->uploadStrategyInternal(here->plays.front()));
    ASSERT_EQ(here->plays.size(), 1u) << "the old id is gone locally";
    const Strategy& moved = here->plays.front();
    // A new id is enough here. The stranger's row must not be changed or taken over, which the
    // last check confirms by its user.
    EXPECT_NE(moved.id(), id);
    const auto row = await(here->repository->fetchMetadata(moved.id()));
    ASSERT_TRUE(row);
    EXPECT_EQ(moved.checksum(), row->checksum);
    EXPECT_EQ(await(theirs->repository->fetchMetadata(id))->userId, stranger->userId)
        << "the other account's row is untouched";
}

// One play goes through its queued operations in turn, and each step needs the state the one
// before has left in the cloud: no row, a row, a row marked deleted, a live row, and no row again.
TEST_F(StrategyTransferTest, QueuedPlayOperationsAsTheirTypesSay)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString id = freshId();
    here->plays.push_back(playWith(id));
    // The version is the one the operation was queued for. The local play is at 4, so an update
    // for 3 has been overtaken.
    const auto op = [&](SyncOperationType type, int64_t version) {
        return SyncOperation::create(id, SyncEntityType::strategy, type, version);
    };
    // An update older than the local play uploads nothing.
    await(here->handler->processStrategySyncOperation(op(SyncOperationType::update, 3)));
    EXPECT_FALSE(await(here->repository->fetchMetadata(id)));
    await(here->handler->processStrategySyncOperation(op(SyncOperationType::create, 4)));
    EXPECT_TRUE(await(here->repository->fetchMetadata(id)));
    // A remove sets the deletion time and keeps the row, which is why the restore after it can
    // bring the play back. Just permanentDelete takes the row away.
    await(here->handler->processStrategySyncOperation(op(SyncOperationType::remove, 4)));
    EXPECT_TRUE(await(here->repository->fetchMetadata(id))->deletedAt);
    await(here->handler->processStrategySyncOperation(op(SyncOperationType::restore, 4)));
    EXPECT_FALSE(await(here->repository->fetchMetadata(id))->deletedAt);
    // A permanent deletion whose call fails says so (the queue keeps it): the row is still there.
    device->online = false;
    // The failure has to reach the caller. If it were swallowed, the queue would drop the entry
    // and the row would stay in the cloud for good.
    EXPECT_ANY_THROW(await(
        here->handler->processStrategySyncOperation(op(SyncOperationType::permanentDelete, 0))));
    device->online = true;
    EXPECT_TRUE(await(here->repository->fetchMetadata(id)));
    await(here->handler->processStrategySyncOperation(op(SyncOperationType::permanentDelete, 0)));
    EXPECT_FALSE(await(here->repository->fetchMetadata(id)));
}

// The update reports a failed read of the cloud row as its own failure over the read's: the
// queue still keeps or gives up the entry by what the read met.
TEST_F(StrategyTransferTest, AQueuedUpdateWhoseCloudReadFailsIsJudgedByWhatTheReadMet)
{
    const struct {
        const char* name;
        Json fault;
        // Whether the entry is given up. A refusal will come again on another try, while a server
        // error or a lost connection may pass, so those keep the entry.
        bool permanent;
    } cases[] = {
        { "refused", testing::restRefusalFault("strategies", "GET", "no read"), true },
        { "a server error",
            { { "kind", "status" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "GET" },
                { "status", 503 }, { "body", Json { { "message", "down" } } }, { "count", 1 } },
            false },
        { "every connection lost",
            { { "kind", "drop" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "GET" } },
            false },
    };
    auto here = sideOf(*device, QStringLiteral("device-here"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh play in each round, so that no row or stamp from an earlier round can hide a
        // missing one.
        const QString id = freshId();
        here->plays.push_back(playWith(id));
        fault(c.fault);
        const std::exception_ptr failure = failureOf(here->handler->processStrategySyncOperation(
            SyncOperation::create(id, SyncEntityType::strategy, SyncOperationType::update, 4)));
        // The checks below read the same table with GET, so the fault has to go first or they
        // would fail by it too.
        control("DELETE", "/faults");
        EXPECT_EQ(syncFailureText(failure, true), QStringLiteral("Failed to update strategy"));
        // The exception thrown carries the update's own text, as the line above shows, so the
        // answer here has to come from the read failure nested inside it.
        EXPECT_EQ(isPermanentSyncFailure(failure), c.permanent);
        EXPECT_FALSE(here->find(id)->checksum()) << "not stamped";
        EXPECT_FALSE(await(here->repository->fetchMetadata(id))) << "nothing written";
    }
}

// Two folders, a parent and a child with an id of the old form, go up from one device, come down
// on another, and then the child is deleted. Neither starts with a checksum, so both count as new
// on the first run.
TEST_F(StrategyTransferTest, FoldersReachTheOtherDeviceWithTheirParentsAndTheirDeletion)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString parentId
        = QStringLiteral("strategygroup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Not in the form of a valid folder id. The parent lists this id among its children, and the
    // child points back to the parent.
    const QString legacyChild = QStringLiteral("strategygroup_1700000000999");
    here->folders = { StrategyGroup({ .id = parentId,
                          .name = QStringLiteral("Attack"),
                          .childGroupIds = { legacyChild },
                          .createdAt = testing::at("2024-03-01T10:00:00Z"),
                          .version = 2 }),
        StrategyGroup({ .id = legacyChild,
            .name = QStringLiteral("Lineouts"),
            .parentGroupId = parentId,
            .createdAt = testing::at("2024-03-02T10:00:00Z") }) };
    EXPECT_EQ(await(here->folderHandler->syncStrategyGroups()), 0);
    ASSERT_EQ(here->folders.size(), 2u);
    const StrategyGroup* child = nullptr;
    // Found by name, because the child's id is changed by the sync and the new one is not known
    // beforehand.
    for (const auto& f : here->folders)
        if (f.name() == QLatin1String("Lineouts"))
            child = &f;
    ASSERT_TRUE(child);
    // Copied as a value, since child points into here->folders and the id is still needed after
    // later syncs.
    const QString childId = child->id();
    EXPECT_TRUE(IdUtils::isValidStrategyGroupId(childId)) << "a legacy id moves before upload";
    EXPECT_EQ(child->ownerUserId(), device->userId);
    EXPECT_EQ(child->lastModifiedByDevice(), QStringLiteral("device-here"));
    // Folder ids are stored in the cloud without their prefix. "strategygroup_" has 14 characters,
    // so mid(14) leaves the bare id.
    const auto row = await(here->folderRepository->fetchMetadata(childId.mid(14)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->parentGroupId, parentId.mid(14)) << "the parent is written in its cloud form";
    EXPECT_EQ(child->checksum(), row->checksum);

    auto second = newDevice(email, false);
    auto there = sideOf(*second, QStringLiteral("device-there"));
    EXPECT_EQ(await(there->folderHandler->syncStrategyGroups()), 0);
    ASSERT_EQ(there->folders.size(), 2u);
    const StrategyGroup* parent = there->folder(parentId);
    const StrategyGroup* copy = there->folder(childId);
    ASSERT_TRUE(parent && copy);
    EXPECT_EQ(parent->name(), QStringLiteral("Attack"));
    EXPECT_FALSE(parent->parentGroupId()) << "a row without a parent lands at the root";
    EXPECT_EQ(parent->version(), 2);
    EXPECT_EQ(copy->parentGroupId(), parentId);
    EXPECT_EQ(copy->checksum(), row->checksum);
    EXPECT_EQ(copy->ownerUserId(), second->userId);
    EXPECT_EQ(copy->lastModifiedByDevice(), QStringLiteral("device-here"));

    // Deleted on the first device, gone on the second at its next run; a second run here changes
    // nothing.
    await(here->folderHandler->processStrategyGroupSyncOperation(SyncOperation::create(
        childId, SyncEntityType::strategyGroup, SyncOperationType::remove, 1)));
    // The run succeeds and the folder is gone from the second device altogether, unlike a play,
    // which is kept in the trash when its row is deleted.
    EXPECT_EQ(await(there->folderHandler->syncStrategyGroups()), 0);
    EXPECT_FALSE(there->folder(childId));
    EXPECT_TRUE(there->folder(parentId));
    // Emptied so that the journal holds just the requests of the run below. Without this the POSTs
    // of the first run would still be counted.
    control("DELETE", "/journal");
    EXPECT_EQ(await(here->folderHandler->syncStrategyGroups()), 0);
    EXPECT_TRUE(journal("/rest/v1/strategy_groups", "POST").empty());
    EXPECT_TRUE(journal("/rest/v1/strategy_groups", "PATCH").empty());
}

// Without the cloud's list the handler cannot tell which folders are new, so it stops there: the
// whole phase counts as one failure however many folders wait, and the folder stays unstamped and
// will be tried again.
TEST_F(StrategyTransferTest, AFailedFolderFetchIsOneFailureAndSendsNothing)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    here->folders = { StrategyGroup({ .id
        = QStringLiteral("strategygroup_") + QUuid::createUuid().toString(QUuid::WithoutBraces),
        .name = QStringLiteral("Defence") }) };
    device->online = false;
    EXPECT_EQ(await(here->folderHandler->syncStrategyGroups()), 1);
    EXPECT_FALSE(here->folders.front().checksum());
}

// The check compares the ids of both sides. The cloud gets shared and cloudOnly, the device holds
// shared, localOnly and a trashed play.
TEST_F(StrategyTransferTest, TheLibraryCheckNamesWhatEachSideLacks)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString shared = freshId();
    const QString cloudOnly = freshId();
    const QString localOnly = freshId();
    await(here->handler->uploadStrategyInternal(playWith(shared)));
    await(here->handler->uploadStrategyInternal(playWith(cloudOnly)));
    // An upload also stores the stamped play on the device, so cloudOnly has to be taken out again
    // to be missing here.
    std::erase_if(here->plays, [&](const Strategy& p) { return p.id() == cloudOnly; });
    here->plays.push_back(playWith(localOnly));
    Strategy trashed = playWith(freshId());
    here->plays.push_back(trashed.copyWith({ .deletedAt = DateTime::now() }));

    SyncLibraryVerifier verifier(*here->context);
    const LibraryCheckReport report = await(verifier.run(device->userId));
    EXPECT_EQ(report.strategies.cloudCount, 2);
    EXPECT_EQ(report.strategies.localCount, 2) << "the trashed play takes no part";
    // Both counts are 2 although the sides differ, so equal counts prove nothing; the lists of
    // missing ids are what tells the difference.
    EXPECT_EQ(report.strategies.missingOnDevice, QStringList { cloudOnly });
    EXPECT_EQ(report.strategies.missingInCloud, QStringList { localOnly });
    EXPECT_TRUE(report.templates.consistent());
    EXPECT_FALSE(report.consistent());
}

// The second argument of downloadStrategy decides whether the play is stored. The library is
// emptied after the upload so that a stored play would show.
TEST_F(StrategyTransferTest, APreviewStoresNothingAndOfflineDownloadsFail)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString id = freshId();
    await(here->handler->uploadStrategyInternal(playWith(id)));
    here->plays.clear();
    const auto preview = await(here->handler->downloadStrategy(id, false));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(here->plays.empty());
    EXPECT_EQ(here->events.size(), 1u) << "the added event goes out either way";
    // An id without a row gives an empty result and no exception; having no connection, below, is
    // an exception.
    EXPECT_FALSE(await(here->handler->downloadStrategy(freshId(), true)));

    device->online = false;
    const std::exception_ptr failure = failureOf(here->handler->downloadStrategy(id, true));
    // The exception is thrown again to read its typed fields. One of another type is not caught
    // here and fails the test.
    try {
        std::rethrow_exception(failure);
    } catch (const SyncException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot download: offline"));
        EXPECT_EQ(e.direction(), QStringLiteral("download"));
    }
}

// ---- the play pass ----

struct PassRun {
    SyncResult result;
    // In the order reported. The last one is the state the pass ended in, and the list is empty if
    // the pass gave up before reporting.
    std::vector<SyncStatus> statuses;
};

class StrategyPassTest : public StrategyTransferTest {
protected:
    // Runs one whole start-up pass. The callback writes to the local run by reference, which holds
    // because await returns after the pass has finished.
    PassRun pass(Side& side)
    {
        PassRun run;
        run.result = await(side.handler->performStartupSync(
            [&run](const SyncStatus& s) { run.statuses.push_back(s); }));
        return run;
    }
    // A checksum marks a play as uploaded before, so a made-up one gives a play that was sent once
    // but whose stamp does not match the cloud.
    Strategy withChecksum(const Strategy& play, const char* checksum)
    {
        Strategy::Changes changes;
        changes.checksum = QString::fromLatin1(checksum);
        return play.copyWith(changes);
    }
};

// The other device prepares a live row and a deleted one, and this device starts with three plays
// that differ in checksum and owner. One pass has to send each of the five its own way.
TEST_F(StrategyPassTest, EachPlayGoesWhereItsStateSendsIt)
{
    auto other = newDevice(email, false);
    auto there = sideOf(*other, QStringLiteral("device-there"));
    const QString fromThere = freshId();
    await(there->handler->uploadStrategyInternal(playWith(fromThere)));
    const QString trashedThere = freshId();
    await(there->handler->uploadStrategyInternal(playWith(trashedThere)));
    // Marks the row as deleted and leaves it in place, so the pass still finds it in its listing.
    await(there->repository->softDelete(trashedThere, QStringLiteral("device-there")));

    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString newHere = freshId();
    const QString unknownHere = freshId();
    const QString otherUsers = freshId();
    // newHere has no checksum and counts as new. unknownHere has a checksum but no row and no
    // owner, and the third play bears another user's stamp; both are foreign and must stay out of
    // this account.
    here->plays = { playWith(newHere), withChecksum(playWith(unknownHere), "c-old"),
        withChecksum(testing::play(otherUsers, QStringLiteral("Theirs"), DateTime::now(),
                         QStringLiteral("someone-else")),
            "c-x") };
    const PassRun run = pass(*here);

    EXPECT_TRUE(run.result.success) << run.result.errorMessage.value_or(QString()).toStdString();
    // One each: newHere goes up, fromThere comes down, and trashedThere is counted as deleted.
    EXPECT_EQ(run.result.uploaded, 1);
    EXPECT_EQ(run.result.downloaded, 1);
    EXPECT_EQ(run.result.deleted, 1);
    EXPECT_TRUE(await(here->repository->fetchMetadata(newHere))) << "local only: uploaded";
    ASSERT_TRUE(here->find(fromThere)) << "cloud only: downloaded";
    // This device never had the play, and still the deleted row is stored here, so the user can
    // find it in the trash.
    ASSERT_TRUE(here->find(trashedThere)) << "deleted in the cloud: kept in the trash";
    EXPECT_TRUE(here->find(trashedThere)->deletedAt());
    // Having no owner, the play is stamped with this text so that it stays foreign from now on.
    // The play with a stamp of its own, checked below, keeps that stamp.
    EXPECT_EQ(here->find(unknownHere)->ownerUserId(), QStringLiteral("another-account"));
    EXPECT_FALSE(await(here->repository->fetchMetadata(unknownHere))) << "never uploaded";
    EXPECT_EQ(here->find(otherUsers)->ownerUserId(), QStringLiteral("someone-else"));
    const bool deletedEvent
        = std::any_of(here->events.begin(), here->events.end(), [&](const SyncItemEvent& e) {
              return e.type == SyncItemEventType::deleted && e.id == trashedThere;
          });
    EXPECT_TRUE(deletedEvent);
    ASSERT_FALSE(run.statuses.empty());
    const SyncStatus& last = run.statuses.back();
    EXPECT_EQ(last.state, SyncState::synced);
    EXPECT_EQ(last.foreignCount, 2) << "the stamped play and the other user's";
    EXPECT_EQ(here->context->foreignCount, 2);

    // A second pass finds everything in step.
    const PassRun again = pass(*here);
    EXPECT_EQ(again.result.uploaded + again.result.downloaded, 0);
}

TEST_F(StrategyPassTest, SameVersionOtherPayloadIsAConflictOfferedWithBothSides)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    // Both sides use the same sign-in. To the sync they are two devices because their device ids
    // differ.
    auto there = sideOf(*device, QStringLiteral("device-there"));
    const QString id = freshId();
    // Another device of the account wrote this version; this one holds other content under it.
    await(there->handler->uploadStrategyInternal(playWith(id)));
    // The play is the one the other side wrote, version 4 included, and just the stamp is changed.
    // Equal versions with different checksums, and a row written by another device, make it a
    // conflict.
    here->plays = { withChecksum(*there->find(id), "c-diverged") };
    const PassRun run = pass(*here);
    EXPECT_TRUE(run.result.success);
    ASSERT_EQ(here->context->activeConflicts.size(), 1u);
    EXPECT_EQ(here->context->activeConflicts[0].strategyId, id);
    EXPECT_EQ(here->context->activeConflicts[0].localDeviceId, QStringLiteral("device-here"));
    EXPECT_EQ(here->context->activeConflicts[0].cloudDeviceId, QStringLiteral("device-there"));
    EXPECT_EQ(run.statuses.back().state, SyncState::conflict);
    // The open conflict is what is pending.
    EXPECT_EQ(run.statuses.back().pendingCount, 1);
    pass(*here);
    EXPECT_EQ(here->context->activeConflicts.size(), 1u) << "one open conflict per play";
}

// This device wrote the version but its local stamp is the version before's (it was stopped
// between the write and the stamp): the row is its own write, not a conflict.
TEST_F(StrategyPassTest, SameVersionWrittenByThisDeviceWithAStaleStampIsStamped)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString id = freshId();
    await(here->handler->uploadStrategyInternal(playWith(id)));
    const QString cloudChecksum = here->find(id)->checksum().value_or(QString());
    // The version is the row's and the stamp an earlier one, as in the conflict test. The
    // difference is that the row names this device as its writer, so there is nothing to ask the
    // user.
    here->plays = { withChecksum(*here->find(id), "c-before") };
    const PassRun run = pass(*here);
    EXPECT_TRUE(run.result.success);
    EXPECT_TRUE(here->context->activeConflicts.empty());
    EXPECT_EQ(run.statuses.back().state, SyncState::synced);
    // The local stamp is brought up to the row's, so the next pass finds the two in step.
    EXPECT_EQ(here->find(id)->checksum(), cloudChecksum);
}

// A backup restored on a device that signs in later brings the play back under its own id and
// without a checksum: the pass must not add a second copy of a play the cloud holds unchanged,
// and must not lose the restored version when the cloud's moved on or went.
TEST_F(StrategyPassTest, APlayRestoredUnderItsIdIsOnePlayWithTheCloudsUnchangedRow)
{
    // The state of the cloud row at the time of the restore: still at the version of the backup,
    // one version further with another name, or marked as deleted.
    enum class Cloud { same, movedOn, deleted };
    for (const Cloud cloud : { Cloud::same, Cloud::movedOn, Cloud::deleted }) {
        SCOPED_TRACE(int(cloud));
        // An account of its own each time: a full fetch brings every play of the account.
        auto account = newDevice(QStringLiteral("restored-%1-%2@example.test")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(int(cloud)),
            true);
        auto there = sideOf(*account, QStringLiteral("device-there"));
        const QString id = freshId();
        await(there->handler->uploadStrategyInternal(playWith(id)));
        // A copy, because the edit uploaded below replaces the play in the other side's library
        // while the backup has to stay as it was.
        const Strategy backedUp = *there->find(id);
        if (cloud == Cloud::movedOn) {
            Strategy::Changes edit;
            edit.name = QStringLiteral("Scrum move, later");
            // 4 + 1 = 5, so the row is one version ahead of the restored play.
            edit.version = backedUp.version() + 1;
            await(there->handler->uploadStrategyInternal(backedUp.copyWith(edit)));
        } else if (cloud == Cloud::deleted) {
            await(there->repository->softDelete(id, QStringLiteral("device-there")));
        }

        auto here = sideOf(*account, QStringLiteral("device-here"));
        Json metadata = Json::object();
        // The mark holds the version the backup had, here 4. The pass settles it against the row
        // and then removes it, so a later edit is not mistaken for a restored play.
        metadata[kRestoredVersionKey] = backedUp.version();
        Strategy::Changes restore;
        restore.metadata = JsonMap(metadata);
        // clear() removes the value, whereas a change that is not set would keep it. Without
        // checksum, device and owner the play would look new, and the mark is what tells it apart.
        restore.checksum = CopyArg<QString>::clear();
        restore.lastModifiedByDevice = CopyArg<QString>::clear();
        restore.ownerUserId = CopyArg<QString>::clear();
        here->plays = { backedUp.copyWith(restore) };
        const PassRun run = pass(*here);
        EXPECT_TRUE(run.result.success)
            << run.result.errorMessage.value_or(QString()).toStdString();

        // What the cloud holds alive afterwards, of the plays involved.
        int alive = 0;
        for (const Strategy& play : here->plays) {
            const auto row = await(here->repository->fetchMetadata(play.id()));
            alive += row && !row->deletedAt ? 1 : 0;
        }
        QStringList local;
        // Names each local play by whether it kept the cloud's id, so the expected lists can be
        // written without knowing the random ids.
        for (const Strategy& play : here->plays) {
            local << (play.id() == id ? QStringLiteral("cloud id") : QStringLiteral("fresh id"))
                    + (play.deletedAt() ? QStringLiteral(" trashed") : QString());
            EXPECT_FALSE(play.metadata().json().contains(kRestoredVersionKey)) << "settled once";
        }
        if (cloud == Cloud::same) {
            // One play under its old id and no upload: the restored play is matched with the row
            // and stamped, not sent again or doubled.
            EXPECT_EQ(local, QStringList { QStringLiteral("cloud id") });
            EXPECT_EQ(alive, 1);
            EXPECT_EQ(run.result.uploaded, 0);
            EXPECT_EQ(here->find(id)->checksum(), backedUp.checksum()) << "stamped as synced";
            EXPECT_EQ(here->find(id)->ownerUserId(), account->userId);
        } else if (cloud == Cloud::movedOn) {
            // The order shows the steps: the restored play is moved to a fresh id first, and then
            // the cloud's newer version comes in under the old one. The other way round would
            // overwrite the restored play.
            EXPECT_EQ(
                local, (QStringList { QStringLiteral("fresh id"), QStringLiteral("cloud id") }));
            EXPECT_EQ(here->find(id)->name(), QStringLiteral("Scrum move, later"));
            EXPECT_EQ(run.result.uploaded, 1) << "the restored version goes up as its own play";
            EXPECT_EQ(alive, 2);
        } else {
            // Counts just the live play under the fresh id. Whether the deleted play is kept
            // beside it in the trash is left open.
            EXPECT_EQ(local.count(QStringLiteral("fresh id")), 1) << local.join(", ").toStdString();
            EXPECT_EQ(run.result.uploaded, 1);
            EXPECT_EQ(alive, 1) << "the restored play, alive again under its fresh id";
        }
    }
}

// The listing already shows that the cloud has no row for these plays, so each upload can write
// without a read of its own.
TEST_F(StrategyPassTest, AFirstUploadSendsOneRequestAPlay)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    for (int i = 0; i < 3; ++i)
        here->plays.push_back(playWith(freshId()));
    const PassRun run = pass(*here);
    EXPECT_EQ(run.result.uploaded, 3);
    EXPECT_EQ(journal("/rest/v1/strategies", "GET").size(), 1u) << "the listing only";
    EXPECT_EQ(journal("/rest/v1/strategies", "POST").size(), 3u);
    // One listing and three writes make 4. This has to be counted before the loop below, whose own
    // reads would add to the journal.
    EXPECT_EQ(journal("/rest/v1/strategies").size(), 4u);
    for (const Strategy& play : here->plays)
        EXPECT_EQ(play.checksum(), await(here->repository->fetchMetadata(play.id()))->checksum);
}

// A row of the play's id made after the pass listed the cloud, before its write: the write
// that skipped its read ends as the version-checked write would have.
TEST_F(StrategyPassTest, ARowMadeBetweenTheListingAndTheWriteEndsAsTheCheckedWriteSays)
{
    // Who makes the row in the gap. thisDevice is a second side with the same device id, as if an
    // earlier write had gone through without being stamped.
    enum class Writer { thisDevice, otherDevice, otherAccount };
    // Stamped means that this device's play ends up in the row, conflict that the row is left
    // alone and the user is asked, reidentified that the play is sent again under a new id.
    enum class Outcome { stampedAsTheCloud, conflict, reidentified };
    const struct {
        const char* name;
        Writer writer;
        // The version the other writer puts into the row, while the local play is at 4. Another
        // device's 3 is older and is overwritten; its 4 or 5 must not be lost and becomes a
        // conflict.
        int64_t version;
        Outcome outcome;
    } cases[] = {
        { "this device's own write", Writer::thisDevice, 4, Outcome::stampedAsTheCloud },
        { "another device, an older version", Writer::otherDevice, 3, Outcome::stampedAsTheCloud },
        { "another device, the same version", Writer::otherDevice, 4, Outcome::conflict },
        { "another device, a newer version", Writer::otherDevice, 5, Outcome::conflict },
        { "another account", Writer::otherAccount, 4, Outcome::reidentified },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An account of its own for each case: a pass lists the whole account.
        auto account = otherAccount();
        auto stranger = otherAccount();
        auto here = sideOf(*account, QStringLiteral("device-here"));
        // The stranger writes through an account of its own. The other writers use the same
        // account as this side and differ in the device id alone.
        auto there = c.writer == Writer::otherAccount
            ? sideOf(*stranger, QStringLiteral("device-stranger"))
            : sideOf(*account,
                c.writer == Writer::thisDevice ? QStringLiteral("device-here")
                                               : QStringLiteral("device-there"));
        const QString id = freshId();
        here->plays = { playWith(id) };
        const Strategy theirs = playWith(id).copyWith({ .version = c.version });
        // Runs inside the pass, after its listing and just before the write, through deviceIdOf.
        // The captured side and play live until the end of the round, so the references hold.
        here->beforeWrite = [&] { return there->handler->uploadStrategyInternal(theirs); };
        const PassRun run = pass(*here);
        EXPECT_FALSE(here->beforeWrite) << "the row was made before the write";

        ASSERT_EQ(here->plays.size(), 1u);
        const Strategy& mine = here->plays.front();
        // Lists the account's rows and not the one id, so a second copy under another id would be
        // noticed as well.
        const auto rows = await(here->repository->fetchMetadataSince(account->userId));
        ASSERT_EQ(rows.size(), 1u) << "the account holds the play once";
        const RemoteStrategyMetadata& row = rows.front();
        switch (c.outcome) {
        case Outcome::stampedAsTheCloud:
            EXPECT_TRUE(run.result.success);
            EXPECT_EQ(run.result.uploaded, 1);
            EXPECT_TRUE(here->context->activeConflicts.empty());
            EXPECT_EQ(row.id, id);
            // The row ends at this device's version whatever the other writer had put there: an
            // older 3 is replaced by 4.
            EXPECT_EQ(row.version, 4);
            EXPECT_EQ(row.lastModifiedByDevice, QStringLiteral("device-here"));
            EXPECT_EQ(mine.checksum(), row.checksum);
            break;
        case Outcome::conflict:
            // Nothing counts as uploaded, because the write found a row it may not replace.
            EXPECT_EQ(run.result.uploaded, 0);
            ASSERT_EQ(here->context->activeConflicts.size(), 1u);
            EXPECT_EQ(here->context->activeConflicts[0].strategyId, id);
            EXPECT_EQ(here->context->activeConflicts[0].cloudVersion, c.version);
            EXPECT_EQ(row.lastModifiedByDevice, QStringLiteral("device-there"));
            EXPECT_EQ(row.version, c.version) << "their row is untouched";
            EXPECT_FALSE(mine.checksum()) << "not stamped";
            EXPECT_EQ(run.statuses.back().state, SyncState::conflict);
            break;
        case Outcome::reidentified:
            EXPECT_TRUE(run.result.success);
            EXPECT_EQ(run.result.uploaded, 1);
            // The old id stays with the stranger. This account's single row and the local play
            // both carry the new one.
            EXPECT_NE(mine.id(), id);
            EXPECT_EQ(row.id, mine.id());
            EXPECT_EQ(mine.checksum(), row.checksum);
            EXPECT_EQ(await(there->repository->fetchMetadata(id))->userId, stranger->userId);
            break;
        }
    }
}

// The fault has a count of 1, so it hits the first write, that of the play listed first, and the
// second goes through. One failure must not end the pass.
TEST_F(StrategyPassTest, AFailedUploadCountsAndTheRestGoesOn)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    const QString failing = freshId();
    const QString fine = freshId();
    here->plays = { playWith(failing), playWith(fine) };
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "POST" },
        { "status", 400 }, { "body", "refused" }, { "count", 1 } });
    const PassRun run = pass(*here);
    EXPECT_FALSE(run.result.success);
    // One failed and one uploaded. That mixture is what makes the final state partial, while
    // success is already false with a single failure.
    EXPECT_EQ(run.result.failed, 1);
    EXPECT_EQ(run.result.uploaded, 1);
    EXPECT_EQ(run.result.errorMessage,
        QStringLiteral("1 item(s) could not be synced and will be retried"));
    EXPECT_EQ(run.statuses.back().state, SyncState::partial);
}

// Plays are sealed while the one before them is being written, so a failed write could shift seals
// and plays against each other. Names and versions show whether each row holds the play its id
// belongs to.
TEST_F(StrategyPassTest, PlaysSealedWhileTheOneBeforeIsWrittenEachCarryTheirOwnContent)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    std::vector<QString> ids;
    // "Play 0" has version 1, up to "Play 5" with version 6, so a seal sent with the wrong play
    // shows in both values.
    for (int i = 0; i < 6; ++i) {
        ids.push_back(freshId());
        here->plays.push_back(
            playWith(ids.back())
                .copyWith({ .name = QStringLiteral("Play %1").arg(i), .version = 1 + i }));
    }
    // The first write fails: the plays sealed behind it still go out as themselves.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "POST" },
        { "status", 400 }, { "body", "refused" }, { "count", 1 } });
    const PassRun run = pass(*here);
    EXPECT_EQ(run.result.uploaded, 5);
    EXPECT_EQ(run.result.failed, 1);
    auto other = newDevice(email, false);
    auto there = sideOf(*other, QStringLiteral("device-there"));
    for (int i = 0; i < 6; ++i) {
        const auto row = await(here->repository->fetchMetadata(ids[i]));
        // The refused play has no row yet. The test finds it this way and does not assume which of
        // the six it is.
        if (!row)
            continue;
        const auto downloaded = await(there->handler->downloadStrategy(ids[i], false));
        ASSERT_TRUE(downloaded) << i;
        EXPECT_EQ(downloaded->name(), QStringLiteral("Play %1").arg(i));
        EXPECT_EQ(downloaded->version(), 1 + i);
        EXPECT_EQ(here->find(ids[i])->checksum(), row->checksum) << i;
    }
    // The failed play has no stamp and counts as new again, so a pass without the fault sends it.
    pass(*here);
    for (const QString& id : ids)
        EXPECT_TRUE(await(here->repository->fetchMetadata(id))) << "the failed one goes next time";
}

// Both conditions are met one after the other with the same play, which has to be left unstamped.
// A pass that stops early gives its reason in the result.
TEST_F(StrategyPassTest, WithoutUserNetworkOrKeyThePassDoesNothing)
{
    auto here = sideOf(*device, QStringLiteral("device-here"));
    here->plays = { playWith(freshId()) };
    device->online = false;
    PassRun run = pass(*here);
    EXPECT_EQ(run.result.errorMessage, QStringLiteral("Device offline"));
    ASSERT_EQ(run.statuses.size(), 1u);
    // Being offline is reported once as a status. The missing key, below, shows in the result
    // alone, with no status at all.
    EXPECT_EQ(run.statuses[0].state, SyncState::offline);
    device->online = true;
    // The connection is back by now, so the missing key is the one thing left that can stop the
    // pass.
    keys->clearKeys();
    run = pass(*here);
    EXPECT_EQ(run.result.errorMessage, QStringLiteral("Encryption not ready"));
    EXPECT_TRUE(run.statuses.empty());
    EXPECT_FALSE(here->plays.front().checksum());
}

} // namespace
} // namespace velmora
