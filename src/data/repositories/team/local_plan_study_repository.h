#pragma once

#include "data/models/team/plan_study_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// A player's study progress per team plan ("plan_study_progress", by plan id), on this device
// only. getProgress, saveProgress and clearCache fail with StateError
// "LocalPlanStudyRepository not initialized. Call initialize() first." until initialize.
// UI thread.
class LocalPlanStudyRepository {
public:
    explicit LocalPlanStudyRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalPlanStudyRepository();
    LocalPlanStudyRepository(const LocalPlanStudyRepository&) = delete;
    LocalPlanStudyRepository& operator=(const LocalPlanStudyRepository&) = delete;

    Task<void> initialize();
    Task<std::optional<PlanStudyProgress>> getProgress(QString planId);
    Task<void> saveProgress(PlanStudyProgress progress);
    // The records of the team's plans, one key at a time.
    Task<void> clearCache(QString teamId);
    Task<void> clearAll();

private:
    void ensureInitialized() const;

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_box;
    bool m_initialized = false;
};

// The device's exercise memories ("exercise_memory", by plan, item and kind). getForPlan and
// save fail with StateError "LocalExerciseMemoryRepository not initialized. Call initialize()
// first." until initialize. UI thread.
class LocalExerciseMemoryRepository {
public:
    explicit LocalExerciseMemoryRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalExerciseMemoryRepository();
    LocalExerciseMemoryRepository(const LocalExerciseMemoryRepository&) = delete;
    LocalExerciseMemoryRepository& operator=(const LocalExerciseMemoryRepository&) = delete;

    Task<void> initialize();
    // In key order.
    Task<std::vector<ExerciseMemory>> getForPlan(QString planId);
    // Replaces the memory of the same plan, item and kind.
    Task<void> save(ExerciseMemory memory);
    Task<void> clearAll();

private:
    void ensureInitialized() const;

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_box;
    bool m_initialized = false;
};

} // namespace velmora
