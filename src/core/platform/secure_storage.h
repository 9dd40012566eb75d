#pragma once

#include "core/async/task.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace velmora {

// The operating system's secure key/value storage: all entries of the application in one data
// file. Failures are SecureStorageException. UI thread.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual Task<std::optional<QString>> read(QString key) = 0;
    virtual Task<bool> containsKey(QString key) = 0;
    virtual Task<std::map<QString, QString>> readAll() = 0;
    virtual Task<void> write(QString key, QString value) = 0;
    virtual Task<void> remove(QString key) = 0;
    // The one data file that holds every entry, or empty when the storage keeps none.
    virtual QString dataFilePath() const = 0;

    // The process's secure storage (shared; null until the platform installs one).
    static std::shared_ptr<SecureStorage> instance();
    static void setInstance(std::shared_ptr<SecureStorage> storage);
};

} // namespace velmora
