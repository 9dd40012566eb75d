/*
 * Runs the schema migration on real boxes and checks the stored data, the snapshot files, the
 * events and the errors. A run reads the stored version, writes a snapshot, applies the scripts
 * one after another with a validation after each, and goes back to the snapshot when something
 * fails. The fixture collects events and progress through hooks, and some tests use those hooks to
 * damage data in the middle of a run. The remaining tests cover the history, the cleanup of old
 * snapshots, the integrity report and the exact JSON forms.
 */
#include "startup_test_support.h"

#include "core/app_version.h"
#include "core/json.h"
#include "data/models/box/box_json.h"
#include "data/models/box/model_type_adapters.h"
#include "data/services/init/migration_service.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace velmora;
using namespace velmora::testing;
using box_store::BoxKey;
using box_store::BoxValue;
using Json = nlohmann::ordered_json;

namespace {

class MigrationTest : public SafeTest {
protected:
    void SetUp() override
    {
        // The base class has to come first because the adapters are registered on its engine.
        SafeTest::SetUp();
        ModelTypeAdapters::registerAdapters(engine());
        // A fixed version, so the first-start test can compare the stored app_version exactly.
        AppVersion::set(QStringLiteral("1.2.3"), QStringLiteral("7"));
    }
    void TearDown() override
    {
        // The version is global, so it is reset before the base class takes the rest down.
        AppVersion::reset();
        SafeTest::TearDown();
    }
    BoxOpener opener() { return BoxOpener(engine(), QString(), nullptr); }
    // Builds a new service on each call. The hooks write into the fixture, so events and progress
    // from several services add up until a test clears them.
    MigrationService service()
    {
        return MigrationService(opener(), documents(),
            { [this](const MigrationEvent& e) { events.push_back(e); },
                [this](const MigrationProgress& p) { progress.push_back(p); } });
    }
    std::shared_ptr<box_store::Box> box(const char* name)
    {
        return opener().openBox(QString::fromLatin1(name));
    }
    void putPlay(const char* key, const Json& map)
    {
        box("strategies")->put(BoxKey(QString::fromLatin1(key)), jsonToBoxValue(map));
    }
    Json playAt(const char* key)
    {
        return boxValueToJson(box("strategies")->get(BoxKey(QString::fromLatin1(key))));
    }
    int64_t storedVersion()
    {
        const BoxValue v = box("metadata")->get(BoxKey(QStringLiteral("schema_version")));
        // -999 stands for a missing or non-integer version. It differs from the versions used in
        // these tests, -1 included, so it cannot pass for a real one.
        return v.kind() == BoxValue::Kind::Int ? v.toInt() : -999;
    }
    QStringList backups()
    {
        // A folder that does not exist gives an empty list, which the future-version test relies
        // on.
        return QDir(documents() + QStringLiteral("/migration_backups"))
            .entryList({ QStringLiteral("*.backup") }, QDir::Files);
    }
    std::vector<QString> eventTypes() const
    {
        std::vector<QString> out;
        for (const auto& e : events)
            out.push_back(e.type);
        return out;
    }
    // Runs a migration that is expected to fail and returns its error. If it succeeds, the message
    // is "none", so the checks on code and text fail instead of reading an empty value.
    MigrationException migrationFailure()
    {
        auto s = service();
        const auto error = failureOf<MigrationException>(s.migrateIfNeeded());
        return error ? *error : MigrationException(QStringLiteral("none"));
    }

    std::vector<MigrationEvent> events;
    std::vector<MigrationProgress> progress;
};

TEST_F(MigrationTest, FirstStartRunsAllThreeScriptsWithSnapshotAndHistory)
{
    // Version 7 is higher than any script sets, so the 3 expected below shows that the scripts
    // write the version and do not keep the larger one.
    putPlay("p1", { { "id", "p1" }, { "version", 7 } });
    // An entry whose key starts with template_ lies in the same box, but the scripts have to leave
    // it alone.
    putPlay("template_t", { { "id", "t" } });
    auto s = service();
    const MigrationResult result = settleMicrotasks(s.migrateIfNeeded());
    // With no stored version the run starts from 0 and applies the scripts in ascending order.
    EXPECT_EQ(result.migratedVersions, (std::vector<int64_t> { 1, 2, 3 }));
    EXPECT_EQ(result.fromVersion, 0);
    EXPECT_EQ(storedVersion(), 3);

    // Other phases report progress too, so only the "migrating" entries are collected, one for
    // each script.
    std::vector<double> migrating;
    for (const auto& p : progress) {
        if (p.phase == QStringLiteral("migrating"))
            migrating.push_back(p.percentage);
    }
    ASSERT_EQ(migrating.size(), 3u);
    // Compared exactly, so the expected value is calculated in the same order as a share of three
    // steps times 100.
    EXPECT_EQ(migrating[0], 1.0 / 3.0 * 100.0);
    EXPECT_EQ(migrating[1], 2.0 / 3.0 * 100.0);
    EXPECT_EQ(migrating[2], 100.0);

    const Json play = playAt("p1");
    EXPECT_EQ(play["version"], 3);
    EXPECT_EQ(play["branches"], Json::object());
    EXPECT_EQ(play["visibilityPresets"], Json::object());
    EXPECT_TRUE(play["activePresetId"].is_null());
    // The key must exist and hold null. contains() comes first because reading a missing key from
    // a const JSON object is undefined.
    EXPECT_TRUE(play.contains("videoReference") && play["videoReference"].is_null());
    EXPECT_EQ(playAt("template_t"), (Json { { "id", "t" } }));

    const auto metadata = box("metadata");
    EXPECT_TRUE(metadata->get(BoxKey(QStringLiteral("initialized"))).toBool());
    EXPECT_EQ(
        metadata->get(BoxKey(QStringLiteral("app_version"))).toString(), QStringLiteral("1.2.3"));
    const auto history = s.getMigrationHistory();
    ASSERT_EQ(history.size(), 3u);
    // The history runs from oldest to newest: entry 0 starts at version 0 and entry 2 ends at
    // version 3.
    EXPECT_EQ(history[0].fromVersion, 0);
    EXPECT_EQ(history[2].toVersion, 3);
    EXPECT_EQ(history[1].description,
        QStringLiteral("Add timeline branches and visibility presets to strategies"));

    const QStringList files = backups();
    // One snapshot covers the whole run. The scripts do not write one each.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("migration_backup_v0_")));
    // The name contains a time, and Windows does not allow colons in file names.
    EXPECT_FALSE(files[0].contains(QLatin1Char(':')));
    const QString path = documents() + QStringLiteral("/migration_backups/") + files[0];
    QFile snapshot(path);
    ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
    const Json content = Json::parse(snapshot.readAll().toStdString());
    // The snapshot holds the state before the first script, so it carries the old version 0.
    EXPECT_EQ(content["version"], 0);
    // The ordered JSON type keeps the keys as they stand in the file, so this checks their order
    // as well as their names.
    EXPECT_EQ(std::vector<std::string>({ "version", "timestamp", "boxes" }), [&] {
        std::vector<std::string> keys;
        for (const auto& [k, v] : content.items())
            keys.push_back(k);
        return keys;
    }());
    // Decrypted boxes on disk: owner-only file in an owner-only folder.
    struct stat fileStat { };
    struct stat folderStat { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &fileStat), 0);
    ASSERT_EQ(
        ::stat(QFile::encodeName(documents() + QStringLiteral("/migration_backups")).constData(),
            &folderStat),
        0);
    // The mask removes the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(fileStat.st_mode & 0777, 0600u);
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);

    // A second run changes nothing.
    events.clear();
    auto again = service();
    const MigrationResult none = settleMicrotasks(again.migrateIfNeeded());
    EXPECT_TRUE(none.migratedVersions.empty());
    EXPECT_EQ(none.fromVersion, 3);
    // Detection is followed directly by the end of the run, with no event for a snapshot in
    // between.
    EXPECT_EQ(eventTypes(),
        (std::vector<QString> {
            QStringLiteral("detection_started"), QStringLiteral("no_migration_needed") }));
}

TEST_F(MigrationTest, StoredVersionCases)
{
    // Version 2: only script 3. Text reads as 0.
    box("metadata")->put(BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { 2 }));
    // Script 1 normally writes this flag, but it does not run from version 2, so the test has to
    // set it.
    box("metadata")->put(BoxKey(QStringLiteral("initialized")), BoxValue(true));
    putPlay("p",
        { { "id", "p" }, { "version", 2 }, { "branches", Json::object() },
            { "visibilityPresets", Json::object() } });
    {
        auto s = service();
        const auto result = settleMicrotasks(s.migrateIfNeeded());
        // Only the scripts above the stored version run, so 1 and 2 are not repeated on data that
        // already has their fields.
        EXPECT_EQ(result.migratedVersions, (std::vector<int64_t> { 3 }));
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress[1].percentage, 100.0);
    }
    box("metadata")->put(BoxKey(QStringLiteral("schema_version")), BoxValue(QStringLiteral("2")));
    {
        auto s = service();
        // The text "2" is not converted to a number, so this run starts again from 0.
        EXPECT_EQ(settleMicrotasks(s.migrateIfNeeded()).fromVersion, 0);
    }
}

TEST_F(MigrationTest, FutureVersionWritesNothing)
{
    // One more than the newest version the scripts reach, as after going back to an older app.
    box("metadata")->put(BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { 4 }));
    const MigrationException error = migrationFailure();
    EXPECT_EQ(error.code(), QStringLiteral("UNSUPPORTED_FUTURE_VERSION"));
    EXPECT_EQ(error.message(),
        QStringLiteral(
            "Database version 4 is newer than supported version 3. Please update the app."));
    // The refusal comes before the snapshot is written, so the newer data and the folder stay
    // untouched.
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(storedVersion(), 4);
}

TEST_F(MigrationTest, MissingScriptRollsBackToTheSnapshot)
{
    // From -1 the next step would be version 0, for which there is no script. That makes the run
    // fail after the snapshot has been taken.
    box("metadata")->put(BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { -1 }));
    box("settings")->put(BoxKey(QStringLiteral("k")), BoxValue(QStringLiteral("before")));
    const MigrationException error = migrationFailure();
    EXPECT_EQ(error.code(), QStringLiteral("MISSING_MIGRATION_SCRIPT"));
    EXPECT_EQ(error.message(), QStringLiteral("No migration script available for version 0"));
    EXPECT_EQ(backups().size(), 1);
    // The rollback also restores the metadata box, so the version is what it was before the run.
    EXPECT_EQ(storedVersion(), -1);
    const auto types = eventTypes();
    EXPECT_NE(
        std::find(types.begin(), types.end(), QStringLiteral("rollback_completed")), types.end());
}

TEST_F(MigrationTest, ValidationFailureRollsBackAndNamesEveryProblem)
{
    // An integer play value cannot be migrated; validation 2 reports it.
    box("metadata")->put(BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { 1 }));
    // The run starts at version 1, so script 1 does not set the flag here either.
    box("metadata")->put(BoxKey(QStringLiteral("initialized")), BoxValue(true));
    box("strategies")->put(BoxKey(QStringLiteral("bad")), BoxValue(int64_t { 5 }));
    const MigrationException error = migrationFailure();
    EXPECT_EQ(error.code(), QStringLiteral("VERSION_2_VALIDATION_FAILED"));
    EXPECT_EQ(error.message(),
        QStringLiteral(
            "Version 2 validation failed with 1 errors: Strategy bad has invalid data type"));
    // The validation reports its list of problems directly. Version 1 differs, as its error wraps
    // another one.
    EXPECT_FALSE(error.cause());
    // Script 2 had already run when the validation failed, so an unchanged version shows that the
    // rollback took place.
    EXPECT_EQ(storedVersion(), 1);
    EXPECT_EQ(box("strategies")->get(BoxKey(QStringLiteral("bad"))).toInt(), 5);
}

TEST_F(MigrationTest, Version1ValidationWrapsItsOwnFailure)
{
    // A hook that clears "initialized" right after script 1 wrote it.
    MigrationService s(opener(), documents(),
        { [this](const MigrationEvent& e) {
             // Each script fires the same event type, so the message is needed to pick out script
             // 1.
             if (e.type == QStringLiteral("migration_step_completed")
                 && e.message == QStringLiteral("Migration step completed: Initial schema setup")) {
                 // The hook runs inside the service's own call, between the script and its
                 // validation, so the validation sees the changed flag.
                 box("metadata")->put(BoxKey(QStringLiteral("initialized")), BoxValue(false));
             }
         },
            {} });
    const auto error = failureOf<MigrationException>(s.migrateIfNeeded());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QStringLiteral("VERSION_1_VALIDATION_FAILED"));
    // The inner exception's full text, with its type name and code, becomes part of the outer
    // message. That is why the same words appear twice.
    EXPECT_EQ(error->message(),
        QStringLiteral("Version 1 validation failed: MigrationException: Version 1 validation "
                       "failed: not properly initialized (Code: VERSION_1_VALIDATION_FAILED)"));
    ASSERT_TRUE(error->cause());
}

TEST_F(MigrationTest, BadSnapshotFailsRollbackClearlyAndChangesNothing)
{
    // The version without a script forces a rollback, which then has to read the damaged snapshot.
    box("metadata")->put(BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { -1 }));
    box("settings")->put(BoxKey(QStringLiteral("k")), BoxValue(QStringLiteral("kept")));
    // Damage every snapshot as soon as it is written.
    MigrationService s(opener(), documents(),
        { [](const MigrationEvent& e) {
             if (e.type == QStringLiteral("backup_created")) {
                 QFile file(QString::fromStdString(e.data["path"].get<std::string>()));
                 file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                 // The JSON breaks off after "settings", so it cannot be parsed at all.
                 file.write("{\"version\": 0, \"boxes\": {\"settings\": ");
             }
         },
            {} });
    const auto error = failureOf<MigrationException>(s.migrateIfNeeded());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QStringLiteral("ROLLBACK_FAILED"));
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("Rollback failed: ")));
    // The snapshot has to be read completely before any box is cleared. Clearing first would lose
    // this value with nothing to restore it from.
    EXPECT_EQ(box("settings")->get(BoxKey(QStringLiteral("k"))).toString(), QStringLiteral("kept"));
}

TEST_F(MigrationTest, HistoryKeepsTwentyAndSkipsBadEntries)
{
    Json list = Json::array();
    list.push_back(Json { { "toVersion", 1 } }); // no fromVersion: skipped
    // A plain number in the list is skipped like the incomplete entry, without losing the valid
    // ones after it.
    list.push_back(5);
    // Twenty valid entries, from 0 to 1 up to 19 to 20, fill the history to its limit.
    for (int i = 0; i < 20; ++i) {
        list.push_back(MigrationHistoryEntry {
            i, i + 1, QStringLiteral("d"), DateTime::now(), true, std::nullopt, std::nullopt }
                           .toJson());
    }
    box("metadata")->put(BoxKey(QStringLiteral("migration_history")), jsonToBoxValue(list));
    // From version 2 exactly one script runs, so exactly one entry is added.
    box("metadata")->put(BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { 2 }));
    box("metadata")->put(BoxKey(QStringLiteral("initialized")), BoxValue(true));
    auto s = service();
    EXPECT_EQ(s.getMigrationHistory().size(), 20u);
    settleMicrotasks(s.migrateIfNeeded());
    const auto history = s.getMigrationHistory();
    ASSERT_EQ(history.size(), 20u);
    // The new entry is the twenty-first, so the oldest, from 0 to 1, is dropped and the list now
    // begins at 1.
    EXPECT_EQ(history.front().fromVersion, 1);
    EXPECT_EQ(history.back().toVersion, 3);
    box("metadata")
        ->put(BoxKey(QStringLiteral("migration_history")), BoxValue(QStringLiteral("x")));
    // A value that is not a list gives an empty history instead of an error.
    EXPECT_TRUE(s.getMigrationHistory().empty());
}

TEST_F(MigrationTest, CleanupKeepsTheNewestFive)
{
    const QString folder = documents() + QStringLiteral("/migration_backups");
    QDir().mkpath(folder);
    // One count below the limit of five and one above it.
    for (const int count : { 3, 6 }) {
        SCOPED_TRACE(count);
        // The folder is emptied for each round, or files from the first round would count in the
        // second.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < count; ++i) {
            // File 0 is the oldest, and each further one is a minute newer. The explicit times are
            // needed because files written in one go could have the same one.
            QFile file(folder + QStringLiteral("/migration_backup_v0_%1.backup").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{}");
            file.flush(); // a write left in the buffer would stamp the file again on close
            file.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime);
        }
        events.clear();
        auto s = service();
        settleMicrotasks(s.cleanupOldBackups());
        ASSERT_FALSE(events.empty());
        // The closing event comes even when there was nothing to delete.
        EXPECT_EQ(events.back().type, QStringLiteral("backup_cleanup_completed"));
        // Six files leave one too many, so one is deleted. Three files are all kept.
        EXPECT_EQ(events.back().data["deleted"], count > 5 ? 1 : 0);
        // Checks that the deleted file is the oldest one, not just that the number is right.
        EXPECT_EQ(
            QFile::exists(folder + QStringLiteral("/migration_backup_v0_0.backup")), count <= 5);
    }
}

TEST_F(MigrationTest, IntegrityReportCategories)
{
    // Five entries without the required "initialized" key. The missing key counts as one invalid
    // item, which leaves 4 of 5 valid, a rate of 0.8.
    box("metadata")
        ->putAll({ { BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { 3 }) },
            { BoxKey(QStringLiteral("a")), BoxValue(1) },
            { BoxKey(QStringLiteral("b")), BoxValue(2) },
            { BoxKey(QStringLiteral("c")), BoxValue(3) },
            { BoxKey(QStringLiteral("d")), BoxValue(4) } });
    box("strategies")->put(BoxKey(QStringLiteral("n")), BoxValue(int64_t { 12 }));
    box("strategies")->put(BoxKey(QStringLiteral("m")), BoxValue(QStringLiteral("x")));
    box("settings")->put(BoxKey(QStringLiteral("s")), BoxValue(true));
    auto s = service();
    const DataIntegrityReport report = settleMicrotasks(s.validateDataIntegrity());
    ASSERT_EQ(report.results.size(), 4u);
    const ValidationResult& plays = report.results[0].second;
    EXPECT_EQ(plays.category, QStringLiteral("strategies"));
    // The errors follow the order of the keys, not of the writes: n was stored first, but m is
    // reported first.
    EXPECT_EQ(plays.errors,
        (QStringList { QStringLiteral("Strategy m has invalid data type: String"),
            QStringLiteral("Strategy n has invalid data type: int") }));
    EXPECT_EQ(plays.totalItems, 2);
    EXPECT_EQ(plays.validItems, 0);
    const ValidationResult& templates = report.results[1].second;
    EXPECT_TRUE(templates.success);
    // No template is stored. An empty category counts as fully valid, and its rate is 1.0 instead
    // of a division by zero.
    EXPECT_EQ(templates.successRate(), 1.0);
    const ValidationResult& settings = report.results[2].second;
    EXPECT_TRUE(settings.success);
    EXPECT_EQ(settings.totalItems, 1);
    const ValidationResult& metadata = report.results[3].second;
    EXPECT_FALSE(metadata.success);
    // The total is the number of stored entries. The missing key is not added to it.
    EXPECT_EQ(metadata.totalItems, 5);
    EXPECT_EQ(metadata.validItems, 4);
    EXPECT_EQ(metadata.successRate(), 0.8);
    EXPECT_EQ(metadata.errors,
        QStringList { QStringLiteral("Missing required metadata key: initialized") });
    EXPECT_FALSE(report.overallSuccess());
    // The overall rate adds up items, not the rates of the categories: 0 + 0 + 1 + 4 valid out of
    // 2 + 0 + 1 + 5.
    EXPECT_EQ(report.overallSuccessRate(), 5.0 / 8.0);

    const Json json = report.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items())
        keys.push_back(k);
    // The order of the keys is part of the format, so it is compared as a list.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "timestamp", "overallSuccess", "totalItems", "validItems",
            "overallSuccessRate", "results" }));
    EXPECT_EQ(json["results"]["metadata"].dump(),
        R"({"category":"metadata","success":false,"totalItems":5,"validItems":4,"errors":["Missing required metadata key: initialized"],"successRate":0.8})");
}

TEST(MigrationResultJson, GoldenForm)
{
    // 12999 microseconds become 12 ms, since the rest is cut off and not rounded to 13. to_version
    // in the output is the last of the migrated versions.
    const MigrationResult result
        = MigrationResult::successful(std::chrono::microseconds(12'999), 0, { 1, 2, 3 });
    EXPECT_EQ(result.toJson().dump(),
        R"({"success":true,"from_version":0,"to_version":3,"migrated_versions":[1,2,3],"duration_ms":12,"error_message":null,"error_code":null})");
    const MigrationHistoryEntry entry { 0, 1,
        QStringLiteral("Initial schema setup with encrypted data models"),
        DateTime::parse(QStringLiteral("2025-03-01T10:20:30.400")), true, std::nullopt,
        std::nullopt };
    // Empty optional fields are written as null and not left out, and the time keeps its
    // milliseconds without a zone suffix.
    EXPECT_EQ(entry.toJson().dump(),
        R"({"fromVersion":0,"toVersion":1,"description":"Initial schema setup with encrypted data models","timestamp":"2025-03-01T10:20:30.400","success":true,"errorMessage":null,"duration":null})");
    // Reading returns an optional, because an entry with missing fields is rejected, as the
    // history test shows.
    const auto back = MigrationHistoryEntry::fromJson(entry.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->timestamp, entry.timestamp);
}

} // namespace
