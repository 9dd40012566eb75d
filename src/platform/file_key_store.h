#pragma once

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace velmora {

// Where the key that seals the secure storage's data file is kept: the desktop's keyring. Only
// FileSecureStorage uses it. UI thread.
class FileKeyStore {
public:
    enum class Status {
        found, // the entry holds a key
        missing, // the keyring answered and holds no entry (a locked keyring answers so too)
        unavailable, // no keyring answered, it refused, or it did not answer in time
    };
    struct Answer {
        Status status = Status::unavailable;
        QByteArray key;
        QString detail; // what the keyring said, for the failure text
    };

    virtual ~FileKeyStore() = default;
    virtual Task<Answer> read() = 0;
    // Whether the keyring now holds `key`.
    virtual Task<bool> write(QByteArray key) = 0;
};

// The Secret Service (or KWallet) through QtKeychain, under the application's own service name
// and entry. A keyring that does not answer within `limit` counts as unavailable.
class KeyringFileKeyStore final : public FileKeyStore {
public:
    static constexpr const char* defaultService = "Velmora";
    static constexpr const char* defaultEntry = "secure_storage_file_key";

    explicit KeyringFileKeyStore(QString service = QString::fromLatin1(defaultService),
        QString entry = QString::fromLatin1(defaultEntry),
        std::chrono::milliseconds limit = std::chrono::seconds(10));

    Task<Answer> read() override;
    Task<bool> write(QByteArray key) override;

private:
    QString m_service;
    QString m_entry;
    std::chrono::milliseconds m_limit;
};

} // namespace velmora
