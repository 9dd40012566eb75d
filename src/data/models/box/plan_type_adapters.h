#pragma once

namespace velmora::box_store {
class TypeRegistry;
}

namespace velmora {

// The fixed box type ids of the plan records. They are stored in box files: never change or
// reuse one.
struct PlanTypeIds {
    static constexpr int trainingPlan = 38;
    static constexpr int trainingPlanItem = 39;
    static constexpr int trainingPlanType = 40;
    static constexpr int trainingPlanStatus = 41;
    static constexpr int personalPlan = 47;
    static constexpr int personalPlanItem = 48;
    static constexpr int planLayout = 51;
    static constexpr int planBlock = 52;
    static constexpr int planFreeStep = 53;
    static constexpr int planSide = 54;
};

// Each registration adds only the adapters whose id is still free, so it may run any number of
// times; none throws. The one without arguments fills the engine's process-wide registry. Call
// them before any box opens.

// PlanLayout, PlanBlock, PlanFreeStep and PlanSide (51 to 54).
struct PlanLayoutTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// The layout adapters, then TrainingPlan, its item, TrainingPlanType and TrainingPlanStatus
// (38 to 41).
struct TrainingPlanTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// The layout adapters, then PersonalPlan and its item (47, 48). A plan's type is written by the
// TrainingPlanType adapter, which TrainingPlanTypeAdapters registers.
struct PersonalPlanTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

} // namespace velmora
