#pragma once

#include "data/repositories/storage/box_set.h"
#include "data/repositories/storage/user_role.h"

#include "data/models/sharing/received_share_models.h"
#include "data/models/sharing/share_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The local store of the live links this user created.
class OwnedShareRepository {
public:
    virtual ~OwnedShareRepository() = default;
    // Stores the record under its id, replacing one with the same id; returns the id.
    virtual Task<QString> createOwnedShare(OwnedShare share) = 0;
    // Every record, in the box's key order.
    virtual Task<std::vector<OwnedShare>> getAllOwnedShares() = 0;
    // The records whose strategyId equals `strategyId` exactly (prefix included), in key order.
    virtual Task<std::vector<OwnedShare>> getAllOwnedSharesByStrategyId(QString strategyId) = 0;
    // The first record in key order with that share id, or none.
    virtual Task<std::optional<OwnedShare>> getOwnedShareByShareId(QString shareId) = 0;
    virtual Task<void> updateOwnedShare(OwnedShare share) = 0;
    // Nothing happens for an id that no record has.
    virtual Task<void> deleteOwnedShare(QString id) = 0;
    virtual Task<void> deleteByStrategyId(QString strategyId) = 0;
    virtual Task<void> deleteByShareId(QString shareId) = 0;
};

// The local store of the shares this user kept a copy of.
class ReceivedShareRepository {
public:
    virtual ~ReceivedShareRepository() = default;
    // Every record, in the box's key order.
    virtual Task<std::vector<ReceivedShare>> getAllReceivedShares() = 0;
    virtual Task<std::optional<ReceivedShare>> getReceivedShare(QString id) = 0;
    // The first record in key order whose cachedStrategyId equals `strategyId`, or none.
    virtual Task<std::optional<ReceivedShare>> getReceivedShareByCachedStrategyId(
        QString strategyId)
        = 0;
    // Stores the record under its id, replacing one with the same id; returns the id.
    virtual Task<QString> createReceivedShare(ReceivedShare share) = 0;
    virtual Task<void> updateReceivedShare(ReceivedShare share) = 0;
    // Nothing happens for an id that no record has.
    virtual Task<void> deleteReceivedShare(QString id) = 0;
    virtual Task<void> deleteByStrategyId(QString strategyId) = 0;
};

// OwnedShare records in the role's box "owned_shares_coach" or "owned_shares_player", keyed by
// id. Every operation raises its own StorageException with the caught failure as cause. The
// box belongs to the storage repository; this holds a reference. UI thread.
class BoxOwnedShareRepository final : public OwnedShareRepository {
public:
    // Throws StateError when `boxes` lacks the role's box.
    BoxOwnedShareRepository(const BoxSet& boxes, UserRole role);

    Task<QString> createOwnedShare(OwnedShare share) override;
    Task<std::vector<OwnedShare>> getAllOwnedShares() override;
    Task<std::vector<OwnedShare>> getAllOwnedSharesByStrategyId(QString strategyId) override;
    Task<std::optional<OwnedShare>> getOwnedShareByShareId(QString shareId) override;
    Task<void> updateOwnedShare(OwnedShare share) override;
    Task<void> deleteOwnedShare(QString id) override;
    Task<void> deleteByStrategyId(QString strategyId) override;
    Task<void> deleteByShareId(QString shareId) override;

private:
    std::shared_ptr<box_store::Box> m_box;
};

// ReceivedShare records in the role's box "received_shares_coach" or "received_shares_player",
// keyed by id. Failures as for BoxOwnedShareRepository. UI thread.
class BoxReceivedShareRepository final : public ReceivedShareRepository {
public:
    // Throws StateError when `boxes` lacks the role's box.
    BoxReceivedShareRepository(const BoxSet& boxes, UserRole role);

    Task<std::vector<ReceivedShare>> getAllReceivedShares() override;
    Task<std::optional<ReceivedShare>> getReceivedShare(QString id) override;
    Task<std::optional<ReceivedShare>> getReceivedShareByCachedStrategyId(
        QString strategyId) override;
    Task<QString> createReceivedShare(ReceivedShare share) override;
    Task<void> updateReceivedShare(ReceivedShare share) override;
    Task<void> deleteReceivedShare(QString id) override;
    Task<void> deleteByStrategyId(QString strategyId) override;

private:
    std::shared_ptr<box_store::Box> m_box;
};

} // namespace velmora
