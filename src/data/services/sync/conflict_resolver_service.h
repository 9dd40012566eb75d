#pragma once

#include "data/models/strategy.h"
#include "data/models/sync_models.h"
#include "data/models/sync_remote_models.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class KeyManager;
class RemoteStrategyRepository;

// Carries out the user's choice for a play whose local and cloud copies differ at one version:
// keep the local copy (written over the cloud row one version above both), keep the cloud copy
// (stored over the local one), or keep both (the cloud copy under the play's id, the local one
// as a new copy "Name (Copy)" at version 1 with a cloud row of its own). The checksum of what it
// sends is SHA-256 of the payload's base64 text; local copy and row get the same value. Failures
// reach the caller; steps already done stay done. It leaves the engine's conflict list alone.
// UI thread.
class ConflictResolverService {
public:
    struct Callbacks {
        std::function<Task<QString>()> deviceId {};
        std::function<Task<std::optional<Strategy>>(QString)> readPlay {};
        std::function<Task<void>(Strategy)> savePlay {};
    };

    ConflictResolverService(std::shared_ptr<KeyManager> keys,
        std::shared_ptr<RemoteStrategyRepository> remote, Callbacks callbacks);
    virtual ~ConflictResolverService() = default;

    // The play as it stands after keep local or keep cloud, or the new copy of keep both.
    // Virtual for the conflict views' tests.
    virtual Task<std::optional<Strategy>> resolve(
        SyncConflict conflict, ConflictResolution resolution);
    Task<void> resolveKeepLocal(SyncConflict conflict);
    Task<void> resolveKeepCloud(SyncConflict conflict);
    Task<Strategy> resolveKeepBoth(SyncConflict conflict);

    // " (Copy)" added, or the copy number of a trailing "(Copy)" / "(Copy N)" raised by one.
    static QString generateCopyName(const QString& name);

private:
    Task<EncryptedStrategyData> sealForUpload(Strategy play, int64_t version);
    Task<Strategy> openCloudCopy(QString strategyId);
    Task<Strategy> readLocal(const QString& strategyId);

    std::shared_ptr<KeyManager> m_keys;
    std::shared_ptr<RemoteStrategyRepository> m_remote;
    Callbacks m_callbacks;
};

// Builds resolvers over the shared services; the library comes in with each `create`.
class ConflictResolverFactory {
public:
    ConflictResolverFactory(
        std::shared_ptr<KeyManager> keys, std::shared_ptr<RemoteStrategyRepository> remote);

    std::shared_ptr<ConflictResolverService> create(
        ConflictResolverService::Callbacks callbacks) const;

private:
    std::shared_ptr<KeyManager> m_keys;
    std::shared_ptr<RemoteStrategyRepository> m_remote;
};

} // namespace velmora
