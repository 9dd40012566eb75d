#pragma once

#include "core/platform/secure_storage.h"
#include "data/services/platform/secure_storage_backup.h"

#include <memory>
#include <optional>

namespace velmora {

// Runs every call of the wrapped secure storage strictly one at a time, in call order, and keeps
// a copy of its data file from which a missing or empty data file is restored before a call and
// after a failed one. UI thread.
class SerializedSecureStorage final : public SecureStorage {
public:
    // No backup when `backup` is empty.
    SerializedSecureStorage(
        std::shared_ptr<SecureStorage> inner, std::optional<SecureStorageBackup> backup);

    Task<std::optional<QString>> read(QString key) override;
    Task<bool> containsKey(QString key) override;
    Task<std::map<QString, QString>> readAll() override;
    Task<void> write(QString key, QString value) override;
    Task<void> remove(QString key) override;
    QString dataFilePath() const override { return m_inner->dataFilePath(); }

    const std::optional<SecureStorageBackup>& backup() const { return m_backup; }

private:
    template<typename T> Task<T> queued(std::function<Task<T>()> operation);
    template<typename T> Task<T> guarded(std::function<Task<T>()> operation, bool changed);
    Task<void> erasing(QString key);

    std::shared_ptr<SecureStorage> m_inner;
    std::optional<SecureStorageBackup> m_backup;
    Task<void> m_tail = Task<void>::ready();
};

// Puts a SerializedSecureStorage (with a backup of the data file) in front of the process's
// secure storage, unless it is one already.
void installSerializedSecureStorage();
// Nothing to bring together on this platform.
Task<void> consolidateSecureStore();

// The name that is only ever asked for, to prove the data file readable before a delete.
inline constexpr const char* kSecureStorageProbeKey = "velmora_key_file_probe";

} // namespace velmora
