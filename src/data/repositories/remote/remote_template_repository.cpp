/*
 * Serves the cloud table "templates" by describing it once, as a TableTraits value, and handing
 * nearly all work to a TableRecords built from that description. Single reads, uploads, updates
 * and soft deletes go straight to that object. The listing is split: fetchPage makes the request
 * for one page, while TableRecords decides which pages to ask for. Restore and hard delete take
 * another path, through procedureOrTable with the repository's own client and runner, so they
 * check the online state themselves.
 */
#include "data/repositories/remote/remote_template_repository.h"

#include "data/repositories/remote/internal/table_records.h"

#include <chrono>

namespace velmora {

using namespace remote_row_parsing;
using namespace remote_table;
using namespace std::chrono_literals;

namespace {

const QString kTemplatesTable = QStringLiteral("templates");
const QString kTemplateMetadataColumns = QStringLiteral("id, user_id, version, last_modified_at, "
                                                        "last_modified_by_device, checksum, "
                                                        "data_size_bytes, deleted_at, status");
// The columns of a single metadata read plus updated_at, the column the pages are ordered by.
const QString kTemplatePageColumns
    = QStringLiteral("id, user_id, version, last_modified_at, updated_at, "
                     "last_modified_by_device, checksum, data_size_bytes, "
                     "deleted_at, status");
// Limits one attempt at one page, not the whole listing.
constexpr auto kTemplatePageTimeout = 30000ms;

// Keeps an id that already has either prefix, so applying it twice changes nothing: "7" becomes
// "template_7", while "template_7" and "strategy_7" stay as they are.
QString addTemplatePrefix(const QString& id)
{
    if (id.startsWith(QLatin1String("strategy_")) || id.startsWith(QLatin1String("template_")))
        return id;
    return QStringLiteral("template_") + id;
}

SyncItemIds templateIdsOf(const std::optional<QString>& id)
{
    return remote_table::idsOf(IdKind::templateItem, id);
}

RemoteTemplateMetadata templateMetadataOf(const Json& row)
{
    return rowMetadataOf<RemoteTemplateMetadata>(row, addTemplatePrefix);
}

// Everything TableRecords needs to know about this table. The designated initialisers must stay in
// the order in which TableTraits declares its fields, or the code no longer compiles.
TableTraits<RemoteTemplateMetadata> templateTraits()
{
    return { .table = kTemplatesTable,
        .idKind = IdKind::templateItem,
        .kind = QStringLiteral("template"),
        .metadataColumns = kTemplateMetadataColumns,
        .metadataLabel = QStringLiteral("fetchTemplateMetadata"),
        .fullReadLabel = QStringLiteral("fetchTemplate"),
        .uploadLabel = QStringLiteral("uploadTemplate"),
        .updateLabel = QStringLiteral("updateTemplate"),
        .softDeleteLabel = QStringLiteral("softDeleteTemplate"),
        .cloudId = stripIdPrefix,
        .localId = addTemplatePrefix,
        .metadataOf = templateMetadataOf,
        .groupColumn = "group_id",
        .groupValue = asGiven,
        .insertsStatus = true,
        .sendsCreatedAt = true,
        .requiresCreatedAt = false,
        .comparesAtEqualVersion = true };
}

// One page of the user's rows. Filter and user id are taken by value because a coroutine keeps its
// parameters across the suspension; the client is a bare pointer and must outlive the task.
Task<Json> fetchPage(const BackendClient* client, RowFilter filter, int64_t from, QString userId)
{
    RestQuery query = client->from(kTemplatesTable);
    query.select(kTemplatePageColumns).eq(QStringLiteral("user_id"), userId.toStdString());
    filter.applyTo(query);
    // Newest update first, with the id settling ties: without it, rows of equal updated_at could
    // change places between two requests and be met twice or not at all. Both ends of the range
    // count, hence the -1: from 200 asks for rows 200 to 399.
    query.order(QStringLiteral("updated_at"), false)
        .order(QStringLiteral("id"), true)
        .range(from, from + RemoteTemplateRepository::pageSize - 1);
    const RestResult result = co_await query.execute();
    co_return result.rows.is_array() ? result.rows : Json::array();
}

} // namespace

// The members are initialised in the order the header declares them, so m_backend and m_runner
// take their copies before m_records moves the arguments away. Declaring m_records first would
// leave the other two with moved-from values.
RemoteTemplateRepository::RemoteTemplateRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(backend)
    , m_runner(executor)
    , m_records(std::make_unique<TableRecords<RemoteTemplateMetadata>>(
          templateTraits(), std::move(backend), std::move(executor)))
{
}

// Defined here and not in the header, where TableRecords is only declared: unique_ptr needs the
// complete type to delete it.
RemoteTemplateRepository::~RemoteTemplateRepository() = default;

Task<std::optional<RemoteTemplateMetadata>> RemoteTemplateRepository::fetchMetadata(
    QString templateId)
{
    return m_records->fetchMetadata(templateId);
}

Task<std::vector<RemoteTemplateMetadata>> RemoteTemplateRepository::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    // Built once and copied into the page function with the client and user id, so every page is
    // asked for with the same filter. The copies matter because this method returns its task
    // without awaiting it, and its locals are gone when later pages are requested.
    const RowFilter filter = RowFilter::forSync(since);
    const BackendClient* client = m_backend.client;
    return m_records->fetchMetadataSince(
        pageSize,
        [client, filter, userId](int64_t from) { return fetchPage(client, filter, from, userId); },
        [](int64_t page) {
            return QStringLiteral("fetchTemplateMetadataSince page ") + QString::number(page);
        },
        RunOptions { .perAttemptTimeout = kTemplatePageTimeout,
            .timeoutMessage = QStringLiteral("Template metadata fetch timed out") });
}

Task<std::optional<EncryptedTemplateData>> RemoteTemplateRepository::fetchTemplate(
    QString templateId)
{
    // Awaits here, unlike the other reads, because the shared row fields still have to be turned
    // into the template type.
    const std::optional<EncryptedRowFields> row = co_await m_records->fetchRow(templateId);
    if (!row)
        co_return std::nullopt;
    co_return rowAs<EncryptedTemplateData>(*row);
}

Task<QString> RemoteTemplateRepository::uploadTemplate(
    EncryptedTemplateData record, std::optional<QString> groupId)
{
    return m_records->upload(record, groupId);
}

Task<QString> RemoteTemplateRepository::updateTemplate(
    EncryptedTemplateData record, std::optional<QString> groupId)
{
    return m_records->update(record, groupId);
}

Task<void> RemoteTemplateRepository::softDelete(QString templateId, QString deviceId)
{
    return m_records->softDeleteRead(templateId, deviceId);
}

Task<void> RemoteTemplateRepository::restoreTemplate(QString templateId)
{
    // Checked here because procedureOrTable is given only the client and the runner, not the
    // backend that knows the online state.
    m_backend.ensureOnline();
    Task<void> restoring
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(templateId).toStdString(),
            { kTemplatesTable, QStringLiteral("restore_template"), "p_template_id", false,
                QStringLiteral("restoreTemplate"), "restoreTemplate",
                QStringLiteral("Failed to restore template"), templateIdsOf(templateId) });
    co_await restoring;
}

Task<void> RemoteTemplateRepository::hardDelete(QString templateId)
{
    m_backend.ensureOnline();
    Task<void> deleting
        = procedureOrTable(m_backend.client, &m_runner, stripIdPrefix(templateId).toStdString(),
            { kTemplatesTable, QStringLiteral("permanent_delete_template"), "p_template_id", true,
                QStringLiteral("hardDeleteTemplate"), "hardDelete",
                QStringLiteral("Failed to hard delete template"), templateIdsOf(templateId) });
    co_await deleting;
}

} // namespace velmora
