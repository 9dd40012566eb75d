#pragma once

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "data/network/executor/repository_runner.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/encrypted_data.h"

#include <QByteArray>
#include <QStringList>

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

// A team's key pair as the team code keeps it: standard base64 of the private key, and the
// public key text exactly as stored for the team.
struct TeamKeypairTexts {
    QString privateKey;
    QString publicKey;
};

// A team's group key: standard base64 of its bytes and its version as decimal text.
struct TeamGskTexts {
    QString gsk;
    QString version;
};

using TeamKeypairMap = OrderedMap<QString, TeamKeypairTexts>;
using TeamGskMap = OrderedMap<QString, TeamGskTexts>;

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
    // clearKeys, then the user's quick-unlock and device-recovery entries; never raises.
    Task<void> fullCleanup();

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

    // Share links: the share key (SSK) is wrapped under a link key that travels only in the
    // link's fragment. Blobs are ciphertext, nonce and tag with nothing between. Encrypt
    // failures are EncryptionException "Failed to encrypt ... for share"; a blob under 28
    // bytes is "Encrypted ... data too short"; envelope errors pass through unchanged.
    QByteArray generateRawSsk() const { return m_crypto->generateKey(); }
    // URL-safe base64 with padding (44 characters for a key).
    static QString encodeShareKeyForUrl(const QByteArray& key);
    // Either base64 alphabet, padded or not; FormatError for any other text.
    static QByteArray decodeShareKeyFromUrl(const QString& text);
    Task<QByteArray> encryptSskForShare(QByteArray ssk, QByteArray linkKey);
    Task<QByteArray> decryptSskFromShare(QByteArray blob, QByteArray linkKey);
    Task<QByteArray> encryptStrategyForShare(QByteArray content, QByteArray ssk);
    Task<QByteArray> decryptStrategyFromShare(QByteArray blob, QByteArray ssk);

    // The cloud copy of the team keys in the user's `user_encryption` row, sealed with the DEK.
    // The given keys are added to the teams the copy holds, not put in their place: a device
    // that lacks some teams' keys (a restore that failed) must not take them from the others.
    // `leftTeams` are taken out of the copy. Does nothing while the DEK is locked, nor when the
    // copy cannot be read. Never raises.
    Task<void> syncTeamKeypairsToCloud(
        TeamKeypairMap keypairs, TeamGskMap gsks, QStringList leftTeams = {});
    // Writes the copy's key pairs and group keys into secure storage in the team code's forms
    // and answers how many key pairs were written. A copy of an unknown version writes nothing.
    // Without the DEK: DekException "Cannot restore team keypairs: DEK not available". On a
    // failure part-way, the pairs already written are indexed before the error is raised, so
    // sign-out still finds them.
    Task<int64_t> restoreTeamKeypairs(QString encryptedTeamKeys, QString teamKeysNonce);
    // Never raises.
    Task<void> clearTeamKeypairsFromCloud();

    const std::shared_ptr<CryptoService>& crypto() const { return m_crypto; }

private:
    QByteArray unwrap(
        const QByteArray& nonce, const QByteArray& encryptedDek, const QByteArray& mek) const;
    QByteArray requireDek(const char* operation, const char* message) const;
    // The signed-in user's id; empty without one.
    QString currentUserId() const;
    SecureStorage& storage() const;
    Task<void> removeQuietly(QString key);
    // Sets both columns of the user's row to `copy`, or to null without one; swallows every error.
    Task<void> writeTeamKeysColumns(std::optional<EncryptedData> copy, QString operation);
    Task<void> indexTeamKeypairs(std::vector<QString> teamIds);
    struct TeamKeysCopy {
        TeamKeypairMap keypairs;
        TeamGskMap gsks;
    };
    // The copy the user's row holds now; one that does not open with the DEK holds nothing for
    // this account. Fails when the row cannot be read.
    Task<TeamKeysCopy> fetchTeamKeysCopy(QString userId);
    Task<QByteArray> sealForShare(const QByteArray& plaintext, const QByteArray& key, bool compress,
        const char* failureMessage) const;
    Task<QByteArray> openShareBlob(QByteArray blob, QByteArray key, int64_t version,
        const char* shortMessage, const char* failureMessage) const;

    std::shared_ptr<CryptoService> m_crypto;
    BackendClient* m_client;
    std::shared_ptr<SecureStorage> m_storage;
    std::optional<QByteArray> m_dek;
};

} // namespace velmora
