/*
 * Encrypts plays into database rows and decrypts them again, using two layers: a random content
 * key encrypts the encoded play, and the group key encrypts that content key. Sharing and updating
 * both go through seal and then lay its result out as JSON columns. Reading goes the other way,
 * from unwrapDek to openPayload and on to the JSON or encoder format. Re-wrapping touches the
 * outer layer alone. Key buffers are held by a guard that wipes them at scope end.
 */
#include "data/services/team/team_sharing_service.h"

#include "data/models/strategy.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/timeline_frame.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include "core/date_time.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/ids.h"
#include "core/json.h"
#include "data/services/team/internal/sharing_failure.h"

#include <openssl/evp.h>

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// How long the play runs at most, in whole seconds rounded up: the backend caps a view's watch
// time at it.
int64_t playSeconds(const Strategy& strategy)
{
    // Negative durations count as 0. Frames of 1500 and 700 ms sum to 2200, and (2200 + 999) /
    // 1000 gives 3 seconds; a play without frames gives 0.
    int64_t ms = 0;
    for (const TimelineFrame& frame : strategy.frames())
        ms += std::max<int64_t>(0, frame.duration());
    return (ms + 999) / 1000;
}

const QString kStrategyPrefix = QStringLiteral("strategy_");

// Wipes a key when its scope ends, on every path.
class WipedOnExit {
public:
    // Holds references, so the key must be declared before its guard: locals are destroyed in
    // reverse order, and the wipe then runs while the buffer still exists.
    WipedOnExit(const CryptoService& crypto, QByteArray& key)
        : m_crypto(crypto)
        , m_key(key)
    {
    }
    ~WipedOnExit() { m_crypto.secureWipe(m_key); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    const CryptoService& m_crypto;
    QByteArray& m_key;
};

// Standard base64 with padding of `first` then `second`, written straight into the JSON text:
// the whole groups of `first` where they lie, the bytes across the seam through a small buffer.
Json base64Json(QByteArrayView first, QByteArrayView second = {})
{
    // EVP_EncodeBlock pads at the end of each call, so the first call may take only a multiple of
    // 3 bytes, or "=" would appear mid-text. With 32 and 16 bytes, 30 are encoded to 40
    // characters, then the remaining 2 plus 16 to 24 more, 64 in all.
    const qsizetype whole = first.size() - first.size() % 3;
    const qsizetype total = first.size() + second.size();
    // One character more than the base64 length, because EVP_EncodeBlock also writes a terminating
    // zero; the resize at the end drops it.
    std::string text(static_cast<std::size_t>((total + 2) / 3 * 4 + 1), '\0');
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    int written = EVP_EncodeBlock(
        out, reinterpret_cast<const unsigned char*>(first.data()), static_cast<int>(whole));
    QByteArray rest = first.sliced(whole).toByteArray();
    rest.append(second);
    written += EVP_EncodeBlock(out + written, reinterpret_cast<const unsigned char*>(rest.data()),
        static_cast<int>(rest.size()));
    text.resize(static_cast<std::size_t>(written));
    return Json(std::move(text));
}

// The sealed bytes and their tag, as the columns store them.
Json packedText(const EncryptedData& data)
{
    return base64Json(data.ciphertext, data.tag);
}

// Inside a catch block: the failure being handled, as the sharing failure named by `prefix`.
std::exception_ptr sharingFailure(const char* prefix, const QString& teamId)
{
    // Turns the raised exception into a pointer, so that callers can return a failed task instead
    // of throwing.
    try {
        team_internal::raiseSharingFailure(prefix, teamId);
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace

// What one call of seal yields. `plainSize` and `checksum` describe the encoded play before
// encryption; `rowId` stays empty unless requested.
struct TeamSharingService::Sealed {
    EncryptedData wrappedDek;
    EncryptedData payload;
    qsizetype plainSize = 0;
    QString checksum;
    // A new row's id, when asked for.
    QString rowId;
};

TeamSharingService::TeamSharingService(
    std::shared_ptr<CryptoService> crypto, std::shared_ptr<const StrategyEncoderService> encoder)
    : m_crypto(std::move(crypto))
    , m_encoder(std::move(encoder))
{
}

// Taken over the encoder's output, so comparing two checksums tells whether a play changed only as
// long as the encoder gives equal bytes for equal plays.
QString TeamSharingService::contentChecksum(const QByteArray& payload)
{
    return QString::fromLatin1(CryptoService::sha256Hash(payload).toHex());
}

TeamSharingService::Sealed TeamSharingService::seal(
    const QByteArray& gsk, const Strategy& strategy, bool withRowId) const
{
    const QByteArray payload = m_encoder->encodeStrategyForCloudSync(strategy);
    // The content key, both nonces in the order they are used and a new row's id in one draw.
    // The key is read where it was drawn, so that this one copy is all there is to wipe.
    QByteArray random = m_crypto->generateSecureRandom(32 + 12 + 12 + (withRowId ? 16 : 0));
    // Covers the whole draw, including the key that `dek` merely points into, and runs even when
    // an encryption below throws.
    WipedOnExit wipeRandom(*m_crypto, random);
    // fromRawData makes no copy: `random` must stay alive and unmodified while `dek` is in use.
    // The layout is bytes 0-31 key, 32-43 payload nonce, 44-55 wrapping nonce and 56-71 row id, so
    // 72 bytes with an id and 56 without.
    const QByteArray dek = QByteArray::fromRawData(random.constData(), 32);
    Sealed sealed;
    // The two encryptions use different keys and separate nonces. Changing an offset here means
    // changing the drawn size and the other slices with it, as they must not overlap.
    sealed.payload = m_crypto->encryptNowWithNonce(payload, dek, random.sliced(32, 12), true);
    sealed.wrappedDek = m_crypto->encryptNowWithNonce(dek, gsk, random.sliced(44, 12), false);
    sealed.plainSize = payload.size();
    sealed.checksum = contentChecksum(payload);
    if (withRowId)
        sealed.rowId = uuidV4Of(QByteArrayView(random).sliced(56, 16));
    return sealed;
}

// Returns the content key in the clear; the caller has to wipe it, as openPayload and rewrapNow do
// with a WipedOnExit right after the call.
QByteArray TeamSharingService::unwrapDek(const QByteArray& gsk, const TeamStrategy& record) const
{
    const EncryptedData wrapped
        = EncryptedData::unpackBase64(record.wrappedDek(), record.dekWrapNonce(), 1);
    return m_crypto->decryptNow(wrapped, gsk);
}

QByteArray TeamSharingService::openPayload(const QByteArray& gsk, const TeamStrategy& record) const
{
    QByteArray dek = unwrapDek(gsk, record);
    WipedOnExit wipe(*m_crypto, dek);
    const EncryptedData data
        = EncryptedData::unpackBase64(record.encryptedData(), record.dataNonce(), 2);
    // The plain bytes are produced before the guard's destructor runs, so wiping `dek` does not
    // disturb the result.
    return m_crypto->decryptNow(data, dek);
}

Task<Json> TeamSharingService::shareStrategy(const QByteArray& gsk, int64_t gskVersion,
    const QString& sharedBy, const Strategy& strategy, const QString& teamId) const
{
    // Everything that can fail sits inside the try, so a caller sees errors through the returned
    // task, not as an exception from the call itself.
    try {
        const Sealed sealed = seal(gsk, strategy, true);
        QString strategyId = strategy.id();
        // Only a leading prefix is cut: "strategy_42" is stored as "42", while an id without it is
        // stored as it is.
        if (strategyId.startsWith(kStrategyPrefix))
            strategyId.remove(0, kStrategyPrefix.size());
        Json row = Json::object();
        row["id"] = toJson(sealed.rowId);
        row["team_id"] = toJson(teamId);
        row["strategy_id"] = toJson(strategyId);
        row["wrapped_dek"] = packedText(sealed.wrappedDek);
        row["dek_wrap_nonce"] = base64Json(sealed.wrappedDek.nonce);
        row["gsk_version"] = gskVersion;
        row["encrypted_data"] = packedText(sealed.payload);
        row["data_nonce"] = base64Json(sealed.payload.nonce);
        // The size of the encoded play before encryption, not the length of the base64 text in the
        // row.
        row["data_size_bytes"] = static_cast<int64_t>(sealed.plainSize);
        row["content_checksum"] = toJson(sealed.checksum);
        row["play_seconds"] = playSeconds(strategy);
        row["shared_by"] = toJson(sharedBy);
        row["shared_at"] = toJson(DateTime::nowUtc().toIso8601());
        row["status"] = "active";
        return Task<Json>::ready(std::move(row));
    } catch (...) {
        return Task<Json>::failed(
            sharingFailure("Failed to encrypt strategy for sharing: ", teamId));
    }
}

Task<TeamSharingService::Update> TeamSharingService::updateSharedStrategy(const QByteArray& gsk,
    int64_t gskVersion, const QString& previousChecksum, const Strategy& strategy,
    const QString& teamId, const QString& rowId, const QString& updatedBy) const
{
    try {
        const Sealed sealed = seal(gsk, strategy);
        Update update;
        // The checksum of the plain payload is compared because the ciphertext differs on every
        // call, given a fresh key and nonces. The row is filled in even when nothing changed; the
        // caller decides by this flag what to do with it.
        update.contentChanged = previousChecksum.isEmpty() || sealed.checksum != previousChecksum;
        // Carries the row id with content and update columns only. The team, strategy id, sharer,
        // share time and status set by shareStrategy are not part of it.
        Json row = Json::object();
        row["id"] = toJson(rowId);
        row["wrapped_dek"] = packedText(sealed.wrappedDek);
        row["dek_wrap_nonce"] = base64Json(sealed.wrappedDek.nonce);
        row["gsk_version"] = gskVersion;
        row["encrypted_data"] = packedText(sealed.payload);
        row["data_nonce"] = base64Json(sealed.payload.nonce);
        row["content_checksum"] = toJson(sealed.checksum);
        row["play_seconds"] = playSeconds(strategy);
        row["updated_at"] = toJson(DateTime::nowUtc().toIso8601());
        row["updated_by"] = toJson(updatedBy);
        update.row = std::move(row);
        return Task<Update>::ready(std::move(update));
    } catch (...) {
        return Task<Update>::failed(sharingFailure("Failed to update shared strategy: ", teamId));
    }
}

Strategy TeamSharingService::decryptNow(const QByteArray& gsk, const TeamStrategy& record) const
{
    try {
        const QByteArray plain = openPayload(gsk, record);
        // Two payload formats are read: one starting with "{" is parsed as JSON, anything else, an
        // empty payload included, goes to the encoder service. The view passed to the parser
        // borrows from `plain`, which outlives the call.
        if (!plain.isEmpty() && plain.front() == '{')
            return Strategy::fromJson(parseJson(
                std::string_view(plain.constData(), static_cast<std::size_t>(plain.size()))));
        return m_encoder->decodeStrategyFromCloudSync(plain);
    } catch (...) {
        // Has to throw, since nothing is returned on this path.
        team_internal::raiseSharingFailure("Failed to decrypt team strategy: ", record.teamId());
    }
}

// The arguments are taken by value so that the coroutine holds its own copies, whatever happens to
// the caller's.
Task<Strategy> TeamSharingService::decryptTeamStrategy(QByteArray gsk, TeamStrategy record) const
{
    co_return decryptNow(gsk, record);
}

Task<std::optional<QString>> TeamSharingService::decryptStrategyName(
    QByteArray gsk, TeamStrategy record) const
{
    try {
        const QByteArray plain = openPayload(gsk, record);
        if (!plain.isEmpty() && plain.front() == '{') {
            const Json json = parseJson(
                std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())));
            // For JSON the name is read directly, without building a Strategy, so other fields of
            // the play are not examined. A payload that is no object, or has a missing or non-text
            // name, gives none.
            if (!json.is_object())
                co_return std::nullopt;
            const auto name = json.find("name");
            if (name == json.end() || !name->is_string())
                co_return std::nullopt;
            co_return QString::fromStdString(name->get<std::string>());
        }
        // The encoder's format offers no such shortcut here: the whole play is decoded to get its
        // name.
        co_return m_encoder->decodeStrategyFromCloudSync(plain).name();
    } catch (...) {
        co_return std::nullopt;
    }
}

// Moves the content key from the old group key to the new one; the encrypted play is neither read
// nor changed. The result holds no "gsk_version".
Json TeamSharingService::rewrapNow(
    const QByteArray& newGsk, const QByteArray& oldGsk, const TeamStrategy& record) const
{
    QByteArray dek = unwrapDek(oldGsk, record);
    WipedOnExit wipe(*m_crypto, dek);
    const EncryptedData wrapped = m_crypto->encryptNow(dek, newGsk, false);
    Json out = Json::object();
    // Key and nonce belong together: unwrapDek needs both, so storing one without the other leaves
    // the play unreadable.
    out["wrapped_dek"] = toJson(wrapped.packBase64());
    out["dek_wrap_nonce"] = toJson(wrapped.nonceBase64());
    return out;
}

Task<Json> TeamSharingService::rewrapStrategyDek(
    QByteArray newGsk, QByteArray oldGsk, TeamStrategy record) const
{
    // A failure in rewrapNow is thrown inside the coroutine and so reaches the caller through the
    // task, without the sharing prefix the other operations add.
    co_return rewrapNow(newGsk, oldGsk, record);
}

} // namespace velmora
