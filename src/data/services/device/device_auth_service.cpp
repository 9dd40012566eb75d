/*
 * Moves account keys between two devices through a shared database row, with both sides' steps
 * written as coroutines. The trusted side calls createAuthRequest and later approveRequest or
 * rejectRequest; the new side calls submitForApproval and later completeAuthorization, while the
 * two watches report when the row has moved on. The private halves m_tempPair and m_devicePair
 * link the steps of a side, so both calls of one side must reach the same service object. The
 * static functions below convert between key bytes, JSON, base64 and the sealed blob, and hold no
 * state. A step lets its own DeviceAuthorizationException through unchanged and wraps other
 * exceptions with the original as cause.
 */
#include "data/services/device/device_auth_service.h"

#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/platform_errors.h"
#include "core/utf8.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/row_stream.h"
#include "data/services/crypto/encrypted_data.h"
#include "data/services/crypto/key_manager.h"

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

const QString kAuthRequestsTable = QStringLiteral("device_auth_requests");

// Overwrites a secret when the step that holds it ends, whichever way.
class WipeOnExit {
public:
    // Keeps references only, so the crypto service and the bytes must outlive the guard. Declare
    // it right after the bytes it covers: locals are destroyed in reverse order, so the wipe runs
    // while the array still exists, on a throw as well as on a normal return.
    WipeOnExit(const CryptoService& crypto, QByteArray& bytes)
        : m_crypto(crypto)
        , m_bytes(bytes)
    {
    }
    ~WipeOnExit() { m_crypto.secureWipe(m_bytes); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    const CryptoService& m_crypto;
    QByteArray& m_bytes;
};

// Builds a failure the steps detect themselves. The tag lands in authMethod and names the step to
// the caller.
DeviceAuthorizationException ownFailure(const QString& message, const char* tag)
{
    return DeviceAuthorizationException(message, { .authMethod = QString::fromLatin1(tag) });
}

// A failure of another kind inside a step, kept as the cause.
DeviceAuthorizationException wrapped(const char* message, const char* tag)
{
    // Call this only from inside a catch handler, since std::current_exception() is null elsewhere
    // and the cause would be lost.
    return DeviceAuthorizationException(QString::fromLatin1(message),
        { .cause = ErrorCause::of(std::current_exception()),
            .authMethod = QString::fromLatin1(tag) });
}

QString nowUtcText()
{
    return deviceClockNow().toUtc().toIso8601();
}

// Refuses bad base64 as well as a wrong length, so callers can rely on exactly kKeyBytes bytes.
// Error messages carry the label in what, not the key text.
QByteArray decodeKey(const QString& text, const char* what)
{
    const QByteArray key = DeviceAuthService::decodeBase64(text);
    if (key.size() != kKeyBytes)
        throw FormatError(QStringLiteral("%1 is not a 32-byte key").arg(QLatin1String(what)));
    return key;
}

// Turns a null client into an exception before any request is built. Inside a step this StateError
// reaches the caller as the cause of a DeviceAuthorizationException.
BackendClient& requireClient(BackendClient* client)
{
    if (!client)
        throw StateError(QStringLiteral("The backend is not available"));
    return *client;
}

} // namespace

// A null crypto is replaced by a default CryptoService, so m_crypto can be used without a check.
// The client, realtime client and key manager may stay null and are tested where they are needed.
DeviceAuthService::DeviceAuthService(BackendClient* client, RealtimeClient* realtime,
    std::shared_ptr<KeyManager> keys, std::shared_ptr<CryptoService> crypto,
    std::shared_ptr<RequestExecutor> executor)
    : RepositoryRunner(std::move(executor))
    , m_client(client)
    , m_realtime(realtime)
    , m_keys(std::move(keys))
    , m_crypto(crypto ? std::move(crypto) : std::make_shared<CryptoService>())
{
}

DeviceAuthService::~DeviceAuthService()
{
    // A virtual call in a destructor runs this class's own version, not an override, so the two
    // private halves held here are wiped even when a subclass scripts cancelAuthFlow.
    cancelAuthFlow();
}

// An empty string stands for no client or no session; createAuthRequest turns it into "Not
// authenticated".
QString DeviceAuthService::currentUserId() const
{
    if (!m_client || !m_client->auth().currentSession())
        return {};
    return m_client->auth().currentSession()->userId();
}

void DeviceAuthService::dropPair(std::optional<X25519KeyPair>& pair)
{
    // The wipe has to come before the reset, which would otherwise release the private bytes with
    // their content intact. An empty optional is accepted, so dropping twice does no harm.
    if (pair)
        m_crypto->secureWipe(pair->privateKey);
    pair.reset();
}

// May run while a step is suspended on the network. That is why approveRequest and
// completeAuthorization look at their pair again after the fetch.
void DeviceAuthService::cancelAuthFlow()
{
    dropPair(m_tempPair);
    dropPair(m_devicePair);
}

// Both sides reach the same key because X25519 gives one secret for either private half combined
// with the other public half. approveRequest passes the temporary private and new public key,
// completeAuthorization the device private and temporary public key. The hash is built before the
// guard wipes the raw secret.
QByteArray DeviceAuthService::sealingKey(
    const QByteArray& privateKey, const QByteArray& peerPublicKey) const
{
    QByteArray secret = CryptoService::x25519(privateKey, peerPublicKey);
    WipeOnExit wipeSecret(*m_crypto, secret);
    return CryptoService::sha256Hash(secret);
}

// ---- wire forms ----

QByteArray DeviceAuthService::decodeBase64(const QString& text)
{
    // toLatin1 is lossy for characters outside Latin-1, so other than ASCII text is refused before
    // the conversion instead of being altered by it.
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            throw FormatError(QStringLiteral("Not base64 text"));
    }
    const QByteArray ascii = text.toLatin1();
    // Decoding alone is not enough: the bytes are encoded again and compared with the input. The
    // bytes "AB", for instance, encode to "QUI=", so "QUI" without its padding is refused.
    const auto decoded = QByteArray::fromBase64Encoding(
        ascii, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Only the canonical padded form is taken, so one key has one text.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok
        || decoded.decoded.toBase64() != ascii)
        throw FormatError(QStringLiteral("Not base64 text"));
    return decoded.decoded;
}

// Keeps two cases apart: an absent or null column gives nullopt, which the caller may treat as not
// yet filled in, while a number, boolean or nested value throws.
std::optional<QString> DeviceAuthService::rowText(const Json& row, const char* key)
{
    if (!row.is_object())
        throw FormatError(QStringLiteral("A request row is not an object"));
    const auto found = row.find(key);
    if (found == row.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw FormatError(QStringLiteral("The column %1 is not text").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

QByteArray DeviceAuthService::buildKeyPayload(
    const QByteArray& dek, const std::optional<DeviceTeamKeypairs>& teamKeypairs)
{
    // The form chosen here must stay recognisable by length, as readKeyPayload takes 32 bytes for
    // the bare key. The JSON form cannot be that short, because a 32-byte key alone takes 44
    // base64 characters.
    if (!teamKeypairs || teamKeypairs->isEmpty())
        return dek;
    Json pairs = Json::object();
    for (const auto& [teamId, pair] : *teamKeypairs) {
        Json halves = Json::object();
        // The halves are already base64 text and go in as they are; only the DEK is encoded below.
        halves["private"] = utf8String(pair.privateKey);
        halves["public"] = utf8String(pair.publicKey);
        pairs[utf8String(teamId)] = std::move(halves);
    }
    Json payload = Json::object();
    payload["v"] = 2;
    payload["dek"] = dek.toBase64().toStdString();
    payload["team_keypairs"] = std::move(pairs);
    std::string text = payload.dump();
    QByteArray bytes = QByteArray::fromStdString(text);
    std::fill(text.begin(), text.end(), '\0');
    return bytes;
}

DeviceAuthResult DeviceAuthService::readKeyPayload(const QByteArray& plaintext)
{
    // Length decides the form before any parsing, so random key bytes are never read as JSON. The
    // constructor makes a deep copy, which leaves the result independent of the buffer that
    // completeAuthorization wipes.
    if (plaintext.size() == kKeyBytes)
        return DeviceAuthResult { .dek = QByteArray(plaintext.constData(), kKeyBytes) };
    // With exceptions turned off, malformed or empty input yields a discarded value. That is not
    // an object either, so the next check covers both bad syntax and a wrong top-level type.
    const Json payload = Json::parse(plaintext.begin(), plaintext.end(), nullptr, false);
    if (!payload.is_object())
        throw FormatError(QStringLiteral("The key payload is not an object"));
    const std::optional<QString> dekText = rowText(payload, "dek");
    if (!dekText)
        throw FormatError(QStringLiteral("The key payload has no data key"));
    DeviceAuthResult result { .dek = decodeKey(*dekText, "The data key") };
    const auto pairs = payload.find("team_keypairs");
    // Missing or null team pairs are valid and leave a result with the DEK alone.
    if (pairs == payload.end() || pairs->is_null())
        return result;
    if (!pairs->is_object())
        throw FormatError(QStringLiteral("The team key pairs are not an object"));
    for (const auto& [teamId, halves] : pairs->items()) {
        if (!halves.is_object())
            throw FormatError(QStringLiteral("A team key pair is not an object"));
        const std::optional<QString> privateText = rowText(halves, "private");
        const std::optional<QString> publicText = rowText(halves, "public");
        if (!privateText || !publicText)
            throw FormatError(QStringLiteral("A team key pair lacks a half"));
        // These two calls are checks only: their decoded bytes are dropped and the base64 text is
        // what gets stored. One bad half throws and discards the whole result, so a caller cannot
        // receive a partial set of pairs.
        decodeKey(*privateText, "A private team key");
        decodeKey(*publicText, "A public team key");
        result.teamKeypairs.set(QString::fromStdString(teamId),
            DeviceTeamKeypair { .privateKey = *privateText, .publicKey = *publicText });
    }
    return result;
}

DeviceAuthService::SealedParts DeviceAuthService::splitSealedBlob(const QByteArray& blob)
{
    // Exactly 28 bytes pass and give an empty ciphertext. The exception is already a
    // DeviceAuthorizationException, so it leaves completeAuthorization with the tag "decrypt"
    // rather than "complete".
    if (blob.size() < kNonceBytes + kTagBytes)
        throw ownFailure(QStringLiteral("Encrypted DEK data too short"), "decrypt");
    // Nonce and tag are counted from the end. A 60-byte blob gives 60 - 12 - 16 = 32, so bytes 0
    // to 31 are ciphertext, 32 to 43 the nonce and 44 to 59 the tag.
    const qsizetype cipherLength = blob.size() - kNonceBytes - kTagBytes;
    return SealedParts {
        .ciphertext = blob.left(cipherLength),
        .nonce = blob.mid(cipherLength, kNonceBytes),
        .tag = blob.right(kTagBytes),
    };
}

// ---- steps ----

Task<QrAuthPayload> DeviceAuthService::createAuthRequest()
{
    try {
        // A new request replaces the pair of an earlier one, so after a second call only the
        // latest QR payload matches the private half held here.
        dropPair(m_tempPair);
        m_tempPair = m_crypto->generateX25519KeyPair();
        const QString publicText = QString::fromLatin1(m_tempPair->publicKey.toBase64());
        const QString challenge
            = QString::fromLatin1(m_crypto->generateSecureRandom(32).toBase64());
        const QString userId = currentUserId();
        if (userId.isEmpty())
            throw ownFailure(QStringLiteral("Not authenticated"), "create_request");
        // 300 seconds times 1,000,000 makes 300,000,000 microseconds, or five minutes by this
        // device's clock. The row stores the instant in UTC and the payload shows the same instant
        // in local time.
        const DateTime expiresAt
            = deviceClockNow().addMicroseconds(kRequestLifetimeSeconds * 1'000'000);
        Json row = Json::object();
        row["user_id"] = utf8String(userId);
        row["temp_public_key"] = utf8String(publicText);
        row["challenge"] = utf8String(challenge);
        row["status"] = "pending";
        row["expires_at"] = utf8String(expiresAt.toUtc().toIso8601());
        BackendClient* client = &requireClient(m_client);
        Task<Json> inserting = run<Json>(
            [client, row] {
                return client->from(kAuthRequestsTable).insert(row).returning().single();
            },
            QStringLiteral("deviceAuth.createRequest"), { .direction = QStringLiteral("upload") });
        const Json inserted = co_await inserting;
        // The payload takes its request id from the inserted row, which is why the insert asks for
        // the row back. Without an id the new side could not address the request.
        const std::optional<QString> id = rowText(inserted, "id");
        if (!id)
            throw FormatError(QStringLiteral("The inserted request has no id"));
        co_return QrAuthPayload {
            .requestId = *id,
            .tempPublicKey = publicText,
            .expiresAt = expiresAt.toLocal(),
        };
    } catch (const DeviceAuthorizationException&) {
        // Rethrown as is, so the specific message and tag survive; the handler below would bury
        // them as a cause under the general message.
        throw;
    } catch (...) {
        throw wrapped("Failed to create auth request", "create_request");
    }
}

Task<QString> DeviceAuthService::submitForApproval(
    QString requestingDeviceId, QString requestingDeviceName, QString requestId)
{
    try {
        // Submitting again makes a new pair. Keys that were sealed for the earlier public half can
        // no longer be opened afterwards.
        dropPair(m_devicePair);
        m_devicePair = m_crypto->generateX25519KeyPair();
        const QString publicText = QString::fromLatin1(m_devicePair->publicKey.toBase64());
        Json values = Json::object();
        values["requesting_device_id"] = utf8String(requestingDeviceId);
        values["requesting_device_name"] = utf8String(requestingDeviceName);
        values["requesting_device_public_key"] = utf8String(publicText);
        values["status"] = "awaiting_approval";
        BackendClient* client = &requireClient(m_client);
        // returning() matters here: the rows that come back are the only sign that the id matched
        // something.
        Task<RestResult> updating = run<RestResult>(
            [client, values, requestId] {
                return client->from(kAuthRequestsTable)
                    .update(values)
                    .eq(QStringLiteral("id"), utf8String(requestId))
                    .returning()
                    .execute();
            },
            QStringLiteral("deviceAuth.submitForApproval"),
            { .direction = QStringLiteral("upload") });
        const RestResult updated = co_await updating;
        // An id that matches no row changes nothing; waiting on it could never succeed.
        if (!updated.rows.is_array() || updated.rows.empty())
            throw StateError(QStringLiteral("No request matches ") + requestId);
        co_return publicText;
    } catch (const DeviceAuthorizationException&) {
        throw;
    } catch (...) {
        throw wrapped("Failed to submit for approval", "submit");
    }
}

Task<void> DeviceAuthService::approveRequest(
    QString requestId, std::optional<DeviceTeamKeypairs> teamKeypairs)
{
    try {
        // Checked before the fetch so that a call out of order fails without a network round trip.
        if (!m_tempPair)
            throw ownFailure(
                QStringLiteral("Keypair not found. Was createAuthRequest() called?"), "approve");
        BackendClient* client = &requireClient(m_client);
        Task<Json> fetching = run<Json>(
            [client, requestId] {
                return client->from(kAuthRequestsTable)
                    .select()
                    .eq(QStringLiteral("id"), utf8String(requestId))
                    .maybeSingle();
            },
            QStringLiteral("deviceAuth.fetchRequest"));
        const Json row = co_await fetching;
        if (row.is_null())
            throw ownFailure(QStringLiteral("Auth request not found: ") + requestId, "approve");
        const DeviceAuthRequest request = DeviceAuthRequest::fromJson(row);
        // Only a row in this state is ready to be sealed for. A pending row has not been through
        // submitForApproval, and one already approved or rejected is refused here too.
        if (request.status != AuthRequestStatus::awaitingApproval)
            throw ownFailure(QStringLiteral("Request is not awaiting approval (status: ")
                    + toString(request.status) + u')',
                "approve");
        const std::optional<QString> peerText = rowText(row, "requesting_device_public_key");
        if (!peerText)
            throw ownFailure(
                QStringLiteral("New device public key not found in request"), "approve");
        // The fetch suspended this coroutine, and cancelAuthFlow or rejectRequest may have dropped
        // the pair meanwhile. Reading m_tempPair without this second look could touch an empty
        // optional.
        if (!m_tempPair)
            throw ownFailure(
                QStringLiteral("Keypair not found. Was createAuthRequest() called?"), "approve");
        QByteArray key = sealingKey(m_tempPair->privateKey, decodeKey(*peerText, "The new key"));
        // Each secret gets its guard on the line after it is made, so a throw in a later statement
        // still wipes those already created.
        WipeOnExit wipeKey(*m_crypto, key);
        if (!m_keys)
            throw StateError(QStringLiteral("No key manager"));
        QByteArray dek = m_keys->getActiveDek();
        WipeOnExit wipeDek(*m_crypto, dek);
        QByteArray payload = buildKeyPayload(dek, teamKeypairs);
        WipeOnExit wipePayload(*m_crypto, payload);
        const EncryptedData sealed = m_crypto->encryptNow(payload, key, false);
        Json values = Json::object();
        // The new side cuts this blob with splitSealedBlob, so its layout has to remain
        // ciphertext, nonce, tag. The status goes out in the same update, so a row that reads
        // approved through this write also carries the sealed keys.
        values["encrypted_keys"] = sealed.toShareBlob().toBase64().toStdString();
        values["status"] = "approved";
        values["approving_device_id"]
            = row.contains("approving_device_id") ? row["approving_device_id"] : Json(nullptr);
        values["completed_at"] = utf8String(nowUtcText());
        Task<RestResult> updating = run<RestResult>(
            [client, values, requestId] {
                return client->from(kAuthRequestsTable)
                    .update(values)
                    .eq(QStringLiteral("id"), utf8String(requestId))
                    .execute();
            },
            QStringLiteral("deviceAuth.approveRequest"), { .direction = QStringLiteral("upload") });
        co_await updating;
        // Dropped only once the update has gone through. If the write throws, the pair stays and
        // approveRequest can be called again for the same request.
        dropPair(m_tempPair);
    } catch (const DeviceAuthorizationException&) {
        throw;
    } catch (...) {
        throw wrapped("Failed to approve auth request", "approve");
    }
}

Task<DeviceAuthResult> DeviceAuthService::completeAuthorization(
    QString requestId, QString tempPublicKey)
{
    try {
        if (!m_devicePair)
            throw ownFailure(
                QStringLiteral("Keypair not found. Was submitForApproval() called?"), "complete");
        BackendClient* client = &requireClient(m_client);
        Task<Json> fetching = run<Json>(
            [client, requestId] {
                return client->from(kAuthRequestsTable)
                    .select()
                    .eq(QStringLiteral("id"), utf8String(requestId))
                    .maybeSingle();
            },
            QStringLiteral("deviceAuth.fetchApprovedRequest"));
        const Json row = co_await fetching;
        if (row.is_null())
            throw ownFailure(QStringLiteral("Auth request not found: ") + requestId, "complete");
        // The raw text is compared instead of a parsed status, so an unknown value can still be
        // shown in the message; an absent status appears there as "null".
        const QString status = rowText(row, "status").value_or(QStringLiteral("null"));
        if (status != QStringLiteral("approved"))
            throw ownFailure(
                QStringLiteral("Request is not approved (status: ") + status + u')', "complete");
        const std::optional<QString> sealedText = rowText(row, "encrypted_keys");
        if (!sealedText)
            throw ownFailure(
                QStringLiteral("Encrypted keys not found in approved request"), "complete");
        // Looked at again after the suspension, because the pair may have been cancelled while the
        // row was being fetched.
        if (!m_devicePair)
            throw ownFailure(
                QStringLiteral("Keypair not found. Was submitForApproval() called?"), "complete");
        // The peer key comes from the caller's argument, not from temp_public_key in the fetched
        // row. It has to be the tempPublicKey of the payload createAuthRequest returned, or the
        // two sides derive different keys.
        QByteArray key
            = sealingKey(m_devicePair->privateKey, decodeKey(tempPublicKey, "The temporary key"));
        WipeOnExit wipeKey(*m_crypto, key);
        // Bounds the text before it is decoded. 65,536 bytes need 87,384 base64 characters, and
        // the limit works out to 65,536 * 4 / 3 + 4 = 87,385, so a blob of the full size still
        // fits.
        if (sealedText->size() > kMaxSealedBytes * 4 / 3 + 4)
            throw FormatError(QStringLiteral("The sealed keys are too large"));
        const QByteArray blob = decodeBase64(*sealedText);
        const SealedParts parts = splitSealedBlob(blob);
        QByteArray plaintext = m_crypto->decryptNow(
            EncryptedData {
                .ciphertext = parts.ciphertext, .nonce = parts.nonce, .tag = parts.tag },
            key);
        WipeOnExit wipePlaintext(*m_crypto, plaintext);
        // A throw before this point keeps the pair for another try. After decryption it has done
        // its work, so it goes even if readKeyPayload then refuses the content.
        dropPair(m_devicePair);
        co_return readKeyPayload(plaintext);
    } catch (const DeviceAuthorizationException&) {
        throw;
    } catch (...) {
        throw wrapped("Failed to complete authorization", "complete");
    }
}

Task<void> DeviceAuthService::rejectRequest(QString requestId)
{
    try {
        Json values = Json::object();
        values["status"] = "rejected";
        values["completed_at"] = utf8String(nowUtcText());
        BackendClient* client = &requireClient(m_client);
        Task<RestResult> updating = run<RestResult>(
            [client, values, requestId] {
                return client->from(kAuthRequestsTable)
                    .update(values)
                    .eq(QStringLiteral("id"), utf8String(requestId))
                    .execute();
            },
            QStringLiteral("deviceAuth.rejectRequest"), { .direction = QStringLiteral("upload") });
        co_await updating;
        // As in approveRequest, the pair outlives a failed update, so the rejection can be sent
        // again.
        dropPair(m_tempPair);
    } catch (const DeviceAuthorizationException&) {
        throw;
    } catch (...) {
        throw wrapped("Failed to reject auth request", "reject");
    }
}

// ---- watches ----

Subscription DeviceAuthService::watchRows(
    QString requestId, std::function<void(const std::vector<Json>&)> onRows, ErrorListener onError)
{
    // An empty Subscription is the answer when either client is missing: the listeners are not
    // called, and the error listener is not told.
    if (!m_client || !m_realtime)
        return {};
    auto stream = std::make_shared<RowStream>(*m_client, *m_realtime, kAuthRequestsTable,
        QStringLiteral("id"), QStringLiteral("id"), Json(utf8String(requestId)));
    // Held by shared_ptr because the closure below is copied with its captures if its holder needs
    // a copyable callable, and a shared handle keeps one listening subscription behind them.
    auto listening = std::make_shared<Subscription>(
        stream->listen(std::move(onRows), [onError](std::exception_ptr error) {
            if (onError)
                onError(error);
        }));
    // The closure owns the stream, which therefore lives as long as the returned subscription
    // does. Ending it stops the listening first and releases the stream second, so the listener is
    // gone before its source.
    return Subscription([stream, listening]() mutable {
        listening->reset();
        stream.reset();
    });
}

Subscription DeviceAuthService::watchAuthRequest(
    QString requestId, RequestListener onRequest, ErrorListener onError)
{
    // onRequest is called without a test for emptiness and must be set; onError may be empty.
    return watchRows(
        std::move(requestId),
        [onRequest, onError](const std::vector<Json>& rows) {
            if (rows.empty()) {
                onRequest(std::nullopt);
                return;
            }
            std::optional<DeviceAuthRequest> request;
            try {
                // Only the parsing sits inside the try. onRequest runs after it, so an exception
                // from the listener is not mistaken for a bad row. A row that fails to parse is
                // reported and skipped, and the watch goes on.
                request = DeviceAuthRequest::fromJson(rows.front());
            } catch (...) {
                if (onError)
                    onError(std::current_exception());
                return;
            }
            onRequest(request);
        },
        onError);
}

Subscription DeviceAuthService::watchApprovalStatus(
    QString requestId, StatusListener onStatus, ErrorListener onError)
{
    return watchRows(
        std::move(requestId),
        [onStatus, onError](const std::vector<Json>& rows) {
            if (rows.empty()) {
                onStatus(AuthRequestStatus::expired);
                return;
            }
            std::optional<AuthRequestStatus> status;
            try {
                // An exception here leaves status empty on purpose. A column that is not text then
                // takes the same path as an unknown status, and the listener gets one kind of
                // error for both.
                status = authRequestStatusFromStored(
                    rowText(rows.front(), "status").value_or(QString()));
            } catch (...) {
            }
            if (!status) {
                if (onError)
                    onError(std::make_exception_ptr(
                        FormatError(QStringLiteral("A request row without a known status"))));
                return;
            }
            onStatus(*status);
        },
        onError);
}

} // namespace velmora
