#pragma once

#include "core/platform/secure_storage.h"

namespace velmora {

// Secure storage as one JSON object file, owner-only (0600) in an owner-only folder (0700),
// written whole through a temporary file. It is protected by file permissions only. A file that
// is not a JSON object of texts is reported as SecureStorageException and never overwritten.
class FileSecureStorage final : public SecureStorage {
public:
    // The file "secure_storage.json" in `folder`.
    explicit FileSecureStorage(QString folder);
    // The folder "secure_storage" of the application's data location.
    static QString defaultFolder();

    Task<std::optional<QString>> read(QString key) override;
    Task<bool> containsKey(QString key) override;
    Task<std::map<QString, QString>> readAll() override;
    Task<void> write(QString key, QString value) override;
    Task<void> remove(QString key) override;
    QString dataFilePath() const override { return m_file; }

private:
    std::map<QString, QString> load() const;
    void store(const std::map<QString, QString>& entries) const;

    QString m_folder;
    QString m_file;
};

} // namespace velmora
