#pragma once

#include "domain/history/history_manager_component.h"

#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/trajectory.h"

#include <optional>
#include <vector>

namespace velmora {

class StrategyObject;

// The undo and redo of one call and the appliers of every action type, working on the
// component's stacks, flags and hooks. Lives for one undo, redo or replay. UI thread only.
class HistoryReplayer {
public:
    explicit HistoryReplayer(HistoryManagerComponent& component)
        : c(component)
    {
    }

    // One undo (redo) of the component, counted there when done.
    static Task<bool> undo(HistoryManagerComponent& component);
    static Task<bool> redo(HistoryManagerComponent& component);
    // Throws ACTION_REPLAY_FAILED; the value is always true.
    Task<bool> replayAction(HistoryAction action, bool undo);

private:
    // Sets the component's replay flags for one undo or redo and clears both when it ends, on
    // every way out. Movable into the task that ends it.
    class ReplayFlags {
    public:
        ReplayFlags(bool& replaying, bool& chain);
        ReplayFlags(ReplayFlags&& other) noexcept;
        ReplayFlags(const ReplayFlags&) = delete;
        ReplayFlags& operator=(const ReplayFlags&) = delete;
        ReplayFlags& operator=(ReplayFlags&&) = delete;
        ~ReplayFlags();

    private:
        bool* m_replaying;
        bool* m_chain;
    };
    // How an undo or redo of one entry alone ends once that entry is replayed.
    struct Finish {
        ReplayFlags flags;
        int64_t startedMicroseconds = 0;
    };

    // Whether the entry just taken begins a chain of one ball gesture (or may: the link entries
    // are grouped by the chain code itself), rather than being undone or redone alone.
    static bool mayChain(const HistoryStack& stack, const HistoryAction& taken, bool undoSide);
    // Takes the newest entry of the side and undoes (redoes) it alone or with its chain.
    static Task<bool> takeNewest(HistoryManagerComponent& component, bool undo);
    static Task<bool> undoChain(
        HistoryManagerComponent& component, HistoryAction a, ReplayFlags flags, int64_t started);
    static Task<bool> redoChain(
        HistoryManagerComponent& component, HistoryAction a, ReplayFlags flags, int64_t started);
    // Replays one entry: its applier, then the pause. With `finish` it also ends the undo or
    // redo of that entry alone (its log line, its failure, the listeners and the count).
    static Task<bool> replayStep(HistoryManagerComponent& component, HistoryAction action,
        bool undo, std::optional<Finish> finish);

    struct StateChange {
        QString objectId;
        Position position;
        std::optional<JsonMap> customProperties {};
        std::optional<int64_t> frameNumber {};
        std::optional<double> rotation {};
        bool setTrajectoryIn = false;
        std::optional<Trajectory> trajectoryIn {};
    };

    // What a replayed move writes, read from the side of its direction.
    struct ObjectMove {
        QString objectId;
        Position position;
        const std::string* branchId = nullptr; // as stored in the entry
        std::optional<int64_t> frameNumber {};
        // The other members the move reads, in the entry's maps; converted where they are used.
        const Json* customProperties = nullptr;
        const Json* rotation = nullptr;
        const Json* trajectoryIn = nullptr;
        const Json* linkOffset = nullptr;
        bool setTrajectoryIn = false;
        // Nothing without an object id or a position; a value of the wrong kind throws.
        static std::optional<ObjectMove> of(const HistoryAction& action, bool undo);
    };

    // The appliers that finish at once (all but moves and batches).
    void dispatch(const HistoryAction& action, bool undo);
    Task<void> replayBatch(const HistoryAction& action, bool undo);
    void replayFrameAction(const HistoryAction& action, bool undo);
    void setBallPosition(const QString& ballId, const Position& position);

    // objects
    void applyObjectStateChange(const StateChange& change);
    // A move once the timeline stands on its branch and keyframe.
    void applyObjectMove(const ObjectMove& move, bool undo);
    void replayObjectCreate(const HistoryAction& action, bool undo);
    void replayObjectDelete(const HistoryAction& action, bool undo);
    void replayObjectModify(const HistoryAction& action, bool undo);
    void replayTrajectoryClear(const HistoryAction& action, bool undo);
    void applyObjectCreation(const StrategyObject& object, const std::optional<ObjectState>& state);
    void applyObjectRemoval(const QString& objectId);
    void applyObjectPropertyChanges(const QString& objectId, const JsonMap& changes);
    void applyFrameStates(const QString& objectId, const Json& frameStates, bool restore);

    // links
    void replayMagnetismLinkCreate(const HistoryAction& action, bool undo);
    void replayMagnetismLinkRemove(const HistoryAction& action, bool undo);
    void replayMagnetismLinkModify(const HistoryAction& action, bool undo);
    void replayMagnetismPass(const HistoryAction& action, bool undo);
    void applyMagnetismLinkCreate(const QString& ballId, int64_t linkType, const QString& playerId,
        double offsetX, double offsetY, double strength);
    void applyMagnetismLinkRemove(const QString& ballId, const QString& playerId);
    void applyMagnetismLinkModify(const QString& ballId, int64_t linkType, const QString& playerId,
        double offsetX, double offsetY, double strength);

    HistoryManagerComponent& c;
};

} // namespace velmora
