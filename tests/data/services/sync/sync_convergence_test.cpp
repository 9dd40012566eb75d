/*
 * Runs sync passes of several simulated devices on one account against a test backend and checks
 * that their libraries and the cloud end up alike. A test changes a device's in-memory lists
 * directly, runs a pass on the writing device and then on the reading one, and compares the lists
 * with rows read back through a separate repository. The order of passes matters: a device learns
 * of another's change from the cloud, so the writer has to sync first. Fault tests set a rule at
 * the backend, run a pass into it, clear the rule and expect the following pass to complete the
 * work. The devices share one key manager, and their engines have to be disposed before the
 * accounts behind them go.
 */
#include "data/providers/sync/sync_engine_factory.h"

#include "data/models/id_utils.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/backup/restore_planner.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/conflict_resolver_service.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_service.h"
#include "data/services/sync/sync_template_handler.h"

#include "sync_device.h"

#include "../../repositories/remote/standin_backend.h"
#include "../../repositories/storage_test_support.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/virtual_scheduler.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using sync_fakes::SyncDevice;

// Fixture for one account with up to two devices. The inherited `device` is the account's first
// sign-in and serves `a`; `second` is another sign-in for `b`. Tests create what they need, so
// `a`, `b` and `second` may be null.
class SyncConvergenceTest : public testing::StandinBackendTest {
protected:
    // Builds a device whose four repositories all talk to the backend of the given sign-in, then
    // starts it under the given id. The sign-in has to outlive the returned device, whose engine
    // keeps working through that backend.
    std::unique_ptr<SyncDevice> deviceOf(StandinBackendTest::Device& account, const char* deviceId)
    {
        auto d = std::make_unique<SyncDevice>();
        SyncEngineFactory::Services services;
        services.backend = account.backend();
        services.keyManager = keys;
        services.strategies
            = std::make_shared<RemoteStrategyRepository>(account.backend(), nullptr);
        services.templates = std::make_shared<RemoteTemplateRepository>(account.backend(), nullptr);
        services.templateGroups
            = std::make_shared<RemoteTemplateGroupRepository>(account.backend(), nullptr);
        services.strategyGroups
            = std::make_shared<RemoteStrategyGroupRepository>(account.backend(), nullptr);
        d->start(services, QString::fromLatin1(deviceId));
        return d;
    }
    // Takes things down from the users to what they use: engines are disposed and awaited first,
    // then the devices go, then the second sign-in, and last the base fixture with the first. The
    // null check covers tests that made one device and the restore test, which resets both itself.
    void TearDown() override
    {
        for (SyncDevice* d : { a.get(), b.get() })
            if (d)
                await(d->engine->dispose());
        a.reset();
        b.reset();
        second.reset();
        StandinBackendTest::TearDown();
    }
    // Runs the whole startup pass, folders and templates included, but reports the plays' entry
    // alone, so a problem in another phase does not show in this result. A pass that returns no
    // such entry counts as a failure, which keeps a missing phase from looking like a success.
    SyncResult sync(SyncDevice& d)
    {
        const SyncPhaseResults results = await(d.engine->performUnifiedStartupSync(), 60000);
        const auto it = results.find(QStringLiteral("strategies"));
        return it != results.end() ? it->second : SyncResult::failure(QStringLiteral("none"));
    }
    void queuePass(SyncDevice& d, const std::function<void()>& during = {}) { d.queuePass(during); }
    // Closes every open connection of the stand-in once one of its requests hangs.
    void cutWhenARequestHangs()
    {
        // The wait is bounded at 10 seconds, below the 12 seconds after which the client gives up
        // by itself. If no request hangs in that time the cut is sent anyway, and the caller's
        // look at the journal then shows that the fault was not met. The journal has to be cleared
        // before the pass, or a hang recorded by an earlier case would end the wait at once.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            const std::vector<Json> all = journal("/rest/v1/");
            // An entry without a fault yields a null value here, which simply differs from "hang".
            if (std::any_of(all.begin(), all.end(),
                    [](const Json& e) { return e.value("fault", Json()) == "hang"; }))
                break;
            // The client's requests run on this same event loop. Without pumping it the pass would
            // make no progress, and the awaited request would not go out.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        control("POST", "/cut");
    }
    // Waits until the queue has taken the operation, so consecutive calls enter the queue in the
    // order written. The caller passes the version; it is not read from the device's copy.
    void enqueue(SyncDevice& d, const QString& id, SyncEntityType kind, SyncOperationType type,
        int64_t version)
    {
        await(d.queue->enqueue(SyncOperation::create(id, kind, type, version)));
    }
    // Reads the account's rows through a new repository, independent of what either device
    // believes it has sent. Trashed plays are in the result with `deletedAt` set, so its size
    // counts them too.
    std::map<QString, RemoteStrategyMetadata> cloudPlays()
    {
        RemoteStrategyRepository repository(device->backend(), nullptr);
        std::map<QString, RemoteStrategyMetadata> out;
        for (RemoteStrategyMetadata& row : await(repository.fetchMetadataSince(device->userId))) {
            // Copied before the row is moved into the map, since the key and the moved-from row
            // would otherwise share one string.
            const QString id = row.id;
            EXPECT_TRUE(out.emplace(id, std::move(row)).second) << "one row per play";
        }
        return out;
    }
    // Makes a play with a new id and a fixed time, so two plays of the same name are still
    // different plays. Tests that reuse a name therefore look plays up by id.
    static Strategy playNamed(const char* name, std::optional<QString> folder = {})
    {
        Strategy::Changes changes;
        if (folder)
            changes.groupId = *folder;
        return testing::play(IdUtils::migrateStrategyId(QString()), QString::fromLatin1(name),
            testing::at("2024-04-01T08:00:00Z"))
            .copyWith(changes);
    }
    // Runs the same full pass as `sync`, plays included, and differs only in the entry it reports.
    SyncResult syncTemplates(SyncDevice& d)
    {
        const SyncPhaseResults results = await(d.engine->performUnifiedStartupSync(), 60000);
        const auto it = results.find(QStringLiteral("templates"));
        return it != results.end() ? it->second : SyncResult::failure(QStringLiteral("none"));
    }
    // Templates use the same `Strategy` type as plays. The caller supplies the id, which lets a
    // test use an old-style one or one that another account already holds.
    static Strategy templateNamed(QString id, const char* name, std::optional<QString> folder = {})
    {
        Strategy::Changes changes;
        if (folder)
            changes.groupId = *folder;
        return testing::play(id, QString::fromLatin1(name), testing::at("2024-04-01T08:00:00Z"))
            .copyWith(changes);
    }
    // The parent link and the child list are set independently and not checked against each other,
    // so a test can build folders whose two sides disagree.
    static TemplateGroup templateFolder(
        const QString& id, std::optional<QString> parent = {}, QStringList children = {})
    {
        return TemplateGroup({ .id = id,
            .name = QStringLiteral("Drills"),
            .childGroupIds = children,
            .parentGroupId = parent,
            .createdAt = testing::at("2024-04-01T08:00:00Z") });
    }
    // The result points into the device's own list and is valid until that list changes. Use it at
    // once or copy the template; do not hold it across a pass or a `put`. Null means the id is
    // absent, while a trashed template is still found.
    const Strategy* findTemplate(const SyncDevice& d, const QString& id)
    {
        for (const Strategy& t : d.templates)
            if (t.id() == id)
                return &t;
        return nullptr;
    }
    // Counts the listed rows without looking at their state, so it equals the number of live plays
    // only in tests that trash nothing.
    size_t cloudRows()
    {
        RemoteStrategyRepository repository(device->backend(), nullptr);
        return await(repository.fetchMetadataSince(device->userId)).size();
    }

    // One manager with a 32-byte key already active is handed to both devices, so what one
    // encrypts the other can read. With a key per device the second could not open the first's
    // plays.
    std::shared_ptr<KeyManager> keys = [] {
        auto k = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
        k->setActiveDek(QByteArray(32, 'a'));
        return k;
    }();
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;
    // Declared apart from `b` because `b` works through its backend; it is released after `b` and
    // may serve several devices in turn.
    std::unique_ptr<StandinBackendTest::Device> second;
};

TEST_F(SyncConvergenceTest, TwoDevicesConvergeAndAFailedUploadIsSentByTheNextPass)
{
    a = deviceOf(*device, "device-a");
    // Signing in with the same email puts both devices on one account, so they see the same rows.
    second = newDevice(email, false);
    b = deviceOf(*second, "device-b");
    const QString folderId
        = QStringLiteral("strategygroup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The lists are filled directly and nothing is queued: the pass itself has to find what the
    // cloud lacks.
    a->folders = { StrategyGroup({ .id = folderId, .name = QStringLiteral("Attack") }) };
    a->plays = { playNamed("Scrum"), playNamed("Lineout", folderId) };
    const QString scrum = a->plays[0].id();
    const QString lineout = a->plays[1].id();

    // Two, not three: the folder also goes up, but this result covers plays only.
    EXPECT_EQ(sync(*a).uploaded, 2);
    const SyncResult first = sync(*b);
    EXPECT_TRUE(first.success) << first.toString().toStdString();
    EXPECT_EQ(first.downloaded, 2);
    ASSERT_TRUE(b->play(lineout));
    EXPECT_EQ(b->play(lineout)->groupId(), folderId) << "the folder phase ran before the plays";
    ASSERT_EQ(b->folders.size(), 1u);
    EXPECT_EQ(b->folders[0].name(), QStringLiteral("Attack"));

    // An edit on the second device reaches the first.
    Strategy edited = *b->play(scrum);
    // The test raises the version itself. A greater version than the cloud's is what makes this an
    // edit to send rather than a difference at equal versions.
    edited = edited.copyWith(
        { .name = QStringLiteral("Scrum, wide"), .modifiedAt = DateTime::now(), .version = 2 });
    SyncDevice::put(b->plays, edited);
    EXPECT_EQ(sync(*b).uploaded, 1);
    EXPECT_EQ(sync(*a).downloaded, 1);
    EXPECT_EQ(a->play(scrum)->name(), QStringLiteral("Scrum, wide"));
    EXPECT_EQ(a->play(scrum)->version(), 2);

    // A new play whose insert the server refuses once: counted, left unstamped, sent next time.
    a->plays.push_back(playNamed("Maul"));
    const QString maul = a->plays.back().id();
    // The prefix matches requests for plays but not those for `strategy_groups`, so the folder
    // phase cannot use up the single hit. The expectations that follow also depend on the pass not
    // repeating the insert after the 503: a repeat would meet a healthy server and succeed.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "POST" },
        { "status", 503 }, { "body", "busy" }, { "count", 1 } });
    const SyncResult faulted = sync(*a);
    EXPECT_FALSE(faulted.success);
    EXPECT_EQ(faulted.failed, 1);
    EXPECT_FALSE(a->play(maul)->checksum());
    control("DELETE", "/faults");
    EXPECT_EQ(sync(*a).uploaded, 1);
    EXPECT_TRUE(a->play(maul)->checksum());
    EXPECT_EQ(sync(*b).downloaded, 1);
    ASSERT_TRUE(b->play(maul));
    EXPECT_EQ(b->play(maul)->checksum(), a->play(maul)->checksum());
    EXPECT_EQ(cloudRows(), 3u) << "every play once in the cloud";
    EXPECT_EQ(a->plays.size(), 3u);
    EXPECT_EQ(b->plays.size(), 3u);
}

// A play a restore brought back under its backup id reaches the cloud whatever became of its
// row meanwhile: deleted lately or long ago (in no listing), on the device that deleted it or on
// another. It goes up under a fresh id, the deleted row stays deleted, and no pass trashes it.
TEST_F(SyncConvergenceTest, ARestoredPlayReachesTheCloudWhateverBecameOfItsRow)
{
    // One second sign-in serves the four cases, while both devices are built anew in each.
    second = newDevice(email, false);
    const struct {
        // Also becomes the name of the case's play, by which it is found again after its id has
        // changed. The texts therefore have to differ from case to case.
        const char* what;
        bool onTheWriter;
        // Pasted into the SQL as an interval, so it has to be text the database accepts as one.
        const char* deletedAgo;
    } cases[] = {
        { "the writer, deleted an hour ago", true, "1 hour" },
        { "the writer, deleted 40 days ago", true, "40 days" },
        { "another device, deleted an hour ago", false, "1 hour" },
        { "another device, deleted 40 days ago", false, "40 days" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a = deviceOf(*device, "device-a");
        b = deviceOf(*second, "device-b");
        a->plays = { playNamed(c.what) };
        const QString id = a->plays[0].id();
        ASSERT_EQ(sync(*a).uploaded, 1);
        // Both devices hold the live play before the row is deleted in the database, so neither
        // has heard of the deletion when the restore takes place.
        ASSERT_TRUE(sync(*b).success);
        ASSERT_TRUE(b->play(id));
        // The table keeps the id without the nine characters of the local prefix, and the SQL
        // below compares against that form.
        const QString cloudId = id.mid(QStringLiteral("strategy_").size());
        // Switching the user triggers off keeps them from touching the backdated times during the
        // update. The three statements form one block and so one transaction: if the update fails,
        // the triggers are not left disabled. Both times get the same interval, as `%1` is
        // replaced wherever it occurs.
        ownerSql(QStringLiteral("DO $$ BEGIN ALTER TABLE public.strategies DISABLE TRIGGER USER; "
                                "UPDATE public.strategies SET deleted_at = now() - interval '%1', "
                                "updated_at = now() - interval '%1' WHERE id = '%2'; "
                                "ALTER TABLE public.strategies ENABLE TRIGGER USER; END $$")
                     .arg(QLatin1String(c.deletedAgo), cloudId));

        // The restore, as the planner leaves it: the backup's version under its id, unstamped.
        SyncDevice& restoring = c.onTheWriter ? *a : *b;
        const Strategy backedUp = *restoring.play(id);
        // A new object replaces the play's metadata as a whole, leaving the restored version as
        // its single key. The pass has to consume that key, which is checked further down.
        Json metadata = Json::object();
        metadata[kRestoredVersionKey] = backedUp.version();
        // The cleared fields need an explicit `clear()`: a field left out of the change set keeps
        // its old value. With the old checksum still there, the play would look like one already
        // sent.
        SyncDevice::put(restoring.plays,
            backedUp.copyWith({ .metadata = JsonMap(metadata),
                .checksum = CopyArg<QString>::clear(),
                .lastModifiedByDevice = CopyArg<QString>::clear(),
                .deletedAt = CopyArg<DateTime>::clear() }));
        const SyncResult passed = sync(restoring);
        EXPECT_TRUE(passed.success) << passed.toString().toStdString();
        // Exactly one upload, although from the second case on the library also holds plays of
        // earlier cases. Those are already in the cloud and must not be sent again.
        EXPECT_EQ(passed.uploaded, 1);
        EXPECT_EQ(passed.conflicts, 0);
        std::vector<Strategy> live;
        // The account's other cases are in the library too: this case's play by its name.
        std::copy_if(restoring.plays.begin(), restoring.plays.end(), std::back_inserter(live),
            [&c](const Strategy& p) { return !p.deletedAt() && p.name() == c.what; });
        ASSERT_EQ(live.size(), 1u);
        const Strategy restored = live[0];
        EXPECT_NE(restored.id(), id);
        EXPECT_FALSE(restored.metadata().json().contains(kRestoredVersionKey));
        const std::map<QString, RemoteStrategyMetadata> cloud = cloudPlays();
        const auto row = cloud.find(restored.id());
        ASSERT_NE(row, cloud.end());
        EXPECT_FALSE(row->second.deletedAt);
        EXPECT_EQ(row->second.checksum, restored.checksum());
        // Asks the table directly because a row deleted 40 days ago is in no listing. The check
        // also fails if the row has been removed altogether, since the subquery then gives null.
        EXPECT_TRUE(ownerHolds(
            QStringLiteral("(SELECT deleted_at FROM public.strategies WHERE id = '%1') IS NOT NULL")
                .arg(cloudId)))
            << "a deletion is never undone behind the user's back";

        // A later pass leaves it, and a device signed in afresh gets it.
        EXPECT_TRUE(sync(restoring).success);
        EXPECT_FALSE(restoring.play(restored.id())->deletedAt());
        // The sign-in is declared before the device that uses it, so at the end of the case the
        // device is destroyed first.
        auto freshAccount = newDevice(email, false);
        auto fresh = deviceOf(*freshAccount, "device-c");
        EXPECT_TRUE(sync(*fresh).success);
        ASSERT_TRUE(fresh->play(restored.id()));
        EXPECT_FALSE(fresh->play(restored.id())->deletedAt());
        await(fresh->engine->dispose());
        // The next case starts new devices under the same ids, so these engines are shut down
        // before their owners are released.
        for (SyncDevice* d : { a.get(), b.get() })
            await(d->engine->dispose());
        a.reset();
        b.reset();
    }
}

TEST_F(SyncConvergenceTest, ACopyKeptInAConflictStaysOnePlayAfterItsNextEdit)
{
    a = deviceOf(*device, "device-a");
    second = newDevice(email, false);
    b = deviceOf(*second, "device-b");
    a->plays = { playNamed("Scrum") };
    const QString id = a->plays[0].id();
    ASSERT_EQ(sync(*a).uploaded, 1);
    ASSERT_EQ(sync(*b).downloaded, 1);

    // Both devices edit the same version: the second to sync meets a conflict.
    const auto edit = [](SyncDevice& d, const QString& playId, const char* name) {
        const Strategy before = *d.play(playId);
        SyncDevice::put(d.plays,
            before.copyWith({ .name = QString::fromLatin1(name),
                .modifiedAt = DateTime::now(),
                .version = before.version() + 1 }));
    };
    edit(*a, id, "Scrum, wide");
    edit(*b, id, "Scrum, narrow");
    // The first device's edit reaches the cloud and takes the new version. The second then holds
    // that same version with another name, which the pass cannot settle by comparing versions.
    ASSERT_EQ(sync(*a).uploaded, 1);
    // The pass's result counts no conflicts; the engine holds them.
    EXPECT_TRUE(sync(*b).success);
    ASSERT_EQ(b->engine->activeConflicts().size(), 1u);

    // Keep both, as the conflict dialog does.
    ConflictResolverService::Callbacks callbacks;
    callbacks.deviceId = []() -> Task<QString> { co_return QStringLiteral("device-b"); };
    // The resolver reads and writes through the second device's own storage, so its outcome lands
    // in the lists that the next passes work on.
    const SyncEngineContext::Storage storage = b->storage();
    callbacks.readPlay = storage.getLocalStrategy;
    callbacks.savePlay = storage.saveLocalStrategy;
    const auto resolver = ConflictResolverFactory(
        keys, std::make_shared<RemoteStrategyRepository>(second->backend(), nullptr))
                              .create(std::move(callbacks));
    const std::optional<Strategy> copy = await(
        resolver->resolve(b->engine->activeConflicts().front(), ConflictResolution::keepBoth));
    ASSERT_TRUE(copy);
    // The entry is dropped after `resolve` has used it. The engine holds conflicts by the play's
    // id, and the original play keeps that id.
    b->engine->clearConflict(id);
    // Keeping both leaves the cloud's content under the original id, while this device's "Scrum,
    // narrow" moves to the returned copy, which has an id of its own.
    EXPECT_EQ(b->play(id)->name(), QStringLiteral("Scrum, wide"));

    // The copy's next edit goes up under the same id and reaches the other device once.
    edit(*b, copy->id(), "Scrum, narrow and low");
    // One upload, for the copy: the original now matches the cloud and gives nothing to send.
    EXPECT_EQ(sync(*b).uploaded, 1);
    EXPECT_TRUE(sync(*a).success);
    const auto live = [](const SyncDevice& d) {
        std::vector<QString> names;
        for (const Strategy& p : d.plays)
            if (!p.deletedAt())
                names.push_back(p.name());
        // Sorted because the two devices may hold their plays in different orders. The expected
        // list is in sorted order as well: "Scrum, n" comes before "Scrum, w".
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<QString> expected
        = { QStringLiteral("Scrum, narrow and low"), QStringLiteral("Scrum, wide") };
    EXPECT_EQ(live(*a), expected);
    EXPECT_EQ(live(*b), expected);
    size_t rows = 0;
    for (const auto& [rowId, row] : cloudPlays())
        rows += row.deletedAt ? 0 : 1;
    EXPECT_EQ(rows, 2u) << "one cloud row for the play and one for the copy";
    ASSERT_TRUE(b->play(copy->id()));
    EXPECT_EQ(b->play(copy->id())->name(), QStringLiteral("Scrum, narrow and low"));
}

// Each fault through the control port hits the first insert of a pass; the pass after it, with
// the server well again, leaves every play once in the cloud, stamped here and on the other
// device, whatever the faulted pass managed.
TEST_F(SyncConvergenceTest, AfterAFaultedPassTheCloudAndBothDevicesHoldEachPlayOnce)
{
    a = deviceOf(*device, "device-a");
    second = newDevice(email, false);
    b = deviceOf(*second, "device-b");
    // A count of 1 leaves later requests alone, so a retry within the same pass meets a healthy
    // server. Depending on the fault, the faulted pass may thus already have sent the play.
    const auto onFirstInsert = [](Json rule) {
        rule["path_prefix"] = "/rest/v1/strategies";
        rule["method"] = "POST";
        rule["count"] = 1;
        return rule;
    };
    struct Case {
        const char* name;
        Json rule; // none: the server goes offline
        // Every open connection is closed once the request hangs.
        bool cut = false;
    };
    const Case cases[] = {
        // The insert commits and its answer is lost: the retry meets the row and takes it as
        // its own.
        { "lost answer", onFirstInsert({ { "kind", "lose_answer" } }) },
        { "dropped connection", onFirstInsert({ { "kind", "drop" } }) },
        { "server error", onFirstInsert({ { "kind", "status" }, { "status", 500 } }) },
        // No answer until the client gives up on the request.
        { "hang", onFirstInsert({ { "kind", "hang" } }) },
        { "cut connections", onFirstInsert({ { "kind", "hang" } }), true },
        { "offline", nullptr },
    };
    // Grows by one per case because devices and cloud rows are carried over. After the sixth case
    // both devices and the cloud should hold six plays, so a duplicate left by an early case also
    // shows in later ones.
    size_t plays = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->plays.push_back(playNamed(c.name));
        const QString id = a->plays.back().id();
        ++plays;
        // Has to happen before the pass: the check below takes the first recorded insert, and the
        // cut waits for a recorded hang. The case before "cut connections" leaves just such an
        // entry.
        control("DELETE", "/journal");
        if (c.rule.is_null())
            control("PUT", "/offline", Json { { "offline", true } });
        else
            fault(c.rule);
        // The task is kept without awaiting it, so that connections can be cut while the pass is
        // under way.
        Task<SyncPhaseResults> run = a->engine->performUnifiedStartupSync();
        if (c.cut)
            cutWhenARequestHangs();
        // The result is dropped on purpose: whether this pass succeeds depends on the fault and on
        // retries. What counts is the state after the next one.
        await(run, 60000);
        // The offline case has no rule and so no kind of fault to look for in the journal.
        if (!c.rule.is_null()) {
            const std::vector<Json> inserts = journal("/rest/v1/strategies", "POST");
            ASSERT_FALSE(inserts.empty());
            EXPECT_EQ(inserts.front().value("fault", ""), c.rule["kind"].get<std::string>())
                << "the fault met the pass's first insert";
        }
        control("DELETE", "/faults");
        control("PUT", "/offline", Json { { "offline", false } });

        const SyncResult again = sync(*a);
        EXPECT_TRUE(again.success) << again.toString().toStdString();
        ASSERT_TRUE(a->play(id));
        EXPECT_TRUE(a->play(id)->checksum()) << "stamped";
        // A lost insert would make the count too small, and a retry that created a second row
        // would make it too large.
        EXPECT_EQ(cloudRows(), plays) << "every play once in the cloud";
        const SyncResult other = sync(*b);
        EXPECT_TRUE(other.success) << other.toString().toStdString();
        ASSERT_TRUE(b->play(id));
        EXPECT_EQ(b->play(id)->checksum(), a->play(id)->checksum());
        EXPECT_EQ(a->plays.size(), plays);
        EXPECT_EQ(b->plays.size(), plays);
    }
}

// Each fault through the control port meets one request of a queue pass that holds a new folder,
// a new play filed in it, an edit and a trashing of two plays both devices hold. A change the
// faulted pass did not bring to the cloud stays queued with its count untouched (each fault here
// is transient); the next pass, with the server well again, sends the rest. Then the cloud holds
// each play once and the other device has the folder, the new play, the edit and the trash.
TEST_F(SyncConvergenceTest, AfterAFaultedQueuePassEveryQueuedChangeReachesTheCloudOnce)
{
    a = deviceOf(*device, "device-a");
    second = newDevice(email, false);
    b = deviceOf(*second, "device-b");
    // Builds a rule for a single request with the given method and path. Different paths let a
    // case aim at the folder's insert or the play's, and PATCH at the edit or the trash.
    const auto once = [](const char* method, const char* path, Json rule) {
        rule["method"] = method;
        rule["path_prefix"] = path;
        rule["count"] = 1;
        return rule;
    };
    // The pass sends, in this order: the folder's insert, the new play's insert, the edit's
    // PATCH and the trash's PATCH (each after a read of the row).
    const Json letOnePatchBy = once("PATCH", "/rest/v1/strategies", { { "kind", "latency" } });
    struct Case {
        const char* name;
        std::vector<Json> rules; // none: the server goes offline
        // Every open connection is closed once a request hangs.
        bool cut = false;
    };
    const Case cases[] = {
        { "lost answer of the play insert",
            { once("POST", "/rest/v1/strategies", { { "kind", "lose_answer" } }) } },
        { "lost answer of the trash",
            { letOnePatchBy,
                once("PATCH", "/rest/v1/strategies", { { "kind", "lose_answer" } }) } },
        { "dropped connection at the folder insert",
            { once("POST", "/rest/v1/strategy_groups", { { "kind", "drop" } }) } },
        // The edit's version-checked write commits; its retry no longer finds the version.
        { "lost answer of the edit",
            { once("PATCH", "/rest/v1/strategies", { { "kind", "lose_answer" } }) } },
        { "server error on the edit",
            { once("PATCH", "/rest/v1/strategies", { { "kind", "status" }, { "status", 503 } }) } },
        // A hang that the client would wait out for 12 s (the sync pass's table shows that),
        // ended by the server closing every connection.
        { "cut connections during a hung play insert",
            { once("POST", "/rest/v1/strategies", { { "kind", "hang" } }) }, true },
        // The answer comes only after the client has given up on the request.
        { "delay past the time-out of the folder insert",
            { once("POST", "/rest/v1/strategy_groups",
                { { "kind", "latency" }, { "latency_ms", 13000 } }) } },
        { "offline", {} },
    };
    using Kind = SyncEntityType;
    using Op = SyncOperationType;
    // Each case adds three plays: the edited, the trashed and the new one. The trashed play keeps
    // its row and its place in both lists, so after the second case the expected count is six, not
    // four.
    size_t plays = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->plays.push_back(playNamed("Edited"));
        const QString edit = a->plays.back().id();
        a->plays.push_back(playNamed("Trashed"));
        const QString trash = a->plays.back().id();
        // An ordinary pass on each device puts both plays everywhere first. The queued edit and
        // trash then act on existing rows, and the rule set later cannot hit this preparation.
        ASSERT_TRUE(sync(*a).success);
        ASSERT_TRUE(sync(*b).success);

        // The changes, queued as the library queues them.
        const QString folder
            = QStringLiteral("strategygroup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        a->folders.push_back(StrategyGroup({ .id = folder, .name = QStringLiteral("Press") }));
        a->plays.push_back(playNamed("Fresh", folder));
        const QString fresh = a->plays.back().id();
        plays += 3;
        SyncDevice::put(a->plays,
            a->play(edit)->copyWith({ .name = QStringLiteral("Edited, wide"),
                .modifiedAt = DateTime::now(),
                .version = 2 }));
        // Trashing sets the deletion time and leaves the version as it was, which is why its
        // operation is queued below with version 1 and the edit's with version 2.
        SyncDevice::put(a->plays,
            a->play(trash)->copyWith(
                { .modifiedAt = DateTime::now(), .deletedAt = DateTime::now() }));
        // The folder is queued ahead of the play filed in it. The fault rules also rely on this
        // order: swapping the edit and the trash would make the PATCH cases hit the wrong change.
        enqueue(*a, folder, Kind::strategyGroup, Op::create, 1);
        enqueue(*a, fresh, Kind::strategy, Op::create, 1);
        enqueue(*a, edit, Kind::strategy, Op::update, 2);
        enqueue(*a, trash, Kind::strategy, Op::remove, 1);

        control("DELETE", "/journal");
        if (c.rules.empty())
            control("PUT", "/offline", Json { { "offline", true } });
        else
            fault(Json { { "rules", c.rules } });
        // The callback gives the test a turn during the pass, while the hung request is still
        // open; after the pass there would be nothing left to cut.
        queuePass(*a, [&] {
            if (c.cut)
                cutWhenARequestHangs();
        });
        if (!c.rules.empty()) {
            const std::vector<Json> all = journal("/rest/v1/");
            // The last rule is the one under test; in the trash case the rule before it merely
            // lets the edit pass. Unlike in the startup-pass test, the fault may fall on a later
            // request, so the whole journal is searched.
            const std::string kind = c.rules.back()["kind"].get<std::string>();
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Json& e) {
                return e.value("fault", Json()) == kind;
            })) << "the fault met the pass";
        }
        control("DELETE", "/faults");
        control("PUT", "/offline", Json { { "offline", false } });

        // Nothing dropped and nothing counted: whatever the faulted pass did not bring to the
        // cloud is still queued.
        const std::vector<SyncOperation> left = a->queue->getPending();
        const auto queued = [&](const QString& id) {
            return std::any_of(left.begin(), left.end(),
                [&](const SyncOperation& op) { return op.entityId == id; });
        };
        for (const SyncOperation& op : left)
            EXPECT_EQ(op.retryCount, 0) << op.toString().toStdString();
        if (c.rules.empty()) {
            EXPECT_EQ(left.size(), 4u) << "offline, nothing was sent";
        }
        // An entry may leave the queue only once its change is in the cloud. The reverse is not
        // demanded: after a lost answer the change can be committed while its entry is still
        // queued, and the next pass has to cope with that without a second row.
        std::map<QString, RemoteStrategyMetadata> cloud = cloudPlays();
        if (!queued(fresh)) {
            EXPECT_TRUE(cloud.count(fresh)) << "the new play's entry went without its row";
        }
        if (!queued(edit)) {
            EXPECT_EQ(cloud.at(edit).version, 2) << "the edit's entry went without the edit";
        }
        if (!queued(trash)) {
            EXPECT_TRUE(cloud.at(trash).deletedAt) << "the trash's entry went without the trash";
        }

        queuePass(*a);
        EXPECT_TRUE(a->queue->getPending().empty());
        // Read again, because the earlier map shows the cloud as the faulted pass left it.
        cloud = cloudPlays();
        EXPECT_EQ(cloud.size(), plays) << "every play once in the cloud";
        ASSERT_TRUE(cloud.count(fresh) && cloud.count(edit) && cloud.count(trash));
        EXPECT_EQ(cloud.at(fresh).checksum, a->play(fresh)->checksum().value_or(QString()))
            << "the new play is stamped with what the cloud holds";
        EXPECT_EQ(cloud.at(edit).version, 2);
        EXPECT_EQ(cloud.at(edit).checksum, a->play(edit)->checksum().value_or(QString()));
        EXPECT_TRUE(cloud.at(trash).deletedAt);

        const SyncResult other = sync(*b);
        EXPECT_TRUE(other.success) << other.toString().toStdString();
        ASSERT_TRUE(b->play(fresh));
        EXPECT_EQ(b->play(fresh)->groupId(), folder);
        EXPECT_EQ(b->play(fresh)->checksum(), a->play(fresh)->checksum());
        EXPECT_TRUE(SyncDevice::get(b->folders, folder));
        EXPECT_EQ(b->play(edit)->name(), QStringLiteral("Edited, wide"));
        EXPECT_EQ(b->play(edit)->version(), 2);
        ASSERT_TRUE(b->play(trash));
        EXPECT_TRUE(b->play(trash)->deletedAt()) << "trashed on the other device too";
        EXPECT_EQ(b->plays.size(), plays);

        // The first device's own pass finds nothing to undo.
        const SyncResult own = sync(*a);
        EXPECT_TRUE(own.success) << own.toString().toStdString();
        EXPECT_TRUE(a->play(trash)->deletedAt());
        EXPECT_EQ(a->play(edit)->name(), QStringLiteral("Edited, wide"));
        EXPECT_EQ(a->plays.size(), plays);
        EXPECT_EQ(cloudPlays().size(), plays);
    }
}

TEST_F(SyncConvergenceTest, TemplatesAndTheirFoldersReachTheOtherDevice)
{
    a = deviceOf(*device, "device-a");
    second = newDevice(email, false);
    b = deviceOf(*second, "device-b");
    const QString folder = IdUtils::generateTemplateGroupId();
    // No folder with this id is put on the device or in the cloud, so the template filed in it
    // points nowhere.
    const QString missingFolder = IdUtils::generateTemplateGroupId();
    a->templateFolders = { templateFolder(folder) };
    const QString filed = IdUtils::generateTemplateId();
    const QString orphan = IdUtils::generateTemplateId();
    a->templates
        = { templateNamed(filed, "Filed", folder), templateNamed(orphan, "Orphan", missingFolder),
              templateNamed(QStringLiteral("legacy-7"), "Legacy") };

    const SyncResult first = syncTemplates(*a);
    EXPECT_TRUE(first.success) << first.toString().toStdString();
    // The template with the old id counts once, under its new id; replacing the id is not a second
    // upload.
    EXPECT_EQ(first.uploaded, 3);
    EXPECT_FALSE(findTemplate(*a, QStringLiteral("legacy-7"))) << "the legacy id is gone";
    // The new id is not known in advance, so the migrated template is found by its name.
    const Strategy* migratedCopy = nullptr;
    for (const Strategy& t : a->templates)
        if (t.name() == QStringLiteral("Legacy"))
            migratedCopy = &t;
    ASSERT_TRUE(migratedCopy);
    EXPECT_TRUE(IdUtils::isValidTemplateId(migratedCopy->id()));
    EXPECT_EQ(migratedCopy->metadata().json().value("originalId", ""), "legacy-7");
    EXPECT_FALSE(findTemplate(*a, orphan)->groupId()) << "moved to the root: its folder is gone";
    for (const Strategy& t : a->templates) {
        EXPECT_TRUE(t.checksum()) << t.name().toStdString();
        EXPECT_EQ(t.ownerUserId(), device->userId) << t.name().toStdString();
    }

    const SyncResult received = syncTemplates(*b);
    EXPECT_TRUE(received.success) << received.toString().toStdString();
    EXPECT_EQ(received.downloaded, 3);
    ASSERT_TRUE(findTemplate(*b, filed));
    EXPECT_EQ(findTemplate(*b, filed)->groupId(), folder);
    EXPECT_EQ(findTemplate(*b, filed)->checksum(), findTemplate(*a, filed)->checksum());
    ASSERT_EQ(b->templateFolders.size(), 1u) << "the folder phase ran first";
    EXPECT_EQ(b->templateFolders[0].id(), folder);

    // An edit on the second device reaches the first; a second pass finds nothing to do.
    Strategy edited = findTemplate(*b, filed)->copyWith(
        { .name = QStringLiteral("Filed, wide"), .modifiedAt = DateTime::now(), .version = 2 });
    SyncDevice::put(b->templates, edited);
    EXPECT_EQ(syncTemplates(*b).uploaded, 1);
    EXPECT_EQ(syncTemplates(*a).downloaded, 1);
    EXPECT_EQ(findTemplate(*a, filed)->name(), QStringLiteral("Filed, wide"));
    const SyncResult idle = syncTemplates(*a);
    EXPECT_EQ(idle.uploaded + idle.downloaded + idle.deleted, 0);

    // Equal versions with different contents are left alone: no upload, no conflict entry.
    Strategy diverged = findTemplate(*a, filed)->copyWith({ .checksum = QStringLiteral("0000") });
    SyncDevice::put(a->templates, diverged);
    const SyncResult conflicted = syncTemplates(*a);
    EXPECT_TRUE(conflicted.success);
    EXPECT_EQ(conflicted.uploaded + conflicted.downloaded, 0);
    EXPECT_EQ(findTemplate(*a, filed)->checksum(), QStringLiteral("0000"));
    EXPECT_TRUE(a->engine->activeConflicts().empty());
}

// The template update falls back to the insert, whose clash with another account's row passes
// it unchanged: the template pass moves the template to a fresh id and sends it again.
TEST_F(SyncConvergenceTest, ATemplateWhoseIdAnotherAccountHoldsIsSentUnderAFreshId)
{
    const QString id = IdUtils::generateTemplateId();
    auto stranger = otherAccount();
    // This row is written straight through the repository, with no device or engine involved. Its
    // recognizable checksum later shows whether the other account's row was overwritten.
    EncryptedTemplateData theirs;
    theirs.id = id;
    theirs.encryptedData = QStringLiteral("Y2lwaGVy");
    theirs.nonce = QStringLiteral("bm9uY2U=");
    theirs.version = 1;
    theirs.checksum = QStringLiteral("theirs");
    theirs.dataSizeBytes = 6;
    theirs.lastModifiedByDevice = QStringLiteral("device-stranger");
    theirs.lastModifiedAt = testing::at("2024-04-01T08:00:00Z");
    RemoteTemplateRepository strangers(stranger->backend(), nullptr);
    // Has to be in place before the device's pass, or the id would still be free and the template
    // would keep it.
    await(strangers.uploadTemplate(theirs));

    a = deviceOf(*device, "device-a");
    a->templates = { templateNamed(id, "Borrowed id") };
    const SyncResult run = syncTemplates(*a);
    EXPECT_TRUE(run.success) << run.toString().toStdString();
    EXPECT_EQ(run.uploaded, 1);
    ASSERT_EQ(a->templates.size(), 1u) << "the old id is gone locally";
    const Strategy& moved = a->templates.front();
    EXPECT_NE(moved.id(), id);
    // The temporary repository lives until the end of the full expression, and so through the
    // whole wait.
    const auto row
        = await(RemoteTemplateRepository(device->backend(), nullptr).fetchMetadata(moved.id()));
    ASSERT_TRUE(row);
    EXPECT_EQ(moved.checksum(), row->checksum);
    // Read through the other account's repository, since the row belongs to that account.
    EXPECT_EQ(await(strangers.fetchMetadata(id))->checksum, QStringLiteral("theirs"))
        << "the other account's row is untouched";
}

TEST_F(SyncConvergenceTest, AQueuedTemplateDeletionTrashesItOnTheOtherDevice)
{
    a = deviceOf(*device, "device-a");
    second = newDevice(email, false);
    b = deviceOf(*second, "device-b");
    const QString id = IdUtils::generateTemplateId();
    a->templates = { templateNamed(id, "Gone") };
    EXPECT_EQ(syncTemplates(*a).uploaded, 1);
    EXPECT_EQ(syncTemplates(*b).downloaded, 1);
    std::vector<SyncItemEvent> events;
    // Listening starts after the second device's first download, so that pass adds nothing to
    // `events`. The vector is declared before the subscription that writes to it and therefore
    // outlives it.
    const Subscription heard = b->engine->itemEventStream().listen(
        [&events](const SyncItemEvent& e) { events.push_back(e); });

    // A stale queued update (older than the stored version) sends nothing; the deletion does.
    SyncTemplateHandler handler(a->engine->context(), std::make_shared<SyncEncodingHelper>(keys));
    // The stored version becomes 5, so the update queued for version 4 is out of date, while the
    // removal for version 5 is current.
    SyncDevice::put(a->templates, findTemplate(*a, id)->copyWith({ .version = 5 }));
    // Drops the record of the upload made at the start; otherwise its request would be taken for
    // one sent by the stale update.
    control("DELETE", "/journal");
    await(handler.processTemplateSyncOperation(
        SyncOperation::create(id, SyncEntityType::templateItem, SyncOperationType::update, 4)));
    EXPECT_TRUE(journal("/rest/v1/templates", "PATCH").empty());
    EXPECT_TRUE(journal("/rest/v1/templates", "POST").empty());
    await(handler.processTemplateSyncOperation(
        SyncOperation::create(id, SyncEntityType::templateItem, SyncOperationType::remove, 5)));

    const SyncResult pass = syncTemplates(*b);
    EXPECT_EQ(pass.deleted, 1);
    ASSERT_TRUE(findTemplate(*b, id));
    EXPECT_TRUE(findTemplate(*b, id)->deletedAt()) << "kept in the trash, not removed";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SyncItemEventType::deleted);
    EXPECT_EQ(events[0].entityType, SyncEntityType::templateItem);
    EXPECT_EQ(events[0].id, id) << "the local id, by which the template list keeps it";
    EXPECT_EQ(events[0].userRole, QStringLiteral("coach"));

    // A permanent deletion whose call fails is done all the same.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc" }, { "status", 500 },
        { "body", "down" }, { "count", 1 } });
    // No expectation follows: what is tested is that the call completes although the server
    // answered with an error.
    await(handler.processTemplateSyncOperation(SyncOperation::create(
        id, SyncEntityType::templateItem, SyncOperationType::permanentDelete, 0)));
}

TEST_F(SyncConvergenceTest, TheTemplateFolderPhaseRepairsChildLists)
{
    a = deviceOf(*device, "device-a");
    const QString parent = IdUtils::generateTemplateGroupId();
    const QString listed = IdUtils::generateTemplateGroupId();
    const QString stale = IdUtils::generateTemplateGroupId();
    const QString unlisted = IdUtils::generateTemplateGroupId();
    // The parent's list and the children's own links disagree in two ways: `stale` is listed but
    // no such folder exists, and `unlisted` names the parent without being listed.
    a->templateFolders = { templateFolder(parent, std::nullopt, { listed, stale }),
        templateFolder(listed, parent), templateFolder(unlisted, parent) };
    // The device has no templates; the pass is run for the folder phase that belongs to it.
    const SyncResult pass = syncTemplates(*a);
    EXPECT_TRUE(pass.success) << pass.toString().toStdString();
    const auto found = SyncDevice::get(a->templateFolders, parent);
    ASSERT_TRUE(found);
    // The repaired list follows the folders' parent links: the missing child is dropped and the
    // unlisted one added after the child that was already there. The comparison covers the order
    // too.
    EXPECT_EQ(found->childGroupIds(), (QStringList { listed, unlisted }));
}

} // namespace
} // namespace velmora
