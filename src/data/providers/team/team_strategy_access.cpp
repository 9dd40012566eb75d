#include "data/providers/team/team_strategy_access.h"

#include "data/providers/auth_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/team/team_strategies.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/crypto/key_manager.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/storage_exceptions.h"

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

Task<std::shared_ptr<StorageRepository>> openStorage(state::Ref ref)
{
    Task<std::shared_ptr<StorageRepository>> opening
        = ref.readFuture(roleAwareStorageRepositoryProvider);
    std::shared_ptr<StorageRepository> storage = co_await opening;
    if (!storage) {
        throw StorageException(
            QStringLiteral("Storage repository not initialized. Call initialize() first."),
            { .code = QStringLiteral("NOT_INITIALIZED") });
    }
    co_return storage;
}

bool flagSet(const Json& metadata, const char* key)
{
    const auto found = metadata.find(key);
    return found != metadata.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

TeamStrategyAccess::TeamStrategyAccess(state::Ref ref)
    : m_ref(std::move(ref))
{
}

QString TeamStrategyAccess::localCopyIdFor(const QString& playId)
{
    return QStringLiteral("teamcopy_") + remote_row_parsing::stripPrefix(playId, "strategy_");
}

QString TeamStrategyAccess::localCopyId(const TeamStrategy& record)
{
    return localCopyIdFor(record.strategyId().value_or(record.id()));
}

bool TeamStrategyAccess::isFresh(const Strategy& copy, const TeamStrategy& record)
{
    const Json& metadata = copy.metadata().json();
    if (!flagSet(metadata, "isTeamCopy"))
        return false;
    const auto checksum = metadata.find("teamChecksum");
    return checksum != metadata.end() && checksum->is_string()
        && QString::fromStdString(checksum->get<std::string>()) == record.contentChecksum();
}

Task<std::optional<Strategy>> TeamStrategyAccess::cachedCopy(TeamStrategy record)
{
    Task<std::shared_ptr<StorageRepository>> opening = openStorage(m_ref);
    const std::shared_ptr<StorageRepository> storage = co_await opening;
    Task<std::optional<Strategy>> reading = storage->strategies().getStrategy(localCopyId(record));
    const std::optional<Strategy> stored = co_await reading;
    if (stored && isFresh(*stored, record))
        co_return stored;
    co_return std::nullopt;
}

Task<std::optional<QString>> TeamStrategyAccess::displayName(TeamStrategy record)
{
    const state::Ref ref = m_ref;
    try {
        Task<std::optional<QString>> naming
            = ref.notifier(teamStrategiesProvider)->decryptStrategyName(record);
        const std::optional<QString> name = co_await naming;
        if (name && !name->isEmpty())
            co_return name;
    } catch (...) {
        // No team key here: the local copy may still name it.
    }
    try {
        Task<std::shared_ptr<StorageRepository>> opening = openStorage(ref);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        Task<std::optional<Strategy>> reading
            = storage->strategies().getStrategy(localCopyId(record));
        const std::optional<Strategy> copy = co_await reading;
        if (copy && !copy->name().isEmpty())
            co_return copy->name();
    } catch (...) {
    }
    co_return std::nullopt;
}

Task<Strategy> TeamStrategyAccess::obtainLocalCopy(TeamStrategy record)
{
    const state::Ref ref = m_ref;
    Task<std::shared_ptr<StorageRepository>> opening = openStorage(ref);
    const std::shared_ptr<StorageRepository> storage = co_await opening;
    const QString copyId = localCopyId(record);
    Task<std::optional<Strategy>> reading = storage->strategies().getStrategy(copyId);
    const std::optional<Strategy> stored = co_await reading;
    if (stored && isFresh(*stored, record))
        co_return *stored;
    const std::shared_ptr<KeyManager> keys = ref.read(backendKeyManagerProvider);
    if (!keys || !keys->hasActiveDek()) {
        throw TeamAccessDeniedException(
            QStringLiteral("Encryption keys not available. Please unlock your account first."),
            { .teamId = record.teamId(), .reason = QStringLiteral("dek_unavailable") });
    }
    Task<Strategy> decrypting = ref.notifier(teamStrategiesProvider)->decryptStrategy(record);
    const Strategy decrypted = co_await decrypting;
    Json metadata = decrypted.metadata().json();
    metadata["isReceivedShare"] = true;
    metadata["isTeamCopy"] = true;
    metadata["teamStrategyId"] = record.id().toStdString();
    metadata["teamChecksum"] = record.contentChecksum().toStdString();
    const Strategy copy
        = decrypted.copyWith({ .id = copyId, .metadata = JsonMap(std::move(metadata)) });
    if (stored) {
        Task<void> replacing = storage->strategies().updateStrategy(copy);
        co_await replacing;
    } else {
        Task<QString> creating = storage->strategies().createStrategy(copy);
        co_await creating;
    }
    co_return copy;
}

const state::Provider<std::shared_ptr<TeamStrategyAccess>> teamStrategyAccessProvider {
    state::Lifetime::kept, [](state::Ref& ref) { return std::make_shared<TeamStrategyAccess>(ref); }
};

} // namespace velmora
