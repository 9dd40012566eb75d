#pragma once

#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/encrypted_data.h"
#include "data/services/crypto/key_manager.h"

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "data/services/crypto/team_keypair_index_lock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

class SecureStorage;
class TeamFolderManifest;

// The group key wrapped to one member's public key.
struct WrappedGsk {
    EncryptedData encrypted;
    QByteArray ephemeralPublicKey; // 32 bytes
};

// A group key from the secure store.
struct CachedGsk {
    QByteArray gsk; // 32 bytes
    int64_t version = 1;
};

// What a rotation hands to the backend: the new key and, per user id in the given order, the
// envelope and its ephemeral public key. A member whose wrap failed is in neither map.
struct GskRotationMaterial {
    OrderedMap<QString, QByteArray> ephemeralKeys;
    QByteArray newGsk;
    int64_t newVersion = 0;
    OrderedMap<QString, EncryptedData> wrappedGsks;
};

// The member's X25519 team key pairs ("team_kp_<team id>", listed in "team_kp_index") and the
// cached group keys ("gsk_<team id>") in the secure store, sealed under the user's data key;
// the wrapping of a group key to a member and to an invitation; the sealing of the team name
// and the folder manifest. Stateless apart from the store; every operation reads the data key
// afresh. Keys it derives are wiped when done. UI thread.
class TeamCryptoService {
public:
    static constexpr const char* kMemberWrapLabel = "plovak-grup-kexa";
    static constexpr const char* kInviteLabel = "plovak-grup-vinda";

    // `storage` may be null (no secure store on this device): nothing is found, deletes do
    // nothing, and storing a key fails with SecureStorageException "Secure storage not
    // available".
    TeamCryptoService(std::shared_ptr<CryptoService> crypto, std::shared_ptr<KeyManager> keys,
        std::shared_ptr<SecureStorage> storage);

    // ---- key pairs ----
    Task<X25519KeyPair> generateTeamKeypair() const;
    static QByteArray getTeamPublicKey(const X25519KeyPair& pair) { return pair.publicKey; }
    // StateError "Cannot store team keypair: DEK not available" while the data key is locked;
    // nothing is written then.
    Task<void> storeTeamKeypair(QString teamId, X25519KeyPair pair);
    Task<void> storeTeamKeypairRaw(QString teamId, QString privateBase64, QString publicBase64);
    // None when absent, unreadable, or sealed while the data key is locked. A legacy entry
    // (private key in the clear) is rewritten sealed when the data key is unlocked.
    Task<std::optional<X25519KeyPair>> getStoredTeamKeypair(QString teamId);
    Task<std::optional<TeamKeypairTexts>> getTeamKeypairRaw(QString teamId);
    // Every indexed team whose pair reads; empty without an index.
    Task<TeamKeypairMap> getAllTeamKeypairsRaw();
    Task<void> deleteTeamKeypair(QString teamId);

    // ---- cached group keys ----
    // GskRotationException "DEK not available for GSK caching" ("DEK_UNAVAILABLE") while the
    // data key is locked; "Failed to cache GSK locally: ..." for any other failure.
    Task<void> cacheGskLocally(QString teamId, QByteArray gsk, int64_t version);
    Task<std::optional<CachedGsk>> getCachedGsk(QString teamId);
    Task<TeamGskMap> getAllCachedGsksRaw();
    Task<void> deleteCachedGsk(QString teamId);
    // Sign-out: every indexed team's group key and pair, then the index. Never raises; a failed
    // delete does not stop the others, and the index stays while an entry of it is left.
    Task<void> clearAllTeamKeys();

    // ---- group key wraps ----
    // GskRotationException "Failed to wrap GSK with public key: ..." on any failure, a peer key
    // that is not 32 bytes or of low order included.
    Task<WrappedGsk> wrapGskWithPublicKey(
        QByteArray gsk, QByteArray memberPublicKey, QString teamId) const;
    // GskRotationException "Failed to unwrap GSK with keypair: ..." on any failure.
    Task<QByteArray> unwrapGskWithKeypair(EncryptedData wrapped, X25519KeyPair pair,
        QByteArray ephemeralPublicKey, QString teamId) const;
    Task<GskRotationMaterial> rotateGsk(
        QString teamId, int64_t currentVersion, OrderedMap<QString, QByteArray> publicKeys) const;

    // ---- invitations ----
    static QString hashInviteToken(const QByteArray& token);
    Task<QByteArray> deriveInviteKey(QByteArray token, QString teamId) const;
    Task<EncryptedData> wrapGskForInvite(QByteArray gsk, QByteArray token, QString teamId) const;
    Task<QByteArray> unwrapGskFromInvite(
        EncryptedData wrapped, QByteArray token, QString teamId) const;

    // ---- team name and folder manifest ----
    Task<EncryptedData> encryptTeamName(QString name, QByteArray gsk) const;
    Task<QString> decryptTeamName(EncryptedData data, QByteArray gsk) const;
    Task<EncryptedData> encryptFolderManifest(TeamFolderManifest manifest, QByteArray gsk) const;
    // The canonical manifest stamped with `serverVersion`. FormatError "Folder manifest is not
    // an object" when the plaintext is other JSON.
    Task<TeamFolderManifest> decryptFolderManifest(
        EncryptedData data, QByteArray gsk, int64_t serverVersion) const;

    // The synchronous steps, for work that needs no task.
    WrappedGsk wrapGskNow(
        const QByteArray& gsk, const QByteArray& memberPublicKey, const QString& teamId) const;
    QByteArray unwrapGskNow(const EncryptedData& wrapped, const X25519KeyPair& pair,
        const QByteArray& ephemeralPublicKey, const QString& teamId) const;
    QByteArray deriveInviteKeyNow(const QByteArray& token, const QString& teamId) const;

private:
    Task<std::optional<QString>> readEntry(QString key);
    Task<void> writeEntry(QString key, QString value);
    Task<void> removeEntry(QString key);
    Task<std::optional<TeamKeypairTexts>> readKeypairRaw(QString teamId);
    // The sealed stored form ("v" 2, "public", "enc"); StateError while the data key is locked.
    QString wrapKeypairPayload(const QByteArray& privateKey, const QString& publicBase64) const;
    Task<void> addToKeypairIndex(QString teamId);
    Task<void> removeFromKeypairIndex(QString teamId);
    Task<std::vector<QString>> readIndex();

    std::shared_ptr<CryptoService> m_crypto;
    std::shared_ptr<KeyManager> m_keys;
    std::shared_ptr<SecureStorage> m_storage;
};

} // namespace velmora
