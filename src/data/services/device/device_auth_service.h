#pragma once

#include "core/async/task.h"
#include "core/json.h"
#include "core/subscription.h"
#include "data/models/device_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/services/crypto/crypto_service.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class BackendClient;
class KeyManager;
class RealtimeClient;

// Hands the account's data key and team key pairs from a trusted device to a new device of the
// same account through one row of "device_auth_requests". The trusted side inserts the row
// with a temporary X25519 public key; the new side writes its own public key into it; the
// trusted side seals the keys under SHA-256 of the two sides' shared secret and writes the
// sealed blob; the new side opens it. Holds at most one key pair per side, in memory only; the
// pairs and every derived secret are wiped when dropped and never logged. Every failure of a
// step is a DeviceAuthorizationException tagged with the step. UI thread; the clients must
// outlive the service. Virtual so screens' tests can script it.
class DeviceAuthService : public RepositoryRunner {
public:
    static constexpr int64_t kRequestLifetimeSeconds = 300;
    // The most a sealed blob may hold: a DEK and a few hundred team key pairs fit many times.
    static constexpr qsizetype kMaxSealedBytes = 64 * 1024;

    // The parts of a sealed blob: ciphertext, then the 12-byte nonce, then the 16-byte tag.
    struct SealedParts {
        QByteArray ciphertext;
        QByteArray nonce;
        QByteArray tag;
    };

    DeviceAuthService(BackendClient* client, RealtimeClient* realtime,
        std::shared_ptr<KeyManager> keys, std::shared_ptr<CryptoService> crypto,
        std::shared_ptr<RequestExecutor> executor = {});
    virtual ~DeviceAuthService();
    DeviceAuthService(const DeviceAuthService&) = delete;
    DeviceAuthService& operator=(const DeviceAuthService&) = delete;

    // Trusted side: a new pending row and its QR payload (expiry in local time).
    virtual Task<QrAuthPayload> createAuthRequest();
    // New side: a fresh key pair whose public half, this device's id and name and the status
    // awaiting approval go into the row; answers the public half as base64.
    virtual Task<QString> submitForApproval(
        QString requestingDeviceId, QString requestingDeviceName, QString requestId);
    // Trusted side: seals the active DEK (and the team key pairs, when any) for the new side.
    virtual Task<void> approveRequest(
        QString requestId, std::optional<DeviceTeamKeypairs> teamKeypairs);
    // New side: opens the sealed keys of an approved row. Installing them is the caller's.
    virtual Task<DeviceAuthResult> completeAuthorization(QString requestId, QString tempPublicKey);
    virtual Task<void> rejectRequest(QString requestId);
    // Forgets both key pairs; the row is left to run out.
    virtual void cancelAuthFlow();

    // The row as it is now and after every change; nothing when no row matches. Stream errors
    // go to `onError` when given. Without a realtime client nothing is delivered.
    using RequestListener = std::function<void(const std::optional<DeviceAuthRequest>&)>;
    using StatusListener = std::function<void(AuthRequestStatus)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;
    [[nodiscard]] virtual Subscription watchAuthRequest(
        QString requestId, RequestListener onRequest, ErrorListener onError = {});
    // The row's status; a delivery without a row reads as expired.
    [[nodiscard]] virtual Subscription watchApprovalStatus(
        QString requestId, StatusListener onStatus, ErrorListener onError = {});

    bool hasTrustedSidePair() const { return m_tempPair.has_value(); }
    bool hasNewSidePair() const { return m_devicePair.has_value(); }

    // ---- the wire forms (no state; exposed for tests and the fuzz target) ----
    // The bare 32 DEK bytes without team pairs (none or an empty map), else the compact
    // {"v":2,"dek":...,"team_keypairs":{...}} text.
    static QByteArray buildKeyPayload(
        const QByteArray& dek, const std::optional<DeviceTeamKeypairs>& teamKeypairs);
    // Exactly 32 bytes: the bare DEK. Otherwise the JSON object; FormatError unless "dek" and
    // every key half decode to 32 bytes.
    static DeviceAuthResult readKeyPayload(const QByteArray& plaintext);
    // FormatError "Encrypted DEK data too short" under 28 bytes.
    static SealedParts splitSealedBlob(const QByteArray& blob);
    // Standard base64 with padding; FormatError for any other text.
    static QByteArray decodeBase64(const QString& text);
    // The row's value under `key` as text, or nothing when absent or null; FormatError for
    // another kind.
    static std::optional<QString> rowText(const Json& row, const char* key);

private:
    QString currentUserId() const;
    // Drops a key pair, wiping its private half.
    void dropPair(std::optional<X25519KeyPair>& pair);
    QByteArray sealingKey(const QByteArray& privateKey, const QByteArray& peerPublicKey) const;
    Subscription watchRows(QString requestId, std::function<void(const std::vector<Json>&)> onRows,
        ErrorListener onError);

    BackendClient* m_client;
    RealtimeClient* m_realtime;
    std::shared_ptr<KeyManager> m_keys;
    std::shared_ptr<CryptoService> m_crypto;
    std::optional<X25519KeyPair> m_tempPair;
    std::optional<X25519KeyPair> m_devicePair;
};

} // namespace velmora
