#include "data/services/sync/conflict_resolver_service.h"

#include "data/models/id_utils.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/sync/sync_encoding_helper.h"

#include "core/errors/network_exceptions.h"

#include <QRegularExpression>

namespace velmora {

namespace {

SyncException notFound(const char* message, const char* direction, const QString& strategyId)
{
    return SyncException(QString::fromLatin1(message),
        { .direction = QString::fromLatin1(direction), .strategyId = strategyId });
}

} // namespace

ConflictResolverService::ConflictResolverService(std::shared_ptr<KeyManager> keys,
    std::shared_ptr<RemoteStrategyRepository> remote, Callbacks callbacks)
    : m_keys(std::move(keys))
    , m_remote(std::move(remote))
    , m_callbacks(std::move(callbacks))
{
}

QString ConflictResolverService::generateCopyName(const QString& name)
{
    static const QRegularExpression suffix(QStringLiteral("\\s*\\(Copy(?:\\s+(\\d+))?\\)\\s*\\z"));
    const QRegularExpressionMatch match = suffix.match(name);
    if (!match.hasMatch())
        return name + QStringLiteral(" (Copy)");
    const int64_t number = match.hasCaptured(1) ? match.captured(1).toLongLong() + 1 : 2;
    return name.left(match.capturedStart()) + QStringLiteral(" (Copy %1)").arg(number);
}

Task<EncryptedStrategyData> ConflictResolverService::sealForUpload(Strategy play, int64_t version)
{
    const QByteArray payload = StrategyEncoderService().encodeStrategyForCloudSync(play);
    SyncEncodingHelper encoding(m_keys);
    Task<EncryptedRowFields> sealing = encoding.seal(payload);
    EncryptedStrategyData record;
    static_cast<EncryptedRowFields&>(record) = co_await sealing;
    // The resolver's checksum is over the base64 text; it is what both sides store.
    record.checksum = CryptoService::sha256HashString(record.encryptedData);
    Task<QString> device = m_callbacks.deviceId();
    record.lastModifiedByDevice = co_await device;
    record.id = play.id();
    record.version = version;
    record.lastModifiedAt = DateTime::now();
    record.createdAt = play.createdAt();
    co_return record;
}

Task<Strategy> ConflictResolverService::openCloudCopy(QString strategyId)
{
    Task<std::optional<EncryptedStrategyData>> fetching = m_remote->fetchStrategy(strategyId);
    const std::optional<EncryptedStrategyData> row = co_await fetching;
    if (!row)
        throw notFound("Cannot resolve: cloud strategy not found", "download", strategyId);
    SyncEncodingHelper encoding(m_keys);
    Task<QByteArray> opening = encoding.open(*row);
    const QByteArray payload = co_await opening;
    const Strategy decoded = StrategyEncoderService().decodeStrategyFromCloudSync(payload);
    Strategy::Changes stamps;
    stamps.version = row->version;
    stamps.checksum = row->checksum;
    stamps.lastModifiedByDevice = row->lastModifiedByDevice;
    stamps.modifiedAt = row->lastModifiedAt;
    if (row->groupId && !row->groupId->isEmpty())
        stamps.groupId = QStringLiteral("strategygroup_") + *row->groupId;
    else
        stamps.groupId = CopyArg<QString>::clear();
    co_return decoded.copyWith(stamps);
}

Task<Strategy> ConflictResolverService::readLocal(const QString& strategyId)
{
    Task<std::optional<Strategy>> reading = m_callbacks.readPlay(strategyId);
    const std::optional<Strategy> local = co_await reading;
    if (!local)
        throw notFound("Cannot resolve: local strategy not found", "upload", strategyId);
    co_return *local;
}

Task<void> ConflictResolverService::resolveKeepLocal(SyncConflict conflict)
{
    Task<Strategy> reading = readLocal(conflict.strategyId);
    const Strategy local = co_await reading;
    const int64_t version = std::max(conflict.localVersion, conflict.cloudVersion) + 1;
    const Strategy updated = local.copyWith({ .modifiedAt = DateTime::now(), .version = version });
    Task<void> saving = m_callbacks.savePlay(updated);
    co_await saving;
    Task<EncryptedStrategyData> sealing = sealForUpload(updated, version);
    const EncryptedStrategyData record = co_await sealing;
    Task<void> writing = m_remote->forceUpdateStrategy(record);
    co_await writing;
    Strategy::Changes stamps;
    stamps.checksum = record.checksum;
    stamps.lastModifiedByDevice = record.lastModifiedByDevice;
    Task<void> stamping = m_callbacks.savePlay(updated.copyWith(stamps));
    co_await stamping;
}

Task<void> ConflictResolverService::resolveKeepCloud(SyncConflict conflict)
{
    Task<Strategy> opening = openCloudCopy(conflict.strategyId);
    const Strategy cloud = co_await opening;
    Task<void> saving = m_callbacks.savePlay(cloud);
    co_await saving;
}

Task<Strategy> ConflictResolverService::resolveKeepBoth(SyncConflict conflict)
{
    Task<Strategy> opening = openCloudCopy(conflict.strategyId);
    const Strategy cloud = co_await opening;
    Task<Strategy> reading = readLocal(conflict.strategyId);
    const Strategy local = co_await reading;
    Task<void> savingCloud = m_callbacks.savePlay(cloud);
    co_await savingCloud;
    const DateTime now = DateTime::now();
    Strategy::Changes changes;
    // A play id of its own: an id outside the play id form is given a new one by its next
    // upload, which would leave this row behind as a second copy on every device.
    changes.id = IdUtils::generateStrategyId();
    changes.name = generateCopyName(local.name());
    changes.createdAt = now;
    changes.modifiedAt = now;
    changes.version = 1;
    const Strategy copy = local.copyWith(changes);
    Task<void> savingCopy = m_callbacks.savePlay(copy);
    co_await savingCopy;
    Task<EncryptedStrategyData> sealing = sealForUpload(copy, 1);
    const EncryptedStrategyData record = co_await sealing;
    std::optional<QString> folder = copy.groupId();
    if (folder && folder->isEmpty())
        folder.reset();
    Task<QString> uploading = m_remote->uploadStrategy(record, folder);
    co_await uploading;
    Strategy::Changes stamps;
    stamps.checksum = record.checksum;
    stamps.lastModifiedByDevice = record.lastModifiedByDevice;
    const Strategy stamped = copy.copyWith(stamps);
    Task<void> stamping = m_callbacks.savePlay(stamped);
    co_await stamping;
    co_return stamped;
}

Task<std::optional<Strategy>> ConflictResolverService::resolve(
    SyncConflict conflict, ConflictResolution resolution)
{
    switch (resolution) {
    case ConflictResolution::keepLocal: {
        Task<void> resolving = resolveKeepLocal(conflict);
        co_await resolving;
        break;
    }
    case ConflictResolution::keepCloud: {
        Task<void> resolving = resolveKeepCloud(conflict);
        co_await resolving;
        break;
    }
    case ConflictResolution::keepBoth: {
        Task<Strategy> resolving = resolveKeepBoth(conflict);
        co_return co_await resolving;
    }
    }
    Task<std::optional<Strategy>> reading = m_callbacks.readPlay(conflict.strategyId);
    co_return co_await reading;
}

ConflictResolverFactory::ConflictResolverFactory(
    std::shared_ptr<KeyManager> keys, std::shared_ptr<RemoteStrategyRepository> remote)
    : m_keys(std::move(keys))
    , m_remote(std::move(remote))
{
}

std::shared_ptr<ConflictResolverService> ConflictResolverFactory::create(
    ConflictResolverService::Callbacks callbacks) const
{
    return std::make_shared<ConflictResolverService>(m_keys, m_remote, std::move(callbacks));
}

} // namespace velmora
