/*
 * Reads, inserts and deletes rows of user_received_shares through the share_table helpers, adding
 * only the table's description and the conversion of rows. Sealed columns come back as base64 text
 * before the record is parsed, while an upload sends the record's own JSON as it is. Unlike owned
 * shares, play ids get no prefix added or removed here.
 */
#include "data/repositories/sharing/remote_received_share_repository.h"

#include "data/repositories/sharing/internal/share_table_support.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"

namespace velmora {

using namespace remote_row_parsing;

namespace {

// The summary list holds exactly the columns receivedSummaryOf reads; a new summary field has to
// be added in both places.
const share_table::Table kReceivedSharesTable { QStringLiteral("user_received_shares"),
    QStringLiteral("id, user_id, share_id, encrypted_share_key, share_key_nonce, "
                   "cached_strategy_id, last_known_checksum, last_synced_at, import_type, "
                   "imported_at, created_at, encryption_version"),
    QStringLiteral("id, share_id, last_known_checksum"),
    "user_received_shares_user_id_share_id_key" };

// Both columns are converted without a null check: here the key and its nonce are treated as
// always present, whereas an owned share may lack them.
CloudReceivedShare receivedShareOf(Json row)
{
    for (const char* column : { "encrypted_share_key", "share_key_nonce" })
        row[column] = bytesToBase64(row[column]).toStdString();
    return CloudReceivedShare::fromJson(row);
}

RemoteReceivedShareMetadata receivedSummaryOf(const Json& row)
{
    return { .id = requiredText(row, "id"),
        .shareId = requiredText(row, "share_id"),
        .checksum = optionalText(row, "last_known_checksum") };
}

} // namespace

RemoteReceivedShareRepository::RemoteReceivedShareRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

Task<std::optional<CloudReceivedShare>> RemoteReceivedShareRepository::fetchReceivedShare(
    QString id)
{
    return share_table::fetchRow<CloudReceivedShare>(m_backend, m_runner, kReceivedSharesTable,
        std::move(id), QStringLiteral("fetchReceivedShare"),
        QStringLiteral("Failed to fetch received share"), receivedShareOf);
}

Task<std::vector<RemoteReceivedShareMetadata>>
RemoteReceivedShareRepository::fetchReceivedShareMetadata(QString userId)
{
    // A SyncException met on the way, such as one from the paged read, passes unchanged; other
    // failures are wrapped under the last message.
    return share_table::fetchSummaries<RemoteReceivedShareMetadata>(m_backend, m_runner,
        kReceivedSharesTable, std::move(userId), QStringLiteral("fetchReceivedShareMetadata"),
        QStringLiteral("Received share metadata fetch timed out"),
        QStringLiteral("Failed to fetch received share metadata"), receivedSummaryOf);
}

Task<void> RemoteReceivedShareRepository::uploadReceivedShare(CloudReceivedShare share)
{
    // The owner check looks at share.userId and not into the JSON, so toJson must write that same
    // user id.
    return share_table::insertRow(m_backend, m_runner, kReceivedSharesTable, share.toJson(),
        share.userId, QStringLiteral("uploadReceivedShare"),
        QStringLiteral("Share already imported by user"),
        QStringLiteral("Failed to upload received share"));
}

Task<void> RemoteReceivedShareRepository::deleteReceivedShare(QString id)
{
    // Deleting an id that has no row succeeds, so a repeated delete does no harm. A row still
    // there afterwards fails with "WRITE_REFUSED".
    return share_table::writeRow(
        m_backend, m_runner, kReceivedSharesTable, std::move(id),
        [](RestQuery& query) { query.remove(); }, QStringLiteral("deleteReceivedShare"),
        QStringLiteral("Failed to delete received share"));
}

} // namespace velmora
