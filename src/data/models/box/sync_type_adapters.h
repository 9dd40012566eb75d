#pragma once

namespace velmora::box_store {
class TypeRegistry;
}

namespace velmora {

// The fixed box type ids of the sync records. They are stored in box files: never change or
// reuse one.
struct SyncTypeIds {
    static constexpr int syncOperationType = 100;
    static constexpr int syncState = 101;
    static constexpr int syncOperation = 102;
    static constexpr int strategySyncState = 103;
    static constexpr int syncEntityType = 104;
    static constexpr int syncMetadata = 105;
};

// Registers the adapters of the sync records, each only when its id is still free, so start-up,
// the offline queue and the cursor store may all call it. Never throws for a taken id.
struct SyncTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

} // namespace velmora
