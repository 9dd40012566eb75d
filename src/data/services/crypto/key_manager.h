#pragma once

#include "core/async/task.h"
#include "data/network/executor/repository_runner.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/encrypted_data.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace velmora {

class BackendClient;
class SecureStorage;

// A wrapped DEK as the key manager hands it out: ciphertext followed by the tag (48 bytes),
// the 12-byte nonce, key version 1.
struct EncryptedDekData {
    QByteArray encryptedDek;
    QByteArray nonce;
    int64_t keyVersion = 1;
};

// Holds the signed-in user's data encryption key (DEK) in memory only and owns every operation
// that creates, wraps, unwraps or uses it. Starts locked; a failed unlock keeps the previous
// state. Every copy it drops is wiped first. Failures are DekException (operation "dek");
// envelope errors pass through unchanged. UI thread.
class KeyManager : public RepositoryRunner {
public:
    KeyManager(std::shared_ptr<CryptoService> crypto, BackendClient* client = nullptr,
        std::shared_ptr<SecureStorage> storage = {},
        std::shared_ptr<RequestExecutor> executor = {});
    ~KeyManager();
    KeyManager(const KeyManager&) = delete;
    KeyManager& operator=(const KeyManager&) = delete;

    // A new DEK, active once wrapped under `mek`.
    Task<EncryptedDekData> generateNewDek(QByteArray mek);
    // Unwraps (ciphertext with tag) under `mek`; the result must be a 32-byte key.
    Task<void> unlockDek(QByteArray nonce, QByteArray encryptedDek, QByteArray mek);
    void setActiveDek(const QByteArray& dek);
    QByteArray getActiveDek() const;
    bool hasActiveDek() const { return m_dek.has_value(); }
    // The active DEK under `newMek`; the active key is unchanged.
    Task<EncryptedDekData> reEncryptDek(QByteArray newMek);
    // Never raises; the lock state is unchanged.
    Task<bool> verifyMekUnlocksDek(QByteArray nonce, QByteArray encryptedDek, QByteArray mek);

    Task<EncryptedData> encryptWithDek(QByteArray plaintext, bool compress = false);
    Task<QByteArray> decryptWithDek(EncryptedData data);
    Task<EncryptedData> encryptBoundWithDek(QByteArray plaintext, QByteArray aad);
    Task<QByteArray> decryptBoundWithDek(EncryptedData data, QByteArray aad);

    void clearKeys();

    // Quick unlock: the MEK kept on this device wrapped under a random convenience key, opened
    // once the platform's biometric prompt has said yes. Entries are per user.
    // SecureStorageException "Failed to set up convenience key" on any failure.
    Task<void> setupConvenienceKey(QByteArray mek);
    // Opens the cached MEK and unlocks the DEK of the account row with it; the MEK is wiped
    // either way. A missing key or cached MEK is a SecureStorageException; unlockDek's
    // DekException passes unchanged; anything else is AuthenticationException "Biometric
    // unlock failed".
    Task<void> unlockWithBiometric(QByteArray dekNonce, QByteArray encryptedDek);
    Task<bool> hasConvenienceKey();
    // Never raises.
    Task<void> clearConvenienceKey();
    Task<void> markConvenienceKeyStale();
    // Whether the stale marker was set; it is removed.
    Task<bool> consumeConvenienceKeyStale();
    Task<void> setBiometricOfferFlag();
    Task<bool> hasBiometricOfferFlag();
    Task<void> clearBiometricOfferFlag();

    // Device recovery: the DEK kept on this device under a fresh device recovery key (DRK),
    // the DRK in the backend's `device_recovery` row of this user and device. Each run makes a
    // new DRK. EncryptionException "Failed to set up device recovery" on any failure.
    Task<void> setupDeviceRecovery(QByteArray dek, QString deviceId);
    // After a password reset: opens the local copy with the backend's DRK, makes it the active
    // DEK, stores it under `newMek` with the new salt's KDF fields and renews the recovery.
    Task<void> recoverDekFromDevice(QString deviceId, QString saltBase64, QByteArray newMek);
    Task<bool> hasDeviceRecovery();
    // Deletes the local half only; never raises.
    Task<void> clearDeviceRecovery();

    const std::shared_ptr<CryptoService>& crypto() const { return m_crypto; }

private:
    QByteArray unwrap(
        const QByteArray& nonce, const QByteArray& encryptedDek, const QByteArray& mek) const;
    QByteArray requireDek(const char* operation, const char* message) const;
    // The signed-in user's id; empty without one.
    QString currentUserId() const;
    SecureStorage& storage() const;
    Task<void> removeQuietly(QString key);

    std::shared_ptr<CryptoService> m_crypto;
    BackendClient* m_client;
    std::shared_ptr<SecureStorage> m_storage;
    std::optional<QByteArray> m_dek;
};

} // namespace velmora
