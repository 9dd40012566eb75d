/*
 * Runs the folder sync phase against vectors held in memory and checks it by two outputs: the
 * ordered log of callbacks it made and the result pair of failures and foreign folders. The
 * Fixture supplies the callbacks, so a test seeds folders, cloud rows, a cursor and planned
 * failures, calls run() once and then reads the log, the cursor and the bound passed to the fetch.
 * The later tests drive the handler's orphan repair, with folders still in memory but a real
 * offline queue on test storage, so that both the changed folders and the queued operations can be
 * checked.
 */
#include "data/services/sync/group_sync_phase.h"

#include "data/repositories/storage/box_opener.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_cursor.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_handlers.h"

#include "../../repositories/storage_test_support.h"

#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::at;
using testing::await;
using Phase = GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>;

// The account the phase runs for. A local folder stamped with this id is its own, and
// cloudFolder() puts it on each row.
const QString user = QStringLiteral("user-1");

// The id gets the local prefix while the name stays bare: "a" gives the id "strategygroup_a". An
// empty checksum stands for a folder that was never uploaded, a set one for a folder that was
// uploaded at least once.
StrategyGroup localFolder(const char* cloudId, int64_t version, std::optional<QString> checksum,
    std::optional<QString> owner)
{
    return StrategyGroup({ .id = QStringLiteral("strategygroup_") + QString::fromLatin1(cloudId),
        .name = QString::fromLatin1(cloudId),
        .version = version,
        .checksum = std::move(checksum),
        .ownerUserId = std::move(owner) });
}

// The id is the bare cloud form, so cloudFolder("a", 2) is the row of localFolder("a", ...) only
// once the configured prefix is added. A deleted row takes its deletion time from the same date as
// its update time. The default date lies after the 2024-04-01 cursor used by the delta tests.
RemoteStrategyGroupMetadata cloudFolder(
    const char* id, int64_t version, bool deleted = false, const char* updated = "2024-05-01")
{
    RemoteStrategyGroupMetadata m;
    m.id = QString::fromLatin1(id);
    m.userId = user;
    m.version = version;
    m.updatedAt = at(updated);
    if (deleted)
        m.deletedAt = at(updated);
    return m;
}

// The phase over folders and cloud rows in memory; every step it takes is logged as
// "step:id", ids in their local form.
struct Fixture {
    std::vector<StrategyGroup> local;
    std::vector<RemoteStrategyGroupMetadata> cloud;
    std::optional<DateTime> cursor;
    // Two levels of empty: the outer one means the fetch was never called, the inner one means it
    // was called without a lower bound, which reads every row.
    std::optional<std::optional<DateTime>> fetchedSince;
    std::vector<QString> log;
    QSet<QString> failing; // "step:id" that fail
    QSet<QString> taken; // ids another owner holds
    // Makes the whole fetch throw, unlike `failing`, which breaks single steps.
    bool failFetch = false;

    // The entry is logged before the failure is thrown, so a refused step still shows in the log
    // and its place in the order can be checked.
    Task<void> step(QString name, QString id)
    {
        const QString entry = name + u':' + id;
        log.push_back(entry);
        if (failing.contains(entry))
            throw SyncException(QStringLiteral("refused"));
        // This co_return makes the function a coroutine; without it the body would be a plain
        // function that returns no Task.
        co_return;
    }

    // Each callback captures this fixture by pointer, so the fixture must stay in place and
    // outlive the phase built here.
    Phase phase()
    {
        Phase::Config c;
        c.prefix = QStringLiteral("strategygroup_");
        c.loadLocal = [this]() -> Task<std::vector<StrategyGroup>> { co_return local; };
        c.fetchRemoteSince
            = [this](QString,
                  std::optional<DateTime> since) -> Task<std::vector<RemoteStrategyGroupMetadata>> {
            // Stored before the planned failure, so the bound can be read after a failed fetch as
            // well.
            fetchedSince = since;
            if (failFetch)
                throw NetworkException(QStringLiteral("down"));
            co_return cloud;
        };
        c.readCursor = [this] { return cursor; };
        // Logged without an id, and also when the value written equals the old one. A test can
        // thus tell a cursor that was rewritten unchanged from one that was not written.
        c.writeCursor = [this](std::optional<DateTime> t) {
            cursor = t;
            log.push_back(QStringLiteral("cursor"));
        };
        c.upload = [this](StrategyGroup g) -> Task<void> {
            // A taken id is logged as "taken:" and never reaches step(), so an "upload:" entry
            // always means an upload that was tried under an id not in `taken`.
            if (taken.contains(g.id())) {
                log.push_back(QStringLiteral("taken:") + g.id());
                throw SyncIdentityTakenException(g.id(), QStringLiteral("strategy group"));
            }
            Task<void> uploading = step(QStringLiteral("upload"), g.id());
            co_await uploading;
        };
        c.reidentify = [this](StrategyGroup g) -> Task<StrategyGroup> {
            // The "-new" suffix takes the copy out of `taken`, so the second upload can succeed.
            // The folder in `local` keeps its old id.
            log.push_back(QStringLiteral("reidentify:") + g.id());
            co_return g.copyWith({ .id = g.id() + QStringLiteral("-new") });
        };
        // The owner becomes part of the step name, so stamping for user-1 reads
        // "stamp-user-1:strategygroup_a" and the log shows who got the folder.
        c.stampOwner = [this](StrategyGroup g, QString owner) -> Task<void> {
            Task<void> stamping = step(QStringLiteral("stamp-") + owner, g.id());
            co_await stamping;
        };
        c.download = [this](QString id) { return step(QStringLiteral("download"), id); };
        c.deleteLocal = [this](QString id) { return step(QStringLiteral("delete"), id); };
        return Phase(std::move(c));
    }
    GroupPhaseResult run()
    {
        // The phase is a local kept until await() returns, so it outlives the task that runs on
        // it.
        Phase p = phase();
        return await(p.run(user));
    }
};

// Turns the log into a list that compares with literals in order, so a right set of steps in the
// wrong order fails too.
QStringList joined(const std::vector<QString>& log)
{
    return QStringList(log.begin(), log.end());
}

TEST(GroupSyncPhase, EachFolderGoesWhereItsRowSendsIt)
{
    struct Case {
        const char* what;
        std::vector<StrategyGroup> local;
        std::vector<RemoteStrategyGroupMetadata> cloud;
        // True seeds a cursor, which makes the run ask only for newer rows.
        bool delta;
        QStringList steps;
        // Failures come first, then foreign folders: { 0, 1 } is no failure and one folder of
        // another account.
        GroupPhaseResult result;
    };
    const QString mine = user;
    const QString another = QString::fromLatin1(Phase::anotherAccount);
    // The second and third cases differ only in the cursor. A full run reads all rows, so a
    // missing row for a folder uploaded before means it belongs elsewhere, and it is stamped and
    // counted. A delta run returns only changed rows, so the same absence proves nothing and the
    // folder is left alone.
    const Case cases[] = {
        { "never uploaded, no row: claimed", { localFolder("a", 1, std::nullopt, std::nullopt) },
            {}, false, { "upload:strategygroup_a" }, { 0, 0 } },
        { "uploaded once, no row, full run: another account's",
            { localFolder("a", 1, QStringLiteral("c"), std::nullopt) }, {}, false,
            { "stamp-another-account:strategygroup_a" }, { 0, 1 } },
        { "uploaded once, no row, delta run: left",
            { localFolder("a", 1, QStringLiteral("c"), std::nullopt) }, {}, true, {}, { 0, 0 } },
        { "cloud behind: uploaded", { localFolder("a", 3, QStringLiteral("c"), mine) },
            { cloudFolder("a", 2) }, false, { "upload:strategygroup_a" }, { 0, 0 } },
        { "cloud ahead: downloaded", { localFolder("a", 2, QStringLiteral("c"), mine) },
            { cloudFolder("a", 3) }, false, { "download:strategygroup_a" }, { 0, 0 } },
        { "equal, stamped for this user: left", { localFolder("a", 2, QStringLiteral("c"), mine) },
            { cloudFolder("a", 2) }, false, {}, { 0, 0 } },
        { "equal, stamped another-account: claimed back for this user",
            { localFolder("a", 2, QStringLiteral("c"), another) }, { cloudFolder("a", 2) }, false,
            { "stamp-user-1:strategygroup_a" }, { 0, 0 } },
        { "deleted in the cloud: deleted here", { localFolder("a", 2, QStringLiteral("c"), mine) },
            { cloudFolder("a", 2, true) }, false, { "delete:strategygroup_a" }, { 0, 0 } },
        { "deleted in the cloud, not here: nothing", {}, { cloudFolder("a", 2, true) }, false, {},
            { 0, 0 } },
        { "new in the cloud: downloaded", {}, { cloudFolder("b", 1) }, false,
            { "download:strategygroup_b" }, { 0, 0 } },
        { "another user's folder: counted foreign, its row hidden",
            { localFolder("a", 1, QStringLiteral("c"), QStringLiteral("user-2")) },
            { cloudFolder("a", 5) }, false, {}, { 0, 1 } },
    };
    // A new fixture for each case keeps the log, the cursor and the recorded bound from leaking
    // into the next one.
    for (const Case& c : cases) {
        Fixture f;
        f.local = c.local;
        f.cloud = c.cloud;
        if (c.delta)
            f.cursor = at("2024-04-01");
        const GroupPhaseResult result = f.run();
        QStringList steps = joined(f.log);
        // Whether the cursor is written is checked by the tests below. Here it is taken out so
        // that the table lists folder steps only; the order of the rest is unchanged.
        steps.removeAll(QStringLiteral("cursor"));
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
}

TEST(GroupSyncPhase, AFolderWhoseIdIsTakenIsSentOnceMoreUnderAFreshId)
{
    Fixture f;
    f.local = { localFolder("a", 1, std::nullopt, std::nullopt) };
    f.taken = { QStringLiteral("strategygroup_a") };
    // The refused first upload is not counted as a failure, because the retry under the new id
    // went through.
    EXPECT_EQ(f.run(), (GroupPhaseResult { 0, 0 }));
    EXPECT_EQ(joined(f.log),
        (QStringList {
            "taken:strategygroup_a", "reidentify:strategygroup_a", "upload:strategygroup_a-new" }))
        << "a full run that fetched nothing has no cursor to write";
}

TEST(GroupSyncPhase, FailuresCountHoldTheCursorAndTheRestGoesOn)
{
    Fixture f;
    f.cursor = at("2024-04-01");
    // Both folders are ahead of their rows, 3 against 1, so both need an upload, and only the
    // first is set to fail. The row "c" has no local folder and must still be downloaded
    // afterwards.
    f.local = { localFolder("a", 3, QStringLiteral("c"), user),
        localFolder("b", 3, QStringLiteral("c"), user) };
    f.cloud = { cloudFolder("a", 1), cloudFolder("b", 1), cloudFolder("c", 1) };
    f.failing = { QStringLiteral("upload:strategygroup_a") };
    EXPECT_EQ(f.run(), (GroupPhaseResult { 1, 0 }));
    EXPECT_EQ(joined(f.log),
        (QStringList { "upload:strategygroup_a", "upload:strategygroup_b",
            "download:strategygroup_c", "cursor" }));
    EXPECT_EQ(f.cursor, at("2024-04-01")) << "the failed folder is fetched again next time";
    // Both levels are checked before the double dereference below, which would be undefined on an
    // empty optional.
    ASSERT_TRUE(f.fetchedSince && *f.fetchedSince);
    // The fetch gets the bound derived from the cursor by queryBound(), not the cursor value as
    // such.
    EXPECT_EQ(**f.fetchedSince, *SyncCursor::queryBound(at("2024-04-01")));
}

TEST(GroupSyncPhase, AFailedFetchIsOneFailureAndMovesNothing)
{
    Fixture f;
    f.cursor = at("2024-04-01");
    f.failFetch = true;
    f.local = { localFolder("a", 1, QStringLiteral("c"), QStringLiteral("another-account")),
        localFolder("b", 1, QStringLiteral("c"), QStringLiteral("user-2")) };
    // The failed fetch counts once, not once per folder. The two foreign folders are still
    // counted, since their owner stamps alone tell that they are not this user's.
    EXPECT_EQ(f.run(), (GroupPhaseResult { 1, 2 }));
    // An empty log also proves that the cursor was not even rewritten with its old value.
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.cursor, at("2024-04-01"));
}

TEST(GroupSyncPhase, ACleanRunMovesTheCursorToTheNewestRowAndWithoutCandidatesReadsAll)
{
    Fixture f;
    f.cursor = at("2024-04-01");
    f.cloud = { cloudFolder("a", 1, false, "2024-05-02"), cloudFolder("b", 1, true, "2024-05-03") };
    EXPECT_EQ(f.run(), (GroupPhaseResult { 0, 0 }));
    ASSERT_TRUE(f.fetchedSince);
    EXPECT_FALSE(*f.fetchedSince) << "no local candidates: the cursor is dropped, all is read";
    // The newest row is the deleted one of 2024-05-03. It has nothing to delete here, yet it moves
    // the cursor past the downloaded row of 2024-05-02.
    EXPECT_EQ(f.cursor, at("2024-05-03"));
}

// Both folder kinds in memory and a real offline queue.
class OrphanRepairTest : public testing::StorageTest {
protected:
    // The base fixture comes first because opener() draws on it, and the queue is initialized
    // before the handler can use it, as an uninitialized queue throws. Only the queue and the load
    // and save callbacks of the two folder kinds are filled in.
    void SetUp() override
    {
        StorageTest::SetUp();
        queue = std::make_shared<OfflineQueueService>(std::make_shared<const BoxOpener>(opener()));
        await(queue->initialize());
        SyncEngineContext::Services services;
        services.offlineQueue = queue;
        SyncEngineContext::Storage storage;
        storage.getLocalStrategyGroups
            = [this]() -> Task<std::vector<StrategyGroup>> { co_return plays; };
        storage.saveLocalStrategyGroup = [this](StrategyGroup g) -> Task<void> {
            // Replaces a folder that is already in the list; one with an unknown id is not added.
            std::replace_if(
                plays.begin(), plays.end(), [&](const auto& f) { return f.id() == g.id(); }, g);
            co_return;
        };
        storage.getLocalTemplateGroups
            = [this]() -> Task<std::vector<TemplateGroup>> { co_return templates; };
        storage.saveLocalTemplateGroup = [this](TemplateGroup g) -> Task<void> {
            // Thrown before the list is touched, so a failed save leaves the stored folder as it
            // was.
            if (failTemplateSave)
                throw StorageException(QStringLiteral("disk full"));
            std::replace_if(
                templates.begin(), templates.end(), [&](const auto& f) { return f.id() == g.id(); },
                g);
            co_return;
        };
        context = std::make_unique<SyncEngineContext>(services, storage);
        handler = std::make_unique<SyncStrategyHandler>(*context);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of construction: the handler works on the context, the
        // context was given the queue, and the queue uses storage that the base fixture owns.
        handler.reset();
        context.reset();
        queue.reset();
        StorageTest::TearDown();
    }
    // Each operation as "kind:entityId:version", for example "templateGroup:templategroup_t:5", in
    // the order getPending() returns.
    QStringList queued() const
    {
        QStringList out;
        for (const SyncOperation& op : queue->getPending())
            out.push_back(
                enumName(op.entityType) + u':' + op.entityId + u':' + QString::number(op.version));
        return out;
    }

    std::vector<StrategyGroup> plays;
    std::vector<TemplateGroup> templates;
    bool failTemplateSave = false;
    std::shared_ptr<OfflineQueueService> queue;
    std::unique_ptr<SyncEngineContext> context;
    std::unique_ptr<SyncStrategyHandler> handler;
};

TEST_F(OrphanRepairTest, AFolderWhoseParentIsGoneMovesToTheRootOneVersionUpAndIsQueued)
{
    // One orphan of each kind, plus a root folder and a child whose parent exists. The child must
    // keep its parent and its version, which shows that only folders with a missing parent are
    // touched.
    templates = { TemplateGroup({ .id = QStringLiteral("templategroup_t"),
        .parentGroupId = QStringLiteral("templategroup_gone"),
        .version = 4 }) };
    plays = { StrategyGroup({ .id = QStringLiteral("strategygroup_root") }),
        StrategyGroup({ .id = QStringLiteral("strategygroup_kept"),
            .parentGroupId = QStringLiteral("strategygroup_root") }),
        StrategyGroup({ .id = QStringLiteral("strategygroup_lost"),
            .parentGroupId = QStringLiteral("strategygroup_gone"),
            .version = 2 }) };
    await(handler->repairOrphanedGroups());
    EXPECT_FALSE(templates[0].parentGroupId());
    EXPECT_EQ(templates[0].version(), 5);
    EXPECT_TRUE(templates[0].modifiedAt());
    EXPECT_EQ(plays[1].parentGroupId(), QStringLiteral("strategygroup_root"));
    EXPECT_EQ(plays[1].version(), 1);
    EXPECT_FALSE(plays[2].parentGroupId());
    EXPECT_EQ(plays[2].version(), 3);
    // The versions queued are the raised ones, 4 to 5 and 2 to 3, and the template folder comes
    // before the play folder.
    EXPECT_EQ(queued(),
        (QStringList { "templateGroup:templategroup_t:5", "strategyGroup:strategygroup_lost:3" }));
    for (const SyncOperation& op : queue->getPending())
        EXPECT_EQ(op.type, SyncOperationType::update);
}

TEST_F(OrphanRepairTest, AFailureEndsTheRepairSilentlyLeavingTheRestAsItWas)
{
    failTemplateSave = true;
    templates = { TemplateGroup({ .id = QStringLiteral("templategroup_t"),
        .parentGroupId = QStringLiteral("templategroup_gone") }) };
    plays = { StrategyGroup({ .id = QStringLiteral("strategygroup_lost"),
        .parentGroupId = QStringLiteral("strategygroup_gone") }) };
    // The storage error must not come out of this await; if it did, the test would fail here.
    await(handler->repairOrphanedGroups());
    // Template folders are repaired first, so the failure there ends the run before the play
    // folder is reached. The empty queue shows that a folder whose save failed is not queued
    // either.
    EXPECT_EQ(plays[0].parentGroupId(), QStringLiteral("strategygroup_gone"));
    EXPECT_TRUE(queued().isEmpty());
}

} // namespace
} // namespace velmora
