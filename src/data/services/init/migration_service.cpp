/*
 * Upgrades the stored boxes one schema version at a time and undoes the attempt if a step fails.
 * migrateIfNeeded reads the version from the metadata box, writes a JSON snapshot of the open
 * boxes, then lets performChain run, validate and record the script for each version in turn. A
 * failure in that chain goes through attemptRollback, which loads the snapshot back before the
 * error reaches the caller. The integrity check and the pruning of old snapshots are separate
 * entry points. Event and progress hooks only observe: whatever they throw is swallowed.
 */
#include "data/services/init/migration_service.h"

#include "box_store/box_store.h"
#include "core/app_version.h"
#include "core/errors/app_exception.h"
#include "core/json.h"
#include "core/platform_errors.h"
#include "core/utf8.h"
#include "data/data_helpers.h"
#include "data/models/box/box_json.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/strategy.h"
#include "data/models/strategy_template.h"
#include "data/services/platform/secure_storage_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

#include <sys/stat.h>

namespace velmora {

using box_store::Box;
using box_store::BoxKey;
using box_store::BoxValue;
using Json = nlohmann::ordered_json;

namespace {

// These names serve both as box names for the opener and as the keys under "boxes" in a snapshot,
// so a changed name would no longer match the snapshots already written.
const QString kStrategies = QStringLiteral("strategies");
const QString kSettings = QStringLiteral("settings");
const QString kCache = QStringLiteral("cache");
const QString kMetadata = QStringLiteral("metadata");
// Templates share the strategies box with plays; only this key prefix tells them apart.
const QString kTemplatePrefix = QStringLiteral("template_");

// With withCause left true, this must be called inside a catch handler, because the cause is taken
// from the exception being handled at that moment. Callers that detect a problem themselves, with
// nothing caught, pass false.
MigrationException migrationError(const char* code, QString message, bool withCause = true)
{
    MigrationException::Options options;
    options.code = QString::fromLatin1(code);
    if (withCause)
        options.cause = ErrorCause::of(std::current_exception());
    return MigrationException(std::move(message), options);
}

// Gives one text form for string and non-string keys, used both in messages and as the entry names
// in a snapshot.
QString keyText(const BoxKey& key)
{
    return key.isString() ? key.toString() : key.displayText();
}

// A non-string key is never a template, so it is treated as a play.
bool isTemplateKey(const BoxKey& key)
{
    return key.isString() && key.toString().startsWith(kTemplatePrefix);
}

// A stored play as its JSON map: a map is converted to string keys, a play record to its JSON
// form; nothing for any other value.
std::optional<Json> playMap(const BoxValue& value)
{
    if (value.kind() == BoxValue::Kind::Map)
        return boxValueToJson(value);
    if (const Strategy* play = value.objectAs<Strategy>())
        return play->toJson();
    return std::nullopt;
}

// Renders a value for an error message: a missing field and a JSON null both read "null", a string
// appears without quotes, and anything else is dumped, so the number 2 gives "2".
QString jsonText(const Json* value)
{
    if (!value || value->is_null())
        return QStringLiteral("null");
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return QString::fromStdString(value->dump());
}

// Returns a pointer into the map, valid only while that map lives and is not changed. A null
// pointer means the field is absent, whereas a field holding JSON null yields a real pointer.
const Json* member(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// Uses the steady clock, so a change of the system time during a migration does not distort the
// measured duration.
std::chrono::microseconds since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
}

} // namespace

// Registers one script per target version. To add a version, add its entry here and raise
// kSupportedSchemaVersion with it, since performChain throws MISSING_MIGRATION_SCRIPT when it
// meets a gap.
MigrationService::MigrationService(BoxOpener opener, QString documentsFolder, Hooks hooks)
    : m_opener(std::move(opener))
    , m_documents(std::move(documentsFolder))
    , m_hooks(std::move(hooks))
{
    // The lambdas capture this, so the service has to stay at the same address for as long as its
    // scripts may run.
    m_scripts[1] = { QStringLiteral("Initial schema setup with encrypted data models"),
        [this] { migrateToVersion1(); }, [this] { validateVersion1(); } };
    m_scripts[2] = { QStringLiteral("Add timeline branches and visibility presets to strategies"),
        [this] { migratePlays(2); }, [this] { validatePlays(2); } };
    m_scripts[3] = { QStringLiteral("Add video reference support to strategies"),
        [this] { migratePlays(3); }, [this] { validatePlays(3); } };
}

// Delivers one event to the listener. Exceptions from the listener are dropped here because events
// are posted in the middle of migration and rollback, where an escaping one would be taken for a
// failure of the data work.
void MigrationService::post(QString type, std::optional<QString> message, Json data)
{
    if (!m_hooks.onMigrationEvent)
        return;
    try {
        m_hooks.onMigrationEvent(
            { std::move(type), std::move(message), std::move(data), DateTime::now() });
    } catch (...) {
    }
}

// Follows the same rule as post: a throwing listener is ignored. The target version sent along is
// always kSupportedSchemaVersion, whatever step is running.
void MigrationService::progress(QString phase, int64_t current, double percentage, QString message)
{
    if (!m_hooks.onProgress)
        return;
    try {
        m_hooks.onProgress(
            { std::move(phase), current, kSupportedSchemaVersion, percentage, std::move(message) });
    } catch (...) {
    }
}

void MigrationService::step(const QString& text)
{
    post(QStringLiteral("migration_step_completed"),
        QStringLiteral("Migration step completed: ") + text, { { "step", utf8String(text) } });
}

void MigrationService::validationStep(const QString& text)
{
    post(QStringLiteral("validation_step_completed"),
        QStringLiteral("Validation step completed: ") + text, { { "step", utf8String(text) } });
}

// A missing entry, a value that is not an int and a box that fails to open all read as version 0.
// A new store therefore starts the chain at script 1.
int64_t MigrationService::currentSchemaVersion()
{
    try {
        const BoxValue value = m_opener.openBox(kMetadata)->get(
            BoxKey(QStringLiteral("schema_version")), BoxValue(int64_t { 0 }));
        return value.kind() == BoxValue::Kind::Int ? value.toInt() : 0;
    } catch (...) {
        return 0;
    }
}

// Called only after a version has been validated or after a rollback has restored the boxes, so
// the stored number describes data that has reached that state.
void MigrationService::setSchemaVersion(int64_t version)
{
    m_opener.openBox(kMetadata)->put(BoxKey(QStringLiteral("schema_version")), BoxValue(version));
}

QString MigrationService::backupDirectory() const
{
    return m_documents + QStringLiteral("/migration_backups");
}

// Runs detection, snapshot, chain and, on failure, rollback, in that order. The caller gets a
// result only if every version was applied; otherwise a MigrationException is thrown once the
// rollback has been tried.
Task<MigrationResult> MigrationService::migrateIfNeeded()
{
    const int64_t version = currentSchemaVersion();
    post(QStringLiteral("detection_started"), std::nullopt, { { "currentVersion", version } });
    if (version == kSupportedSchemaVersion) {
        post(QStringLiteral("no_migration_needed"), std::nullopt,
            { { "version", kSupportedSchemaVersion } });
        co_return MigrationResult::noMigrationNeeded();
    }
    // Newer data is refused before the snapshot and before any script, so this path leaves the
    // boxes as they were.
    if (version > kSupportedSchemaVersion) {
        throw migrationError("UNSUPPORTED_FUTURE_VERSION",
            QStringLiteral("Database version %1 is newer than supported version %2. Please update "
                           "the app.")
                .arg(version)
                .arg(kSupportedSchemaVersion),
            false);
    }
    post(QStringLiteral("migration_required"),
        QStringLiteral("Migration required from version %1 to %2")
            .arg(version)
            .arg(kSupportedSchemaVersion),
        { { "from", version }, { "to", kSupportedSchemaVersion } });
    QString backupPath;
    // Without a snapshot there is nothing to roll back to, so a failure here ends the attempt
    // before the first script runs.
    try {
        backupPath = createBackup(version);
    } catch (...) {
        throw migrationError("BACKUP_CREATION_FAILED",
            QStringLiteral("Failed to create migration backup: ") + causeText());
    }
    // Holds the error while the rollback runs outside the handlers, so that the same exception can
    // be rethrown afterwards.
    std::exception_ptr failure;
    try {
        MigrationResult result = performChain(version);
        post(QStringLiteral("migration_completed"),
            QStringLiteral("Migration completed successfully in %1ms")
                .arg(
                    std::chrono::duration_cast<std::chrono::milliseconds>(result.duration).count()),
            { { "result", result.toJson() } });
        // Nothing is rolled back on this path; the snapshot file stays on disk until
        // cleanupOldBackups prunes it.
        co_return result;
    } catch (const MigrationException&) {
        // Errors from performChain that already carry a specific code, such as
        // VERSION_2_VALIDATION_FAILED, are kept as they are; only foreign exceptions are wrapped
        // below.
        failure = std::current_exception();
    } catch (...) {
        // Throwing and catching at once turns the foreign exception into a MigrationException held
        // by an exception_ptr, with the original attached as its cause.
        try {
            throw migrationError(
                "MIGRATION_FAILED", QStringLiteral("Migration failed: ") + causeText());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    const QString failureText = ErrorCause::of(failure).text();
    post(QStringLiteral("migration_failed"), QStringLiteral("Migration failed: ") + failureText,
        { { "error", utf8String(failureText) } });
    // If the rollback itself throws, the rethrow below is not reached and the caller sees
    // ROLLBACK_FAILED instead of the migration error.
    attemptRollback(backupPath, version);
    std::rethrow_exception(failure);
}

// Applies versions from + 1 up to the supported one. Each round migrates, validates, stores the
// new number and records history, so a later script can rely on the earlier ones having passed
// their checks.
MigrationResult MigrationService::performChain(int64_t from)
{
    const auto start = std::chrono::steady_clock::now();
    progress(QStringLiteral("started"), from, 0, QStringLiteral("Migration started"));
    std::vector<int64_t> applied;
    for (int64_t n = from + 1; n <= kSupportedSchemaVersion; ++n) {
        const auto it = m_scripts.find(n);
        if (it == m_scripts.end()) {
            throw migrationError("MISSING_MIGRATION_SCRIPT",
                QStringLiteral("No migration script available for version %1").arg(n), false);
        }
        const MigrationScript& script = it->second;
        // The share counts from the starting version: going from 1 to 3, n = 2 reports (2 - 1) /
        // (3 - 1) * 100 = 50 and n = 3 reports 100. The divisor cannot be zero, because the loop
        // body runs only when from is below the supported version.
        progress(QStringLiteral("migrating"), n,
            double(n - from) / double(kSupportedSchemaVersion - from) * 100.0,
            QStringLiteral("Migrating to version %1").arg(n));
        try {
            script.migrate();
        } catch (...) {
            // The bytes are kept in a named variable because constData() points into them while
            // the exception is being built.
            const QByteArray code = QStringLiteral("VERSION_%1_MIGRATION_FAILED").arg(n).toLatin1();
            throw migrationError(code.constData(),
                QStringLiteral("Version %1 migration failed: ").arg(n) + causeText());
        }
        // Stands outside the try block so that a validation error keeps its own code instead of
        // being relabelled as a failed migration.
        script.validate();
        // Must follow validation: stored earlier, the number would claim a version whose data had
        // not been checked.
        setSchemaVersion(n);
        applied.push_back(n);
        recordHistory(
            { n - 1, n, script.description, DateTime::now(), true, std::nullopt, std::nullopt });
        progress(QStringLiteral("completed"), n, 100,
            QStringLiteral("Migration to version %1 completed").arg(n));
    }
    return MigrationResult::successful(since(start), from, applied);
}

// Writes the snapshot that attemptRollback reads back, so the "boxes" layout of box name, then
// entry key, then value has to stay the same in both. Returns the file path, or throws if the
// folder or the file cannot be written.
QString MigrationService::createBackup(int64_t version)
{
    // Keeps colons out of the file name, so a time of 10:30:00 appears as 10-30-00.
    const QString stamp = DateTime::now().toIso8601().replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString folder = backupDirectory();
    if (!QDir().mkpath(folder))
        throw StateError(QStringLiteral("Cannot create ") + folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    const QString path
        = folder + QStringLiteral("/migration_backup_v%1_%2.backup").arg(version).arg(stamp);
    Json boxes = Json::object();
    // Only boxes already open in the engine are captured, and a rollback touches just the boxes
    // named in the snapshot.
    for (const QString& name : { kStrategies, kSettings, kCache, kMetadata }) {
        if (!m_opener.engine().isBoxOpen(name.toLower()))
            continue;
        const auto box = m_opener.engine().box(name.toLower());
        Json entries = Json::object();
        for (const auto& [key, value] : box->toMap())
            entries[utf8String(keyText(key))] = boxValueToJson(value);
        boxes[utf8String(name)] = std::move(entries);
    }
    Json snapshot;
    snapshot["version"] = version;
    snapshot["timestamp"] = utf8String(stamp);
    snapshot["boxes"] = std::move(boxes);
    if (!writeOwnerOnlyFile(path, QByteArray::fromStdString(snapshot.dump())))
        throw StateError(QStringLiteral("Cannot write ") + path);
    post(QStringLiteral("backup_created"), QStringLiteral("Backup created at ") + path,
        { { "path", utf8String(path) } });
    return path;
}

// Restores the boxes from a snapshot and then the version number. Every failure, including the
// missing file detected inside the try block, leaves as ROLLBACK_FAILED with the underlying error
// as its cause.
void MigrationService::attemptRollback(const QString& path, int64_t version)
{
    post(QStringLiteral("rollback_started"),
        QStringLiteral("Rollback started using backup: ") + path,
        { { "backupPath", utf8String(path) } });
    try {
        if (!QFileInfo::exists(path)) {
            throw migrationError(
                "BACKUP_FILE_NOT_FOUND", QStringLiteral("Backup file not found: ") + path, false);
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw StateError(QStringLiteral("Cannot read ") + path);
        // The whole snapshot is decoded before any box is touched, so a damaged file changes
        // nothing.
        const Json snapshot = Json::parse(file.readAll().toStdString());
        // The contains test has to come before the lookup, because operator[] on a const JSON
        // object requires the key to exist.
        if (!snapshot.is_object() || !snapshot.contains("boxes") || !snapshot["boxes"].is_object())
            throw FormatError(QStringLiteral("Backup file has no boxes: ") + path);
        std::vector<std::pair<QString, std::vector<Box::Entry>>> restored;
        for (const auto& [name, entries] : snapshot["boxes"].items()) {
            if (!entries.is_object())
                throw FormatError(QStringLiteral("Backup box is not a map: ") + toQString(name));
            std::vector<Box::Entry> values;
            for (const auto& [key, value] : entries.items())
                values.emplace_back(BoxKey(toQString(key)), jsonToBoxValue(value));
            restored.emplace_back(toQString(name), std::move(values));
        }
        for (const auto& [name, values] : restored) {
            const auto box = m_opener.openBox(name);
            // Clearing first removes entries that the failed migration added; putAll alone would
            // only overwrite keys that also occur in the snapshot. When metadata is among the
            // restored boxes, its migration history goes back to the snapshot's state as well.
            box->clear();
            box->putAll(values);
        }
        // Done after the loop, because restoring the metadata box clears the number. A snapshot
        // taken before any version was stored holds no such entry, and this writes it explicitly.
        setSchemaVersion(version);
        post(QStringLiteral("rollback_completed"),
            QStringLiteral("Rollback completed to version %1").arg(version),
            { { "version", version } });
    } catch (...) {
        const QString text = causeText();
        post(QStringLiteral("rollback_failed"), QStringLiteral("Rollback failed: ") + text,
            { { "error", utf8String(text) } });
        throw migrationError("ROLLBACK_FAILED", QStringLiteral("Rollback failed: ") + text);
    }
}

// Returns the entries in stored order, oldest first. A missing or non-list value gives an empty
// history, and elements that cannot be read are left out; only a failure to read the box throws.
std::vector<MigrationHistoryEntry> MigrationService::getMigrationHistory()
{
    BoxValue stored;
    try {
        stored = m_opener.openBox(kMetadata)->get(BoxKey(QStringLiteral("migration_history")));
    } catch (...) {
        throw migrationError("HISTORY_RETRIEVAL_FAILED",
            QStringLiteral("Failed to retrieve migration history: ") + causeText());
    }
    std::vector<MigrationHistoryEntry> history;
    if (stored.kind() != BoxValue::Kind::List)
        return history;
    for (const BoxValue& element : stored.toList()) {
        if (element.kind() != BoxValue::Kind::Map)
            continue;
        // One damaged entry must not hide the others, so its exception is dropped and the loop
        // goes on.
        try {
            if (auto entry = MigrationHistoryEntry::fromJson(boxValueToJson(element)))
                history.push_back(std::move(*entry));
        } catch (...) {
        }
    }
    return history;
}

// Appends by reading the whole list, trimming it and writing it back. Failures are only posted as
// an event, so a version that has been applied and validated is not rolled back over its history
// record.
void MigrationService::recordHistory(const MigrationHistoryEntry& entry)
{
    try {
        std::vector<MigrationHistoryEntry> history = getMigrationHistory();
        history.push_back(entry);
        // Keeps the newest 20: with 20 stored, the new entry makes 21 and the first, oldest one is
        // erased.
        while (history.size() > 20)
            history.erase(history.begin());
        Json list = Json::array();
        for (const MigrationHistoryEntry& e : history)
            list.push_back(e.toJson());
        m_opener.openBox(kMetadata)->put(
            BoxKey(QStringLiteral("migration_history")), jsonToBoxValue(list));
    } catch (...) {
        const QString text = causeText();
        post(QStringLiteral("history_record_failed"),
            QStringLiteral("Failed to record migration history: ") + text,
            { { "error", utf8String(text) } });
    }
}

// Opens the four boxes and writes the first metadata entries. No play is changed here.
void MigrationService::migrateToVersion1()
{
    ModelTypeAdapters::registerAdapters(m_opener.engine());
    for (const QString& name : { kStrategies, kSettings, kCache, kMetadata })
        m_opener.openBox(name);
    // The "initialized" flag written here is what validateVersion1 and validateMetadata look for
    // later.
    m_opener.openBox(kMetadata)->putAll({
        { BoxKey(QStringLiteral("initialized")), BoxValue(true) },
        { BoxKey(QStringLiteral("initialization_date")), BoxValue(DateTime::now().toIso8601()) },
        { BoxKey(QStringLiteral("app_version")), BoxValue(AppVersion::version()) },
    });
    step(QStringLiteral("Initial schema setup"));
}

void MigrationService::validateVersion1()
{
    try {
        // The values read are ignored; the point is that opening and reading each box does not
        // throw.
        for (const QString& name : { kStrategies, kSettings, kCache, kMetadata })
            m_opener.openBox(name)->get(BoxKey(QStringLiteral("test_key")));
        const BoxValue initialized
            = m_opener.openBox(kMetadata)->get(BoxKey(QStringLiteral("initialized")));
        // Only a stored boolean true passes; a value of another kind, such as the int 1, fails.
        if (!(initialized.kind() == BoxValue::Kind::Bool && initialized.toBool())) {
            throw MigrationException(
                QStringLiteral("Version 1 validation failed: not properly initialized"),
                { .code = QStringLiteral("VERSION_1_VALIDATION_FAILED") });
        }
    } catch (...) {
        throw migrationError("VERSION_1_VALIDATION_FAILED",
            QStringLiteral("Version 1 validation failed: ") + causeText());
    }
    validationStep(QStringLiteral("Version 1"));
}

// Adds the fields a version introduces to every play and stamps the play with that version.
// Problems with a single play are reported and counted as skipped rather than thrown;
// validatePlays then decides whether the version stands.
void MigrationService::migratePlays(int64_t version)
{
    const auto box = m_opener.openBox(kStrategies);
    // The keys are copied up front, so writing plays back during the loop does not disturb the
    // iteration.
    const std::vector<BoxKey> keys = box->keys();
    step(QStringLiteral("Starting v%1 migration for %2 strategies").arg(version).arg(keys.size()));
    int64_t migrated = 0;
    int64_t skipped = 0;
    for (const BoxKey& key : keys) {
        if (isTemplateKey(key)) {
            ++skipped;
            continue;
        }
        try {
            std::optional<Json> play = playMap(box->get(key));
            // A value that is neither a map nor a play record is left untouched here, but
            // validatePlays reports it as an invalid data type, which fails the version.
            if (!play) {
                ++skipped;
                continue;
            }
            // Fields are added only when absent, so existing branches or presets survive and
            // running the step again does no harm to them. Any version other than 2 takes the
            // videoReference branch, so a further version needs a case of its own.
            if (version == 2) {
                if (!play->contains("branches"))
                    (*play)["branches"] = Json::object();
                if (!play->contains("visibilityPresets"))
                    (*play)["visibilityPresets"] = Json::object();
                if (!play->contains("activePresetId"))
                    (*play)["activePresetId"] = nullptr;
            } else if (!play->contains("videoReference")) {
                (*play)["videoReference"] = nullptr;
            }
            (*play)["version"] = version;
            // The play is written back from its JSON form, including one that was read as a
            // Strategy record.
            box->put(key, jsonToBoxValue(*play));
            ++migrated;
        } catch (...) {
            step(QStringLiteral("Failed to migrate strategy ") + keyText(key) + QStringLiteral(": ")
                + causeText());
            ++skipped;
        }
    }
    step(QStringLiteral("V%1 migration completed: %2 migrated, %3 skipped")
             .arg(version)
             .arg(migrated)
             .arg(skipped));
}

// Checks all plays before throwing, so that one exception lists every problem found. Templates are
// ignored, as they are in migratePlays.
void MigrationService::validatePlays(int64_t version)
{
    const QByteArray code = QStringLiteral("VERSION_%1_VALIDATION_FAILED").arg(version).toLatin1();
    try {
        const auto box = m_opener.openBox(kStrategies);
        QStringList errors;
        int64_t examined = 0;
        for (const BoxKey& key : box->keys()) {
            if (isTemplateKey(key))
                continue;
            ++examined;
            const QString name = keyText(key);
            // An exception from one play becomes an entry in the error list, and the remaining
            // plays are still examined.
            try {
                const std::optional<Json> play = playMap(box->get(key));
                if (!play) {
                    errors.append(QStringLiteral("Strategy ") + name
                        + QStringLiteral(" has invalid data type"));
                    continue;
                }
                if (version == 2 && !play->contains("branches"))
                    errors.append(QStringLiteral("Strategy ") + name
                        + QStringLiteral(" missing branches field"));
                if (version == 2 && !play->contains("visibilityPresets"))
                    errors.append(QStringLiteral("Strategy ") + name
                        + QStringLiteral(" missing visibilityPresets field"));
                const Json* stored = member(*play, "version");
                // The stored number must be an integer equal to the version: for version 3, a 2, a
                // 3.0, the string "3" and a missing field are all refused. A play that failed to
                // migrate and kept its older number is caught here.
                if (!stored || !stored->is_number_integer() || stored->get<int64_t>() != version)
                    errors.append(QStringLiteral("Strategy ") + name
                        + QStringLiteral(" has incorrect version: ") + jsonText(stored));
            } catch (...) {
                errors.append(QStringLiteral("Strategy ") + name
                    + QStringLiteral(" validation failed: ") + causeText());
            }
        }
        if (!errors.isEmpty()) {
            throw MigrationException(QStringLiteral("Version %1 validation failed with %2 errors: ")
                                         .arg(version)
                                         .arg(errors.size())
                    + errors.join(QStringLiteral(", ")),
                { .code = QString::fromLatin1(code) });
        }
        validationStep(
            QStringLiteral("Version %1 (%2 strategies validated)").arg(version).arg(examined));
    } catch (const MigrationException&) {
        throw;
    } catch (...) {
        throw migrationError(code.constData(),
            QStringLiteral("Version %1 validation failed: ").arg(version) + causeText());
    }
}

// Runs the four category checks and gathers them in one report. Each check turns its own
// exceptions into a failed result, so one broken category does not keep the others from being
// examined.
Task<DataIntegrityReport> MigrationService::validateDataIntegrity()
{
    post(QStringLiteral("validation_started"), std::nullopt);
    DataIntegrityReport report;
    try {
        report = DataIntegrityReport::create();
        report.addValidationResult(QStringLiteral("strategies"), validateRecords(false));
        report.addValidationResult(QStringLiteral("templates"), validateRecords(true));
        report.addValidationResult(QStringLiteral("settings"), validateSettings());
        report.addValidationResult(QStringLiteral("metadata"), validateMetadata());
    } catch (...) {
        throw migrationError("VALIDATION_FAILED",
            QStringLiteral("Data integrity validation failed: ") + causeText());
    }
    post(QStringLiteral("validation_completed"), std::nullopt, { { "report", report.toJson() } });
    co_return report;
}

// Checks either the plays or the templates, which live in the same box. Each record is judged on
// its own: 3 good records and 1 broken one give a total of 4, 3 valid and one error.
ValidationResult MigrationService::validateRecords(bool templates)
{
    const QString category = templates ? QStringLiteral("templates") : QStringLiteral("strategies");
    const QString word = templates ? QStringLiteral("Template ") : QStringLiteral("Strategy ");
    ValidationResult result = ValidationResult::create(category);
    std::shared_ptr<Box> box;
    try {
        box = m_opener.openBox(kStrategies);
    } catch (...) {
        return result.fail(QStringLiteral("Failed to validate %1: ").arg(category) + causeText());
    }
    QStringList errors;
    int64_t valid = 0;
    int64_t invalid = 0;
    for (const BoxKey& key : box->keys()) {
        // Keeps only the requested kind: the prefix test must agree with the templates flag.
        if (isTemplateKey(key) != templates)
            continue;
        const QString name = keyText(key);
        try {
            const BoxValue value = box->get(key);
            bool ok = false;
            // Records may be stored as plain maps or as typed objects. Maps have to survive
            // fromJson before isValid is asked; typed objects are asked directly.
            if (value.kind() == BoxValue::Kind::Map) {
                const Json map = boxValueToJson(value);
                ok = templates ? Template::fromJson(map).isValid()
                               : Strategy::fromJson(map).isValid();
            } else if (!templates && value.objectAs<Strategy>()) {
                ok = value.objectAs<Strategy>()->isValid();
            } else if (templates && value.objectAs<Template>()) {
                ok = value.objectAs<Template>()->isValid();
            } else {
                const QString type = value.kind() == BoxValue::Kind::Object
                    ? value.toObject().typeName()
                    : BoxValue::kindName(value.kind());
                errors.append(word + name + QStringLiteral(" has invalid data type: ") + type);
                ++invalid;
                continue;
            }
            if (ok) {
                ++valid;
            } else {
                errors.append(word + name + QStringLiteral(" failed validation"));
                ++invalid;
            }
        } catch (...) {
            errors.append(word + name + QStringLiteral(" deserialization failed: ") + causeText());
            ++invalid;
        }
    }
    return result.complete(errors, valid + invalid, valid);
}

// Shows only that the box opens and can be read. No entry is inspected, so all of them are counted
// as valid.
ValidationResult MigrationService::validateSettings()
{
    ValidationResult result = ValidationResult::create(QStringLiteral("settings"));
    try {
        const auto box = m_opener.openBox(kSettings);
        box->get(BoxKey(QStringLiteral("test_key")), BoxValue(QStringLiteral("test")));
        return result.complete({}, box->length(), box->length());
    } catch (...) {
        return result.fail(QStringLiteral("Failed to validate settings: ") + causeText());
    }
}

ValidationResult MigrationService::validateMetadata()
{
    ValidationResult result = ValidationResult::create(QStringLiteral("metadata"));
    try {
        const auto box = m_opener.openBox(kMetadata);
        QStringList errors;
        for (const char* key : { "schema_version", "initialized" }) {
            const BoxKey boxKey(QString::fromLatin1(key));
            // A key that is present but holds null is reported as missing too.
            if (!box->containsKey(boxKey) || box->get(boxKey).isNull())
                errors.append(
                    QStringLiteral("Missing required metadata key: ") + QString::fromLatin1(key));
        }
        return result.complete(errors, box->length(), box->length() - errors.size());
    } catch (...) {
        return result.fail(QStringLiteral("Failed to validate metadata: ") + causeText());
    }
}

// Keeps the five most recently modified snapshots and removes the rest. No method of this class
// calls it, so its user decides when it runs; failures end up as an event.
Task<void> MigrationService::cleanupOldBackups()
{
    try {
        const QString folder = backupDirectory();
        QDir().mkpath(folder);
        QFileInfoList files;
        for (const QFileInfo& info :
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // Other files in the folder are neither counted nor deleted.
            if (info.filePath().endsWith(QStringLiteral(".backup")))
                files.append(info);
        }
        // Newest first, so the files to keep come at the front; files with equal times stay in
        // listing order.
        std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.lastModified() > b.lastModified();
        });
        int64_t deleted = 0;
        // Starts behind the five files to keep: with 7 snapshots, indexes 5 and 6 are removed, and
        // with 5 or fewer the loop does not run. A file that cannot be removed is passed over and
        // not counted.
        for (qsizetype i = 5; i < files.size(); ++i) {
            if (QFile::remove(files[i].filePath())) {
                ++deleted;
                post(QStringLiteral("backup_deleted"),
                    QStringLiteral("Old backup deleted: ") + files[i].filePath(),
                    { { "path", utf8String(files[i].filePath()) } });
            }
        }
        post(QStringLiteral("backup_cleanup_completed"),
            QStringLiteral("Backup cleanup completed, deleted %1 old backups").arg(deleted),
            { { "deleted", deleted } });
    } catch (...) {
        const QString text = causeText();
        post(QStringLiteral("backup_cleanup_failed"),
            QStringLiteral("Backup cleanup failed: ") + text, { { "error", utf8String(text) } });
    }
    co_return;
}

} // namespace velmora
