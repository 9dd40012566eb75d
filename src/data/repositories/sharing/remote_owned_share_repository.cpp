/*
 * Translates between CloudOwnedShare records and rows of user_owned_shares, leaving requests, the
 * owner check and the shaping of failures to share_table. Going out, insertedRow strips the prefix
 * from the play id; coming back, shareOf restores it and turns the sealed columns into base64 text
 * before the record is parsed. The two must stay in step with each other and with the column
 * lists. No rows are kept between calls.
 */
#include "data/repositories/sharing/remote_owned_share_repository.h"

#include "data/repositories/sharing/internal/share_table_support.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"

namespace velmora {

using namespace remote_row_parsing;

namespace {

// Filled by position: name, whole-row columns, summary columns, unique key. The key must be
// spelled as the backend names it in its error message, since insertRow searches the message for
// it. A column missing from the first list never reaches shareOf.
const share_table::Table kOwnedSharesTable { QStringLiteral("user_owned_shares"),
    QStringLiteral("id, user_id, share_id, encrypted_ssk, ssk_nonce, strategy_id, "
                   "encrypted_share_name, share_name_nonce, encrypted_share_key, share_key_nonce, "
                   "last_known_checksum, last_synced_at, created_at, encryption_version"),
    QStringLiteral("id, share_id, last_known_checksum, strategy_id, share_key_nonce"),
    "user_owned_shares_user_id_share_id_key" };

// "7" becomes "strategy_7"; an id that already has the prefix is returned unchanged.
QString withStrategyPrefix(const QString& id)
{
    return id.startsWith(QLatin1String("strategy_")) ? id : QStringLiteral("strategy_") + id;
}

// No value becomes an explicit JSON null, so the column is still named in the row.
Json text(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

Json insertedRow(const CloudOwnedShare& s)
{
    Json row = Json::object();
    row["id"] = s.id.toStdString();
    row["user_id"] = s.userId.toStdString();
    row["share_id"] = s.shareId.toStdString();
    row["encrypted_ssk"] = s.encryptedSsk.toStdString();
    row["ssk_nonce"] = s.sskNonce.toStdString();
    row["strategy_id"] = stripPrefix(s.strategyId, "strategy_").toStdString();
    row["last_known_checksum"] = text(s.lastKnownChecksum);
    row["last_synced_at"]
        = s.lastSyncedAt ? Json(s.lastSyncedAt->toIso8601().toStdString()) : Json(nullptr);
    row["created_at"] = s.createdAt.toIso8601().toStdString();
    row["encryption_version"] = s.encryptionVersion;
    // Without a name both columns are left out of the row; a name without a nonce is sent with a
    // null nonce.
    if (s.encryptedShareName) {
        row["encrypted_share_name"] = s.encryptedShareName->toStdString();
        row["share_name_nonce"] = text(s.shareNameNonce);
    }
    // Key and nonce go up together or not at all: a key without its nonce leaves both columns out.
    // summaryOf relies on this pairing.
    if (s.encryptedShareKey && s.shareKeyNonce) {
        row["encrypted_share_key"] = s.encryptedShareKey->toStdString();
        row["share_key_nonce"] = s.shareKeyNonce->toStdString();
    }
    return row;
}

// The row as the device stored it: sealed columns back to their texts, the play id prefixed.
CloudOwnedShare shareOf(Json row)
{
    // Converted without a null check, unlike the optional columns below. The row is taken by value
    // because it is rewritten in place.
    for (const char* column : { "encrypted_ssk", "ssk_nonce" })
        row[column] = bytesToBase64(row[column]).toStdString();
    row["strategy_id"] = withStrategyPrefix(requiredText(row, "strategy_id")).toStdString();
    // The default Json() is itself null, so a column that is absent and one that holds null are
    // both read as no value.
    if (!row.value("encrypted_share_name", Json()).is_null()) {
        row["encrypted_share_name"] = bytesToBase64(row["encrypted_share_name"]).toStdString();
        if (!row.value("share_name_nonce", Json()).is_null())
            row["share_name_nonce"] = bytesToBase64(row["share_name_nonce"]).toStdString();
    }
    if (!row.value("encrypted_share_key", Json()).is_null()
        && !row.value("share_key_nonce", Json()).is_null()) {
        row["encrypted_share_key"] = bytesToBase64(row["encrypted_share_key"]).toStdString();
        row["share_key_nonce"] = bytesToBase64(row["share_key_nonce"]).toStdString();
    }
    return CloudOwnedShare::fromJson(row);
}

// Whether there is a share key is told from its nonce alone, which insertedRow writes only along
// with the key. The listing can thus leave the sealed key out.
RemoteOwnedShareMetadata summaryOf(const Json& row)
{
    return { .id = requiredText(row, "id"),
        .shareId = requiredText(row, "share_id"),
        .checksum = optionalText(row, "last_known_checksum"),
        .strategyId = withStrategyPrefix(requiredText(row, "strategy_id")),
        .hasShareKey = !row.value("share_key_nonce", Json()).is_null() };
}

// Names just the two columns that change, so an update made from it leaves the rest of the row
// alone.
Json syncColumns(const QString& checksum)
{
    Json values = Json::object();
    values["last_known_checksum"] = checksum.toStdString();
    // The device's own clock, written without a zone as the other devices write it.
    values["last_synced_at"] = DateTime::now().toIso8601().toStdString();
    return values;
}

} // namespace

RemoteOwnedShareRepository::RemoteOwnedShareRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

Task<void> RemoteOwnedShareRepository::uploadOwnedShare(CloudOwnedShare share)
{
    // The user id is passed beside the row for the owner check and comes from the same record, so
    // the two agree. The task refers to m_backend and m_runner, so the repository must outlive it.
    return share_table::insertRow(m_backend, m_runner, kOwnedSharesTable, insertedRow(share),
        share.userId, QStringLiteral("uploadOwnedShare"),
        QStringLiteral("Owned share already exists for user"),
        QStringLiteral("Failed to upload owned share"));
}

Task<std::optional<CloudOwnedShare>> RemoteOwnedShareRepository::fetchOwnedShare(QString id)
{
    // shareOf runs inside fetchRow's try block, so a row that cannot be converted is reported as a
    // failed read.
    return share_table::fetchRow<CloudOwnedShare>(m_backend, m_runner, kOwnedSharesTable,
        std::move(id), QStringLiteral("fetchOwnedShare"),
        QStringLiteral("Failed to fetch owned share"), shareOf);
}

Task<std::vector<RemoteOwnedShareMetadata>> RemoteOwnedShareRepository::fetchOwnedShareMetadata(
    QString userId)
{
    // One row on which summaryOf throws fails the whole listing; no partial result is returned.
    return share_table::fetchSummaries<RemoteOwnedShareMetadata>(m_backend, m_runner,
        kOwnedSharesTable, std::move(userId), QStringLiteral("fetchOwnedShareMetadata"),
        QStringLiteral("Owned share metadata fetch timed out"),
        QStringLiteral("Failed to fetch owned share metadata"), summaryOf);
}

Task<void> RemoteOwnedShareRepository::updateSyncMetadata(QString id, QString checksum)
{
    // Computed once, before the request, and copied into the function: should the runner call it
    // again, the same sync time is written.
    const Json values = syncColumns(checksum);
    return share_table::writeRow(
        m_backend, m_runner, kOwnedSharesTable, std::move(id),
        [values](RestQuery& query) { query.update(values); },
        QStringLiteral("updateOwnedShareSyncMetadata"),
        QStringLiteral("Failed to update sync metadata"));
}

} // namespace velmora
