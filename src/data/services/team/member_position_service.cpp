/*
 * Packs a position assignment into a small JSON payload, encrypts it under the group key and lays
 * the result out as a row, then does the reverse. The sport, the codes and the note travel inside
 * the encrypted payload, while the team and user ids stay in plain columns and are read back from
 * there. Building and opening a row report failures through one shared helper that wraps them as
 * sharing failures. Re-keying works on the opened bytes without parsing them and lets errors
 * through as they come.
 */
#include "data/services/team/member_position_service.h"

#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/encrypted_data.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/platform_errors.h"

namespace velmora {

namespace {

Json payloadOf(const MemberPositionAssignment& assignment)
{
    Json payload = Json::object();
    payload["sport"] = assignment.sport().toStdString();
    Json codes = Json::array();
    for (const QString& code : assignment.positionCodes())
        codes.push_back(code.toStdString());
    payload["position_codes"] = std::move(codes);
    // An empty note is written like a missing one, so the difference between the two does not
    // survive a round trip.
    if (assignment.note() && !assignment.note()->isEmpty())
        payload["note"] = assignment.note()->toStdString();
    return payload;
}

// The ids and the update time come from the row, the rest from the payload. A missing sport reads
// as an empty string and missing or null codes as an empty list, but codes of another type are an
// error.
MemberPositionAssignment assignmentOf(const EncryptedMemberPositions& row, const Json& payload)
{
    if (!payload.is_object())
        throw FormatError(QStringLiteral("The position payload is not an object"));
    MemberPositionAssignment::Fields f;
    f.teamId = row.teamId;
    f.userId = row.userId;
    f.sport = readOptionalString(payload, "sport").value_or(QString());
    const auto codes = payload.find("position_codes");
    if (codes != payload.end() && !codes->is_null()) {
        if (!codes->is_array())
            throw FormatError(QStringLiteral("\"position_codes\" is not a list"));
        for (const Json& code : *codes)
            f.positionCodes.push_back(readString(code, "position code"));
    }
    f.note = readOptionalString(payload, "note");
    f.updatedAt = row.updatedAt;
    return MemberPositionAssignment(std::move(f));
}

// Rethrows the stored exception just to learn its type: a team exception leaves from the inner
// handler, anything else is swallowed there and wrapped below.
[[noreturn]] void sharingFailure(
    const char* prefix, std::exception_ptr error, const QString& teamId)
{
    try {
        std::rethrow_exception(error);
    } catch (const TeamException&) {
        throw;
    } catch (...) {
    }
    const ErrorCause cause = ErrorCause::of(error);
    throw TeamSharingException(QLatin1String(prefix) + cause.text(),
        { .code = QStringLiteral("TEAM_SHARING_FAILED"),
            .cause = cause,
            .teamId = teamId,
            .teamOperation = QStringLiteral("sharing") });
}

} // namespace

// A null argument gets a service of its own, so the methods can use the pointer without a check.
MemberPositionService::MemberPositionService(std::shared_ptr<CryptoService> crypto)
    : m_crypto(crypto ? std::move(crypto) : std::make_shared<CryptoService>())
{
}

Task<Json> MemberPositionService::buildRow(QString actingUserId,
    MemberPositionAssignment assignment, QByteArray gsk, int64_t gskVersion) const
{
    try {
        const std::string text = dumpJson(payloadOf(assignment));
        const EncryptedData sealed
            = m_crypto->encryptNow(QByteArray::fromStdString(text), gsk, false);
        Json row = Json::object();
        row["team_id"] = assignment.teamId().toStdString();
        row["user_id"] = assignment.userId().toStdString();
        row["encrypted_position"] = sealed.packBase64().toStdString();
        row["position_nonce"] = sealed.nonceBase64().toStdString();
        row["gsk_version"] = gskVersion;
        row["assigned_by"] = actingUserId.toStdString();
        co_return row;
    } catch (...) {
        sharingFailure("Failed to encrypt position assignment: ", std::current_exception(),
            assignment.teamId());
    }
}

Task<MemberPositionAssignment> MemberPositionService::decrypt(
    EncryptedMemberPositions row, QByteArray gsk) const
{
    try {
        const EncryptedData sealed
            = EncryptedData::unpackBase64(row.encryptedPosition, row.positionNonce);
        QByteArray plain = m_crypto->decryptNow(sealed, gsk);
        Json payload;
        try {
            payload = parseJson(plain.toStdString());
        } catch (...) {
            // Text that does not parse must not skip the wipe, so it is done here before the error
            // goes on to the outer handler.
            m_crypto->secureWipe(plain);
            throw;
        }
        // Wiped before the payload is interpreted, because assignmentOf throws on a badly shaped
        // one.
        m_crypto->secureWipe(plain);
        co_return assignmentOf(row, payload);
    } catch (...) {
        sharingFailure(
            "Failed to decrypt position assignment: ", std::current_exception(), row.teamId);
    }
}

Task<std::map<QString, QString>> MemberPositionService::reencrypt(
    EncryptedMemberPositions row, QByteArray newGsk, QByteArray oldGsk) const
{
    // Unpacking and opening stand outside the try block: if either throws, there are no opened
    // bytes yet to wipe.
    const EncryptedData sealed
        = EncryptedData::unpackBase64(row.encryptedPosition, row.positionNonce);
    QByteArray plain = m_crypto->decryptNow(sealed, oldGsk);
    EncryptedData resealed;
    try {
        resealed = m_crypto->encryptNow(plain, newGsk, false);
    } catch (...) {
        m_crypto->secureWipe(plain);
        throw;
    }
    m_crypto->secureWipe(plain);
    // The new key version is not part of the result, so the caller has to record it along with
    // these two values.
    co_return std::map<QString, QString> { { QStringLiteral("encrypted_position"),
                                               resealed.packBase64() },
        { QStringLiteral("position_nonce"), resealed.nonceBase64() } };
}

} // namespace velmora
