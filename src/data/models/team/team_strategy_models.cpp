/*
 * Reads a shared play from its backend row and writes it out again as a JSON map, a hash and a
 * debug text. The row has snake_case columns and the map camelCase keys, so the output of toJson
 * does not fit fromSupabase. Nothing is decrypted on the way: the sealed columns only change their
 * text form to base64, and key, payload and nonces stay sealed or encoded strings.
 */
#include "data/models/team/team_strategy_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"
#include "data/models/team/pg_bytea.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

namespace {

// An absent column is passed on as a null Json, so it ends in the ArgumentError of pgByteaToBase64
// just like a null one, not in the FormatError of the other required columns.
QString bytes(const Json& row, const char* column)
{
    const Json* value = member(row, column);
    return pgByteaToBase64(value ? *value : Json());
}

} // namespace

// Only the folder can change, so ciphertext, nonces, wrapped key and checksum always stay together
// as they were read. A given none is a real value here and moves the play to the top level.
// updatedAt and updatedBy keep their old values.
TeamStrategy TeamStrategy::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.folderId, c.folderId);
    return TeamStrategy(std::move(f));
}

TeamStrategy TeamStrategy::fromSupabase(const Json& row)
{
    expectRecordObject(row, "TeamStrategy");
    Fields f;
    f.id = requiredString(row, "id");
    f.teamId = requiredString(row, "team_id");
    f.strategyId = readOptionalString(row, "strategy_id");
    f.wrappedDek = bytes(row, "wrapped_dek");
    f.dekWrapNonce = bytes(row, "dek_wrap_nonce");
    const Json& version = required(row, "gsk_version");
    // Checked before get, which would turn a fraction such as 2.5 into 2 without complaint. Text
    // such as "2" is refused too.
    if (!version.is_number_integer() && !version.is_number_unsigned())
        throw FormatError(QStringLiteral("\"gsk_version\" must be an integer"));
    f.gskVersion = version.get<int64_t>();
    f.encryptedData = bytes(row, "encrypted_data");
    f.dataNonce = bytes(row, "data_nonce");
    f.contentChecksum = requiredString(row, "content_checksum");
    f.sharedBy = readOptionalString(row, "shared_by");
    f.sharedAt = requiredDateTime(row, "shared_at");
    // The status is read leniently, unlike the required columns: "archived" gives archived, while
    // a missing value, a number or an unknown name such as "paused" gives active.
    const Json* status = presentMember(row, "status");
    f.status = status && status->is_string()
        ? enumFromName<TeamStrategyStatus>(readString(*status, "status"))
              .value_or(TeamStrategyStatus::active)
        : TeamStrategyStatus::active;
    f.updatedAt = optionalDateTime(row, "updated_at");
    f.updatedBy = readOptionalString(row, "updated_by");
    f.folderId = readOptionalString(row, "folder_id");
    return TeamStrategy(std::move(f));
}

Json TeamStrategy::toJson() const
{
    // 15 is the number of entries added below and changes with them.
    return ObjectWriter(15)
        .add("id", jsonText(m.id))
        .add("teamId", jsonText(m.teamId))
        .add("strategyId", jsonOptionalText(m.strategyId))
        .add("wrappedDek", jsonText(m.wrappedDek))
        .add("dekWrapNonce", jsonText(m.dekWrapNonce))
        .add("gskVersion", m.gskVersion)
        .add("encryptedData", jsonText(m.encryptedData))
        .add("dataNonce", jsonText(m.dataNonce))
        .add("contentChecksum", jsonText(m.contentChecksum))
        .add("sharedBy", jsonOptionalText(m.sharedBy))
        .add("sharedAt", jsonDateTime(m.sharedAt))
        .add("status", jsonText(enumName(m.status)))
        .add("updatedAt", jsonOptionalDateTime(m.updatedAt))
        .add("updatedBy", jsonOptionalText(m.updatedBy))
        .add("folderId", jsonOptionalText(m.folderId))
        .take();
}

// Takes every field that operator== compares, so equal objects hash alike.
std::size_t TeamStrategy::hash() const
{
    return hashRecord("TeamStrategy", m.id, m.teamId, m.strategyId, m.wrappedDek, m.dekWrapNonce,
        m.gskVersion, m.encryptedData, m.dataNonce, m.contentChecksum, m.sharedBy, m.sharedAt,
        m.status, m.updatedAt, m.updatedBy, m.folderId);
}

QString TeamStrategy::toString() const
{
    return TextForm("TeamStrategy")
        .field("id", m.id)
        .field("teamId", m.teamId)
        .field("strategyId", m.strategyId)
        .field("wrappedDek", m.wrappedDek)
        .field("dekWrapNonce", m.dekWrapNonce)
        .field("gskVersion", m.gskVersion)
        .field("encryptedData", m.encryptedData)
        .field("dataNonce", m.dataNonce)
        .field("contentChecksum", m.contentChecksum)
        .field("sharedBy", m.sharedBy)
        .field("sharedAt", m.sharedAt)
        .field("status", m.status)
        .field("updatedAt", m.updatedAt)
        .field("updatedBy", m.updatedBy)
        .field("folderId", m.folderId)
        .text();
}

} // namespace velmora
