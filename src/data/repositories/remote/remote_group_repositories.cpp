/*
 * Reads and writes the encrypted folder rows of two sync tables, strategy groups and template
 * groups, through one shared implementation. FolderTable holds the logic and works on plain base
 * records, while the RemoteFolderRepository templates only convert its results to each kind's own
 * types. Reads, uploads and updates go through TableRecords, which does the version checks; soft
 * delete, restore and hard delete go through simpleWrite, which writes by id alone. A
 * FolderTableNames constant gives each table its name, call labels and message texts.
 */
#include "data/repositories/remote/remote_group_repositories.h"

#include "data/repositories/remote/internal/table_records.h"

namespace velmora {

using namespace remote_row_parsing;

namespace remote_table {

namespace {

// Used by both the single-row and the paged read, so it has to name each column that
// folderMetadataOf and readSyncColumns take from a row. Size and status are not selected, which is
// why folders cannot use rowMetadataOf: that one requires data_size_bytes.
const QString kFolderMetadataColumns
    = QStringLiteral("id, user_id, parent_group_id, version, "
                     "last_modified_at, updated_at, "
                     "last_modified_by_device, checksum, created_at, "
                     "deleted_at");

RemoteFolderRowFields folderMetadataOf(const Json& row)
{
    RemoteFolderRowFields m;
    m.id = requiredText(row, "id");
    readSyncColumns(row, m);
    m.parentGroupId = optionalText(row, "parent_group_id");
    m.createdAt = requiredTimestamp(row, "created_at");
    return m;
}

// The parameters are taken by value because the coroutine still needs them after the calling
// lambda has returned. The client is a bare pointer and must outlive the read.
Task<Json> fetchPage(
    const BackendClient* client, QString table, RowFilter filter, int64_t from, QString userId)
{
    RestQuery query = client->from(table);
    query.select(kFolderMetadataColumns).eq(QStringLiteral("user_id"), userId.toStdString());
    filter.applyTo(query);
    // The id settles the order of rows with equal updated_at, so a page border cannot fall
    // differently between two calls. The range includes both ends, hence the minus one: with a
    // page size of 100, from = 200 asks for rows 200 to 299.
    query.order(QStringLiteral("updated_at"), false)
        .order(QStringLiteral("id"), true)
        .range(from, from + FolderTable::pageSize - 1);
    const RestResult result = co_await query.execute();
    // An answer that is no array counts as an empty page, and a short page ends the paged read.
    co_return result.rows.is_array() ? result.rows : Json::array();
}

TableTraits<RemoteFolderRowFields> folderTraits(const FolderTableNames& names)
{
    // Folder ids are stored unchanged, so both id conversions are asGiven. With
    // comparesAtEqualVersion off, updating v5 over a live cloud v5 writes nothing and returns the
    // cloud's checksum; a cloud v6 is a conflict, and a cloud v4 is overwritten only while it is
    // still v4.
    return { .table = QString::fromLatin1(names.table),
        .idKind = names.idKind,
        .kind = QString::fromLatin1(names.kind),
        .metadataColumns = kFolderMetadataColumns,
        .metadataLabel = QString::fromLatin1(names.metadataLabel),
        .fullReadLabel = QString::fromLatin1(names.fullReadLabel),
        .uploadLabel = QString::fromLatin1(names.uploadLabel),
        .updateLabel = QString::fromLatin1(names.updateLabel),
        .softDeleteLabel = QString::fromLatin1(names.softDeleteLabel),
        .cloudId = asGiven,
        .localId = asGiven,
        .metadataOf = folderMetadataOf,
        .groupColumn = "parent_group_id",
        .groupValue = asGiven,
        .insertsStatus = true,
        .sendsCreatedAt = false,
        .requiresCreatedAt = true,
        .comparesAtEqualVersion = false };
}

} // namespace

// m_backend and m_runner copy their arguments and m_records then moves from them, so m_records
// must stay declared after both. The two runners share one executor.
FolderTable::FolderTable(
    FolderTableNames names, RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_names(names)
    , m_backend(backend)
    , m_runner(executor)
    , m_records(std::make_unique<TableRecords<RemoteFolderRowFields>>(
          folderTraits(names), std::move(backend), std::move(executor)))
{
}

// Defined here because destroying the unique_ptr needs the complete TableRecords type.
FolderTable::~FolderTable() = default;

SyncItemIds FolderTable::ids(const std::optional<QString>& id) const
{
    return idsOf(m_names.idKind, id);
}

// Fills %1 with the table's kind: "Failed to restore %1" becomes "Failed to restore strategy
// group".
QString FolderTable::message(const char* text) const
{
    return QString::fromLatin1(text).arg(QLatin1String(m_names.kind));
}

Task<std::optional<RemoteFolderRowFields>> FolderTable::fetchMetadata(QString groupId)
{
    return m_records->fetchMetadata(groupId);
}

Task<std::vector<RemoteFolderRowFields>> FolderTable::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    // Built once before paging, so all pages share the same lower time limit.
    const RowFilter filter = RowFilter::forSync(since);
    const BackendClient* client = m_backend.client;
    const QString table = QString::fromLatin1(m_names.table);
    const QString label = QString::fromLatin1(m_names.sinceLabel);
    return m_records->fetchMetadataSince(
        pageSize,
        [client, table, filter, userId](
            int64_t from) { return fetchPage(client, table, filter, from, userId); },
        [label](int64_t) { return label; },
        RunOptions { .timeoutMessage = QString::fromLatin1(m_names.timeoutMessage) });
}

Task<std::optional<EncryptedRowFields>> FolderTable::fetchGroup(QString groupId)
{
    return m_records->fetchRow(groupId);
}

// Returns the record's id, whereas update returns the checksum the cloud holds afterwards. An
// absent or empty parentId is stored as null.
Task<QString> FolderTable::upload(EncryptedRowFields record, std::optional<QString> parentId)
{
    return m_records->upload(record, parentId);
}

Task<QString> FolderTable::update(EncryptedRowFields record, std::optional<QString> parentId)
{
    return m_records->update(record, parentId);
}

// Neither reads the row first nor compares versions. `values` is ignored when removeRow is set.
// `label` and `operation` are kept as pointers across the suspension, so they must point to text
// that outlives the task, such as literals.
Task<void> FolderTable::simpleWrite(QString groupId, Json values, bool removeRow, const char* label,
    const char* operation, QString text)
{
    // Outside the try, so an offline failure reaches the caller without being mapped by
    // rethrowWrite.
    m_backend.ensureOnline();
    std::exception_ptr failure;
    try {
        const BackendClient* client = m_backend.client;
        const QString table = QString::fromLatin1(m_names.table);
        const std::string id = groupId.toStdString();
        // The lambda owns copies of what it needs and builds a new query on each run, so a
        // repeated attempt does not reuse a spent one.
        Task<RestResult> pending6 = m_runner.run<RestResult>(
            [client, table, values, id, removeRow]() {
                RestQuery query = client->from(table);
                if (removeRow)
                    query.remove();
                else
                    query.update(values);
                // Applies to both branches: without this filter the delete or update would not be
                // limited to one row.
                return query.eq("id", id).execute();
            },
            QString::fromLatin1(label), RunOptions { .direction = QStringLiteral("upload") });
        co_await pending6;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrite(failure, operation, text, ids(groupId), false);
}

Task<void> FolderTable::softDelete(QString groupId, QString deviceId)
{
    // The deletion mark is made once, at the call, so repeated attempts send the same values.
    // Marking a row that is already deleted replaces its earlier mark.
    return simpleWrite(groupId, deletionMark(deviceId), false, m_names.softDeleteLabel,
        "softDelete", message("Failed to soft delete %1"));
}

Task<void> FolderTable::restore(QString groupId)
{
    return simpleWrite(groupId, clearedDeletion(), false, m_names.restoreLabel,
        m_names.restoreOperation, message("Failed to restore %1"));
}

Task<void> FolderTable::hardDelete(QString groupId)
{
    return simpleWrite(groupId, Json(), true, m_names.hardDeleteLabel, "hardDelete",
        message("Failed to hard delete %1"));
}

} // namespace remote_table

namespace {

using remote_table::FolderTableNames;
using remote_table::IdKind;

// Filled by position, and nearly all entries are strings, so two swapped ones would still compile.
// The upload and update labels also serve as the operation named in a backend refusal.
constexpr FolderTableNames kStrategyGroups { "strategy_groups", "strategy group",
    IdKind::strategyGroup, "fetchGroupMetadata", "fetchGroupMetadataSince", "fetchStrategyGroup",
    "uploadStrategyGroup", "updateStrategyGroup", "softDeleteGroup", "restoreGroup",
    "restoreStrategyGroup", "hardDeleteGroup", "Strategy group metadata fetch timed out" };

constexpr FolderTableNames kTemplateGroups { "template_groups", "template group",
    IdKind::templateGroup, "fetchTemplateGroupMetadata", "fetchTemplateGroupMetadataSince",
    "fetchTemplateGroup", "uploadTemplateGroup", "updateTemplateGroup", "softDeleteTemplateGroup",
    "restoreTemplateGroup", "restoreTemplateGroup", "hardDeleteTemplateGroup",
    "Template group metadata fetch timed out" };

// Copies the shared base part only; a field that Meta adds itself keeps its default.
template<typename Meta> Meta metadataAs(const RemoteFolderRowFields& fields)
{
    Meta meta;
    static_cast<RemoteFolderRowFields&>(meta) = fields;
    return meta;
}

// Takes the task by value so that the coroutine owns it until the read is done.
template<typename Meta>
Task<std::optional<Meta>> oneMetadata(Task<std::optional<RemoteFolderRowFields>> read)
{
    const auto fields = co_await read;
    if (!fields)
        co_return std::nullopt;
    co_return metadataAs<Meta>(*fields);
}

template<typename Meta>
Task<std::vector<Meta>> allMetadata(Task<std::vector<RemoteFolderRowFields>> read)
{
    const auto rows = co_await read;
    std::vector<Meta> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(metadataAs<Meta>(row));
    co_return out;
}

template<typename Data>
Task<std::optional<Data>> oneGroup(Task<std::optional<EncryptedRowFields>> read)
{
    const auto fields = co_await read;
    if (!fields)
        co_return std::nullopt;
    co_return remote_table::rowAs<Data>(*fields);
}

} // namespace

template<typename Metadata, typename Data>
RemoteFolderRepository<Metadata, Data>::RemoteFolderRepository(
    FolderTableNames names, RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_table(names, std::move(backend), std::move(executor))
{
}

template<typename Metadata, typename Data>
Task<std::optional<Metadata>> RemoteFolderRepository<Metadata, Data>::fetchMetadata(QString groupId)
{
    return oneMetadata<Metadata>(m_table.fetchMetadata(groupId));
}

template<typename Metadata, typename Data>
Task<std::vector<Metadata>> RemoteFolderRepository<Metadata, Data>::fetchMetadataSince(
    QString userId, std::optional<DateTime> since)
{
    return allMetadata<Metadata>(m_table.fetchMetadataSince(userId, since));
}

template<typename Metadata, typename Data>
Task<std::optional<Data>> RemoteFolderRepository<Metadata, Data>::fetchGroup(QString groupId)
{
    return oneGroup<Data>(m_table.fetchGroup(groupId));
}

template<typename Metadata, typename Data>
Task<QString> RemoteFolderRepository<Metadata, Data>::uploadGroup(
    Data record, std::optional<QString> parentId)
{
    // Passes on only the EncryptedRowFields part of the record, so a field added to Data would not
    // be sent.
    return m_table.upload(record, parentId);
}

template<typename Metadata, typename Data>
Task<QString> RemoteFolderRepository<Metadata, Data>::updateGroup(
    Data record, std::optional<QString> parentId)
{
    return m_table.update(record, parentId);
}

template<typename Metadata, typename Data>
Task<void> RemoteFolderRepository<Metadata, Data>::softDelete(QString groupId, QString deviceId)
{
    return m_table.softDelete(groupId, deviceId);
}

template<typename Metadata, typename Data>
Task<void> RemoteFolderRepository<Metadata, Data>::restoreGroup(QString groupId)
{
    return m_table.restore(groupId);
}

template<typename Metadata, typename Data>
Task<void> RemoteFolderRepository<Metadata, Data>::hardDelete(QString groupId)
{
    return m_table.hardDelete(groupId);
}

// The member definitions live in this source, so other sources link against these two
// instantiations; a further folder kind needs its own line here.
template class RemoteFolderRepository<RemoteStrategyGroupMetadata, EncryptedStrategyGroupData>;
template class RemoteFolderRepository<RemoteTemplateGroupMetadata, EncryptedTemplateGroupData>;

RemoteStrategyGroupRepository::RemoteStrategyGroupRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : RemoteFolderRepository(kStrategyGroups, std::move(backend), std::move(executor))
{
}

RemoteTemplateGroupRepository::RemoteTemplateGroupRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : RemoteFolderRepository(kTemplateGroups, std::move(backend), std::move(executor))
{
}

} // namespace velmora
