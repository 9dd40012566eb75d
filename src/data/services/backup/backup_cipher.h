#pragma once

#include "data/models/backup/backup_manifest.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace velmora {

class CryptoService;

// Argon2id costs of a backup key. New seals always use the standard ones.
struct BackupKdf {
    int64_t memoryKiB = 65536;
    int64_t iterations = 3;
    int64_t parallelism = 4;
    friend bool operator==(const BackupKdf&, const BackupKdf&) = default;
};

// The derivation of a backup key (32 bytes) from a password, a salt and costs; by default the
// crypto service's Argon2id on a background worker.
using BackupKeyDeriver = std::function<Task<QByteArray>(QString, QByteArray, BackupKdf)>;

// The key of one sealed archive. Every value is zlib level 9 under AES-256-GCM with its entry
// path as associated data, laid out as nonce (12) | ciphertext | tag (16). The owner closes it
// on every path; the destructor closes too. UI thread.
class BackupCipher {
public:
    // The password-check marker sealed into every seal, the same for every build.
    static constexpr const char* kMarker = "VELMORA-BACKUP";
    static constexpr const char* kCheckLabel = "manifest.json#check";
    static constexpr qsizetype kMinSealedSize = 28;

    BackupCipher(std::shared_ptr<const CryptoService> crypto, QByteArray key);
    ~BackupCipher();
    BackupCipher(const BackupCipher&) = delete;
    BackupCipher& operator=(const BackupCipher&) = delete;

    // A fresh salt and key for `password` (not empty) and the seal that lets it be checked.
    static Task<std::pair<std::unique_ptr<BackupCipher>, BackupSeal>> create(QString password,
        std::shared_ptr<const CryptoService> crypto, BackupKdf kdf = {},
        BackupKeyDeriver derive = {});
    // The key of a seal. BackupFormatException (damaged) for a seal outside the bounds, before
    // anything is derived; BackupPasswordException for an empty or wrong password.
    static Task<std::unique_ptr<BackupCipher>> unlock(QString password, BackupSeal seal,
        std::shared_ptr<const CryptoService> crypto, BackupKeyDeriver derive = {});

    QByteArray seal(const QString& path, const QByteArray& plaintext) const;
    // BackupFormatException (damaged) for anything that does not open under this path.
    QByteArray open(const QString& path, const QByteArray& sealed) const;

    // Wipes the key; the cipher is useless afterwards.
    void close();
    bool isClosed() const { return m_key.isEmpty(); }

private:
    std::shared_ptr<const CryptoService> m_crypto;
    QByteArray m_key;
};

} // namespace velmora
