#pragma once

#include "data/models/training_plan_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// The device's cache of the training plans of the user's teams ("training_plans_cache", by
// plan id). It never talks to the backend and is not bound to the user's role. Every operation
// but initialize, clearAll and close fails with StateError "LocalTrainingPlanRepository not
// initialized. Call initialize() first." before initialize and after close; box and opening
// errors pass through unchanged. UI thread.
class LocalTrainingPlanRepository {
public:
    // The opener must outlive the repository; null until storage has been set up, in which case
    // initialize fails with StateError.
    explicit LocalTrainingPlanRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalTrainingPlanRepository();
    LocalTrainingPlanRepository(const LocalTrainingPlanRepository&) = delete;
    LocalTrainingPlanRepository& operator=(const LocalTrainingPlanRepository&) = delete;

    bool isInitialized() const { return m_initialized; }

    // Opens the cache box; nothing when already initialised.
    Task<void> initialize();
    // The cached plans of that team, by scheduledAt (createdAt when unscheduled), equal times
    // in key order.
    Task<std::vector<TrainingPlan>> getTrainingPlans(QString teamId);
    // One write batch; of two plans with one id the later is kept, in the earlier one's place.
    Task<void> cacheTrainingPlans(std::vector<TrainingPlan> plans);
    Task<void> removeTrainingPlan(QString planId);
    // Deletes every cached plan of the team, one write batch per plan, in key order.
    Task<void> clearCache(QString teamId);
    // Initialises when needed, then empties the cache box.
    Task<void> clearAll();
    // Closes the cache box when open and forgets it.
    Task<void> close();

private:
    void ensureInitialized() const;

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_cache;
    bool m_initialized = false;
};

} // namespace velmora
