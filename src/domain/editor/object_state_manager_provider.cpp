/*
 * Builds the shared state component and keeps it in step with the frame store, the open document
 * and playback. A new keyframe index leads through processNavigationChange to switchToFrame, which
 * saves the keyframe being left, gives a state to objects that lack one and ends in
 * loadFrameFromStore. A new branch clears the memory and fills it again from the branch's
 * keyframes. Adding and removing objects changes the document before the component. The editing
 * methods use m_component unchecked, so build must have run before them.
 */
#include "domain/editor/object_state_manager_provider.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/date_time.h"
#include "core/diagnostic_log.h"
#include "core/json.h"

namespace velmora {

namespace {

ObjectState freshState(double x = 0.5, double y = 0.5)
{
    return ObjectState::atPosition(Position(x, y));
}

// The position an object starts keyframe 0 with: its "properties" "position", else the centre.
ObjectState initialStateOf(const Json& object)
{
    // Each coordinate falls back by itself: an x of 0.2 beside a y that is not a number gives
    // (0.2, 0.5).
    double x = 0.5;
    double y = 0.5;
    if (object.is_object()) {
        const auto properties = object.find("properties");
        if (properties != object.end() && properties->is_object()) {
            const auto position = properties->find("position");
            if (position != properties->end() && position->is_object()) {
                if (const auto it = position->find("x"); it != position->end() && it->is_number())
                    x = it->get<double>();
                if (const auto it = position->find("y"); it != position->end() && it->is_number())
                    y = it->get<double>();
            }
        }
    }
    return freshState(x, y);
}

// Hands back an object in every case, empty if need be, so callers can search and loop without
// checking its kind. It is a copy, so later document changes do not reach it.
Json objectsOf(const std::shared_ptr<Json>& document)
{
    if (!document || !document->is_object())
        return Json::object();
    const auto it = document->find("objects");
    return it != document->end() && it->is_object() ? *it : Json::object();
}

} // namespace

std::shared_ptr<ObjectStateManagerComponent> ObjectStateManagerNotifier::build()
{
    const state::Ref ref = this->ref();
    m_disposing = false;
    // One component for every holder of it (the link editor, the history, the canvas): a rebuild
    // hands out the same one unless a fresh one was asked for.
    const bool isNew = !m_component || m_freshNext;
    m_freshNext = false;
    if (isNew)
        m_component = std::make_shared<ObjectStateManagerComponent>();
    const auto component = m_component;
    // The component is shared and can be used after this provider is unmounted. The null answer
    // then turns its store writes into no-ops and its branch id into the fallback.
    component->setFrameStoreAccessor([ref]() -> std::shared_ptr<BranchAwareFrameStore> {
        if (!ref.mounted())
            return nullptr;
        return ref.read(frameStoreProvider);
    });
    if (isNew) {
        try {
            component->setFallbackBranchId(ref.read(frameStoreProvider)->currentBranchId());
        } catch (...) {
        }
        // skipSave is true because the store is the source here; the new component has nothing
        // worth saving.
        if (const auto s = ref.read(frameStoreProvider); s->currentBranchFrameCount() > 0)
            switchToFrame(s->currentFrameIndex(), true);
    }
    // The component itself stays in m_component, so the next build can hand it out again.
    ref.onDispose([this] {
        m_disposing = true;
        m_componentListener.reset();
    });

    // The tasks below run later and hold a bare `this`, so `alive` has to be tested before any
    // member is touched. Comparing `made` with m_component drops tasks of an earlier build whose
    // component has since been replaced, and the weak pointer does not keep that one alive.
    const std::weak_ptr<int> alive = m_alive;
    const std::weak_ptr<ObjectStateManagerComponent> made = component;
    const auto current = [this, alive, made] {
        return alive.lock() && !m_disposing && made.lock() == m_component;
    };
    // Attached after build has returned, so the changes switchToFrame makes during the build do
    // not notify through an unfinished provider.
    scheduleMicrotask([this, current] {
        if (!current())
            return;
        m_componentListener = m_component->addListener([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock() && mounted())
                notifyListeners();
        });
    });
    scheduleMicrotask([this, current, ref] {
        if (!current() || !ref.mounted())
            return;
        ref.listen(timelineControllerProvider,
            [this](const std::optional<TimelineState>& previous, const TimelineState& next) {
                processPlaybackStateChange(previous, next);
            });
        ref.listen(frameStoreProvider,
            [this](const std::optional<std::shared_ptr<BranchAwareFrameStore>>&,
                const std::shared_ptr<BranchAwareFrameStore>& next) {
                if (!m_disposing && next)
                    processNavigationChange(*next);
            });
    });
    scheduleMicrotask([this, current, isNew] {
        // A store filled after the build (a play loaded meanwhile) is shown now; a rebuilt holder
        // shows the store's keyframe again (an undone keyframe deletion put it back).
        if (!current() || (isNew && !m_component->currentFrameStates().isEmpty()))
            return;
        const auto s = store();
        if (s && s->currentBranchFrameCount() > 0)
            switchToFrame(s->currentFrameIndex(), true);
    });
    return component;
}

void ObjectStateManagerNotifier::resetDisposalFlag()
{
    m_disposing = false;
}

// Takes effect at the next build; until then the old component stays in use.
void ObjectStateManagerNotifier::forceFreshInstance()
{
    m_freshNext = true;
    m_disposing = false;
}

std::shared_ptr<BranchAwareFrameStore> ObjectStateManagerNotifier::store() const
{
    if (!mounted())
        return nullptr;
    return ref().read(frameStoreProvider);
}

std::optional<ObjectState> ObjectStateManagerNotifier::getObjectState(const QString& objectId) const
{
    return m_component ? m_component->getObjectState(objectId) : std::nullopt;
}

ObjectStateMap ObjectStateManagerNotifier::getAllCurrentStates() const
{
    return m_component ? m_component->currentFrameStates() : ObjectStateMap();
}

void ObjectStateManagerNotifier::updateObjectState(
    const QString& objectId, const ObjectState& state, bool skipHistory)
{
    (void)skipHistory;
    m_component->setObjectState(objectId, state);
    // Notified explicitly as well, because setObjectState stays silent when the state is equal to
    // the one held.
    m_component->notifyListeners();
    notifyListeners();
}

void ObjectStateManagerNotifier::restoreObjectState(
    const QString& objectId, const ObjectState& state)
{
    // Carried in rather than edited, so a state outside the valid bounds comes back too, and no
    // change is logged.
    m_component->carryObjectState(objectId, state, m_component->currentFrame());
    m_component->notifyListeners();
    notifyListeners();
}

void ObjectStateManagerNotifier::addObject(const StrategyObject& object, bool skipHistory)
{
    (void)skipHistory;
    // Without an open document nothing is placed, so the component does not get a state for an
    // object the document lacks.
    if (putIntoDocument(object))
        m_component->setObjectState(object.id(), freshState());
}

void ObjectStateManagerNotifier::restoreObject(
    const StrategyObject& object, const std::optional<ObjectState>& state)
{
    // Without a recorded state it starts as a new object does, or it would stay hidden (and out
    // of reach of a tap) until the next keyframe switch completed it.
    if (putIntoDocument(object))
        restoreObjectState(object.id(), state.value_or(freshState()));
}

// Works on a copy and hands it over whole, so the held document is not altered in place. A missing
// or malformed "objects" is replaced by an empty one, and an object with the same id is
// overwritten. False means no document is open.
bool ObjectStateManagerNotifier::putIntoDocument(const StrategyObject& object)
{
    const auto doc = ref().notifier(currentStrategyProvider);
    const auto held = doc->document();
    if (!held)
        return false;
    Json copy = held->is_object() ? *held : Json::object();
    Json objects = copy.contains("objects") && copy["objects"].is_object() ? copy["objects"]
                                                                           : Json::object();
    objects[object.id().toStdString()] = object.toJson();
    copy["objects"] = std::move(objects);
    copy["modifiedAt"] = toJson(DateTime::now().toIso8601());
    doc->updateStrategy(copy);
    return true;
}

void ObjectStateManagerNotifier::removeObject(const QString& objectId, bool skipHistory)
{
    // The object is taken out whatever skipHistory says; the flag governs just the history entry.
    // While the history is replaying, nothing is recorded, or the replay would add actions of its
    // own.
    const std::optional<HistoryAction> deletion = takeOut(objectId);
    if (skipHistory || !deletion)
        return;
    try {
        if (const auto hook = ref().read(editorHistoryHookProvider); hook && !hook->isReplaying())
            hook->recordGlobalAction(*deletion);
    } catch (...) {
    }
}

void ObjectStateManagerNotifier::removeObjects(const std::vector<QString>& objectIds)
{
    // A single object is recorded as a plain action, without a batch around it.
    if (objectIds.size() == 1) {
        removeObject(objectIds.front());
        return;
    }
    // The removals are finished before the history is touched, so a failure there costs the undo
    // entry but not the deletion.
    std::vector<HistoryAction> deletions;
    for (const QString& id : objectIds)
        if (auto deletion = takeOut(id))
            deletions.push_back(std::move(*deletion));
    if (deletions.empty())
        return;
    try {
        const auto hook = ref().read(editorHistoryHookProvider);
        const auto history = ref().read(historyManagerProvider).component;
        if (!history || (hook && hook->isReplaying()))
            return;
        const QString n = QString::number(objectIds.size());
        const QString batch
            = history->startBatch(QStringLiteral("Delete ") + n + QStringLiteral(" objects"));
        for (const HistoryAction& deletion : deletions)
            history->addToBatch(batch, deletion);
        history->commitBatch(
            batch, QStringLiteral("Deleted ") + n + QStringLiteral(" selected objects"));
    } catch (...) {
    }
}

// Gathers what undo needs while removing the object from the document, the stored keyframes and
// the memory. An empty result means no action could be built, for instance because the object had
// no state in the current keyframe; the removal has gone ahead all the same.
std::optional<HistoryAction> ObjectStateManagerNotifier::takeOut(const QString& objectId)
{
    // Read before anything is removed, since neither the last state nor the object's JSON can be
    // fetched afterwards.
    const std::optional<ObjectState> last = m_component->getObjectState(objectId);
    const auto doc = ref().notifier(currentStrategyProvider);
    const auto held = doc->document();
    std::optional<StrategyObject> object;
    if (held && last) {
        const Json objects = objectsOf(held);
        if (const auto it = objects.find(objectId.toStdString()); it != objects.end()) {
            try {
                object = StrategyObject::fromJson(*it);
            } catch (...) {
            }
        }
    }
    // The document first, the component last: a reload of the keyframe that one of the changes
    // below sets off would otherwise give the object a state again, kept in the keyframes.
    if (held) {
        Json copy = held->is_object() ? *held : Json::object();
        if (copy.contains("objects") && copy["objects"].is_object())
            copy["objects"].erase(objectId.toStdString());
        copy["modifiedAt"] = toJson(DateTime::now().toIso8601());
        doc->updateStrategy(copy);
    }
    // Every keyframe of every branch loses the object; the states it had go into the history so
    // that undo can put each back.
    std::vector<ObjectFrameState> cleared;
    try {
        const auto s = store();
        for (const auto& [branchId, node] : s->branches()) {
            (void)node;
            const FrameList frames = s->getResolvedFrames(branchId);
            for (int i = 0; i < frames.size(); ++i) {
                const ObjectState* state = frames[i].objectStates().find(objectId);
                if (!state)
                    continue;
                // The state is copied with its branch and keyframe number before the store is
                // updated without it.
                cleared.push_back({ branchId, frames[i].frameNumber(), *state });
                ObjectStateMap without = frames[i].objectStates();
                without.erase(objectId);
                s->updateObjectStates(branchId, i, without);
            }
        }
    } catch (...) {
    }
    // Removing from the component does not reach the store, which is why the keyframes were
    // updated separately above.
    m_component->removeObject(objectId, m_component->currentFrame());
    std::optional<HistoryAction> deletion;
    if (object && last) {
        try {
            deletion = objectDeletionAcrossFrames(*object, *last, cleared);
        } catch (...) {
        }
    }
    return deletion;
}

void ObjectStateManagerNotifier::reloadCurrentFrame()
{
    if (m_disposing || !m_component)
        return;
    const auto s = store();
    if (!s)
        return;
    // Set here as well because switchToFrame returns early when the branch has no such keyframe,
    // and the component should follow the store's index even then.
    m_component->setCurrentFrame(s->currentFrameIndex());
    // As a frame switch does: an object the keyframe holds no state for is given one, else it
    // would stay hidden and unselectable until the next switch.
    switchToFrame(s->currentFrameIndex(), true);
}

// Runs in a fixed order: save the old keyframe, make the new one current, complete its objects in
// the store, then load it whole. An index outside the branch or a keyframe the store cannot give
// ends the call before anything changes. Pass skipSave as true when the store's states must win
// over those in memory.
void ObjectStateManagerNotifier::switchToFrame(int frameIndex, bool skipSave)
{
    if (m_disposing || !m_component)
        return;
    const auto s = store();
    if (!s)
        return;
    const QString branch = s->currentBranchId();
    const int count = s->getFrameCount(branch);
    if (count == 0 || frameIndex < 0 || frameIndex >= count)
        return;
    const std::optional<FrameData> stored = s->getFrame(branch, frameIndex);
    if (!stored)
        return;
    ObjectStateManagerComponent& component = *m_component;
    if (!skipSave) {
        const int current = component.currentFrame();
        const ObjectStateMap states = component.currentFrameStates();
        // An empty map is not saved, as it would wipe the stored states. This has to happen before
        // setCurrentFrame, after which currentFrameStates means the new keyframe.
        if (current >= 0 && current < count && !states.isEmpty())
            s->updateObjectStates(branch, current, states);
    }
    component.setCurrentFrame(frameIndex);
    const auto doc = ref().notifier(currentStrategyProvider);
    // Kept in a variable because items() refers to the JSON it is called on, which has to live
    // through the loop.
    const Json objects = objectsOf(doc->document());
    // Read again after the save: if the keyframe being shown is also the one just saved, `stored`
    // still has its older states.
    const std::optional<FrameData> target = s->getFrame(branch, frameIndex);
    // The stored state comes first. Failing that, a later keyframe takes the state from the one
    // before it in memory, so an object at (0.2, 0.7) in keyframe 2 starts there in 3, or at the
    // centre if there is none. Keyframe 0 uses the position in the document.
    for (const auto& [key, value] : objects.items()) {
        const QString id = toQString(key);
        ObjectState chosen;
        if (target && target->objectStates().contains(id))
            chosen = *target->objectStates().find(id);
        else if (frameIndex > 0) {
            const auto before = component.getObjectState(id, frameIndex - 1);
            chosen = before ? *before : freshState();
        } else
            chosen = initialStateOf(value);
        // Into the keyframe's owner: showing an inherited keyframe must not give the branch its
        // own copy of it.
        s->updateSingleObjectState(branch, frameIndex, id, chosen);
        // The store received this state on the line before, so it is adopted without being written
        // through again.
        component.adoptStoredObjectState(id, chosen, frameIndex);
    }
    // Replaces the keyframe in memory with what the store now holds, including states of objects
    // the document does not list.
    loadFrameFromStore(frameIndex);
}

void ObjectStateManagerNotifier::loadFrameFromStore(int frameIndex)
{
    const auto s = store();
    if (!s)
        return;
    const std::optional<FrameData> frame = s->getFrame(s->currentBranchId(), frameIndex);
    if (!frame)
        return;
    // All or nothing: what the keyframe stores is shown whole, never refused part way.
    ObjectStateManagerComponent& component = *m_component;
    component.loadStoredFrame(frameIndex, frame->objectStates());
    // loadStoredFrame notifies by itself for the current keyframe, so this covers the other case.
    if (frameIndex != component.currentFrame())
        component.notifyListeners();
}

void ObjectStateManagerNotifier::processNavigationChange(const BranchAwareFrameStore& s)
{
    if (m_disposing || !m_component)
        return;
    const int index = s.currentFrameIndex();
    const QString branch = s.currentBranchId();
    const bool branchChanged = branch != m_lastBranchId;
    const int previousIndex = m_lastFrameIndex;
    // Remembered before any work is done: should a store change made below lead back here, the
    // second call finds the same index and branch and ends.
    m_lastFrameIndex = index;
    m_lastBranchId = branch;
    if (!branchChanged && index == previousIndex)
        return;
    const FrameList frames = s.getResolvedFrames(branch);
    if (frames.empty())
        return;
    if (!branchChanged) {
        // During playback the index moves without loading keyframes; processPlaybackStateChange
        // loads the right one when it stops. If the playback state cannot be read, it counts as
        // not playing.
        bool playing = false;
        try {
            playing = ref().read(timelineControllerProvider).playbackState()
                == TimelinePlaybackState::playing;
        } catch (...) {
        }
        if (!playing && index >= 0 && index < frames.size()) {
            switchToFrame(index);
            reloadLinks(index);
        }
        return;
    }
    // The memory still holds the old branch's keyframes under the same indexes. It is emptied
    // first and the switch below skips the save, or those states would be written into the new
    // branch.
    m_component->clearAllStates();
    m_component->setFallbackBranchId(branch);
    // clearAllStates notifies listeners, and one of them may have led to disposal.
    if (m_disposing)
        return;
    switchToFrame(index, true);
    reloadLinks(index);
    // The shown keyframe was loaded by switchToFrame. The others are adopted from the store, so
    // they are neither written back nor logged.
    for (int i = 0; i < frames.size(); ++i) {
        if (i != index)
            m_component->adoptStoredFrameStates(
                frames[i].objectStates(), static_cast<int>(frames[i].frameNumber()));
    }
}

void ObjectStateManagerNotifier::processPlaybackStateChange(
    const std::optional<TimelineState>& previous, const TimelineState& next)
{
    // Only the step from playing to stopped counts; any other change of playback leaves the shown
    // keyframe alone.
    if (!previous || previous->playbackState() != TimelinePlaybackState::playing
        || next.playbackState() != TimelinePlaybackState::stopped || m_disposing)
        return;
    const auto s = store();
    if (!s)
        return;
    const int index = s->currentFrameIndex();
    NamedLog(QStringLiteral("ObjectStateManager"))(
        QStringLiteral("Animation stopped, loading frame ") + QString::number(index));
    // Saving is not skipped here, so the keyframe the component still shows goes to the store
    // before the one playback ended on is loaded.
    switchToFrame(index);
}

void ObjectStateManagerNotifier::reloadLinks(int frameIndex)
{
    // A failure with the links must not stop the caller, which on a branch change still has the
    // remaining keyframes to fill in.
    try {
        ref().read(magnetismEditorProvider)->switchFrame(frameIndex, true);
    } catch (...) {
    }
}

} // namespace velmora
