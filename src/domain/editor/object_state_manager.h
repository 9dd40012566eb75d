#pragma once

#include "domain/utils/position_bounds.h"

#include "data/models/enum_names.h"
#include "data/models/object_state.h"

#include "core/errors/validation_exceptions.h"
#include "core/ordered_set.h"
#include "core/state/change_notifier.h"
#include "core/state/event_listeners.h"
#include "core/subscription.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class BranchAwareFrameStore;

enum class StateChangeType {
    objectAdded,
    objectRemoved,
    positionUpdate,
    rotationUpdate,
    visibilityUpdate,
    scaleUpdate,
    propertiesUpdate
};

template<> struct EnumInfo<StateChangeType> {
    static constexpr const char* typeName = "StateChangeType";
    static constexpr std::array<const char*, 7> names = { "objectAdded", "objectRemoved",
        "positionUpdate", "rotationUpdate", "visibilityUpdate", "scaleUpdate", "propertiesUpdate" };
};

struct StateChangeNotification {
    StateChangeType type = StateChangeType::objectAdded;
    QString objectId {};
    int frameNumber = 0;

    friend bool operator==(const StateChangeNotification&, const StateChangeNotification&)
        = default;
    // "StateChangeNotification(type: StateChangeType.positionUpdate, object: p1, frame: 2)".
    QString toString() const;
};

struct StateValidationResult {
    bool isValid = true;
    std::vector<ValidationException> errors {}; // in the order the checks run
};

// The object states of the open play, per keyframe index of the current branch: the one place
// the canvas, panels, frame edits and undo read and write them. Writes are validated (once the
// canvas switches validation on), logged per keyframe (at most 100 entries) and written through
// to the frame store's keyframe of the current branch. Plain listeners hear of changes to the
// current keyframe's states and of a new current keyframe. UI thread only.
class ObjectStateManagerComponent : public state::ChangeNotifier {
public:
    using FrameStoreAccessor = std::function<std::shared_ptr<BranchAwareFrameStore>()>;
    using StateChangeListener = std::function<void(const StateChangeNotification&)>;
    static constexpr std::size_t maxChangesPerFrame = 100;

    ObjectStateManagerComponent() = default;

    const PositionBounds& validBounds() const { return m_validBounds; }
    void setValidBounds(const PositionBounds& bounds) { m_validBounds = bounds; }
    bool validationEnabled() const { return m_validationEnabled; }
    void setValidationEnabled(bool enabled) { m_validationEnabled = enabled; }
    void setFrameStoreAccessor(FrameStoreAccessor accessor)
    {
        m_frameStoreAccessor = std::move(accessor);
    }
    const QString& fallbackBranchId() const { return m_fallbackBranchId; }
    void setFallbackBranchId(QString branchId) { m_fallbackBranchId = std::move(branchId); }

    std::optional<ObjectState> getObjectState(
        const QString& objectId, std::optional<int> frameIndex = std::nullopt) const;
    // The same state without a copy, or null; valid until the next write to the component.
    const ObjectState* findObjectState(const QString& objectId) const;
    // Grows with every change of any keyframe's states and of the current keyframe.
    std::uint64_t revision() const { return m_revision; }
    // The ids whose state in the current keyframe was set after `revision` (oldest first,
    // possibly repeated); none when the current keyframe changed in any other way since
    // (switched, cleared, states removed, keyframes shifted) or the record of writes no longer
    // reaches back that far. For views that follow the states without reading them all.
    std::optional<std::vector<QString>> currentFrameWritesSince(std::uint64_t revision) const;
    // A copy; empty for a keyframe without an entry.
    ObjectStateMap getFrameStates(std::optional<int> frameIndex = std::nullopt) const;
    ObjectStateMap currentFrameStates() const { return getFrameStates(); }
    int currentFrame() const { return m_currentFrame; }

    // Throws ValidationException EMPTY_OBJECT_ID, or, when validation is on, the first failed
    // check of a value the write changes (nothing changed then): a position, rotation or scale
    // the object already had in that keyframe is kept as it is. Returns false when the stored
    // state already equals `state`.
    bool setObjectState(const QString& objectId, const ObjectState& state);
    bool setObjectStateForFrame(const QString& objectId, const ObjectState& state, int frameIndex,
        bool recordHistory = true);
    // The same for a state the frame store's keyframe of the current branch already holds (undo
    // and redo write it there first): nothing is written through again or logged.
    // Never refused: what the play holds is shown whole.
    bool adoptStoredObjectState(const QString& objectId, const ObjectState& state, int frameIndex);
    // adoptStoredObjectState for each of `states` in turn, as a load puts a keyframe's states
    // in; a keyframe not shown that holds none yet takes the map whole, in one step.
    void adoptStoredFrameStates(const ObjectStateMap& states, int frameIndex);
    // A state the play already holds, carried into a keyframe (a copy into a new keyframe, an
    // object completed when a keyframe shows): written through, not logged and never refused.
    bool carryObjectState(const QString& objectId, const ObjectState& state, int frameIndex);
    // The keyframe's states become exactly `states` in one step (its log emptied); entries
    // without an id are left out. Listeners hear of it when the keyframe is current.
    void loadStoredFrame(int frameIndex, const ObjectStateMap& states);
    // Only `isVisible` changes; an object without a state gets one at (0.5, 0.5).
    bool updateObjectVisibility(const QString& objectId, bool isVisible, int frameIndex);
    // The memory only: the frame store keeps the object.
    bool removeObject(const QString& objectId, int frameIndex);
    // Throws ValidationException INVALID_FRAME_INDEX for a negative index.
    void setCurrentFrame(int frameIndex, bool createIfNotExists = true);
    void clearFrameStates(int frameIndex);
    void clearAllStates();
    // After keyframe n was removed: later keyframes' states and logs move down one index.
    void shiftFrameStatesAfterDeletion(int deletedIndex);
    // The highest keyframe index holding states, plus one; 0 when none holds any.
    int frameCount() const;

    StateValidationResult validateState(const ObjectState& state) const;
    std::vector<StateChangeNotification> stateChanges(int frameIndex) const;
    // Every logged change goes to `listener` until the subscription ends.
    Subscription addStateChangeListener(StateChangeListener listener);

    std::shared_ptr<BranchAwareFrameStore> frameStore() const;
    QString currentBranchId() const;

    // While a batch is open, writes change the memory only; closing the outermost batch writes
    // every keyframe it touched to the frame store at once (one copy of its states, one store
    // change) and then notifies once. For gestures that move many objects on each update.
    class WriteBatch {
    public:
        explicit WriteBatch(ObjectStateManagerComponent& states);
        ~WriteBatch(); // closes quietly when not closed: a listener's exception is dropped
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
        // Writes through and notifies now; a listener's exception reaches the caller.
        void close();

    private:
        ObjectStateManagerComponent* m_states;
    };

    // "ObjectStateManagerComponent(currentFrame: 0, frameCount: 1, currentObjects: 2)".
    QString toString() const;

private:
    void ensureFrame(int frameIndex);
    // A change other than a write of one state to the current keyframe.
    void changedWhole();
    void log(const StateChangeNotification& notification);
    void writeThrough(const OrderedSet<QString>& objectIds, int frameIndex);
    enum class WriteKind { edit, stored, carried };
    void checkEdit(const ObjectState* previous, const ObjectState& state) const;
    bool writeState(const QString& objectId, const ObjectState& state, int frameIndex,
        bool recordHistory, WriteKind kind);
    void closeBatch();

    PositionBounds m_validBounds { 0.0, 0.0, 1.0, 1.0 };
    std::map<int, ObjectStateMap> m_frameStates;
    std::map<int, std::deque<StateChangeNotification>> m_stateChanges;
    int m_currentFrame = 0;
    bool m_validationEnabled = false;
    state::EventListeners<StateChangeNotification> m_stateChangeListeners;
    FrameStoreAccessor m_frameStoreAccessor;
    int m_batchDepth = 0;
    // Per keyframe index, the ids written while a batch is open, in write order.
    std::map<int, OrderedSet<QString>> m_batchWrites;
    bool m_batchNotify = false;
    QString m_fallbackBranchId = QStringLiteral("main");
    static constexpr std::size_t maxRecordedWrites = 256;
    std::uint64_t m_revision = 0;
    // The revision of the last change other than a write to the current keyframe.
    std::uint64_t m_wholeChangeRevision = 0;
    // The latest writes to the current keyframe with their revisions, oldest first, and the
    // revision of the last one dropped from that record.
    std::deque<std::pair<std::uint64_t, QString>> m_currentWrites;
    std::uint64_t m_forgottenWrite = 0;
};

} // namespace velmora
