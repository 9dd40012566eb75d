#pragma once

#include "core/async/task.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/init/migration_types.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace velmora {

struct MigrationScript {
    QString description;
    std::function<void()> migrate;
    std::function<void()> validate;
};

// Brings the local store from its recorded schema version to kSupportedSchemaVersion with a
// snapshot, per-version validation, history and rollback; checks the data's integrity; prunes
// old snapshots. Every box is opened through the given opener (the device safe's). Snapshots
// hold decrypted boxes: they are written owner-only (0600) into an owner-only (0700) folder.
// UI thread.
class MigrationService {
public:
    struct Hooks {
        std::function<void(const MigrationEvent&)> onMigrationEvent;
        std::function<void(const MigrationProgress&)> onProgress;
    };

    // `documentsFolder` holds "migration_backups".
    MigrationService(BoxOpener opener, QString documentsFolder, Hooks hooks = {});

    // Throws MigrationException.
    Task<MigrationResult> migrateIfNeeded();
    // Throws MigrationException "VALIDATION_FAILED" only for a failure outside the categories.
    Task<DataIntegrityReport> validateDataIntegrity();
    // Never throws.
    Task<void> cleanupOldBackups();
    std::vector<MigrationHistoryEntry> getMigrationHistory();

    QString backupDirectory() const;

private:
    void post(QString type, std::optional<QString> message,
        nlohmann::ordered_json data = nlohmann::ordered_json::object());
    void progress(QString phase, int64_t current, double percentage, QString message);
    void step(const QString& text);
    void validationStep(const QString& text);

    int64_t currentSchemaVersion();
    void setSchemaVersion(int64_t version);
    QString createBackup(int64_t version);
    MigrationResult performChain(int64_t from);
    void attemptRollback(const QString& path, int64_t version);
    void recordHistory(const MigrationHistoryEntry& entry);

    void migrateToVersion1();
    void validateVersion1();
    void migratePlays(int64_t version);
    void validatePlays(int64_t version);

    ValidationResult validateRecords(bool templates);
    ValidationResult validateSettings();
    ValidationResult validateMetadata();

    BoxOpener m_opener;
    QString m_documents;
    Hooks m_hooks;
    std::map<int64_t, MigrationScript> m_scripts;
};

} // namespace velmora
