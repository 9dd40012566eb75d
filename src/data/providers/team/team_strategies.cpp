#include "data/providers/team/team_strategies.h"

#include "data/models/id_utils.h"
#include "data/models/strategy.h"
#include "data/providers/network_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/sync/sync_events.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/repositories/team_strategy/local_team_strategy_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/sync/sync_coordinator_service.h"
#include "data/services/team/team_hub_rules.h"
#include "data/services/team/team_sharing_service.h"

#include "domain/document/live_document.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/errors/storage_exceptions.h"
#include "core/state/ref.h"

#include <QHash>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;

namespace {

constexpr const char* kCopyKeys[]
    = { "isReceivedShare", "isTeamCopy", "teamStrategyId", "teamChecksum" };

TeamSharingException noTeam()
{
    return TeamSharingException(
        QStringLiteral("No active team"), { .code = QStringLiteral("NO_TEAM") });
}

TeamSharingException noGsk(const char* message, const QString& teamId)
{
    return TeamSharingException(
        QLatin1String(message), { .code = QStringLiteral("NO_GSK"), .teamId = teamId });
}

// Builds the update of a pushed play and, when its content changed, writes it and notes its
// new checksum in `pushed`.
Task<void> pushUpdate(Task<TeamSharingService::Update> building,
    std::shared_ptr<RemoteTeamRepository> remote, QString rowId,
    std::shared_ptr<std::optional<QString>> pushed)
{
    const TeamSharingService::Update update = co_await building;
    if (!update.contentChanged)
        co_return;
    Task<void> writing = remote->updateTeamStrategy(rowId, update.row);
    co_await writing;
    *pushed = QString::fromStdString(update.row.value("content_checksum", std::string()));
}

} // namespace

QString TeamStrategies::localCopyIdFor(const TeamStrategy& record)
{
    return QStringLiteral("teamcopy_")
        + remote_row_parsing::stripPrefix(record.strategyId().value_or(record.id()), "strategy_");
}

std::optional<Team> TeamStrategies::currentTeamNow() const
{
    const AsyncValue<std::optional<Team>> current = ref().read(currentTeamProvider);
    return current.value() ? *current.value() : std::optional<Team>();
}

Task<std::vector<TeamStrategy>> TeamStrategies::build()
{
    // The team's value, not each reload of it: a reload that brings back the same team keeps the
    // plays (the board's pull invalidates them itself).
    const std::optional<Team> current = ref().watch(currentTeamValueProvider);
    if (!current)
        co_return std::vector<TeamStrategy> {};
    const Team team = *current;
    Task<std::vector<TeamStrategy>> loading = loadTeamStrategies(team);
    co_return co_await loading;
}

Task<std::vector<TeamStrategy>> TeamStrategies::loadTeamStrategies(Team team)
{
    const auto alive = keepAlive();
    const std::shared_ptr<LocalTeamStrategyRepository> cache
        = ref().read(localTeamStrategyRepositoryProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    try {
        Task<void> opening = cache->initialize();
        co_await opening;
        Task<Json> fetching = remote->fetchTeamStrategyListRows(team.id());
        const Json rows = co_await fetching;
        std::vector<TeamStrategy> listed;
        if (rows.is_array()) {
            for (const Json& row : rows) {
                try {
                    listed.push_back(TeamStrategy::fromSupabase(row));
                } catch (...) {
                    // One row that does not read must not hide the others.
                }
            }
        }
        Task<void> caching = cache->cacheTeamStrategies(listed);
        co_await caching;
        if (mounted()) {
            // Not awaited: the list shows while old copies go.
            (void)cleanupStaleTeamCopies(listed);
        }
        co_return listed;
    } catch (...) {
    }
    try {
        Task<void> opening = cache->initialize();
        co_await opening;
        Task<std::vector<TeamStrategy>> reading = cache->getTeamStrategies(team.id());
        co_return co_await reading;
    } catch (...) {
        co_return std::vector<TeamStrategy> {};
    }
}

Task<std::shared_ptr<StorageRepository>> TeamStrategies::library()
{
    return ref().readFuture(roleAwareStorageRepositoryProvider);
}

Task<void> TeamStrategies::cleanupStaleTeamCopies(std::vector<TeamStrategy> listed)
{
    const auto alive = keepAlive();
    try {
        Task<std::shared_ptr<StorageRepository>> opening = library();
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (!storage)
            co_return;
        QHash<QString, QString> checksums;
        for (const TeamStrategy& record : listed)
            checksums.insert(record.id(), record.contentChecksum());
        for (const TeamStrategy& record : listed) {
            Task<std::optional<Strategy>> reading
                = storage->strategies().getStrategy(localCopyIdFor(record));
            const std::optional<Strategy> copy = co_await reading;
            if (!copy)
                continue;
            const Json& metadata = copy->metadata().json();
            const auto flag = metadata.find("isTeamCopy");
            if (flag == metadata.end() || !flag->is_boolean() || !flag->get<bool>())
                continue;
            const auto row = metadata.find("teamStrategyId");
            if (row == metadata.end() || !row->is_string())
                continue;
            const QString rowId = QString::fromStdString(row->get<std::string>());
            bool stale = !checksums.contains(rowId);
            if (!stale) {
                const auto kept = metadata.find("teamChecksum");
                const QString listedChecksum = checksums.value(rowId);
                stale = kept != metadata.end() && kept->is_string() && !listedChecksum.isEmpty()
                    && QString::fromStdString(kept->get<std::string>()) != listedChecksum;
            }
            if (stale) {
                Task<void> trashing = storage->strategies().deleteStrategy(copy->id());
                co_await trashing;
            }
        }
    } catch (...) {
        // A copy left behind is replaced when it is next opened.
    }
}

Task<void> TeamStrategies::reloadAfter(Task<void> write)
{
    const auto alive = keepAlive();
    co_await write;
    if (mounted())
        ref().invalidateSelf();
}

Task<void> TeamStrategies::shareStrategy(Strategy strategy)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = currentTeamNow();
    if (!team)
        throw noTeam();
    if (!TeamSunset::canWrite(*team, DateTime::now())) {
        throw TeamReadOnlyException(QStringLiteral("Team is read-only: its owner left"),
            { .code = QStringLiteral("TEAM_READ_ONLY"),
                .teamId = team->id(),
                .teamOperation = QStringLiteral("share") });
    }
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::shared_ptr<TeamSharingService> sharing = ref().read(teamSharingServiceProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    const std::optional<QString> userId = remote->backend().currentUserId();
    if (!userId) {
        throw TeamSharingException(QStringLiteral("No signed-in user"),
            { .code = QStringLiteral("NO_USER"), .teamId = team->id() });
    }
    const QString teamId = team->id();
    const QString author = *userId;
    bool written = false;
    try {
        Task<bool> writing = keys->writeSealed(teamId, team->gskVersion(),
            [sharing, remote, author, strategy, teamId](QByteArray gsk, int64_t version) {
                return sendSealedRow(sharing->shareStrategy(gsk, version, author, strategy, teamId),
                    [remote](Json row) { return remote->upsertTeamStrategy(std::move(row)); });
            });
        written = co_await writing;
    } catch (const TeamException&) {
        throw;
    } catch (...) {
        const ErrorCause cause = ErrorCause::of(std::current_exception());
        throw TeamSharingException(QStringLiteral("Failed to share strategy: ") + cause.text(),
            { .code = QStringLiteral("TEAM_SHARING_FAILED"), .cause = cause, .teamId = teamId });
    }
    if (!written)
        throw noGsk("GSK not available", teamId);
    if (mounted())
        ref().invalidateSelf();
}

Task<void> TeamStrategies::updateSharedStrategy(Strategy strategy, QString rowId)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = currentTeamNow();
    // Nothing sent is a failure the user is told of, not a silent success.
    if (!team)
        throw noTeam();
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::shared_ptr<TeamSharingService> sharing = ref().read(teamSharingServiceProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    QString previous;
    if (hasState() && state().value()) {
        for (const TeamStrategy& record : *state().value())
            if (record.id() == rowId)
                previous = record.contentChecksum();
    }
    const std::optional<QString> userId = remote->backend().currentUserId();
    if (!userId) {
        throw TeamSharingException(QStringLiteral("No signed-in user"),
            { .code = QStringLiteral("NO_USER"), .teamId = team->id() });
    }
    const QString teamId = team->id();
    const QString author = *userId;
    const QString copyId = strategy.id();
    const auto pushed = std::make_shared<std::optional<QString>>();
    Task<bool> writing
        = keys->writeSealed(teamId, team->gskVersion(), [=](QByteArray gsk, int64_t version) {
              return pushUpdate(sharing->updateSharedStrategy(
                                    gsk, version, previous, strategy, teamId, rowId, author),
                  remote, rowId, pushed);
          });
    if (!co_await writing)
        throw noGsk("GSK not available", teamId);
    // Unchanged content: nothing to send.
    if (!*pushed)
        co_return;
    Task<void> recording = recordPushedChecksum(copyId, rowId, **pushed);
    co_await recording;
    if (mounted())
        ref().invalidateSelf();
}

Task<void> TeamStrategies::recordPushedChecksum(QString copyId, QString rowId, QString checksum)
{
    const auto alive = keepAlive();
    // The open document is saved over the stored copy later: it carries the new checksum too.
    if (ref().exists(currentStrategyProvider)) {
        const std::shared_ptr<Json> map = ref().notifier(currentStrategyProvider)->documentMap();
        if (map && map->value("id", Json()) == Json(copyId.toStdString())) {
            Json& metadata = metadataOf(*map);
            if (metadata.value("teamStrategyId", Json()) == Json(rowId.toStdString()))
                metadata["teamChecksum"] = checksum.toStdString();
        }
    }
    try {
        Task<std::shared_ptr<StorageRepository>> opening = library();
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (!storage)
            co_return;
        Task<std::optional<Strategy>> reading = storage->strategies().getStrategy(copyId);
        const std::optional<Strategy> copy = co_await reading;
        if (!copy)
            co_return;
        Json metadata = copy->metadata().json();
        if (!metadata.is_object()
            || metadata.value("teamStrategyId", Json()) != Json(rowId.toStdString()))
            co_return;
        metadata["teamChecksum"] = checksum.toStdString();
        Task<void> saving = storage->strategies().updateStrategy(
            copy->copyWith({ .metadata = JsonMap(std::move(metadata)) }));
        co_await saving;
    } catch (...) {
        // The copy is replaced from the team's row when it is next opened.
    }
}

Task<Strategy> TeamStrategies::decryptStrategy(TeamStrategy record)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = currentTeamNow();
    if (!team)
        throw noTeam();
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::shared_ptr<TeamSharingService> sharing = ref().read(teamSharingServiceProvider);
    Task<std::optional<QByteArray>> ensuring = keys->ensureGsk(team->id(), record.gskVersion());
    const std::optional<QByteArray> gsk = co_await ensuring;
    if (!gsk)
        throw noGsk("GSK not available for decryption", team->id());
    Task<Strategy> opening = sharing->decryptTeamStrategy(*gsk, std::move(record));
    co_return co_await opening;
}

Task<std::optional<QString>> TeamStrategies::decryptStrategyName(TeamStrategy record)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = currentTeamNow();
    if (!team)
        co_return std::nullopt;
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::shared_ptr<TeamSharingService> sharing = ref().read(teamSharingServiceProvider);
    Task<std::optional<QByteArray>> ensuring = keys->ensureGsk(team->id(), record.gskVersion());
    const std::optional<QByteArray> gsk = co_await ensuring;
    if (!gsk)
        co_return std::nullopt;
    Task<std::optional<QString>> reading = sharing->decryptStrategyName(*gsk, std::move(record));
    co_return co_await reading;
}

Task<void> TeamStrategies::moveToFolder(QString rowId, std::optional<QString> folderId)
{
    const auto alive = keepAlive();
    if (!hasState() || !state().value())
        co_return;
    const std::vector<TeamStrategy> before = *state().value();
    std::vector<TeamStrategy> moved = before;
    bool found = false;
    for (TeamStrategy& record : moved) {
        if (record.id() != rowId)
            continue;
        found = true;
        if (record.folderId() == folderId)
            co_return;
        record = record.copyWith(
            { .folderId = folderId ? CopyArg<QString>(*folderId) : CopyArg<QString>::clear() });
    }
    if (!found)
        co_return;
    setState(AsyncValue<std::vector<TeamStrategy>>::data(std::move(moved)));
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    try {
        Task<void> writing = remote->setTeamStrategyFolder(rowId, folderId);
        co_await writing;
    } catch (...) {
        if (mounted())
            setState(AsyncValue<std::vector<TeamStrategy>>::data(before));
        throw;
    }
}

Task<void> TeamStrategies::archiveSharedStrategy(QString rowId)
{
    return reloadAfter(ref().read(remoteTeamRepositoryProvider)->archiveTeamStrategy(rowId));
}

Task<void> TeamStrategies::unarchiveSharedStrategy(QString rowId)
{
    return reloadAfter(ref().read(remoteTeamRepositoryProvider)->unarchiveTeamStrategy(rowId));
}

Task<void> TeamStrategies::deleteSharedStrategy(QString rowId)
{
    return reloadAfter(ref().read(remoteTeamRepositoryProvider)->deleteTeamStrategy(rowId));
}

Task<Strategy> TeamStrategies::forkToPlaybook(TeamStrategy record)
{
    const auto alive = keepAlive();
    Task<Strategy> opening = decryptStrategy(std::move(record));
    const Strategy decrypted = co_await opening;
    Json metadata = decrypted.metadata().json();
    for (const char* key : kCopyKeys)
        metadata.erase(key);
    const DateTime now = DateTime::now();
    const Strategy fork = decrypted.copyWith({ .id = IdUtils::generateStrategyId(),
        .createdAt = now,
        .modifiedAt = now,
        .metadata = JsonMap(std::move(metadata)) });
    Task<std::shared_ptr<StorageRepository>> storing
        = ref().readFuture(roleAwareStorageRepositoryProvider);
    const std::shared_ptr<StorageRepository> storage = co_await storing;
    if (!storage) {
        throw StorageException(
            QStringLiteral("Storage repository not initialized. Call initialize() first."),
            { .code = QStringLiteral("NOT_INITIALIZED") });
    }
    Task<QString> creating = storage->strategies().createStrategy(fork);
    co_await creating;
    if (!mounted())
        co_return fork;
    try {
        const std::shared_ptr<SyncCoordinatorService> sync = ref().read(syncCoordinatorProvider);
        if (sync && ref().read(canSyncProvider)) {
            Task<void> queueing = sync->queueCreate(fork);
            co_await queueing;
        }
    } catch (...) {
        // The next sync pass picks the play up with the rest of the library.
    }
    if (mounted())
        ref().invalidate(strategiesMetadataCacheProvider);
    co_return fork;
}

const state::AsyncNotifierProvider<TeamStrategies> teamStrategiesProvider { Lifetime::kept };

} // namespace velmora
