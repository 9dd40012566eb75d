/*
 * Encrypts message bodies under the group key, opens them for display and re-encrypts them for a
 * new key. Reading and re-keying treat failure in opposite ways: a body that cannot be read
 * becomes a comment without a body, so one bad row does not spoil a list, while re-keying throws
 * so that the caller learns which row did not open. The task versions of both just wrap the
 * immediate ones.
 */
#include "data/services/team/team_comment_service.h"

#include "data/models/team/team_comment_models.h"
#include "data/services/crypto/crypto_service.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/ids.h"
#include "core/json.h"
#include "data/services/team/internal/sharing_failure.h"

#include <QStringDecoder>

namespace velmora {

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

TeamCommentService::TeamCommentService(std::shared_ptr<CryptoService> crypto)
    : m_crypto(std::move(crypto))
{
}

Task<Json> TeamCommentService::buildMessageRow(QString authorId, QString body, QByteArray gsk,
    int64_t gskVersion, QString teamId, QString threadId) const
{
    try {
        const EncryptedData sealed = m_crypto->encryptNow(body.toUtf8(), gsk, false);
        Json row = Json::object();
        // The id is made here, so building the same message twice gives two different rows.
        row["id"] = toJson(randomUuidV4());
        row["thread_id"] = toJson(threadId);
        row["team_id"] = toJson(teamId);
        row["author_id"] = toJson(authorId);
        row["encrypted_body"] = toJson(sealed.packBase64());
        row["body_nonce"] = toJson(sealed.nonceBase64());
        row["gsk_version"] = gskVersion;
        co_return row;
    } catch (...) {
        team_internal::raiseSharingFailure("Failed to encrypt message: ", teamId);
    }
}

// An empty body can mean a deleted message, missing ciphertext or nonce, a key that does not fit,
// or bytes that are not UTF-8. Callers can tell deletion apart by deletedAt; the other cases look
// alike.
TeamComment TeamCommentService::decryptNow(
    const EncryptedTeamComment& row, const QByteArray& gsk) const
{
    std::optional<QString> body;
    if (!row.deletedAt && row.encryptedBody && row.bodyNonce) {
        try {
            QByteArray plain = m_crypto->decryptNow(
                EncryptedData::unpackBase64(*row.encryptedBody, *row.bodyNonce, 1), gsk);
            body = strictUtf8(plain);
            m_crypto->secureWipe(plain);
        } catch (...) {
            // The failure ends here on purpose: the comment still carries its author and times.
            body.reset();
        }
    }
    return TeamComment({ .id = row.id,
        .threadId = row.threadId,
        .teamId = row.teamId,
        .authorId = row.authorId,
        .body = std::move(body),
        .createdAt = row.createdAt,
        .editedAt = row.editedAt,
        .deletedAt = row.deletedAt });
}

Task<TeamComment> TeamCommentService::decrypt(EncryptedTeamComment row, QByteArray gsk) const
{
    co_return decryptNow(row, gsk);
}

Json TeamCommentService::reencryptNow(
    const EncryptedTeamComment& row, const QByteArray& newGsk, const QByteArray& oldGsk) const
{
    // The test is for ciphertext and nonce, not for deletedAt, so a row marked deleted that still
    // holds both is re-keyed like any other.
    if (!row.encryptedBody || !row.bodyNonce) {
        throw TeamSharingException(QStringLiteral("Cannot re-key a deleted message ") + row.id,
            { .code = QStringLiteral("TEAM_SHARING_FAILED"),
                .teamId = row.teamId,
                .teamOperation = QStringLiteral("sharing") });
    }
    // A key that does not fit throws here, before anything is sealed, which lets a caller holding
    // several old keys try the next.
    QByteArray plain = m_crypto->decryptNow(
        EncryptedData::unpackBase64(*row.encryptedBody, *row.bodyNonce, 1), oldGsk);
    std::optional<EncryptedData> sealed;
    try {
        // The opened bytes are sealed again as they are, without the UTF-8 check, so re-keying
        // cannot alter the text.
        sealed = m_crypto->encryptNow(plain, newGsk, false);
    } catch (...) {
        m_crypto->secureWipe(plain);
        throw;
    }
    m_crypto->secureWipe(plain);
    Json out = Json::object();
    // These names differ from the row's own "encrypted_body" and "body_nonce"; the id ties the new
    // values to their message.
    out["id"] = toJson(row.id);
    out["body"] = toJson(sealed->packBase64());
    out["nonce"] = toJson(sealed->nonceBase64());
    return out;
}

Task<Json> TeamCommentService::reencrypt(
    EncryptedTeamComment row, QByteArray newGsk, QByteArray oldGsk) const
{
    co_return reencryptNow(row, newGsk, oldGsk);
}

} // namespace velmora
