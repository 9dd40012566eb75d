#pragma once

#include "core/async/task.h"
#include "core/subscription.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/init/migration_types.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class BoxStore;
}

namespace velmora {

class SecureStorage;

struct DataInitializationResult {
    bool success = true;
    std::chrono::microseconds duration { 0 };
    std::optional<MigrationResult> migrationResult;
    std::optional<DataIntegrityReport> integrityReport;
    QString errorMessage;

    static DataInitializationResult successful(std::chrono::microseconds duration,
        std::optional<DataIntegrityReport> report, std::optional<MigrationResult> migration);
    static DataInitializationResult alreadyInitialized();
    // "success", "duration_ms", "migration_result", "integrity_report", "error_message".
    nlohmann::ordered_json toJson() const;
};

struct DataInitializationProgress {
    // "started", "step", "running_migrations", "migration_progress", "completed", "failed".
    QString kind;
    std::optional<QString> message;
    nlohmann::ordered_json details = nlohmann::ordered_json::object();
    DateTime time;
};

// Opens the local store once per process (engine, box adapters, device safe) and prepares it
// (migrations, id migration, integrity check, snapshot clean-up) before the library reads it.
// UI thread.
class DataInitializationService {
public:
    struct Config {
        box_store::BoxStore* engine = nullptr;
        // Holds "velmora_data" (the engine's home) and "migration_backups".
        QString documentsFolder;
        std::shared_ptr<SecureStorage> secureStorage;
    };

    explicit DataInitializationService(Config config);
    virtual ~DataInitializationService() = default;
    // The process-wide service over the engine's instance, the user's documents folder and the
    // process's secure storage.
    static std::shared_ptr<DataInitializationService> instance();

    // Idempotent; concurrent callers share the running open; after a failure the next call
    // starts afresh. Waits without limit while the device safe is locked.
    virtual Task<void> openStorage();
    // Throws StorageException "DATA_INITIALIZATION_FAILED".
    virtual Task<DataInitializationResult> initialize();

    bool isStorageOpen() const { return m_storageOpen; }
    bool isDeviceSafeLocked() const { return m_locked; }
    // Each change of the locked flag.
    Subscription onDeviceSafeLockedChanged(std::function<void(bool)> listener);
    Subscription onProgress(std::function<void(const DataInitializationProgress&)> listener);

    void retryDeviceSafe();
    Task<void> resetDeviceSafe();

    // The opener every local repository uses (the device safe's folder and cipher).
    BoxOpener boxOpener() const;
    QString nativeBoxHome() const;
    box_store::BoxStore& engine() const { return *m_config.engine; }

protected:
    void setDeviceSafeLocked(bool locked);

private:
    Task<void> runOpen();
    void initializeBoxStore();
    Task<void> openDeviceSafe();
    void report(DataInitializationProgress progress);

    Config m_config;
    bool m_initialized = false;
    bool m_storageOpen = false;
    bool m_locked = false;
    std::optional<Completer<void>> m_retryGate;
    std::optional<Task<void>> m_runningOpen;
    struct Listeners;
    std::shared_ptr<Listeners> m_listeners;
};

} // namespace velmora
