/*
 * Works out, for one user, which live plays and templates exist only in the cloud or only on this
 * device, and logs the gaps. The run awaits the cloud metadata, then the local records, filters
 * both, and hands two id lists to a set comparison, first for plays and then for templates. Cloud
 * and local reads happen one after the other, so a record changed between two awaits can appear as
 * a gap although both sides agree a moment later.
 */
#include "data/services/sync/sync_library_verifier.h"

#include "data/models/record_owner.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/services/sync/sync_engine_context.h"

#include "core/diagnostic_log.h"
#include "core/json.h"

#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

// Ids in `from` that `less` lacks. QSet iterates in no defined order, so the sort is what keeps
// two reports comparable with == and the log text stable between runs.
QStringList sortedDifference(const QSet<QString>& from, const QSet<QString>& less)
{
    QStringList out;
    for (const QString& id : from)
        if (!less.contains(id))
            out.push_back(id);
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a < b; });
    return out;
}

void logReport(const LibraryCheckReport& report)
{
    if (report.consistent())
        return;
    // One warning per non-empty list, naming at most its first 20 ids: with 50 missing plays the
    // log shows 20 and no total, while the report keeps all 50.
    const auto line = [](const char* what, const QStringList& ids) {
        if (!ids.isEmpty())
            DiagnosticLog::write(QStringLiteral("sync_library_check"), DiagnosticLog::warning,
                QLatin1String(what) + QLatin1Char(' ') + ids.mid(0, 20).join(QStringLiteral(", ")));
    };
    line("Library check, plays missing on this device:", report.strategies.missingOnDevice);
    line("Library check, plays missing in the cloud:", report.strategies.missingInCloud);
    line("Library check, templates missing on this device:", report.templates.missingOnDevice);
    line("Library check, templates missing in the cloud:", report.templates.missingInCloud);
}

} // namespace

LibraryCheck LibraryCheck::compare(const QStringList& cloudIds, const QStringList& localIds)
{
    // The sets drop duplicates before anything is counted: cloud a, a, b against local b, c gives
    // counts 2 and 2, a missing here and c missing in the cloud.
    const QSet<QString> cloud(cloudIds.begin(), cloudIds.end());
    const QSet<QString> local(localIds.begin(), localIds.end());
    return { .cloudCount = cloud.size(),
        .localCount = local.size(),
        .missingOnDevice = sortedDifference(cloud, local),
        .missingInCloud = sortedDifference(local, cloud) };
}

SyncLibraryVerifier::SyncLibraryVerifier(SyncEngineContext& context)
    : m_context(context)
{
}

bool SyncLibraryVerifier::isOwnLive(const JsonMap& metadata,
    const std::optional<DateTime>& deletedAt, const std::optional<QString>& owner,
    const QString& userId)
{
    // Metadata that is not a JSON object is not asked for the key and counts, like an object
    // without the flag, as no received share.
    const Json& map = metadata.json();
    if (map.is_object() && map.value("isReceivedShare", false) == true)
        return false;
    if (deletedAt)
        return false;
    return RecordOwner::isVisibleTo(owner, userId);
}

// Brings template ids of both sides to one form: "template_42" and "42" both become "42". Applied
// to one side only, every prefixed id would be reported as a gap.
QString SyncLibraryVerifier::templateCloudId(const QString& id)
{
    const QLatin1String prefix("template_");
    return id.startsWith(prefix) ? id.mid(prefix.size()) : id;
}

Task<LibraryCheckReport> SyncLibraryVerifier::run(QString userId)
{
    const SyncEngineContext::Services& services = m_context.services();
    const SyncEngineContext::Storage& storage = m_context.storage();
    LibraryCheckReport report;

    Task<std::vector<RemoteStrategyMetadata>> cloudPlays
        = services.strategies->fetchMetadataSince(userId);
    const std::vector<RemoteStrategyMetadata> cloudPlayRows = co_await cloudPlays;
    QStringList cloud;
    for (const RemoteStrategyMetadata& row : cloudPlayRows)
        if (!row.deletedAt)
            cloud.push_back(row.id);
    Task<std::vector<Strategy>> localPlays = storage.getLocalStrategies();
    const std::vector<Strategy> localPlayList = co_await localPlays;
    QStringList local;
    for (const Strategy& play : localPlayList)
        if (isOwnLive(play.metadata(), play.deletedAt(), play.ownerUserId(), userId))
            local.push_back(play.id());
    report.strategies = LibraryCheck::compare(cloud, local);

    Task<std::vector<RemoteTemplateMetadata>> cloudTemplates
        = services.templates->fetchMetadataSince(userId);
    const std::vector<RemoteTemplateMetadata> cloudTemplateRows = co_await cloudTemplates;
    // The list still holds play ids and must be emptied, or they would be counted as templates.
    cloud.clear();
    for (const RemoteTemplateMetadata& row : cloudTemplateRows)
        if (!row.deletedAt)
            cloud.push_back(templateCloudId(row.id));
    Task<std::vector<Strategy>> localTemplates = storage.getLocalTemplates();
    const std::vector<Strategy> localTemplateList = co_await localTemplates;
    local.clear();
    for (const Strategy& item : localTemplateList)
        if (isOwnLive(item.metadata(), item.deletedAt(), item.ownerUserId(), userId))
            local.push_back(templateCloudId(item.id()));
    report.templates = LibraryCheck::compare(cloud, local);

    logReport(report);
    co_return report;
}

} // namespace velmora
