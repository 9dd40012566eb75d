#pragma once

#include "core/platform/secure_storage.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace velmora {

class FileKeyStore;

// Secure storage as one JSON object file, owner-only (0600) in an owner-only folder (0700),
// written whole through a temporary file. With a keyring (`keys`) that answers, the file's bytes
// are sealed with a 32-byte key the keyring keeps: made and stored at the first use, and a plain
// file (and its ".bak" copy) found then is sealed in place. Without one the file stays plain,
// protected by file permissions only, until a start that finds a keyring. A sealed file whose key
// the keyring does not give, and a file that is not a JSON object of texts, are reported as
// SecureStorageException and never overwritten. UI thread.
class FileSecureStorage final : public SecureStorage {
public:
    // The file "secure_storage.json" in `folder`.
    explicit FileSecureStorage(QString folder, std::shared_ptr<FileKeyStore> keys = nullptr);
    ~FileSecureStorage() override;
    // The folder "secure_storage" of the application's data location.
    static QString defaultFolder();

    Task<std::optional<QString>> read(QString key) override;
    Task<bool> containsKey(QString key) override;
    Task<std::map<QString, QString>> readAll() override;
    Task<void> write(QString key, QString value) override;
    Task<void> remove(QString key) override;
    QString dataFilePath() const override { return m_file; }

private:
    // Asks the keyring once per process (again after a failure) and seals plain files.
    Task<void> resolveKey();
    Task<void> resolveKeyNow();
    void sealPlainFile(const QString& path) const;
    std::map<QString, QString> load() const;
    void store(const std::map<QString, QString>& entries) const;

    QString m_folder;
    QString m_file;
    std::shared_ptr<FileKeyStore> m_keys;
    bool m_resolved = false;
    std::optional<Task<void>> m_resolving;
    std::optional<QByteArray> m_key;
};

} // namespace velmora
