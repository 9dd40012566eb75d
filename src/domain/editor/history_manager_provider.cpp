/*
 * Records editor changes in one undo history for the whole process and replays them. A record
 * method does nothing while the guard is up; otherwise it builds an action from JSON data and
 * hands it to the shared component, whose listener raises the version, sets the notifier's state
 * and publishes whether undo and redo are possible. Building a notifier installs hooks through
 * which the component reaches the live editor, stores, timeline and document. A replay runs under
 * the component's mutex with the guard up. Component, listener, version, guard and replay count
 * are plain statics shared by all notifiers, without locking of their own.
 */
#include "domain/editor/history_manager_provider.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/history/history_adapters.h"
#include "domain/history/history_collaborators.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/date_time.h"
#include "core/diagnostic_log.h"
#include "core/errors/error_cause.h"
#include "core/json.h"

namespace velmora {

namespace {

// One history for the process: a rebuilt holder takes it over, with one listener at a time.
std::shared_ptr<HistoryManagerComponent> sharedHistoryComponent;
// The notifier whose collaborators the shared component replays through now.
std::weak_ptr<const void> hooksInstalledBy;
// Belongs to the notifier built last, although it is kept outside of it.
Subscription stateListener;
// The published state carries the same component pointer after every change, so this number is
// what makes one state differ from the one before.
int historyVersion = 0;
// While true, the record methods drop what they are given. Both setRecordingGuard and a replay
// raise it, and the last replay to end lowers it whoever raised it.
bool guard = false;
// Undo and redo running or waiting; recording stays off until the last of them has ended.
int replaysUnderWay = 0;

HistoryAction globalAction(
    HistoryActionType type, Json data, Json previous, const QString& description)
{
    return HistoryAction::stampedNow(
        type, JsonMap(std::move(data)), JsonMap(std::move(previous)), description);
}

Json framesJson(const std::vector<TimelineFrame>& frames)
{
    // Starting from an array makes an empty frame list come out as an empty array instead of null.
    Json list = Json::array();
    for (const TimelineFrame& frame : frames)
        list.push_back(frame.toJson());
    return list;
}

// The object state holder as undo and redo see it.
class ObjectStatesAdapter final : public HistoryObjectStates {
public:
    explicit ObjectStatesAdapter(std::shared_ptr<ObjectStateManagerNotifier> holder)
        : m_holder(std::move(holder))
    {
    }
    std::optional<ObjectState> getObjectState(const QString& objectId) const override
    {
        return m_holder->getObjectState(objectId);
    }
    void updateObjectState(const QString& objectId, const ObjectState& state) override
    {
        m_holder->restoreObjectState(objectId, state);
    }
    void addObject(const StrategyObject& object, const std::optional<ObjectState>& state) override
    {
        m_holder->restoreObject(object, state);
    }
    void removeObject(const QString& objectId) override { m_holder->removeObject(objectId, true); }
    void notifyListeners() override { m_holder->notifyListeners(); }

private:
    std::shared_ptr<ObjectStateManagerNotifier> m_holder;
};

// Narrows the timeline to the two moves a replay makes. The flags are fixed here, so the replaying
// side cannot choose them.
class TimelineAdapter final : public HistoryTimeline {
public:
    explicit TimelineAdapter(std::shared_ptr<TimelineController> timeline)
        : m_timeline(std::move(timeline))
    {
    }
    void switchBranch(const QString& branchId) override
    {
        m_timeline->switchToBranch(branchId, true, false);
    }
    void setCurrentFrame(int index) override { m_timeline->setCurrentFrame(index, false); }

private:
    std::shared_ptr<TimelineController> m_timeline;
};

// The adapter a hook made for the collaborator it found last, handed out again while the
// container still holds that collaborator: undo and redo ask for each one at every step. The
// adapter keeps its collaborator alive, so an equal address is the same collaborator.
template<typename Interface> class KeptAdapter {
public:
    // Calls make only when the target differs from the last one; otherwise the adapter made
    // earlier is returned. A null target gives null and leaves the kept adapter in place for the
    // next call.
    template<typename Target, typename Make>
    std::shared_ptr<Interface> of(std::shared_ptr<Target> target, Make&& make)
    {
        if (!target)
            return nullptr;
        if (target.get() != m_target) {
            // The address is taken before the move below, which leaves target empty. It is only
            // compared, never followed.
            m_target = target.get();
            m_adapter = make(std::move(target));
        }
        return m_adapter;
    }

private:
    const void* m_target = nullptr;
    std::shared_ptr<Interface> m_adapter;
};

} // namespace

// The notifier owns this set, and the hooks hold it weakly, so resetting m_adapters makes all the
// hooks that need an adapter return null at once. There are two slots for the object states
// because one wraps the provider's notifier and the other its state.
struct HistoryManagerNotifier::HookAdapters {
    KeptAdapter<HistoryMagnetismEditor> editor;
    KeptAdapter<HistoryObjectStates> states;
    KeptAdapter<HistoryStateComponent> component;
    KeptAdapter<HistoryFrameStore> store;
    KeptAdapter<HistoryTimeline> timeline;
};

namespace {

// The editor's hook, forwarding to the history holder read at each call.
class RecorderHook final : public EditorHistoryHook {
public:
    explicit RecorderHook(state::Ref ref)
        : m_ref(std::move(ref))
    {
    }
    void setCurrentFrameContext(int frameIndex) override
    {
        // Not held back during a replay, unlike the record calls, so the component also learns of
        // keyframe changes that undo and redo cause.
        if (const auto component = this->component())
            component->setCurrentFrameContext(frameIndex);
    }
    void recordAction(const HistoryAction& action) override
    {
        // These two record calls go straight to the component and so bypass the notifier's own
        // guard check; it has to be made here.
        if (isReplaying())
            return;
        // A failed record is dropped, so that the edit which caused it can go on.
        try {
            if (const auto component = this->component())
                component->recordAction(action);
        } catch (...) {
        }
    }
    void recordGlobalAction(const HistoryAction& action) override
    {
        if (isReplaying())
            return;
        try {
            if (const auto component = this->component())
                component->recordGlobalAction(action);
        } catch (...) {
        }
    }
    bool isReplaying() const override
    {
        // The guard is asked first because it is already up while a replay still waits for the
        // mutex, before the component has started on it.
        if (HistoryManagerNotifier::recordingGuard())
            return true;
        const auto component = this->component();
        return component && component->isReplaying();
    }
    void recordFrameSwitch(int fromFrame, int toFrame) override
    {
        // No replay check is needed here or in the methods below: the holder tests the guard
        // itself.
        if (const auto holder = this->holder())
            holder->recordFrameSwitch(fromFrame, toFrame);
    }
    void recordBranchSwitch(const QString& from, const QString& to, int frameIndex) override
    {
        if (const auto holder = this->holder())
            holder->recordBranchSwitch(from, to, frameIndex);
    }
    void recordBranchCreate(const TimelineBranch& branch, const std::vector<TimelineFrame>& frames,
        const QString& previous, const std::optional<std::vector<VideoTimestamp>>& anchors) override
    {
        if (const auto holder = this->holder())
            holder->recordBranchCreate(branch, frames, previous, anchors);
    }
    void recordBranchDelete(const BranchDeletion& deletion) override
    {
        if (const auto holder = this->holder())
            holder->recordBranchDelete(deletion);
    }
    void recordFrameAdd(int64_t frameIndex, const std::optional<TimelineFrame>& frame,
        const FrameCursor& cursor) override
    {
        if (const auto holder = this->holder())
            holder->recordFrameAdd(frameIndex, frame, cursor);
    }
    void recordFrameDuplicate(int64_t sourceIndex, int64_t frameIndex, const TimelineFrame& frame,
        const FrameCursor& cursor, const FrameAnchorChange& anchors) override
    {
        if (const auto holder = this->holder())
            holder->recordFrameDuplicate(sourceIndex, frameIndex, frame, cursor, anchors);
    }
    void recordFrameDelete(int64_t frameIndex, const TimelineFrame& frame,
        const FrameCursor& cursor, const FrameDeletionDetails& details) override
    {
        if (const auto holder = this->holder())
            holder->recordFrameDelete(frameIndex, frame, cursor, details);
    }
    void recordVideoReferenceChange(const std::optional<JsonMap>& after,
        const std::optional<JsonMap>& before, const QString& description) override
    {
        if (const auto holder = this->holder())
            holder->recordVideoReferenceChange(after, before, description);
    }
    void recordFrameDurationChange(const std::vector<FrameDurationEntry>& entries,
        const QString& branchId, TempoScope scope) override
    {
        if (const auto holder = this->holder())
            holder->recordFrameDurationChange(entries, branchId, scope);
    }

private:
    std::shared_ptr<HistoryManagerNotifier> holder() const
    {
        // An unmounted ref or a failing lookup gives null, which the callers treat as having no
        // history: the edit goes ahead unrecorded.
        if (!m_ref.mounted())
            return nullptr;
        try {
            return m_ref.notifier(historyManagerProvider);
        } catch (...) {
            return nullptr;
        }
    }
    std::shared_ptr<HistoryManagerComponent> component() const
    {
        if (!m_ref.mounted())
            return nullptr;
        try {
            return m_ref.read(historyManagerProvider).component;
        } catch (...) {
            return nullptr;
        }
    }

    state::Ref m_ref;
};

} // namespace

HistoryAction objectDeletionAcrossFrames(const StrategyObject& object, const ObjectState& lastState,
    const std::vector<ObjectFrameState>& frameStates)
{
    // The usual deletion action is built first and then rebuilt with a longer previous state. Its
    // id, timestamp, data and text are carried over, so it stays the same action apart from the
    // added "frameStates" list. An object with states on two keyframes gets two entries there,
    // each with branch id, frame number and state; without any, the list is empty but present.
    const HistoryAction plain = HistoryAction::objectDelete(object, lastState);
    Json previous = plain.previousState().json();
    Json list = Json::array();
    for (const ObjectFrameState& entry : frameStates)
        list.push_back(Json { { "branchId", toJson(entry.branchId) },
            { "frameNumber", entry.frameNumber }, { "state", entry.state.toJson() } });
    previous["frameStates"] = std::move(list);
    return HistoryAction({ .id = plain.id(),
        .type = plain.type(),
        .timestamp = plain.timestamp(),
        .actionData = plain.actionData(),
        .previousState = JsonMap(std::move(previous)),
        .description = plain.description() });
}

std::shared_ptr<EditorHistoryHook> historyRecorderHook(const state::Ref& ref)
{
    return std::make_shared<RecorderHook>(ref);
}

std::shared_ptr<EditorHistoryHook> defaultEditorHistoryHook(const state::Ref& ref)
{
    return historyRecorderHook(ref);
}

bool HistoryManagerNotifier::recordingGuard()
{
    return guard;
}

// A plain switch, not a count: two calls with true are undone by a single call with false.
void HistoryManagerNotifier::setRecordingGuard(bool on)
{
    guard = on;
}

// Drops the shared history, so the next build starts an empty one at version 0. A build must
// follow before anything is recorded, undone or redone. The emptied owner mark counts as expired,
// which makes a later replay install the hooks again if nobody has.
void HistoryManagerNotifier::forceFreshInstance()
{
    stateListener.reset();
    sharedHistoryComponent.reset();
    hooksInstalledBy.reset();
    historyVersion = 0;
    guard = false;
}

HistoryManagerState HistoryManagerNotifier::build()
{
    // Created only once; later builds find the component here, so recorded actions survive a
    // rebuild of the notifier.
    if (!sharedHistoryComponent)
        sharedHistoryComponent = std::make_shared<HistoryManagerComponent>();
    if (!m_disposed)
        installHooks();
    // Reset before subscribing again, so that the old and the new listener are never registered
    // together.
    stateListener.reset();
    // The component can outlive this notifier, and the lambdas below capture a raw this. The weak
    // token must therefore be locked before mounted() is called, since that call already uses
    // this.
    const std::weak_ptr<const void> alive = keepAlive();
    stateListener = sharedHistoryComponent->addListener([this, alive] {
        // Counted even when the holder is gone: the version belongs to the shared history, and the
        // next holder starts from it.
        ++historyVersion;
        if (!alive.lock() || !mounted())
            return;
        setState({ sharedHistoryComponent, historyVersion });
        publishAvailability();
    });
    ref().onDispose([this] {
        m_disposed = true;
        // The collaborators of this play are let go with it.
        m_adapters.reset();
        m_availability.reset();
        stateListener.reset();
    });
    // Another holder may not be written during a build: after the current step.
    scheduleMicrotask([this, alive] {
        if (alive.lock() && mounted())
            publishAvailability();
    });
    return { sharedHistoryComponent, historyVersion };
}

void HistoryManagerNotifier::publishAvailability()
{
    // With ten recorded actions the first undo turns {true, false} into {true, true}, which is
    // published. The second undo gives {true, true} again and stops at the comparison below, so
    // those who watch availability are not woken.
    const auto& component = *sharedHistoryComponent;
    const HistoryAvailability next { component.canUndo(), component.canRedo() };
    // The target notifier is kept between calls and looked up again only once it is no longer
    // mounted.
    if (!m_availability || !m_availability->mounted())
        m_availability = ref().notifier(historyAvailabilityProvider);
    // Most changes (an undo in a long history) leave both answers as they were.
    if (m_availability->hasState() && m_availability->state() == next)
        return;
    m_availability->setState(next);
}

// Builds a full set of hooks for this notifier and replaces the component's set in one call. Each
// hook looks its collaborator up when called, so a rebuilt store or timeline is picked up without
// installing again. A fresh adapter set is made each time, which lets go of the adapters of the
// previous installation.
void HistoryManagerNotifier::installHooks()
{
    // Copied by value into each hook, because the hooks live in the shared component and may be
    // called after this notifier is gone.
    const state::Ref ref = this->ref();
    m_adapters = std::make_shared<HookAdapters>();
    // Held weakly so that the shared component does not keep the collaborators of an ended play
    // alive.
    const std::weak_ptr<HookAdapters> kept = m_adapters;
    HistoryHooks hooks;
    hooks.magnetismEditor = [ref, kept]() -> std::shared_ptr<HistoryMagnetismEditor> {
        const auto adapters = kept.lock();
        if (!adapters || !ref.mounted())
            return nullptr;
        return adapters->editor.of(ref.read(magnetismEditorProvider), historyMagnetismEditorOf);
    };
    hooks.objectStateManagerRef = [ref, kept]() -> std::shared_ptr<HistoryObjectStates> {
        const auto adapters = kept.lock();
        if (!adapters || !ref.mounted())
            return nullptr;
        return adapters->states.of(ref.notifier(objectStateManagerProvider),
            [](auto holder) { return std::make_shared<ObjectStatesAdapter>(std::move(holder)); });
    };
    hooks.objectStateManagerComponentRef = [ref, kept]() -> std::shared_ptr<HistoryStateComponent> {
        const auto adapters = kept.lock();
        if (!adapters || !ref.mounted())
            return nullptr;
        // Reads the provider's state, where the hook above takes its notifier: two different
        // objects behind one provider.
        return adapters->component.of(
            ref.read(objectStateManagerProvider), historyStateComponentOf);
    };
    hooks.frameStoreRef = [ref, kept]() -> std::shared_ptr<HistoryFrameStore> {
        const auto adapters = kept.lock();
        if (!adapters || !ref.mounted())
            return nullptr;
        return adapters->store.of(ref.read(frameStoreProvider), historyFrameStoreOf);
    };
    hooks.timelineControllerRef = [ref, kept]() -> std::shared_ptr<HistoryTimeline> {
        const auto adapters = kept.lock();
        if (!adapters || !ref.mounted())
            return nullptr;
        return adapters->timeline.of(ref.notifier(timelineControllerProvider),
            [](auto timeline) { return std::make_shared<TimelineAdapter>(std::move(timeline)); });
    };
    // The two document hooks work on the map directly and need no adapter. An unmounted ref and a
    // document without a map both answer with nothing.
    hooks.currentStrategyGetter = [ref]() -> std::optional<JsonMap> {
        if (!ref.mounted())
            return std::nullopt;
        const auto map = ref.notifier(currentStrategyProvider)->documentMap();
        if (!map)
            return std::nullopt;
        return JsonMap(*map);
    };
    hooks.currentStrategyUpdater = [ref](const JsonMap& map) {
        if (ref.mounted())
            ref.notifier(currentStrategyProvider)->updateStrategy(map.json());
    };
    const std::weak_ptr<const void> alive = keepAlive();
    // This hook calls back into the notifier itself, so it needs the life token and not just the
    // ref.
    hooks.onFrameStateApplied = [this, alive] {
        if (alive.lock() && mounted())
            notifyListeners();
    };
    sharedHistoryComponent->setHooks(std::move(hooks));
    // Marked only after the hooks are in place. If something throws earlier, the old mark stays
    // and the next replay sees that it has to install again.
    hooksInstalledBy = keepAlive();
}

// Errors are swallowed: the replay then goes on with whatever hooks the component had before.
void HistoryManagerNotifier::ensureHistoryConnections()
{
    try {
        installHooks();
    } catch (...) {
    }
}

// The common way into the history for most record methods. The guard is tested here for direct
// callers such as recordAction, and a failure to record is dropped.
void HistoryManagerNotifier::push(const HistoryAction& action)
{
    if (guard)
        return;
    try {
        sharedHistoryComponent->recordGlobalAction(action);
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordAction(const HistoryAction& action)
{
    push(action);
}

void HistoryManagerNotifier::recordObjectCreate(
    const StrategyObject& object, const Position& position)
{
    // Tested here as well as in push, so that during a replay no provider is read and no JSON is
    // built for an action that would be thrown away. The other record methods do the same.
    if (guard)
        return;
    try {
        Json data { { "object", object.toJson() },
            { "initialPosition", Json { { "x", position.x() }, { "y", position.y() } } } };
        // The key is left out when the state holder does not know the object.
        if (const auto state = ref().read(objectStateManagerProvider)->getObjectState(object.id()))
            data["initialState"] = state->toJson();
        push(globalAction(HistoryActionType::objectCreate, std::move(data), Json::object(),
            QStringLiteral("Created ") + object.name()));
    } catch (...) {
    }
}

// Translates the current position in the branch's resolved frames into that keyframe's own number.
// Nothing is returned when the position is outside the list: with three frames the valid positions
// are 0 to 2, and an empty list has none.
std::optional<int64_t> HistoryManagerNotifier::currentFrameNumber() const
{
    const auto store = ref().read(frameStoreProvider);
    const FrameList frames = store->getResolvedFrames(store->currentBranchId());
    const int index = store->currentFrameIndex();
    if (index >= 0 && index < frames.size())
        return frames[index].frameNumber();
    return std::nullopt;
}

// Keyframe number and branch are read at the moment of recording, not passed in. The call must
// therefore come before any switch to another keyframe or branch, or the move is filed under the
// wrong one.
void HistoryManagerNotifier::recordObjectMove(const QString& objectId, const Position& fromPosition,
    const Position& toPosition, const HistoryMoveDetails& details)
{
    if (guard)
        return;
    try {
        push(HistoryAction::objectMove({ .objectId = objectId,
            .fromPosition = fromPosition,
            .toPosition = toPosition,
            .fromRotation = details.fromRotation,
            .toRotation = details.toRotation,
            .fromTrajectoryIn = details.fromTrajectoryIn,
            .toTrajectoryIn = details.toTrajectoryIn,
            .frameNumber = currentFrameNumber(),
            .branchId = ref().read(frameStoreProvider)->currentBranchId(),
            .oldLinkOffset = details.oldLinkOffset,
            .newLinkOffset = details.newLinkOffset }));
    } catch (...) {
    }
}

// As with a move, the keyframe and branch are those current now. Only the removed trajectory is
// stored, since clearing leaves nothing to describe on the other side.
void HistoryManagerNotifier::recordTrajectoryClear(
    const QString& objectId, const Trajectory& previousTrajectory)
{
    if (guard)
        return;
    try {
        push(HistoryAction::trajectoryClear({ .objectId = objectId,
            .branchId = ref().read(frameStoreProvider)->currentBranchId(),
            .frameNumber = currentFrameNumber(),
            .previousTrajectory = previousTrajectory }));
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordVideoReferenceChange(const std::optional<JsonMap>& after,
    const std::optional<JsonMap>& before, const QString& description)
{
    if (guard)
        return;
    // Goes to the component directly and not through push, so an error raised here reaches the
    // caller.
    sharedHistoryComponent->recordGlobalAction(
        videoReferenceChangeAction(after, before, description));
}

HistoryAction videoReferenceChangeAction(const std::optional<JsonMap>& after,
    const std::optional<JsonMap>& before, const QString& description)
{
    // Both keys are always written, with null for an absent side. A null "before" beside a filled
    // "after" thus means that there was no reference before the change.
    return globalAction(HistoryActionType::videoReferenceChange,
        Json { { "after", after ? after->json() : Json() } },
        Json { { "before", before ? before->json() : Json() } }, description);
}

void HistoryManagerNotifier::recordObjectDeleteAcrossFrames(const StrategyObject& object,
    const ObjectState& lastState, const std::vector<ObjectFrameState>& frameStates)
{
    if (guard)
        return;
    try {
        push(objectDeletionAcrossFrames(object, lastState, frameStates));
    } catch (...) {
    }
}

void HistoryManagerNotifier::clearAllHistory()
{
    sharedHistoryComponent->clearAllHistory();
}

void HistoryManagerNotifier::recordObjectDelete(
    const StrategyObject& object, const ObjectState& lastState)
{
    if (guard)
        return;
    try {
        push(HistoryAction::objectDelete(object, lastState));
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordFrameSwitch(int fromFrame, int toFrame)
{
    // A switch to the same keyframe changes nothing and would only add an empty step to the
    // history.
    if (guard || fromFrame == toFrame)
        return;
    try {
        // One branch id serves both sides, because a keyframe switch stays within its branch.
        // Going from index 0 to 2 stores toFrameIndex 2 and toFrameNumber 3 and reads "Switch from
        // frame 1 to 3"; the number here is simply the index plus one, not the number stored in
        // the keyframe.
        const Json branch = toJson(ref().read(frameStoreProvider)->currentBranchId());
        push(globalAction(HistoryActionType::frameSwitch,
            Json { { "toFrameIndex", toFrame }, { "toFrameNumber", toFrame + 1 },
                { "branchId", branch } },
            Json { { "fromFrameIndex", fromFrame }, { "fromFrameNumber", fromFrame + 1 },
                { "branchId", branch } },
            QStringLiteral("Switch from frame ") + QString::number(fromFrame + 1)
                + QStringLiteral(" to ") + QString::number(toFrame + 1)));
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordBranchSwitch(
    const QString& fromBranch, const QString& toBranch, int frameIndex)
{
    if (guard || fromBranch == toBranch)
        return;
    try {
        const auto store = ref().read(frameStoreProvider);
        // Falls back to the id when the store does not know the branch, so the text always names
        // both sides. The names are stored as they are now; a later rename does not alter the
        // entry.
        const auto nameOf = [&](const QString& id) {
            const auto node = store->getBranch(id);
            return node ? node->name() : id;
        };
        const QString fromName = nameOf(fromBranch);
        const QString toName = nameOf(toBranch);
        push(globalAction(HistoryActionType::branchSwitch,
            Json { { "toBranchId", toJson(toBranch) }, { "toBranchName", toJson(toName) } },
            Json { { "fromBranchId", toJson(fromBranch) }, { "fromBranchName", toJson(fromName) },
                { "currentFrameIndex", frameIndex } },
            QStringLiteral("Switch from branch \"") + fromName + QStringLiteral("\" to \"") + toName
                + u'"'));
    } catch (...) {
    }
}

// Call this once the new branch is in the store. With three branches there, "totalBranches"
// becomes 2, the count before the creation. The size is cast to a signed type before one is
// subtracted, so even an empty store could not wrap around to a huge number.
void HistoryManagerNotifier::recordBranchCreate(const TimelineBranch& branch,
    const std::vector<TimelineFrame>& frames, const QString& previousActiveBranchId,
    const std::optional<std::vector<VideoTimestamp>>& anchorsAfter)
{
    if (guard)
        return;
    try {
        Json indices = Json::array();
        for (int64_t index : branch.frameIndices())
            indices.push_back(index);
        // The action data describes the whole branch, including its frames. A branch without a
        // parent stores null, and one without a colour stores a fixed default, so both keys are
        // always present.
        Json data { { "branchId", toJson(branch.id()) }, { "branchName", toJson(branch.name()) },
            { "parentBranchId",
                branch.parentBranchId() ? toJson(*branch.parentBranchId()) : Json() },
            { "branchPoint", branch.branchPoint() }, { "frameIndices", indices },
            { "color", branch.color().value_or(0xFF4CAF50) },
            { "createdAt", toJson(branch.createdAt().toIso8601()) },
            { "duplicatedFrames", framesJson(frames) } };
        // Recorded once the store holds the new branch: the count before the creation.
        Json previous { { "previousActiveBranchId", toJson(previousActiveBranchId) },
            { "totalBranches",
                static_cast<int64_t>(ref().read(frameStoreProvider)->branches().size()) - 1 } };
        if (anchorsAfter) {
            // Creating a branch moves no anchor: the same list on both sides.
            data["videoAnchorsAfter"] = VideoReferenceNotifier::timestampsToJson(*anchorsAfter);
            previous["videoAnchorsBefore"] = data["videoAnchorsAfter"];
        }
        push(globalAction(HistoryActionType::branchCreate, std::move(data), std::move(previous),
            QStringLiteral("Create branch \"") + branch.name() + QStringLiteral("\" at frame ")
                + QString::number(branch.branchPoint())));
    } catch (...) {
    }
}

// The opposite split from creating a branch: the action data needs little more than the id, while
// the previous state carries the branch, its frames and its child branches with theirs, as they
// are no longer to be had from the store after the deletion.
void HistoryManagerNotifier::recordBranchDelete(const EditorHistoryHook::BranchDeletion& deletion)
{
    if (guard)
        return;
    try {
        Json data { { "branchId", toJson(deletion.branch.id()) } };
        if (deletion.anchorsAfter)
            data["videoAnchorsAfter"]
                = VideoReferenceNotifier::timestampsToJson(*deletion.anchorsAfter);
        Json children = Json::array();
        for (const TimelineBranch& child : deletion.childBranches)
            children.push_back(child.toJson());
        Json childFrames = Json::object();
        // Keyed by child branch id, converted because JSON keys are standard strings. Each child's
        // frames can so be found without relying on the order of the "childBranches" list.
        for (const auto& [id, frames] : deletion.childBranchFrames)
            childFrames[id.toStdString()] = framesJson(frames);
        Json previous { { "branch", deletion.branch.toJson() },
            { "branchFrames", framesJson(deletion.branchFrames) },
            { "previousActiveBranchId", toJson(deletion.previousActiveBranchId) },
            { "wasActiveBranch", deletion.wasActiveBranch }, { "childBranches", children },
            { "childBranchFrames", childFrames } };
        if (deletion.anchorsBefore)
            previous["videoAnchorsBefore"]
                = VideoReferenceNotifier::timestampsToJson(*deletion.anchorsBefore);
        push(globalAction(HistoryActionType::branchDelete, std::move(data), std::move(previous),
            QStringLiteral("Delete branch \"") + deletion.branch.name() + u'"'));
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordFrameAdd(
    int64_t frameIndex, const std::optional<TimelineFrame>& frame, const FrameCursor& cursor)
{
    if (guard)
        return;
    // Building the action copies the keyframe through text. Inside the try, an error there costs
    // only the history entry and not the edit itself.
    try {
        push(frame_records::frameAdd(frameIndex, frame, cursor));
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordFrameDuplicate(int64_t sourceIndex, int64_t frameIndex,
    const TimelineFrame& frame, const FrameCursor& cursor, const FrameAnchorChange& anchors)
{
    if (guard)
        return;
    try {
        push(frame_records::frameDuplicate(sourceIndex, frameIndex, frame, cursor, anchors));
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordFrameDelete(int64_t frameIndex, const TimelineFrame& frame,
    const FrameCursor& cursor, const FrameDeletionDetails& details)
{
    if (guard)
        return;
    try {
        push(frame_records::frameDelete(frameIndex, frame, cursor, details));
    } catch (...) {
    }
}

void HistoryManagerNotifier::recordFrameDurationChange(
    const std::vector<FrameDurationEntry>& entries, const QString& branchId, TempoScope scope)
{
    // The empty list has to be turned away here: the builder throws on it, and this method has no
    // try of its own to catch that.
    if (guard || entries.empty())
        return;
    sharedHistoryComponent->recordGlobalAction(
        frame_records::frameDurationChange(entries, branchId, scope));
}

Task<bool> HistoryManagerNotifier::performUndo()
{
    return perform(true);
}

Task<bool> HistoryManagerNotifier::performRedo()
{
    return perform(false);
}

// Called at the end of a replay. The component's listener may have published a version before the
// notifier applied its own part of the step; this one tells watchers that the whole step is done.
void HistoryManagerNotifier::publishNewVersion()
{
    ++historyVersion;
    setState({ sharedHistoryComponent, historyVersion });
    publishAvailability();
}

// Replays one step in two parts: the component undoes or redoes its share, then the notifier
// applies the rest by action type. Returns false when there is nothing to replay, the component
// declines, the notifier is unmounted on the way or an error occurs. True means that both parts
// ran and a new version was published.
Task<bool> HistoryManagerNotifier::perform(bool undo)
{
    const auto alive = keepAlive();
    // A local copy held across the waits: if the shared component is replaced meanwhile, this
    // replay still ends on the one it began with.
    const auto component = sharedHistoryComponent;
    // Raised before the first wait, so recording is off while the replay is still queued. With two
    // quick undos the count is 2; the first to end leaves 1 and the guard up, the second brings it
    // to 0 and lowers the guard.
    ++replaysUnderWay;
    guard = true;
    // A destructor covers every way out, early returns and errors included. It is declared outside
    // the try, so the mutex is released before the guard can drop.
    struct Release {
        ~Release()
        {
            if (--replaysUnderWay == 0)
                guard = false;
        }
    } release;
    try {
        // One replay at a time. The lock is held from here to the end of the step, so the action
        // looked at below is the one the component then replays.
        AsyncMutex::Guard lock = co_await component->replayMutex().lock();
        // The wait may have been long enough for the play to end.
        if (!mounted())
            co_return false;
        // Another notifier may have installed its own collaborators meanwhile.
        const bool installedHere
            = !hooksInstalledBy.owner_before(alive) && !alive.owner_before(hooksInstalledBy);
        if (hooksInstalledBy.expired() || !installedHere)
            ensureHistoryConnections();
        // Taken as a copy before the replay, because undoing or redoing moves the component's
        // position and the same peek would then give another action.
        const std::optional<HistoryAction> action
            = undo ? component->peekUndoAction() : component->peekRedoAction();
        if (!action)
            co_return false;
        // Always false for undo. When it is true for a redo, the component's part is the complete
        // step and the notifier applies nothing more.
        const bool componentOnly = !undo && redoneByComponentAlone(*action);
        bool ok = false;
        if (undo)
            ok = co_await component->undoHoldingLock();
        else
            ok = co_await component->redoHoldingLock();
        // If the component did not carry out its part, the notifier must not apply the other half.
        if (!ok || !mounted())
            co_return false;
        // Moves have one method for both directions, told by the flag, and it finishes without
        // waiting. The other types have separate methods for undo and redo that may wait.
        if (action->type() == HistoryActionType::objectMove) {
            if (!componentOnly)
                applyMove(*action, undo);
        } else if (undo) {
            co_await applyUndoAction(*action);
        } else if (!componentOnly) {
            co_await applyRedoAction(*action);
        }
        // Checked again because the play can end during the waits above, and setting the state
        // needs a mounted notifier.
        if (!mounted())
            co_return false;
        publishNewVersion();
        co_return true;
    } catch (...) {
        // Errors do not leave this method: they are logged with the direction that failed, and the
        // caller just gets false.
        NamedLog(QStringLiteral("HistoryManagerNotifier"))(
            (undo ? QStringLiteral("Undo operation failed: ")
                  : QStringLiteral("Redo operation failed: "))
                + ErrorCause::of(std::current_exception()).text(),
            DiagnosticLog::sideStepFailed);
    }
    co_return false;
}

} // namespace velmora
