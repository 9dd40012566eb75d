#pragma once

namespace velmora::box_store {
class TypeRegistry;
}

namespace velmora {

// The fixed box type ids of the team records. They are stored in box files: never change or
// reuse one.
struct TeamTypeIds {
    static constexpr int teamComment = 23;
    static constexpr int commentThread = 24;
    static constexpr int commentThreadStatus = 25;
    static constexpr int memberPositionAssignment = 27;
    static constexpr int planStudyProgress = 29;
    static constexpr int teamRole = 30;
    static constexpr int teamStatus = 31;
    static constexpr int team = 32;
    static constexpr int teamMemberStatus = 33;
    static constexpr int teamMember = 34;
    static constexpr int teamInvitation = 35;
    static constexpr int teamStrategy = 36;
    static constexpr int teamStrategyStatus = 37;
    static constexpr int teamFolder = 49;
    static constexpr int teamFolderManifest = 50;
    static constexpr int exerciseMemory = 117;
};

// Each registration adds only the adapters whose id is still free, so it may run any number of
// times; none throws. The one without arguments fills the engine's process-wide registry.

// TeamRole, TeamStatus, Team, TeamMemberStatus, TeamMember and TeamInvitation (30 to 35).
struct TeamTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// TeamStrategy and TeamStrategyStatus (36, 37).
struct TeamStrategyTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// MemberPositionAssignment (27).
struct MemberPositionTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// PlanStudyProgress (29).
struct PlanStudyTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// ExerciseMemory (117).
struct ExerciseTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// TeamComment, CommentThread and CommentThreadStatus (23 to 25).
struct TeamCommentTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

// TeamFolder and TeamFolderManifest (49, 50).
struct TeamFolderTypeAdapters {
    static void registerAdapters();
    static void registerAdapters(box_store::TypeRegistry& registry);
};

} // namespace velmora
