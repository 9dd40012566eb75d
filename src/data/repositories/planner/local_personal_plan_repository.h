#pragma once

#include "data/models/personal_plan_models.h"

#include "core/async/task.h"
#include "core/ordered_map.h"

#include <QHashFunctions>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// The device's cache of the user's personal plans ("personal_plans_cache", by plan id) and, per
// plan, the remote operation still to be sent ("personal_plans_pending": "upsert" or "delete").
// It never talks to the backend and is not bound to the user's role. Every operation but
// initialize, clearAll and close fails with StateError "LocalPersonalPlanRepository not
// initialized. Call initialize() first." before initialize and after close; box and opening
// errors pass through unchanged. UI thread.
class LocalPersonalPlanRepository {
public:
    // The opener must outlive the repository; null until storage has been set up, in which case
    // initialize fails with StateError.
    explicit LocalPersonalPlanRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalPersonalPlanRepository();
    LocalPersonalPlanRepository(const LocalPersonalPlanRepository&) = delete;
    LocalPersonalPlanRepository& operator=(const LocalPersonalPlanRepository&) = delete;

    bool isInitialized() const { return m_initialized; }

    // Opens the cache box, then the pending box; nothing when already initialised.
    Task<void> initialize();
    // The cached plans of that owner, by scheduledAt (createdAt when unscheduled), equal times
    // in key order.
    Task<std::vector<PersonalPlan>> getPlans(QString ownerId);
    Task<std::optional<PersonalPlan>> getPlan(QString planId);
    Task<void> cachePlan(PersonalPlan plan);
    // One write batch; of two plans with one id the later is kept, in the earlier one's place.
    Task<void> cachePlans(std::vector<PersonalPlan> plans);
    Task<void> removePlan(QString planId);
    // One slot per plan: marking again replaces the earlier operation.
    Task<void> markPending(QString planId, QString operation);
    // A fresh map from plan id to operation, in key order; later changes leave it as it is.
    OrderedMap<QString, QString> pendingOps() const;
    Task<void> clearPending(QString planId);
    // Initialises when needed, then empties the cache box and then the pending box.
    Task<void> clearAll();
    // Closes both boxes (each when open) and forgets them.
    Task<void> close();

private:
    void ensureInitialized() const;
    void openBoxes();

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_cache;
    std::shared_ptr<box_store::Box> m_pending;
    bool m_initialized = false;
};

} // namespace velmora
