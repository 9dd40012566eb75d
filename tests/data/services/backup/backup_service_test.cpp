#include "data/models/backup/backup_exceptions.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/services/backup/backup_archive.h"
#include "data/services/backup/backup_service.h"
#include "data/services/backup/restore_planner.h"
#include "data/services/backup/storage_backup_library.h"

#include "core/app_version.h"
#include "core/compression.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include "../../repositories/storage_test_support.h"
#include "backup_test_support.h"
#include "support/wait_for_task.h"

#include <QThread>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <mutex>

namespace velmora {
namespace {

using testing::at;
using testing::CountingDeriver;
using testing::kSmallKdf;
using testing::play;
using testing::settle;

const QString kSuffix = QStringLiteral(" (Restored)");

StrategyGroup playFolder(const char* id, const char* name, std::optional<const char*> parent = {})
{
    StrategyGroup::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QString::fromLatin1(name);
    if (parent)
        fields.parentGroupId = QString::fromLatin1(*parent);
    fields.createdAt = at("2025-01-01T10:00:00Z");
    return StrategyGroup(std::move(fields));
}

TemplateGroup templateFolder(const char* id, const char* name)
{
    TemplateGroup::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QString::fromLatin1(name);
    fields.createdAt = at("2025-01-01T10:00:00Z");
    return TemplateGroup(std::move(fields));
}

PersonalPlan plan(const char* id, const char* owner, std::vector<const char*> plays = {})
{
    std::vector<PersonalPlanItem> items;
    for (const char* strategyId : plays)
        items.push_back(PersonalPlanItem({ .strategyId = QString::fromLatin1(strategyId),
            .order = static_cast<int64_t>(items.size()) }));
    return PersonalPlan({ .id = QString::fromLatin1(id),
        .ownerId = QString::fromLatin1(owner),
        .name = QStringLiteral("Plan ") + QString::fromLatin1(id),
        .items = std::move(items),
        .createdAt = at("2025-01-02T10:00:00Z") });
}

Strategy inFolder(Strategy item, const char* groupId)
{
    return item.copyWith({ .groupId = QString::fromLatin1(groupId) });
}

QString playId(const char* tail)
{
    return QStringLiteral("strategy_") + QString::fromLatin1(tail);
}

// The shared thread pool at five threads while it lives.
struct PoolOfFive {
    int count = QThreadPool::globalInstance()->maxThreadCount();
    PoolOfFive() { QThreadPool::globalInstance()->setMaxThreadCount(5); }
    ~PoolOfFive() { QThreadPool::globalInstance()->setMaxThreadCount(count); }
};

// The library of the fixture's coach role and a plan cache, with a service at small costs, a
// fixed clock and counted derivations.
class BackupServiceTest : public testing::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_storage = std::shared_ptr<StorageRepository>(storage().release());
        m_plans = std::make_shared<LocalPersonalPlanRepository>(
            std::make_shared<const BoxOpener>(opener()));
        testing::await(m_plans->initialize());
    }
    void TearDown() override
    {
        testing::await(m_plans->close());
        m_storage.reset();
        StorageTest::TearDown();
    }

    std::shared_ptr<BackupService> service(std::optional<QString> userId = std::nullopt,
        std::shared_ptr<BackupLibrary> library = nullptr, bool offThread = false)
    {
        if (!library)
            library = std::make_shared<StorageBackupLibrary>(m_storage, m_plans, userId);
        BackupService::Options options;
        options.offThread = offThread;
        options.kdf = kSmallKdf;
        options.clock = [] { return at("2025-03-09T13:05:07Z"); };
        options.derive = m_deriver.deriver();
        return std::make_shared<BackupService>(library, m_deriver.crypto, options);
    }

    void addPlay(const Strategy& item)
    {
        testing::await(m_storage->strategies().createStrategy(item));
    }
    void addFolder(const StrategyGroup& item)
    {
        testing::await(m_storage->strategyFolders().createGroup(item));
    }
    void addPlan(const PersonalPlan& item) { testing::await(m_plans->cachePlan(item)); }

    // A play, a play in a folder, a template in a template folder and plans of three owners.
    void seed()
    {
        addFolder(playFolder("strategygroup_f", "Attack"));
        addPlay(play(playId("a"), QStringLiteral("Sweep"), at("2025-01-01T09:00:00Z")));
        addPlay(inFolder(play(playId("b"), QStringLiteral("Switch"), at("2025-01-01T09:01:00Z")),
            "strategygroup_f"));
        testing::await(
            m_storage->templateGroups().createGroup(templateFolder("templategroup_t", "Drills")));
        addPlay(inFolder(
            play(QStringLiteral("template_x"), QStringLiteral("Box"), at("2025-01-01T09:02:00Z")),
            "templategroup_t"));
        addPlan(plan("p-user", "u1", { "strategy_a" }));
        addPlan(plan("p-local", "local"));
        addPlan(plan("p-other", "u2"));
    }

    Task<BackupFile> create(const std::shared_ptr<BackupService>& backups,
        BackupSelection selection, std::optional<QString> password = std::nullopt,
        std::vector<BackupProgress>* steps = nullptr)
    {
        return backups->create(
            selection,
            [steps](const BackupProgress& p) {
                if (steps)
                    steps->push_back(p);
            },
            std::move(password));
    }

    RestoreReport restore(const std::shared_ptr<BackupService>& backups, const QByteArray& bytes,
        std::optional<QString> password = std::nullopt,
        std::vector<BackupProgress>* steps = nullptr)
    {
        return settle(backups->restore(
            bytes, kSuffix,
            [steps](const BackupProgress& p) {
                if (steps)
                    steps->push_back(p);
            },
            std::move(password)));
    }

    // The restore of `archive` into `library`, its progress added to `steps`. The service is
    // held while the restore runs: it goes on after its first await.
    RestoreReport restoreInto(const QByteArray& archive, std::shared_ptr<BackupLibrary> library,
        bool offThread, std::vector<BackupProgress>& steps)
    {
        const auto restorer = service(std::nullopt, std::move(library), offThread);
        const Task<RestoreReport> restoring = restorer->restore(
            archive, kSuffix, [&steps](const BackupProgress& p) { steps.push_back(p); },
            std::nullopt);
        testing::waitFor(restoring);
        return restoring.result();
    }

    std::vector<Strategy> plays()
    {
        return testing::await(m_storage->strategies().getAllStrategies());
    }

    CountingDeriver m_deriver;
    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<LocalPersonalPlanRepository> m_plans;
};

TEST_F(BackupServiceTest, ASelectionHoldsItsKindsAndTheirFolders)
{
    seed();
    const struct {
        BackupSelection selection;
        std::optional<QString> userId;
        BackupCounts counts;
    } cases[] = {
        { { true, true, true }, QStringLiteral("u1"),
            { .strategies = 2,
                .templates = 1,
                .strategyFolders = 1,
                .templateFolders = 1,
                .plans = 2 } },
        { { true, false, false }, std::nullopt, { .strategies = 2, .strategyFolders = 1 } },
        { { false, true, false }, std::nullopt, { .templates = 1, .templateFolders = 1 } },
        { { false, false, true }, QStringLiteral("u1"), { .plans = 2 } },
        { { false, false, true }, std::nullopt, { .plans = 1 } },
    };
    for (const auto& c : cases) {
        const BackupFile file = settle(create(service(c.userId), c.selection));
        EXPECT_EQ(file.counts, c.counts) << c.counts.toString().toStdString();
        EXPECT_FALSE(file.isEncrypted);
        const auto reader = BackupReader::open(file.bytes);
        EXPECT_EQ(reader->manifest().counts(), c.counts);
        EXPECT_EQ(static_cast<int64_t>(reader->entries().size()), c.counts.total());
    }
    const auto signedOut
        = BackupReader::open(settle(create(service(), { false, false, true })).bytes);
    EXPECT_EQ(signedOut->entries().at(0).path, "plans/p-local.json.gz")
        << "signed out, only the plans made without an account";
}

TEST_F(BackupServiceTest, KindsKeepTheirFoldersInTheArchive)
{
    seed();
    const auto reader = BackupReader::open(settle(create(service(), {})).bytes);
    QStringList paths;
    for (const BackupEntry& entry : reader->entries())
        paths.push_back(entry.path);
    EXPECT_EQ(paths, // each kind in the library's own order

        (QStringList { "folders/strategies/strategygroup_f.json.gz",
            "folders/templates/templategroup_t.json.gz", "strategies/strategy_b.json.gz",
            "strategies/strategy_a.json.gz", "templates/template_x.json.gz",
            "plans/p-local.json.gz" }));
}

TEST_F(BackupServiceTest, FoldersWithoutPlaysAreABackup)
{
    addFolder(playFolder("strategygroup_f", "Empty"));
    const BackupFile file = settle(create(service(), { true, false, false }));
    EXPECT_EQ(file.counts.total(), 1);
}

TEST_F(BackupServiceTest, NothingToSaveFailsBeforeAnyDerivation)
{
    addPlan(plan("p-other", "u2"));
    for (const BackupSelection selection :
        { BackupSelection { false, false, false }, BackupSelection { true, true, true } }) {
        const auto backups = service();
        Task<BackupFile> task = create(backups, selection, QStringLiteral("password1"));
        EXPECT_THROW(settle(task), BackupNothingToSaveException);
    }
    EXPECT_TRUE(m_deriver.asked->empty());
    EXPECT_THROW(settle(create(service(), {}, QString())), ArgumentError);
}

TEST_F(BackupServiceTest, ProgressAndNamesOfASealedBackup)
{
    seed();
    const char* zone = std::getenv("TZ");
    const QByteArray before = zone ? QByteArray(zone) : QByteArray();
    qputenv("TZ", "Europe/Berlin");
    tzset();
    AppVersion::set(QStringLiteral("4.5.6"), QStringLiteral("7"));
    std::vector<BackupProgress> steps;
    const BackupFile file
        = settle(create(service(QStringLiteral("u1")), {}, QStringLiteral("password1"), &steps));
    AppVersion::reset();
    if (zone)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_EQ(file.fileName, "velmora_backup_20250309_140507.zip") << "local time, UTC+1";
    EXPECT_TRUE(file.isEncrypted);
    std::vector<BackupProgress> expected { { BackupStep::gather, 0, 0 },
        { BackupStep::deriveKey, 0, 0 } };
    for (int64_t i = 0; i < 7; ++i)
        expected.push_back({ BackupStep::pack, i, 7 });
    EXPECT_EQ(steps, expected);
    const auto reader = BackupReader::open(file.bytes);
    EXPECT_EQ(reader->manifest().createdAt(), at("2025-03-09T13:05:07Z"));
    EXPECT_TRUE(reader->manifest().createdAt().isUtc);
    EXPECT_EQ(reader->manifest().appVersion(), "4.5.6");
    EXPECT_EQ(reader->entries().at(0).path, "folders/strategies/strategygroup_f.sealed");
}

TEST_F(BackupServiceTest, ASealedRestoreReportsDerivationThenReadingThenRestoring)
{
    seed();
    const BackupFile file
        = settle(create(service(), { true, false, false }, QStringLiteral("password1")));
    testing::await(m_storage->strategies().permanentDeleteStrategy(playId("a")));
    std::vector<BackupProgress> steps;
    const RestoreReport report
        = restore(service(), file.bytes, QStringLiteral("password1"), &steps);
    EXPECT_EQ(report.restored, (BackupCounts { .strategies = 1 }));
    EXPECT_EQ(report.alreadyPresent, (BackupCounts { .strategies = 1, .strategyFolders = 1 }));
    EXPECT_TRUE(report.skipped.empty());
    const std::vector<BackupProgress> expected { { BackupStep::deriveKey, 0, 0 },
        { BackupStep::read, 0, 3 }, { BackupStep::read, 1, 3 }, { BackupStep::read, 2, 3 },
        { BackupStep::restore, 0, 1 } };
    EXPECT_EQ(steps, expected);
    QStringList names;
    for (const Strategy& item : plays())
        names.push_back(item.name());
    names.sort();
    EXPECT_EQ(names, (QStringList { "Sweep", "Switch" })) << "the deleted play, name unchanged";
}

TEST_F(BackupServiceTest, AWrongPasswordAddsNothing)
{
    seed();
    const BackupFile file
        = settle(create(service(), { true, false, false }, QStringLiteral("password1")));
    testing::await(m_storage->strategies().permanentDeleteStrategy(playId("a")));
    for (const std::optional<QString>& password :
        { std::optional<QString>(), std::optional(QStringLiteral("password2")) }) {
        const auto backups = service();
        Task<RestoreReport> task = backups->restore(file.bytes, kSuffix, {}, password);
        EXPECT_THROW(settle(task), BackupPasswordException);
    }
    EXPECT_EQ(plays().size(), 1u);
    EXPECT_THROW(
        settle(service()->restore("not a zip", kSuffix, {}, std::nullopt)), BackupFormatException);
}

// A plain archive with some entries' stored bytes replaced after writing.
QByteArray withEntries(const QByteArray& archive, const QHash<QString, QByteArray>& replaced)
{
    const auto reader = BackupReader::open(archive);
    std::vector<std::tuple<QString, QByteArray, bool>> entries;
    for (const BackupEntry& entry : reader->entries()) {
        if (replaced.contains(entry.path)) {
            entries.emplace_back(entry.path, replaced.value(entry.path), false);
            continue;
        }
        const QByteArray text = QByteArray::fromStdString(dumpJson(reader->read(entry, nullptr)));
        entries.emplace_back(entry.path, deflateGzip(text, 6), false);
    }
    Json manifest = reader->manifest().toJson();
    manifest["checksums"] = Json::object();
    entries.emplace_back(
        QStringLiteral("manifest.json"), QByteArray::fromStdString(dumpJson(manifest)), true);
    return testing::zipOf(entries);
}

TEST_F(BackupServiceTest, UnreadableItemsAreSkippedAndTheRestComesBack)
{
    seed();
    const QByteArray archive = settle(create(service(), { true, false, false })).bytes;
    Json noFrames = testing::await(m_storage->strategies().getStrategy(playId("b")))->toJson();
    noFrames.erase("frames");
    const QByteArray altered = withEntries(archive,
        { { QStringLiteral("strategies/strategy_a.json.gz"), "garbage" },
            { QStringLiteral("strategies/strategy_b.json.gz"),
                deflateGzip(QByteArray::fromStdString(dumpJson(noFrames)), 6) } });
    testing::await(m_storage->strategies().permanentDeleteStrategy(playId("a")));
    testing::await(m_storage->strategies().permanentDeleteStrategy(playId("b")));
    const RestoreReport report = restore(service(), altered);
    ASSERT_EQ(report.skipped.size(), 2u);
    const auto skipped = [&](const SkippedItem& item) {
        return std::find(report.skipped.begin(), report.skipped.end(), item)
            != report.skipped.end();
    };
    EXPECT_TRUE(skipped({ BackupKind::strategy, std::nullopt })) << "an altered entry, unnamed";
    EXPECT_TRUE(skipped({ BackupKind::strategy, QStringLiteral("Switch") }))
        << "the name of a readable map";
    EXPECT_EQ(report.alreadyPresent.strategyFolders, 1);
}

TEST_F(BackupServiceTest, RestoringTwiceAddsCopiesButNoFolders)
{
    seed();
    addFolder(playFolder("strategygroup_g", "Defence", "strategygroup_f"));
    const QByteArray archive = settle(create(service(), { true, false, true })).bytes;
    // The device moves on: one play edited, one folder tree gone.
    Strategy edited = plays().front().copyWith({ .modifiedAt = at("2025-02-01T00:00:00Z") });
    testing::await(m_storage->strategies().updateStrategy(edited, true));
    testing::await(m_storage->strategyFolders().deleteGroup(QStringLiteral("strategygroup_g")));
    const RestoreReport first = restore(service(), archive);
    EXPECT_EQ(first.restored, (BackupCounts { .strategies = 1, .strategyFolders = 1 }));
    EXPECT_EQ(
        first.alreadyPresent, (BackupCounts { .strategies = 1, .strategyFolders = 1, .plans = 1 }));
    const RestoreReport second = restore(service(), archive);
    EXPECT_EQ(second.restored, (BackupCounts { .strategies = 1 }));
    EXPECT_EQ(second.alreadyPresent,
        (BackupCounts { .strategies = 1, .strategyFolders = 2, .plans = 1 }));
    int copies = 0;
    for (const Strategy& item : plays())
        copies += item.name().endsWith(kSuffix);
    EXPECT_EQ(copies, 2) << "each restore adds its own copy of the edited play";
    EXPECT_EQ(testing::await(m_storage->strategyFolders().getAllGroups()).size(), 2u);
}

TEST_F(BackupServiceTest, AnArchiveWithoutEntriesRestoresNothing)
{
    const QByteArray empty = testing::zipOf(
        { { QStringLiteral("manifest.json"), R"({"createdAt":"2025-01-01T00:00:00Z"})", true } });
    const RestoreReport report = restore(service(), empty);
    EXPECT_EQ(report.restored, BackupCounts {});
    EXPECT_EQ(report.alreadyPresent, BackupCounts {});
    EXPECT_TRUE(report.skipped.empty());
}

// Records what is added and fails to store one folder.
class FailingFolderLibrary : public BackupLibrary {
public:
    QString failingName;
    std::vector<StrategyGroup> folders;
    std::vector<Strategy> added;

    Task<BackupContents> exportContents(BackupSelection) override { co_return BackupContents {}; }
    Task<LibraryInventory> inventory() override { co_return LibraryInventory {}; }
    Task<void> addPlay(Strategy item) override
    {
        added.push_back(item);
        co_return;
    }
    Task<void> addStrategyFolder(StrategyGroup item) override
    {
        if (item.name() == failingName)
            throw std::runtime_error("disk full");
        folders.push_back(item);
        co_return;
    }
    Task<void> addTemplateFolder(TemplateGroup) override { co_return; }
    Task<void> addPlan(PersonalPlan) override { co_return; }
};

TEST_F(BackupServiceTest, AFolderThatFailsSendsItsChildrenAndPlaysToTheTop)
{
    addFolder(playFolder("strategygroup_f", "Attack"));
    addFolder(playFolder("strategygroup_g", "Inner", "strategygroup_f"));
    addPlay(inFolder(
        play(playId("a"), QStringLiteral("Sweep"), at("2025-01-01T09:00:00Z")), "strategygroup_f"));
    addPlay(inFolder(
        play(playId("b"), QStringLiteral("Deep"), at("2025-01-01T09:00:00Z")), "strategygroup_g"));
    const QByteArray archive = settle(create(service(), { true, false, false })).bytes;
    const auto library = std::make_shared<FailingFolderLibrary>();
    library->failingName = QStringLiteral("Attack");
    const RestoreReport report = restore(service(std::nullopt, library), archive);
    EXPECT_EQ(report.skipped,
        (std::vector<SkippedItem> { { BackupKind::strategyFolder, QStringLiteral("Attack") } }));
    ASSERT_EQ(library->folders.size(), 1u);
    EXPECT_EQ(library->folders[0].parentGroupId(), std::nullopt) << "the child at the top";
    ASSERT_EQ(library->added.size(), 2u);
    EXPECT_EQ(library->added[0].groupId(), std::nullopt) << "a play of the failed folder";
    EXPECT_EQ(library->added[1].groupId(), library->folders[0].id());
    EXPECT_EQ(report.restored, (BackupCounts { .strategies = 2, .strategyFolders = 1 }));
}

// The record with the fields a restore gives anew blanked, ids mapped by name. A folder's
// change time is the store's own: adding a child stamps its parent.
Json comparable(Json json, const QHash<QString, QString>& names)
{
    if (json.contains("parentGroupId"))
        json.erase("modifiedAt");
    for (const char* key : { "id", "checksum", "lastModifiedByDevice", "ownerUserId", "deletedAt",
             "childGroupIds", "userRole", "version" })
        json.erase(key);
    for (const char* key : { "groupId", "parentGroupId" })
        if (json.contains(key) && json[key].is_string())
            json[key] = names.value(toQString(json[key].get<std::string>())).toStdString();
    if (json.contains("metadata") && json["metadata"].is_object()) {
        json["metadata"].erase("userRole");
        // The mark of a play restored under its own id, for the first sync.
        json["metadata"].erase(kRestoredVersionKey);
    }
    return json;
}

// Packing and reading on the thread pool (as the application runs them) give the same archive,
// the same progress in the same order and the same restore as the same slices inline.
TEST_F(BackupServiceTest, OffTheWindowThreadTheArchiveProgressAndRestoreAreTheSame)
{
    seed();
    std::vector<BackupProgress> inlineSteps;
    const BackupFile inlineFile
        = settle(create(service(QStringLiteral("u1")), {}, std::nullopt, &inlineSteps));
    std::vector<BackupProgress> workerSteps;
    const auto packer = service(QStringLiteral("u1"), nullptr, true);
    const Task<BackupFile> packing = create(packer, {}, std::nullopt, &workerSteps);
    EXPECT_FALSE(packing.isReady()) << "the packing is handed to a worker";
    testing::waitFor(packing);
    ASSERT_TRUE(packing.isReady());
    EXPECT_EQ(packing.result().bytes, inlineFile.bytes);
    EXPECT_EQ(workerSteps, inlineSteps);

    testing::await(m_storage->strategies().permanentDeleteStrategy(playId("a")));
    std::vector<BackupProgress> readSteps;
    const auto restorer = service(QStringLiteral("u1"), nullptr, true);
    const Task<RestoreReport> restoring = restorer->restore(
        inlineFile.bytes, kSuffix, [&](const BackupProgress& p) { readSteps.push_back(p); },
        std::nullopt);
    testing::waitFor(restoring);
    ASSERT_TRUE(restoring.isReady());
    EXPECT_EQ(restoring.result().restored, (BackupCounts { .strategies = 1 }));
    const std::optional<Strategy> restored
        = testing::await(m_storage->strategies().getStrategy(playId("a")));
    ASSERT_TRUE(restored) << "prepared on a worker, stored here";
    EXPECT_EQ(restored->name(), "Sweep");
    EXPECT_EQ(restored->metadata().json().value("userRole", ""), "coach");
    ASSERT_GE(readSteps.size(), 2u);
    EXPECT_EQ(readSteps.front(), (BackupProgress { BackupStep::read, 0, 7 }));
    EXPECT_EQ(readSteps[6], (BackupProgress { BackupStep::read, 6, 7 }));
    EXPECT_EQ(readSteps.back(), (BackupProgress { BackupStep::restore, 0, 1 }));
}

// A large archive is read on several workers at once; what they decode is taken in entry order,
// so records are stored, skips listed and progress reported as one reader would.
TEST_F(BackupServiceTest, ReadingOnSeveralWorkersKeepsTheEntryOrder)
{
    for (int i = 0; i < 40; ++i)
        addPlay(play(QStringLiteral("strategy_p%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Play %1").arg(i), at("2025-01-01T09:00:00Z").addMilliseconds(i)));
    Json noFrames = testing::await(m_storage->strategies().getStrategy(playId("p31")))->toJson();
    noFrames.erase("frames");
    const QByteArray archive = withEntries(settle(create(service(), { true, false, false })).bytes,
        { { QStringLiteral("strategies/strategy_p03.json.gz"), "garbage" },
            { QStringLiteral("strategies/strategy_p31.json.gz"),
                deflateGzip(QByteArray::fromStdString(dumpJson(noFrames)), 6) } });
    const PoolOfFive pool;
    struct Outcome {
        std::vector<QString> added;
        std::vector<SkippedItem> skipped;
        std::vector<BackupProgress> steps;
    };
    std::vector<Outcome> outcomes;
    for (const bool offThread : { false, true }) {
        const auto library = std::make_shared<FailingFolderLibrary>();
        Outcome outcome;
        outcome.skipped = restoreInto(archive, library, offThread, outcome.steps).skipped;
        for (const Strategy& item : library->added)
            outcome.added.push_back(item.id());
        outcomes.push_back(std::move(outcome));
    }
    ASSERT_EQ(outcomes[0].added.size(), 38u);
    EXPECT_EQ(outcomes[1].added, outcomes[0].added);
    EXPECT_EQ(outcomes[1].skipped, outcomes[0].skipped);
    EXPECT_EQ(outcomes[1].steps, outcomes[0].steps);
}

// Prepares plays as the service asks, recording on which threads it prepares and stores, and
// refuses to prepare one.
class PreparingLibrary : public FailingFolderLibrary {
public:
    QString refusedName;
    std::mutex guard;
    QSet<QThread*> preparedOn;
    std::vector<QThread*> storedOn;

    std::function<PlayStore(Strategy)> playPreparer() override
    {
        return [this](Strategy item) -> PlayStore {
            {
                const std::lock_guard<std::mutex> lock(guard);
                preparedOn.insert(QThread::currentThread());
            }
            if (item.name() == refusedName)
                throw std::runtime_error("cannot be encoded");
            return [this, item] {
                storedOn.push_back(QThread::currentThread());
                added.push_back(item);
                return Task<void>::ready();
            };
        };
    }
};

// A restore prepares its plays on several workers and stores them on the window's thread in
// entry order: what is stored, skipped and reported is what one thread would give, a play of a
// failed folder goes to the top and a play that cannot be prepared is skipped by name.
TEST_F(BackupServiceTest, PlaysArePreparedOnWorkersAndStoredHereInEntryOrder)
{
    addFolder(playFolder("strategygroup_f", "Attack"));
    for (int i = 0; i < 40; ++i) {
        Strategy item = play(QStringLiteral("strategy_p%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Play %1").arg(i), at("2025-01-01T09:00:00Z").addMilliseconds(i));
        addPlay(i % 9 == 4 ? inFolder(item, "strategygroup_f") : item);
    }
    const QByteArray archive = settle(create(service(), { true, false, false })).bytes;
    const PoolOfFive pool;
    struct Outcome {
        std::vector<std::pair<QString, std::optional<QString>>> added;
        std::vector<SkippedItem> skipped;
        std::vector<BackupProgress> steps;
    };
    std::vector<Outcome> outcomes;
    for (const bool offThread : { false, true }) {
        const auto library = std::make_shared<PreparingLibrary>();
        library->failingName = QStringLiteral("Attack");
        library->refusedName = QStringLiteral("Play 17");
        Outcome outcome;
        outcome.skipped = restoreInto(archive, library, offThread, outcome.steps).skipped;
        for (const Strategy& item : library->added)
            outcome.added.emplace_back(item.id(), item.groupId());
        EXPECT_EQ(library->storedOn,
            std::vector<QThread*>(library->added.size(), QThread::currentThread()))
            << "stored on the calling thread";
        if (offThread) {
            EXPECT_FALSE(library->preparedOn.isEmpty());
            EXPECT_FALSE(library->preparedOn.contains(QThread::currentThread()))
                << "prepared on workers only";
        }
        outcomes.push_back(std::move(outcome));
    }
    ASSERT_EQ(outcomes[0].added.size(), 39u);
    for (const auto& [id, groupId] : outcomes[0].added)
        EXPECT_EQ(groupId, std::nullopt) << id.toStdString() << ": the failed folder's play on top";
    EXPECT_EQ(outcomes[0].skipped,
        (std::vector<SkippedItem> { { BackupKind::strategyFolder, QStringLiteral("Attack") },
            { BackupKind::strategy, QStringLiteral("Play 17") } }));
    EXPECT_EQ(outcomes[1].added, outcomes[0].added);
    EXPECT_EQ(outcomes[1].skipped, outcomes[0].skipped);
    EXPECT_EQ(outcomes[1].steps, outcomes[0].steps);
}

// Sealing runs on several workers at once, while paths are taken and entries added in record
// order: the archive has the bytes of adding one record after another.
TEST_F(BackupServiceTest, PackingOnSeveralWorkersGivesTheArchiveOfOneByOne)
{
    for (int i = 0; i < 40; ++i)
        addPlay(play(QStringLiteral("strategy_p%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Play %1").arg(i), at("2025-01-01T09:00:00Z").addMilliseconds(i)));
    // Two ids of one file-safe path: the second takes "~2", in record order.
    addPlay(
        play(QStringLiteral("strategy_q:1"), QStringLiteral("Colon"), at("2025-01-02T09:00:00Z")));
    addPlay(play(
        QStringLiteral("strategy_q?1"), QStringLiteral("Question"), at("2025-01-03T09:00:00Z")));
    addFolder(playFolder("strategygroup_f", "Attack"));
    const PoolOfFive pool;
    const auto packer = service(std::nullopt, nullptr, true);
    const Task<BackupFile> packing = create(packer, {});
    testing::waitFor(packing);
    ASSERT_TRUE(packing.hasValue());

    StorageBackupLibrary library(m_storage, m_plans, std::nullopt);
    const BackupContents contents = testing::await(library.exportContents({}));
    ASSERT_EQ(contents.counts().total(), 43);
    BackupWriter writer;
    contents.forEachRecord([&](const BackupItemRecord& record) { writer.add(record); });
    const BackupManifest manifest(BackupManifest::Fields { .version = QStringLiteral("2.0"),
        .createdAt = at("2025-03-09T13:05:07Z").toUtc(),
        .appVersion = AppVersion::version(),
        .counts = contents.counts() });
    EXPECT_EQ(packing.result().bytes, writer.finish(manifest));
    const auto reader = BackupReader::open(packing.result().bytes);
    EXPECT_EQ(reader->entries().size(), 43u);
}

// The plan copies every record of the archive: it is made on a worker, where the fresh ids of
// the copies are drawn.
TEST_F(BackupServiceTest, ARestorePlansOnAWorker)
{
    seed();
    const QByteArray archive = settle(create(service(QStringLiteral("u1")), {})).bytes;
    const std::optional<Strategy> changed
        = testing::await(m_storage->strategies().getStrategy(playId("a")));
    ASSERT_TRUE(changed);
    testing::await(m_storage->strategies().updateStrategy(*changed));

    std::vector<QThread*> drawnOn;
    const auto fresh = [&drawnOn](const QString& prefix) -> std::function<QString()> {
        return [&drawnOn, prefix, n = 0]() mutable {
            drawnOn.push_back(QThread::currentThread());
            return prefix + QString::number(++n);
        };
    };
    BackupService::Options options;
    options.kdf = kSmallKdf;
    options.derive = m_deriver.deriver();
    options.ids = { fresh(QStringLiteral("strategy_copy")), fresh(QStringLiteral("template_copy")),
        fresh(QStringLiteral("strategygroup_copy")), fresh(QStringLiteral("templategroup_copy")),
        fresh(QStringLiteral("plan-copy")) };
    BackupService restorer(
        std::make_shared<StorageBackupLibrary>(m_storage, m_plans, QStringLiteral("u1")),
        m_deriver.crypto, options);
    const Task<RestoreReport> restoring = restorer.restore(archive, kSuffix, {}, std::nullopt);
    testing::waitFor(restoring);
    ASSERT_TRUE(restoring.hasValue());
    EXPECT_EQ(restoring.result().restored, (BackupCounts { .strategies = 1 }));
    ASSERT_EQ(drawnOn.size(), 1u) << "one fresh id, for the copy of the changed play";
    EXPECT_NE(drawnOn.front(), QThread::currentThread());
}

// Restored while nobody is signed in, a backup never writes over a folder of an account the
// device holds out of sight: that folder keeps its later rename and its owner.
TEST_F(BackupServiceTest, ARestoreSignedOutLeavesAnotherAccountsFolderAsItIs)
{
    addFolder(
        playFolder("strategygroup_f", "Attack").copyWith({ .ownerUserId = QStringLiteral("u1") }));
    const QByteArray archive = settle(create(service(QStringLiteral("u1")), {})).bytes;
    const std::optional<StrategyGroup> kept
        = testing::await(m_storage->strategyFolders().getGroup(QStringLiteral("strategygroup_f")));
    ASSERT_TRUE(kept);
    testing::await(m_storage->strategyFolders().updateGroup(
        kept->copyWith({ .name = QStringLiteral("Kicks") })));

    const auto signedOut = std::shared_ptr<StorageRepository>(
        storage(UserRole::coach, RecordViewer([] { return std::optional<QString>(); })).release());
    const auto library = std::make_shared<StorageBackupLibrary>(signedOut, m_plans, std::nullopt);
    const RestoreReport report = restore(service(std::nullopt, library), archive);
    EXPECT_EQ(report.restored.strategyFolders, 1);
    const std::optional<StrategyGroup> after
        = testing::await(m_storage->strategyFolders().getGroup(QStringLiteral("strategygroup_f")));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->name(), QStringLiteral("Kicks"));
    EXPECT_EQ(after->ownerUserId(), QStringLiteral("u1"));
    const std::vector<StrategyGroup> visible
        = testing::await(signedOut->strategyFolders().getAllGroups());
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].name(), QStringLiteral("Attack"));
    EXPECT_NE(visible[0].id(), QStringLiteral("strategygroup_f"));
}

// What a restore compares against is listed with pauses for the window, as a backup reads.
TEST_F(BackupServiceTest, TheLibraryIsListedForARestoreWithPauses)
{
    seed();
    addPlay(play(playId("c"), QStringLiteral("Cross"), at("2025-01-01T09:03:00Z")));
    int pauses = 0;
    StorageBackupLibrary library(m_storage, m_plans, QStringLiteral("u1"), [&pauses] {
        ++pauses;
        return Task<void>::ready();
    });
    const LibraryInventory inventory = testing::await(library.inventory());
    EXPECT_EQ(inventory.strategies.size(), 3u);
    EXPECT_EQ(inventory.templates.size(), 1u);
    EXPECT_EQ(pauses, 2) << "between two plays of three; none for the one template";
}

TEST_F(BackupServiceTest, ASealedRoundTripIntoAnEmptyLibraryKeepsEveryRecord)
{
    seed();
    addFolder(playFolder("strategygroup_g", "Inner", "strategygroup_f"));
    const QByteArray archive
        = settle(create(service(QStringLiteral("u1")), {}, QStringLiteral("password1"))).bytes;
    auto other = std::shared_ptr<StorageRepository>(storage(UserRole::player).release());
    const auto library = std::make_shared<StorageBackupLibrary>(other, m_plans, std::nullopt);
    testing::await(m_plans->clearAll());
    const RestoreReport report
        = restore(service(std::nullopt, library), archive, QStringLiteral("password1"));
    EXPECT_EQ(report.restored,
        (BackupCounts { .strategies = 2,
            .templates = 1,
            .strategyFolders = 2,
            .templateFolders = 1,
            .plans = 2 }));
    const auto side = [&](const std::shared_ptr<StorageRepository>& repository) {
        QHash<QString, QString> names;
        std::vector<Json> records;
        const auto folders = testing::await(repository->strategyFolders().getAllGroups());
        const auto templateFolders = testing::await(repository->templateGroups().getAllGroups());
        for (const auto& item : folders)
            names.insert(item.id(), item.name());
        for (const auto& item : templateFolders)
            names.insert(item.id(), item.name());
        for (const auto& item : folders)
            records.push_back(comparable(item.toJson(), names));
        for (const auto& item : templateFolders)
            records.push_back(comparable(item.toJson(), names));
        const std::vector<Strategy> items
            = testing::await(repository->strategies().getAllStrategies());
        const std::vector<Strategy> templates
            = testing::await(repository->strategies().getAllTemplates());
        for (const auto& item : items)
            records.push_back(comparable(item.toJson(), names));
        for (const auto& item : templates)
            records.push_back(comparable(item.toJson(), names));
        std::vector<std::string> texts;
        for (const Json& record : records)
            texts.push_back(dumpJson(record));
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_EQ(side(m_storage), side(other));
    const auto plansNow = testing::await(m_plans->getPlans(QStringLiteral("local")));
    ASSERT_EQ(plansNow.size(), 2u);
    for (const PersonalPlan& item : plansNow) {
        if (item.name() == "Plan p-user") {
            EXPECT_EQ(item.items().at(0).strategyId(), playId("a"))
                << "the plan points at the restored play, which kept its id in the new library";
        }
    }
}

} // namespace
} // namespace velmora
