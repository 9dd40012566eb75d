#pragma once

namespace velmora::box_store {
class TypeRegistry;
}

namespace velmora {

// The fixed box type ids of the document model's records and enumerations. They are stored in
// box files: never change or reuse one.
struct ModelTypeIds {
    static constexpr int color = 99;
    static constexpr int position = 0;
    static constexpr int objectState = 1;
    static constexpr int strategyObject = 2;
    static constexpr int strategyObjectType = 3;
    static constexpr int historyAction = 4;
    static constexpr int historyActionType = 5;
    static constexpr int timelineFrame = 6;
    static constexpr int fieldConfiguration = 7;
    static constexpr int fieldType = 8;
    static constexpr int strategy = 9;
    static constexpr int templateMetadata = 10;
    static constexpr int strategyTemplate = 11;
    static constexpr int templateCategory = 12;
    static constexpr int templateDifficulty = 13;
    static constexpr int timelineBranch = 14;
    static constexpr int visibilityPreset = 15;
    static constexpr int templateGroup = 16;
    static constexpr int strategyGroup = 17;
    // Records of sharing and of the community, registered with the model's table.
    static constexpr int receivedShare = 106;
    static constexpr int shareUpdateStatus = 107;
    static constexpr int ownedShare = 108;
    static constexpr int communityPost = 109;
    static constexpr int communityPostMetadata = 110;
    static constexpr int contentType = 111;
    static constexpr int reactionType = 112;
    static constexpr int communityReaction = 113;
    static constexpr int exerciseMetadata = 114;
    static constexpr int moderationState = 118;
    static constexpr int videoTimestamp = 115;
    static constexpr int videoReference = 116;
};

struct ModelTypeAdapters {
    // Registers the model's adapters on the engine's registry, each only when its id is still
    // free, so it may run any number of times. Never throws. Call before any box opens.
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

} // namespace velmora
