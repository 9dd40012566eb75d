// Undo and redo of the history holder: the component replays the object-level change, then the
// holder applies what lives outside it (keyframes, branches, the live document, linked balls and
// the video reference).

#include "domain/editor/history_manager_provider.h"

#include "domain/document/live_document.h"
#include "domain/editor/history_frame_edits.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/history/history_adapters.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/scheduler.h"
#include "core/diagnostic_log.h"
#include "core/errors/error_cause.h"
#include "core/json.h"

#include <algorithm>
#include <chrono>

namespace velmora {

namespace {

using std::chrono::milliseconds;

// Treats a stored null like a missing key, so callers need one check for both. The result points
// into `map` itself and holds only while that map is alive and not modified.
const Json* at(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

// A number that readInt refuses by throwing reads as missing, so one bad value in an entry skips
// its step instead of ending the whole undo or redo.
std::optional<int64_t> intAt(const Json& map, const char* key)
{
    const Json* value = at(map, key);
    if (!value || !value->is_number())
        return std::nullopt;
    try {
        return readInt(*value, key);
    } catch (...) {
        return std::nullopt;
    }
}

// Text that is present but empty is still returned, so a caller that tests only the optional
// accepts it.
std::optional<QString> textAt(const Json& map, const char* key)
{
    const Json* value = at(map, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get<std::string>());
}

// Only a stored JSON true counts: a missing key, a null, the number 1 and the string "true" all
// read as false.
bool flagAt(const Json& map, const char* key)
{
    const Json* value = at(map, key);
    return value && value->is_boolean() && value->get<bool>();
}

// An empty object is still returned as a pointer, not as nullptr; redoFrameAdd therefore tests for
// emptiness itself.
const Json* mapAt(const Json& map, const char* key)
{
    const Json* value = at(map, key);
    return value && value->is_object() ? value : nullptr;
}

// ("x", "y") of a stored position map; a missing coordinate reads `fallback`.
Position positionOf(const Json& map, double fallback)
{
    const auto coordinate = [&](const char* key) {
        const Json* value = at(map, key);
        return value && value->is_number() ? value->get<double>() : fallback;
    };
    return Position(coordinate("x"), coordinate("y"));
}

// A missing, non-text or unknown type falls back to cone, a kind that is neither ball nor player,
// so such an object cannot pass as either end of a link.
StrategyObjectType kindOfType(const Json& type)
{
    static const std::pair<const char*, StrategyObjectType> kinds[] = {
        { "player", StrategyObjectType::player },
        { "ball", StrategyObjectType::ball },
        { "cone", StrategyObjectType::cone },
        { "crossMark", StrategyObjectType::crossMark },
        { "text", StrategyObjectType::annotation },
        { "drawing", StrategyObjectType::drawing },
    };
    if (type.is_string()) {
        for (const auto& [name, kind] : kinds) {
            if (type.get<std::string>() == name)
                return kind;
        }
    }
    return StrategyObjectType::cone;
}

// Where the shown keyframe's objects stand and what they are, as the canvas tells the link
// controller: a link whose ball or player it does not know is dropped.
struct ShownObjects {
    OrderedMap<QString, Position> positions;
    OrderedMap<QString, StrategyObjectType> kinds;
};

// The keyframe decides which objects are listed, the document only what kind they are. An object
// of the keyframe that the document lacks is still listed, as a cone; without a document both maps
// stay empty.
ShownObjects shownObjectsOf(const ObjectStateMap& frame, const std::shared_ptr<Json>& document)
{
    ShownObjects out;
    if (!document)
        return out;
    const Json* objects = mapAt(*document, "objects");
    for (const auto& [id, state] : frame) {
        out.positions.set(id, state.position());
        // The temporary string lives until the end of this statement, which is long enough: the
        // pointer that comes back leads into the document, not into the key.
        const Json* object = objects ? mapAt(*objects, id.toStdString().c_str()) : nullptr;
        const Json* type = object ? at(*object, "type") : nullptr;
        out.kinds.set(id, kindOfType(type ? *type : Json()));
    }
    return out;
}

// Returns a copy, so a caller can add an object and put the map back without touching the shared
// document. A document without an object map gives an empty one, which lets the first object be
// added the same way.
Json objectsOf(const std::shared_ptr<Json>& document)
{
    if (!document)
        return Json::object();
    const Json* objects = mapAt(*document, "objects");
    return objects ? *objects : Json::object();
}

// Several keyframes can carry the same number, and `last` picks between them: for numbers 0, 1, 1,
// 2 and a search for 1, false gives index 1 and true gives index 2. Nothing is returned when no
// keyframe has the number.
std::optional<int> indexOfFrameNumber(const FrameList& frames, int64_t number, bool last)
{
    std::optional<int> found;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i].frameNumber() == number) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

// (frame index, ms) of each readable duration entry, `side` being "from" or "to".
std::vector<std::pair<int, int64_t>> durationsOf(const Json& data, const char* side)
{
    std::vector<std::pair<int, int64_t>> durations;
    const Json* entries = at(data, "entries");
    if (!entries || !entries->is_array())
        return durations;
    for (const Json& entry : *entries) {
        const auto index = intAt(entry, "frameIndex");
        const auto ms = intAt(entry, side);
        // Both "from" and "to" must be readable although one is used, so undo and redo touch the
        // same keyframes. An entry with index 2 and "from" 500 but no "to" is skipped in both
        // directions.
        if (index && ms && intAt(entry, "from") && intAt(entry, "to"))
            durations.emplace_back(static_cast<int>(*index), *ms);
    }
    return durations;
}

// For steps whose failure must not stop the ones after them. Whatever the step changed before it
// threw stays changed.
template<typename F> void ignoringFailures(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

// A drag-made link, and a ball move followed within a second by its link, are redone by the
// component alone.
bool HistoryManagerNotifier::redoneByComponentAlone(const HistoryAction& action) const
{
    // Decides from the entry itself for a link, and from the entry that would be redone next for
    // an object move.
    const Json& data = action.actionData().json();
    if (action.type() == HistoryActionType::magnetismLinkCreate)
        return flagAt(data, "wasDragLink");
    if (action.type() != HistoryActionType::objectMove)
        return false;
    // The entry below the newest on the redo side, read in place.
    const auto& redo = state().component->globalStack().redoQueue();
    // The action being redone is still the last element of the queue, so with fewer than two there
    // is no following entry to look at.
    if (redo.size() < 2)
        return false;
    // The newest entry sits at the end: in a queue of 3 the action is at index 2 and the one
    // redone after it at index 1.
    const HistoryAction& next = redo[redo.size() - 2];
    if (next.type() != HistoryActionType::magnetismLinkCreate)
        return false;
    const auto moved = textAt(data, "objectId");
    // The move's id is tested first, as two missing ids would otherwise compare equal and pair
    // unrelated entries.
    if (!moved || textAt(next.actionData().json(), "ballId") != moved)
        return false;
    // The difference is taken without its sign, so it does not matter which of the two was stamped
    // first. 999 ms apart still pairs them, 1000 ms does not.
    const int64_t apart
        = next.timestamp().millisecondsSinceEpoch() - action.timestamp().millisecondsSinceEpoch();
    return std::abs(apart) < 1000;
}

// ---- moves (the most common entry: applied without a task of their own)

void HistoryManagerNotifier::followMove(const HistoryAction& action, bool undo)
{
    // Without any link in force no ball follows a player, in either direction.
    if (!hasPlayerLinks(std::nullopt))
        return;
    // The two directions read different places: redo takes the target from the action data, undo
    // the origin from the previous state. An entry without an object id or that position moves no
    // ball.
    const Json& data = action.actionData().json();
    const auto id = textAt(data, "objectId");
    if (!undo) {
        const Json* to = mapAt(data, "toPosition");
        // No check of the object's kind is needed here, since updateLinkedBallsAfterPlayerMove
        // returns at once for an id that has no player links.
        if (id && to)
            ignoringFailures([&] { updateLinkedBallsAfterPlayerMove(*id, positionOf(*to, 0.0)); });
        return;
    }
    const Json* from = mapAt(action.previousState().json(), "fromPosition");
    // Only a player with links has balls to move: the live document is read for those alone.
    if (!id || !from || !hasPlayerLinks(*id))
        return;
    // Starts as true so that a document that throws while being read does not stop the balls from
    // following. When the read succeeds, a missing object or another type turns it to false.
    bool player = true;
    ignoringFailures([&] {
        // `held` has to stay in scope while `objects` and `object` are used, because both point
        // into the document it keeps alive.
        const auto held = ref().notifier(currentStrategyProvider)->documentMap();
        const Json* objects = held ? mapAt(*held, "objects") : nullptr;
        const Json* object = objects ? mapAt(*objects, id->toStdString().c_str()) : nullptr;
        player = object && textAt(*object, "type") == QStringLiteral("player");
    });
    if (player)
        updateLinkedBallsAfterPlayerMove(*id, positionOf(*from, 0.0));
}

void HistoryManagerNotifier::applyMove(const HistoryAction& action, bool undo)
{
    // The balls follow first. That step notifies listeners, so mounted() is asked again before the
    // anchors are written through ref().
    followMove(action, undo);
    if (!mounted())
        return;
    // Undo takes the anchors from the previous state and redo from the action data. An entry that
    // recorded none leaves the present anchors as they are.
    const Json& side = undo ? action.previousState().json() : action.actionData().json();
    if (const Json* anchors = at(side, undo ? "videoAnchorsBefore" : "videoAnchorsAfter"))
        restoreAnchors(*anchors);
}

// ---- undo

Task<void> HistoryManagerNotifier::applyUndoAction(const HistoryAction& action)
{
    // Held for the whole coroutine, which can be suspended in several cases below. `action` is a
    // reference and is not copied into the coroutine, so the caller has to keep it alive until the
    // task has finished. Being kept alive does not mean still mounted, hence the mounted() checks
    // after awaits.
    const auto alive = keepAlive();
    const Json& data = action.actionData().json();
    const Json& previous = action.previousState().json();
    const auto states = ref().notifier(objectStateManagerProvider);
    const auto timeline = ref().notifier(timelineControllerProvider);
    using T = HistoryActionType;
    switch (action.type()) {
    case T::objectMove:
        followMove(action, true);
        break;
    case T::objectCreate: {
        const Json* object = mapAt(data, "object");
        if (const auto id = object ? textAt(*object, "id") : std::nullopt)
            states->removeObject(*id, true);
        break;
    }
    case T::objectDelete: {
        const Json* object = mapAt(previous, "object");
        const auto doc = ref().notifier(currentStrategyProvider);
        const auto held = doc->documentMap();
        const auto id = object ? textAt(*object, "id") : std::nullopt;
        if (!object || !held || !id)
            break;
        // Works on a copy because the held document is shared, then hands the whole copy to
        // updateStrategy. The object's entry goes back before its state; when no "lastState" was
        // recorded only the entry returns.
        Json copy = *held;
        Json objects = objectsOf(held);
        objects[id->toStdString()] = *object;
        copy["objects"] = std::move(objects);
        doc->updateStrategy(copy);
        if (const Json* last = mapAt(previous, "lastState"))
            states->restoreObjectState(*id, ObjectState::fromJson(*last));
        // The link controller dropped the links of the deleted ball or player once it was told
        // the positions without it; it gets the shown keyframe's links back, or the next switch
        // would save its links over the keyframe's.
        ignoringFailures([&] {
            // Has to come after both restores above, so that the returned object is among the
            // known ones. The order inside matters as well: updateObjectData first, then the
            // links, since a link to an unknown ball or player would be dropped again.
            const ShownObjects shown = shownObjectsOf(
                ref().read(objectStateManagerProvider)->getFrameStates(), doc->documentMap());
            ref().read(magnetismControllerProvider)->updateObjectData(shown.positions, shown.kinds);
            ref()
                .read(magnetismEditorProvider)
                ->safeRestoreFrameLinks(ref().read(frameStoreProvider)->currentFrameIndex());
        });
        break;
    }
    case T::frameAdd:
        co_await undoFrameAdd(data, previous);
        break;
    case T::frameDelete:
        co_await undoFrameDelete(data);
        break;
    case T::frameReorder:
        // Only the selection moves here, back to the index the reorder started from; the keyframe
        // list is not touched by this case.
        if (const auto from = intAt(data, "fromFrame"))
            timeline->setCurrentFrame(static_cast<int>(*from), false);
        break;
    case T::magnetismLinkCreate: {
        const auto ball = textAt(data, "ballId");
        if (!ball)
            break;
        // The link goes before the ball is put back, so the ball is already free when its old
        // position is set. If removing it fails, the position is still restored. A missing
        // coordinate reads 0.5.
        ignoringFailures([&] { ref().read(magnetismEditorProvider)->removeLink(*ball, true); });
        if (const Json* original = mapAt(previous, "originalBallPosition")) {
            if (const auto state = states->getObjectState(*ball))
                states->restoreObjectState(
                    *ball, state->copyWith({ .position = positionOf(*original, 0.5) }));
        }
        publishNewVersion();
        break;
    }
    case T::magnetismLinkRemove:
        ignoringFailures([&] {
            // An editor is installed only when the hook is unset or yields nothing, so one already
            // in place is kept.
            const auto& hooks = state().component->hooks();
            if (!hooks.magnetismEditor || !hooks.magnetismEditor())
                state().component->setMagnetismEditor(
                    historyMagnetismEditorOf(ref().read(magnetismEditorProvider)));
        });
        publishNewVersion();
        break;
    case T::magnetismLinkModify:
        publishNewVersion();
        break;
    case T::branchCreate:
        if (const auto branch = textAt(data, "branchId")) {
            // The store is changed first and the timeline synced from it, and only then is a
            // branch selected, so the switch works on a branch list without the deleted one.
            // Without a recorded earlier branch the sync's own choice stands.
            ref().read(frameStoreProvider)->deleteBranch(*branch);
            co_await timeline->syncBranchesFromStore();
            if (!mounted())
                co_return;
            if (const auto before = textAt(previous, "previousActiveBranchId"))
                co_await timeline->switchToBranch(*before);
        }
        break;
    case T::branchDelete:
        co_await undoBranchDelete(previous);
        break;
    case T::branchSwitch:
        if (const auto from = textAt(previous, "fromBranchId"))
            co_await timeline->switchToBranch(*from);
        break;
    case T::frameSwitch:
        if (const auto from = intAt(previous, "fromFrameIndex"))
            timeline->setCurrentFrame(static_cast<int>(*from), false);
        break;
    case T::frameDurationChange:
        if (const auto edits = ref().read(historyFrameEditsProvider))
            edits->applyFrameDurations(durationsOf(data, "from"), textAt(data, "branchId"));
        break;
    case T::videoReferenceChange:
        // at() has to look first: `previous` is const, and operator[] on a const map must not be
        // given a missing key. A missing or null "before" is passed on as null, which
        // restoreVideoReference takes as no reference.
        restoreVideoReference(at(previous, "before") ? previous["before"] : Json());
        break;
    default:
        break;
    }
    if (!mounted())
        co_return;
    // Reached by each case that ends in a break, also one that found its own data unreadable, so
    // the anchors return independently of the step above.
    if (const Json* anchors = at(previous, "videoAnchorsBefore"))
        restoreAnchors(*anchors);
}

Task<void> HistoryManagerNotifier::undoFrameAdd(const Json& data, const Json& previous)
{
    // Removes the added keyframe, then works out which one to show. The index and the frame edits
    // are both required; without either nothing happens.
    const auto alive = keepAlive();
    const auto index = intAt(data, "frameIndex");
    const auto edits = ref().read(historyFrameEditsProvider);
    if (!index || !edits)
        co_return;
    const bool duplicate = flagAt(data, "isDuplicate");
    const auto source = intAt(data, "sourceIndex");
    co_await edits->removeFrame(static_cast<int>(*index), false, true);
    if (!mounted())
        co_return;
    const auto timeline = ref().notifier(timelineControllerProvider);
    const auto store = ref().read(frameStoreProvider);
    // Counted after the removal, so the last valid index is count - 1.
    const int count = store->currentBranchFrameCount();
    const auto current = intAt(previous, "currentFrame");
    int target = 0;
    // A copy's undo goes to the keyframe that was shown before, else to the one it was copied
    // from, else to the first.
    if (duplicate)
        target = static_cast<int>(current.value_or(source.value_or(0)));
    else if (!current) {
        // With no recorded selection the present one is kept unless it fell off the end: with 4
        // keyframes left, index 2 stays and index 4 becomes 3.
        if (store->currentFrameIndex() < count)
            co_return;
        target = count - 1;
    } else {
        // Closes the gap left by the removed keyframe: after removing index 2, a recorded 3
        // becomes 2 and a recorded 1 stays 1. Removing index 0 with 0 recorded gives -1, which the
        // clamp lifts to 0.
        target = static_cast<int>(*current >= *index ? *current - 1 : *current);
        target = std::clamp(target, 0, std::max(count - 1, 0));
    }
    // Still needed after the clamp: a copy's target was not clamped, and in an empty branch no
    // index is valid, not even 0.
    if (target >= 0 && target < count)
        timeline->setCurrentFrame(target);
}

namespace {

// The branches that forked at a deleted keyframe lost their fork with it (their inherited
// keyframes were gone): once the keyframe is back they fork at it again. Only branches the
// deletion recorded as forking there and that fork at no keyframe of their parent now.
void reattachForksAt(BranchAwareFrameStore& store, const QString& branch, int64_t index,
    const QString& restoredId, const Json& data)
{
    // Without a recorded cascade no branch is touched. The map's keys are branch ids, and each
    // value tells at which index that branch forked before the deletion.
    const Json* cascade = mapAt(data, "cascadeImpact");
    if (!cascade)
        return;
    // Read once, with the restored keyframe already in the store, so the test below sees the
    // parent as it is now.
    const FrameList parentFrames = store.getResolvedFrames(branch);
    for (const auto& [key, impact] : cascade->items()) {
        const auto old = intAt(impact, "oldBranchPointIndex");
        const auto node = store.getBranch(toQString(key));
        // Skips a branch that forked elsewhere, one that has gone from the store since, and one
        // that now has another parent.
        if (!old || *old != index || !node || node->parentBranchId() != branch)
            continue;
        // A branch whose fork is found among the parent's keyframes keeps it; only a fork that
        // leads nowhere is replaced.
        bool linked = false;
        for (const FrameData& f : parentFrames)
            linked = linked || f.id() == node->branchPointFrameId();
        if (linked)
            continue;
        // The node is written back under its own id with its own keyframes. Of the values given
        // here only the fork's keyframe id differs from what the store held.
        store.restoreBranch(BranchNode({ .id = node->id(),
                                .name = node->name(),
                                .parentBranchId = node->parentBranchId(),
                                .branchPointFrameId = restoredId,
                                .color = node->color(),
                                .createdAt = node->createdAt(),
                                .isActive = node->isActive(),
                                .isVisible = node->isVisible() }),
            store.getOwnedFrames(node->id()));
    }
}

} // namespace

Task<void> HistoryManagerNotifier::undoFrameDelete(const Json& data)
{
    // Puts the keyframe back in the store, reattaches the branches that forked at it, and then
    // selects it. The store has to be complete before the timeline is told the new total and
    // index.
    const auto alive = keepAlive();
    const auto index = intAt(data, "frameIndex");
    const Json* frameData = mapAt(data, "frameData");
    if (!index || !frameData)
        co_return;
    const auto store = ref().read(frameStoreProvider);
    const auto timeline = ref().notifier(timelineControllerProvider);
    const QString branch = textAt(data, "branchId").value_or(store->currentBranchId());
    // The recorded branch is shown first, because the total and the index set further down are
    // this branch's and would not fit another one.
    if (branch != store->currentBranchId()) {
        co_await timeline->switchToBranch(branch, true, false);
        if (!mounted())
            co_return;
    }
    const TimelineFrame frame = TimelineFrame::fromJson(*frameData);
    const auto edits = ref().read(historyFrameEditsProvider);
    // Without the frame edits the links cannot be decoded, and the keyframe comes back with none.
    const MagnetismLinkMap links
        = edits ? edits->decodeLinks(frame.magnetismLinks()) : MagnetismLinkMap();
    const FrameData restored = FrameData::fromTimelineFrame(frame, links);
    const int i = static_cast<int>(*index);
    // The place is made by copying a neighbour: for index 3 that is keyframe 2, put at 3. For
    // index 0 there is none before it, so the source is held at 0 instead of -1.
    store->insertDuplicateFrame(branch, std::max<int64_t>(*index - 1, 0), *index, true);
    // The frame comes back with its own duration and links, not those of the neighbour it was
    // copied from.
    if (const auto placed = store->getFrame(branch, i))
        store->setFrame(branch, i,
            placed->copyWith({ .objectStates = restored.sharedObjectStates(),
                .magnetismLinks = restored.sharedMagnetismLinks(),
                .duration = frame.duration() }));
    // Read again to get the id the keyframe has in the store now, which is the one the forks must
    // name; the id in the recorded data is not used for this.
    if (const auto placed = store->getFrame(branch, i))
        reattachForksAt(*store, branch, *index, placed->id(), data);
    timeline->updateTotalFrames(store->getFrameCount(branch));
    co_await Scheduler::current().delay(milliseconds(100));
    if (!mounted())
        co_return;
    // Looks in the resolved list, which is what the timeline's index counts, and takes the first
    // keyframe with the number. When there is none the selection stays where it was.
    const auto n = indexOfFrameNumber(store->getResolvedFrames(branch), *index, false);
    if (!n)
        co_return;
    // The restored keyframe can land on the very index being shown. The object states then still
    // belong to the keyframe that stood there before, so they are dropped and read anew before it
    // is selected.
    if (*n == store->currentFrameIndex()) {
        ref().invalidate(objectStateManagerProvider);
        co_await Scheduler::current().delay(milliseconds(50));
        if (!mounted())
            co_return;
        ref().read(objectStateManagerProvider);
    }
    timeline->setCurrentFrame(*n, false, true);
    co_await Scheduler::current().delay(milliseconds(10));
}

// Rebuilds the deleted branch and its recorded children in the store, syncs the timeline, and then
// returns to the branch that was shown before the deletion.
Task<void> HistoryManagerNotifier::undoBranchDelete(const Json& previous)
{
    const auto alive = keepAlive();
    const Json* branchJson = mapAt(previous, "branch");
    if (!branchJson)
        co_return;
    const auto store = ref().read(frameStoreProvider);
    const auto edits = ref().read(historyFrameEditsProvider);
    const auto framesOf = [&](const Json* list) {
        std::vector<FrameData> frames;
        // A missing or malformed list gives a branch with no keyframes of its own, and a single
        // entry that is not an object is skipped without losing the others.
        if (!list || !list->is_array())
            return frames;
        for (const Json& entry : *list) {
            if (!entry.is_object())
                continue;
            const TimelineFrame frame = TimelineFrame::fromJson(entry);
            frames.push_back(FrameData::fromTimelineFrame(
                frame, edits ? edits->decodeLinks(frame.magnetismLinks()) : MagnetismLinkMap()));
        }
        return frames;
    };
    const auto restore = [&](const TimelineBranch& branch, const QString& defaultParent,
                             const Json* frames) {
        // The fork is found through the parent's keyframes, so the parent has to be in the store
        // already. `defaultParent` serves only this lookup: the node keeps the parent recorded for
        // it, even when that is none.
        const FrameList parent
            = store->getResolvedFrames(branch.parentBranchId().value_or(defaultParent));
        QString forkId;
        // The recorded branch point is an index and is held to the parent's present length: point
        // 7 in a parent of 5 keyframes forks at index 4. The size test above keeps the clamp's
        // upper bound from falling to -1.
        if (parent.size() > 0)
            forkId = parent[static_cast<int>(
                                std::clamp<int64_t>(branch.branchPoint(), 0, parent.size() - 1))]
                         .id();
        store->restoreBranch(BranchNode({ .id = branch.id(),
                                 .name = branch.name(),
                                 .parentBranchId = branch.parentBranchId(),
                                 .branchPointFrameId = forkId,
                                 .color = branch.color(),
                                 .createdAt = branch.createdAt() }),
            framesOf(frames));
    };
    const TimelineBranch branch = TimelineBranch::fromJson(*branchJson);
    // Goes before the children, which look up their forks in it. Children are restored in their
    // recorded order, so one that hangs on another child finds its fork only if that child stands
    // earlier in the list.
    restore(branch, BranchNode::mainId, at(previous, "branchFrames"));
    const Json* children = at(previous, "childBranches");
    const Json* childFrames = mapAt(previous, "childBranchFrames");
    if (children && children->is_array()) {
        for (const Json& entry : *children) {
            if (!entry.is_object())
                continue;
            const TimelineBranch child = TimelineBranch::fromJson(entry);
            restore(child, branch.id(),
                childFrames ? at(*childFrames, child.id().toStdString().c_str()) : nullptr);
        }
    }
    const auto timeline = ref().notifier(timelineControllerProvider);
    co_await timeline->syncBranchesFromStore();
    if (!mounted())
        co_return;
    // The restored branch is shown again only if it was active when deleted; otherwise the branch
    // recorded as active is. With neither recorded the sync's choice stays.
    if (flagAt(previous, "wasActiveBranch"))
        co_await timeline->switchToBranch(branch.id(), true, false);
    else if (const auto before = textAt(previous, "previousActiveBranchId"))
        co_await timeline->switchToBranch(*before, true, false);
}

// ---- redo

Task<void> HistoryManagerNotifier::applyRedoAction(const HistoryAction& action)
{
    // Mirrors applyUndoAction, mostly reading the action data instead of the previous state. The
    // same conditions hold: the caller keeps `action` alive until the task ends, and mounted() is
    // checked after awaits.
    const auto alive = keepAlive();
    const Json& data = action.actionData().json();
    const auto states = ref().notifier(objectStateManagerProvider);
    const auto timeline = ref().notifier(timelineControllerProvider);
    const auto store = ref().read(frameStoreProvider);
    const QString currentBranch = store->currentBranchId();
    using T = HistoryActionType;
    switch (action.type()) {
    case T::objectMove:
        followMove(action, false);
        break;
    case T::objectCreate: {
        const Json* object = mapAt(data, "object");
        const auto doc = ref().notifier(currentStrategyProvider);
        const auto held = doc->documentMap();
        const auto id = object ? textAt(*object, "id") : std::nullopt;
        if (!object || !held || !id)
            break;
        // As when undoing a deletion, the shared document is copied and replaced as a whole, and
        // the object has its entry there before it gets a state.
        Json copy = *held;
        Json objects = objectsOf(held);
        objects[id->toStdString()] = *object;
        copy["objects"] = std::move(objects);
        doc->updateStrategy(copy);
        const Json* initial = mapAt(data, "initialState");
        const Json* position = mapAt(data, "initialPosition");
        // The full recorded state wins, then the recorded position, then the middle. A position
        // holding only x 0.2 becomes (0.2, 0.5).
        const ObjectState state = initial
            ? ObjectState::fromJson(*initial)
            : ObjectState::atPosition(position ? positionOf(*position, 0.5) : Position(0.5, 0.5));
        states->restoreObjectState(*id, state);
        break;
    }
    case T::objectDelete:
        if (const auto id = textAt(data, "objectId"))
            states->removeObject(*id, true);
        break;
    case T::frameAdd:
        co_await redoFrameAdd(data);
        break;
    case T::frameDelete:
        if (const auto index = intAt(data, "frameIndex")) {
            const auto branch = textAt(data, "branchId");
            // removeFrame is given an index and no branch, so the recorded branch must be the
            // current one first; otherwise the keyframe at that index would go from the wrong
            // branch.
            if (branch && *branch != currentBranch) {
                co_await timeline->switchToBranch(*branch, true, false);
                if (!mounted())
                    co_return;
            }
            if (const auto edits = ref().read(historyFrameEditsProvider))
                co_await edits->removeFrame(static_cast<int>(*index), false, false);
        }
        break;
    case T::frameReorder:
        if (const auto to = intAt(data, "toFrame"))
            timeline->setCurrentFrame(static_cast<int>(*to), false);
        break;
    case T::magnetismLinkCreate: {
        const auto ball = textAt(data, "ballId");
        const auto player = textAt(data, "playerId");
        if (ball && player) {
            // The recorded kind, offset and strength, not a fresh possession link.
            ignoringFailures([&] {
                // Held to 0..3 before the cast below so that a stray number cannot become an
                // unlisted kind: 7 becomes 3, -1 becomes 0. A missing kind counts as 0.
                const auto type = intAt(data, "linkType").value_or(0);
                const Json* dx = at(data, "offsetX");
                const Json* dy = at(data, "offsetY");
                const Json* strength = at(data, "strength");
                std::optional<LinkOffset> offset;
                // An offset needs both coordinates as numbers; with just one of them the link is
                // made without any.
                if (dx && dy && dx->is_number() && dy->is_number())
                    offset = LinkOffset { dx->get<double>(), dy->get<double>() };
                ref()
                    .read(magnetismEditorProvider)
                    ->createLink(*ball, *player,
                        static_cast<MagnetismLinkType>(std::clamp<int64_t>(type, 0, 3)), true,
                        offset,
                        strength && strength->is_number()
                            ? std::optional<double>(strength->get<double>())
                            : std::nullopt);
            });
        }
        publishNewVersion();
        break;
    }
    case T::magnetismLinkRemove:
    case T::magnetismLinkModify:
        publishNewVersion();
        break;
    case T::branchCreate:
        if (const auto branch = textAt(data, "branchId")) {
            // The recorded id is passed along so that later entries that name this branch still
            // find it. It also stands in for a missing name, and a missing branch point reads 0.
            co_await timeline->createBranchAtFrame(textAt(data, "branchName").value_or(*branch),
                static_cast<int>(intAt(data, "branchPoint").value_or(0)), *branch);
        }
        break;
    case T::branchDelete:
        if (const auto branch = textAt(data, "branchId")) {
            // The timeline is synced before the switch, and the main branch is shown afterwards
            // whichever branch was shown before.
            store->deleteBranch(*branch);
            co_await timeline->syncBranchesFromStore();
            if (!mounted())
                co_return;
            co_await timeline->switchToBranch(BranchNode::mainId);
        }
        break;
    case T::branchSwitch:
        if (const auto to = textAt(data, "toBranchId"))
            co_await timeline->switchToBranch(*to);
        break;
    case T::frameSwitch:
        if (const auto to = intAt(data, "toFrameIndex"))
            timeline->setCurrentFrame(static_cast<int>(*to), false);
        break;
    case T::frameDurationChange:
        if (const auto edits = ref().read(historyFrameEditsProvider))
            edits->applyFrameDurations(durationsOf(data, "to"), textAt(data, "branchId"));
        break;
    case T::videoReferenceChange:
        // The same look before operator[] as in the undo, here on the state after the change.
        restoreVideoReference(at(data, "after") ? data["after"] : Json());
        break;
    default:
        break;
    }
    if (!mounted())
        co_return;
    if (const Json* anchors = at(data, "videoAnchorsAfter"))
        restoreAnchors(*anchors);
}

Task<void> HistoryManagerNotifier::redoFrameAdd(const Json& data)
{
    // Puts the keyframe into the current branch from its recorded data, or as a new one when there
    // is none, and selects it by its number.
    const auto alive = keepAlive();
    const auto index = intAt(data, "frameIndex");
    if (!index)
        co_return;
    const Json* frameData = mapAt(data, "frameData");
    const bool duplicate = flagAt(data, "isDuplicate");
    const auto store = ref().read(frameStoreProvider);
    const QString branch = store->currentBranchId();
    std::optional<FrameData> added;
    // An entry without keyframe data leaves `added` empty: no object states are carried over
    // below, and the recorded index itself becomes the number to select.
    if (!frameData || frameData->empty()) {
        if (const auto edits = ref().read(historyFrameEditsProvider))
            co_await edits->addFrame(static_cast<int>(*index));
        if (!mounted())
            co_return;
    } else {
        const TimelineFrame frame = TimelineFrame::fromJson(*frameData);
        if (duplicate) {
            // A copy goes directly behind its source: source 2 is inserted at 3. Without a
            // recorded source the keyframe's own number is taken.
            const int64_t source = intAt(data, "sourceFrameNumber").value_or(frame.frameNumber());
            added = store->insertDuplicateFrame(branch, source, source + 1, true);
        } else {
            const auto edits = ref().read(historyFrameEditsProvider);
            added = store->addFrame(branch,
                FrameData::fromTimelineFrame(
                    frame, edits ? edits->decodeLinks(frame.magnetismLinks()) : MagnetismLinkMap()),
                true);
        }
    }
    const auto timeline = ref().notifier(timelineControllerProvider);
    if (added) {
        const TimelineFrame shown = added->toTimelineFrame();
        if (!shown.objectStates().isEmpty()) {
            const auto holder = ref().notifier(objectStateManagerProvider);
            const auto component = ref().read(objectStateManagerProvider);
            // The component is moved to the added keyframe before any state is restored, or the
            // states would go to the keyframe shown until now. The timeline itself follows only at
            // the end.
            component->setCurrentFrame(static_cast<int>(shown.frameNumber()), true);
            for (const auto& [id, state] : shown.objectStates())
                holder->restoreObjectState(id, state);
        }
    }
    timeline->updateTotalFrames(store->getFrameCount(branch));
    co_await Scheduler::current().delay(milliseconds(50));
    if (!mounted())
        co_return;
    // The number the store gave the keyframe counts over the recorded index. Among equal numbers a
    // copy takes the last keyframe, any other the first.
    const int64_t target = added ? added->frameNumber() : *index;
    // A copy may take the index already shown: its links are loaded, not the moved keyframe's.
    if (const auto n = indexOfFrameNumber(store->getResolvedFrames(branch), target, duplicate))
        timeline->setCurrentFrame(*n, false, duplicate);
}

// ---- shared steps

bool HistoryManagerNotifier::hasPlayerLinks(const std::optional<QString>& playerId) const
{
    // Without an id it asks whether any link is active, with one whether that player has links. A
    // failure reads as no links, so callers simply move no ball.
    if (m_disposed || !mounted())
        return false;
    try {
        const auto controller = ref().read(magnetismControllerProvider);
        return playerId ? !controller->getPlayerLinks(*playerId).empty()
                        : !controller->activeLinks().isEmpty();
    } catch (...) {
        return false;
    }
}

void HistoryManagerNotifier::updateLinkedBallsAfterPlayerMove(
    const QString& playerId, const Position& position)
{
    if (m_disposed || !mounted())
        return;
    try {
        const auto controller = ref().read(magnetismControllerProvider);
        // Kept in a local list, so the loop goes on undisturbed when the listeners notified inside
        // it change the controller's links.
        const std::vector<MagnetismLink> links = controller->getPlayerLinks(playerId);
        if (links.empty())
            return;
        const auto component = ref().read(objectStateManagerProvider);
        auto [positions, kinds] = shownObjectsOf(
            component->getFrameStates(), ref().notifier(currentStrategyProvider)->documentMap());
        // The shown keyframe may still hold the player's old position, so the new one is laid over
        // it. Both this and updateObjectData must come before calculateBallPosition, which would
        // otherwise work from the old place.
        positions.set(playerId, position);
        kinds.set(playerId, StrategyObjectType::player);
        controller->updateObjectData(positions, kinds);
        const auto holder = ref().notifier(objectStateManagerProvider);
        const auto store = ref().read(frameStoreProvider);
        for (const MagnetismLink& link : links) {
            const QString& ball = link.ballId();
            const Position* current = positions.find(ball);
            // A ball missing from the shown keyframe is reckoned from the middle. It is then
            // skipped further down unless the component has a state for it.
            const auto target
                = controller->calculateBallPosition(ball, current ? *current : Position(0.5, 0.5));
            if (!target)
                continue;
            const auto state = component->getObjectState(ball);
            if (!state)
                continue;
            const ObjectState moved = state->copyWith({ .position = *target });
            // A failed write to the store does not keep the ball from moving on the canvas.
            // Listeners are notified after both writes, so they read the new position.
            ignoringFailures([&] {
                store->updateSingleObjectState(
                    store->currentBranchId(), store->currentFrameIndex(), ball, moved);
            });
            component->setObjectState(ball, moved);
            component->notifyListeners();
            holder->notifyListeners();
        }
    } catch (...) {
        // Balls already moved stay moved.
    }
}

// Anything but a JSON object, null included, is passed on as no video reference.
void HistoryManagerNotifier::restoreVideoReference(const Json& value)
{
    VideoReferenceNotifier(ref().notifier(currentStrategyProvider))
        .restore(value.is_object() ? std::optional<JsonMap>(JsonMap(value)) : std::nullopt);
}

// When no timestamps can be read from the value, the present ones stay instead of being cleared.
void HistoryManagerNotifier::restoreAnchors(const Json& value)
{
    if (const auto anchors = VideoReferenceNotifier::timestampsFromJson(value))
        VideoReferenceNotifier(ref().notifier(currentStrategyProvider)).replaceTimestamps(*anchors);
}

} // namespace velmora
