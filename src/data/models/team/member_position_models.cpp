/*
 * Writes decrypted position assignments out as JSON, text and a hash, and builds the sealed record
 * from a backend row. Nothing is decrypted here: the payload and nonce are only brought to base64
 * text through pgByteaToBase64.
 */
#include "data/models/team/member_position_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"
#include "data/models/team/pg_bytea.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

Json MemberPositionAssignment::toJson() const
{
    return ObjectWriter(6)
        .add("teamId", jsonText(m.teamId))
        .add("userId", jsonText(m.userId))
        .add("sport", jsonText(m.sport))
        .add("positionCodes", jsonStringList(m.positionCodes))
        .add("note", jsonOptionalText(m.note))
        .add("updatedAt", jsonOptionalDateTime(m.updatedAt))
        .take();
}

std::size_t MemberPositionAssignment::hash() const
{
    return hashRecord("MemberPositionAssignment", m.teamId, m.userId, m.sport, m.positionCodes,
        m.note, m.updatedAt);
}

QString MemberPositionAssignment::toString() const
{
    return TextForm("MemberPositionAssignment")
        .field("teamId", m.teamId)
        .field("userId", m.userId)
        .field("sport", m.sport)
        .field("positionCodes", m.positionCodes)
        .field("note", m.note)
        .field("updatedAt", m.updatedAt)
        .text();
}

// Columns are checked in statement order, so a row with several faults throws for the first: a bad
// byte column is reported before a bad "gsk_version". "assigned_by" is read only for its type
// check and the value is dropped.
EncryptedMemberPositions EncryptedMemberPositions::fromSupabase(const Json& row)
{
    expectRecordObject(row, "EncryptedMemberPositions");
    EncryptedMemberPositions out;
    out.teamId = requiredString(row, "team_id");
    out.userId = requiredString(row, "user_id");
    // An absent column is handed on as a JSON null, so it fails with "Unexpected BYTEA type: Null"
    // instead of leaving an empty payload.
    const Json* sealed = member(row, "encrypted_position");
    out.encryptedPosition = pgByteaToBase64(sealed ? *sealed : Json());
    const Json* nonce = member(row, "position_nonce");
    out.positionNonce = pgByteaToBase64(nonce ? *nonce : Json());
    const Json& version = required(row, "gsk_version");
    // Fractional numbers are refused before get, which would cut 3.7 down to 3; even 3.0 is parsed
    // as a float and throws.
    if (!version.is_number_integer() && !version.is_number_unsigned())
        throw FormatError(QStringLiteral("\"gsk_version\" must be an integer"));
    out.gskVersion = version.get<int64_t>();
    (void)readOptionalString(row, "assigned_by");
    out.updatedAt = optionalDateTime(row, "updated_at");
    return out;
}

} // namespace velmora
