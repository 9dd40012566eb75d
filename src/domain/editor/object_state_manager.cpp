/*
 * Holds a state map and a change list per keyframe index, and sends writes of single states
 * through writeState, which checks, stores, numbers, logs and passes them to the frame store.
 * m_revision orders the changes: writes to the current keyframe are recorded by id, while wider
 * changes go through changedWhole and void that record. An open WriteBatch holds back store writes
 * and plain notifications until the outermost one closes. Failures in the store are swallowed, so
 * the memory can be ahead of the stored keyframe.
 */
#include "domain/editor/object_state_manager.h"

#include "domain/timeline/branch_aware_frame_store.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

ValidationException invalid(const char* message, const char* code, const char* field, Json context)
{
    return ValidationException(QString::fromLatin1(message),
        { .code = QString::fromLatin1(code),
            .context = std::move(context),
            .field = QString::fromLatin1(field) });
}

// Unlike kept, this counts a NaN as different from everything, another NaN included.
bool differs(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

// The same value, a NaN kept as a NaN included.
bool kept(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The first difference in this order names the change, so a write that both moves and rotates an
// object is a positionUpdate. The last return stands for whatever remains, because writeState has
// already dropped equal states.
StateChangeType classify(const ObjectState* previous, const ObjectState& next)
{
    if (!previous)
        return StateChangeType::objectAdded;
    if (!(previous->position() == next.position()))
        return StateChangeType::positionUpdate;
    if (differs(previous->rotation(), next.rotation()))
        return StateChangeType::rotationUpdate;
    if (previous->isVisible() != next.isVisible())
        return StateChangeType::visibilityUpdate;
    if (differs(previous->scale(), next.scale()))
        return StateChangeType::scaleUpdate;
    return StateChangeType::propertiesUpdate;
}

} // namespace

QString StateChangeNotification::toString() const
{
    return QStringLiteral("StateChangeNotification(type: ") + enumText(type)
        + QStringLiteral(", object: ") + objectId + QStringLiteral(", frame: ")
        + QString::number(frameNumber) + u')';
}

std::optional<ObjectState> ObjectStateManagerComponent::getObjectState(
    const QString& objectId, std::optional<int> frameIndex) const
{
    auto it = m_frameStates.find(frameIndex.value_or(m_currentFrame));
    if (it == m_frameStates.end())
        return std::nullopt;
    return it->second.value(objectId);
}

const ObjectState* ObjectStateManagerComponent::findObjectState(const QString& objectId) const
{
    const auto it = m_frameStates.find(m_currentFrame);
    return it == m_frameStates.end() ? nullptr : it->second.find(objectId);
}

ObjectStateMap ObjectStateManagerComponent::getFrameStates(std::optional<int> frameIndex) const
{
    auto it = m_frameStates.find(frameIndex.value_or(m_currentFrame));
    return it == m_frameStates.end() ? ObjectStateMap() : it->second;
}

bool ObjectStateManagerComponent::setObjectState(const QString& objectId, const ObjectState& state)
{
    return setObjectStateForFrame(objectId, state, m_currentFrame);
}

// The three checks are independent, so one state can bring up to three errors. checkEdit matches
// each error to its value by the field names given here, so the two must change together.
StateValidationResult ObjectStateManagerComponent::validateState(const ObjectState& state) const
{
    StateValidationResult result;
    const double x = state.position().x();
    const double y = state.position().y();
    if (!m_validBounds.contains(x, y))
        result.errors.push_back(
            invalid("Position is outside valid field bounds", "INVALID_POSITION", "position",
                Json { { "position", Json { { "x", x }, { "y", y } } } }));
    if (!std::isfinite(state.rotation()))
        result.errors.push_back(invalid("Rotation must be a finite number", "INVALID_ROTATION",
            "rotation", Json { { "rotation", state.rotation() } }));
    // The negated comparison also fails a NaN, for which `scale <= 0.0` would be false. Infinity
    // passes it and is caught by the second test.
    if (!(state.scale() > 0.0) || !std::isfinite(state.scale()))
        result.errors.push_back(invalid("Scale must be a positive finite number", "INVALID_SCALE",
            "scale", Json { { "scale", state.scale() } }));
    result.isValid = result.errors.empty();
    return result;
}

void ObjectStateManagerComponent::ensureFrame(int frameIndex)
{
    // try_emplace leaves existing entries alone. Both maps get the index together because log
    // drops a change whose keyframe has no list.
    m_frameStates.try_emplace(frameIndex);
    m_stateChanges.try_emplace(frameIndex);
    changedWhole();
}

// Makes readers with an older revision start over. If m_revision was 7, this change is 8: a reader
// at 7 then gets nullopt from currentFrameWritesSince, and one at 8 gets an empty list.
void ObjectStateManagerComponent::changedWhole()
{
    m_wholeChangeRevision = ++m_revision;
    m_currentWrites.clear();
}

// An empty list means nothing was written since, while nullopt means the caller has to read the
// whole keyframe. If the last dropped write had revision 40, a reader at 40 has seen it and is
// still served, but a reader at 39 is not.
std::optional<std::vector<QString>> ObjectStateManagerComponent::currentFrameWritesSince(
    std::uint64_t revision) const
{
    // Every write after `revision` must still be on record.
    if (revision > m_revision || revision < m_wholeChangeRevision || revision < m_forgottenWrite)
        return std::nullopt;
    std::vector<QString> ids;
    // Revisions rise along the deque, so the walk starts at the newest write and stops at the
    // first one the caller already knows.
    for (auto it = m_currentWrites.rbegin(); it != m_currentWrites.rend() && it->first > revision;
         ++it)
        ids.push_back(it->second);
    std::reverse(ids.begin(), ids.end());
    return ids;
}

bool ObjectStateManagerComponent::setObjectStateForFrame(
    const QString& objectId, const ObjectState& state, int frameIndex, bool recordHistory)
{
    return writeState(objectId, state, frameIndex, recordHistory, WriteKind::edit);
}

bool ObjectStateManagerComponent::adoptStoredObjectState(
    const QString& objectId, const ObjectState& state, int frameIndex)
{
    return writeState(objectId, state, frameIndex, false, WriteKind::stored);
}

void ObjectStateManagerComponent::adoptStoredFrameStates(
    const ObjectStateMap& states, int frameIndex)
{
    // Writing the states one by one into an empty keyframe that is not shown leaves exactly the
    // map, the revision raised once per state and nobody told; an entry without an id must fail
    // where the writes get to it, so such a map is written one by one.
    const auto held = m_frameStates.find(frameIndex);
    const bool blank = held == m_frameStates.end() || held->second.isEmpty();
    const bool named = std::none_of(
        states.begin(), states.end(), [](const auto& entry) { return entry.first.isEmpty(); });
    // The current keyframe is left out of the shortcut because its writes must be recorded by id
    // and its listeners told.
    if (!states.isEmpty() && blank && named && frameIndex != m_currentFrame) {
        if (held == m_frameStates.end()) {
            m_frameStates.emplace(frameIndex, states);
            m_stateChanges.emplace(frameIndex, std::deque<StateChangeNotification>());
        } else {
            held->second = states;
        }
        m_revision += states.size();
        return;
    }
    // This path also merges into a keyframe that already holds states: ids missing from `states`
    // keep what they had.
    for (const auto& [id, state] : states)
        writeState(id, state, frameIndex, false, WriteKind::stored);
}

bool ObjectStateManagerComponent::carryObjectState(
    const QString& objectId, const ObjectState& state, int frameIndex)
{
    return writeState(objectId, state, frameIndex, false, WriteKind::carried);
}

void ObjectStateManagerComponent::loadStoredFrame(int frameIndex, const ObjectStateMap& states)
{
    ObjectStateMap loaded;
    for (const auto& [id, state] : states)
        if (!id.isEmpty())
            loaded.set(id, state);
    // The new map is complete before the old one is replaced, so `states` may even refer to the
    // map held here.
    m_frameStates[frameIndex] = std::move(loaded);
    m_stateChanges[frameIndex].clear();
    changedWhole();
    if (frameIndex == m_currentFrame)
        notifyListeners();
}

void ObjectStateManagerComponent::checkEdit(
    const ObjectState* previous, const ObjectState& state) const
{
    // A value the write keeps as it was is not the user's doing: an older play may hold an object
    // past today's bounds, and changing its visibility must not be refused for that.
    for (const ValidationException& error : validateState(state).errors) {
        const std::optional<QString>& field = error.field();
        const bool unchanged = previous
            && ((field == QStringLiteral("position") && previous->position() == state.position())
                || (field == QStringLiteral("rotation")
                    && kept(previous->rotation(), state.rotation()))
                || (field == QStringLiteral("scale") && kept(previous->scale(), state.scale())));
        if (!unchanged)
            throw error;
    }
}

// The order here matters: check, create the keyframe, compare, store, number, log, then write
// through and notify. The kind decides two steps: only an edit is checked, and a stored state is
// not written through.
bool ObjectStateManagerComponent::writeState(const QString& objectId, const ObjectState& state,
    int frameIndex, bool recordHistory, WriteKind kind)
{
    if (objectId.isEmpty())
        throw ValidationException(QStringLiteral("Object ID cannot be empty"),
            { .code = QStringLiteral("EMPTY_OBJECT_ID"), .field = QStringLiteral("objectId") });
    const auto held = m_frameStates.find(frameIndex);
    const ObjectState* before = held == m_frameStates.end() ? nullptr : held->second.find(objectId);
    // Runs before the keyframe's entry is created, so a refused edit does not leave an empty entry
    // behind.
    if (m_validationEnabled && kind == WriteKind::edit)
        checkEdit(before, state);
    if (!m_frameStates.count(frameIndex)) {
        m_frameStates.emplace(frameIndex, ObjectStateMap());
        m_stateChanges.emplace(frameIndex, std::deque<StateChangeNotification>());
    }
    ObjectStateMap& states = m_frameStates[frameIndex];
    const ObjectState* previous = states.find(objectId);
    // An equal state ends here, with no new revision, log entry, store write or notification.
    if (previous && *previous == state)
        return false;
    // Must come before the set, since `previous` points into the map that is about to change.
    const StateChangeType type = classify(previous, state);
    states.set(objectId, state);
    ++m_revision;
    if (frameIndex == m_currentFrame) {
        // With 256 writes on record the oldest gives way, and its revision becomes the limit below
        // which currentFrameWritesSince can no longer answer.
        if (m_currentWrites.size() == maxRecordedWrites) {
            m_forgottenWrite = m_currentWrites.front().first;
            m_currentWrites.pop_front();
        }
        m_currentWrites.emplace_back(m_revision, objectId);
    }
    // Change listeners hear at once, even while a batch is open; just the store write and the
    // plain notification wait.
    if (recordHistory)
        log({ type, objectId, frameIndex });
    const bool stored = kind == WriteKind::stored;
    if (m_batchDepth > 0) {
        if (!stored)
            m_batchWrites[frameIndex].insert(objectId);
        // One write to the current keyframe is enough to make the batch notify. Stored states
        // count too, although they are not collected for the store.
        m_batchNotify = m_batchNotify || frameIndex == m_currentFrame;
        return true;
    }
    // The store comes before the listeners, so a listener that reads the store finds the new state
    // there once the write has succeeded.
    if (!stored)
        writeThrough(OrderedSet<QString> { objectId }, frameIndex);
    if (frameIndex == m_currentFrame)
        notifyListeners();
    return true;
}

// Starts from the states the store holds and replaces just the given ids, so objects known to the
// store but not to the memory survive. Without a store, or without this keyframe in the current
// branch, nothing is written.
void ObjectStateManagerComponent::writeThrough(const OrderedSet<QString>& objectIds, int frameIndex)
{
    try {
        const auto store = frameStore();
        if (!store)
            return;
        const auto held = m_frameStates.find(frameIndex);
        if (held == m_frameStates.end())
            return;
        const QString branch = currentBranchId();
        const auto frame = store->getFrame(branch, frameIndex);
        if (!frame)
            return;
        // Showing a keyframe writes every state it holds; rewriting equal states must not give
        // the branch its own copy of an inherited keyframe.
        std::optional<ObjectStateMap> states;
        for (const QString& id : objectIds) {
            const ObjectState* state = held->second.find(id);
            // An id can be removed from the memory after it was written in a batch. It is skipped
            // then, and the removal itself is not passed on to the store.
            if (!state)
                continue;
            if (const ObjectState* stored = frame->objectStates().find(id);
                stored && *stored == *state)
                continue;
            if (!states)
                states = frame->objectStates();
            states->set(id, *state);
        }
        if (!states)
            return;
        store->setFrame(branch, frameIndex,
            frame->copyWith({ .objectStates = std::move(*states), .modifiedAt = DateTime::now() }));
    } catch (...) {
        // The in-memory state stays; the stored keyframe catches up on the next write.
    }
}

ObjectStateManagerComponent::WriteBatch::WriteBatch(ObjectStateManagerComponent& states)
    : m_states(&states)
{
    // A counter lets batches nest: closing the inner one takes it from 2 to 1 and does nothing
    // more, and the outer one takes it to 0 and flushes. The batch keeps a plain pointer, so the
    // component must outlive it.
    ++m_states->m_batchDepth;
}

ObjectStateManagerComponent::WriteBatch::~WriteBatch()
{
    try {
        close();
    } catch (...) {
        // Unwinding already, or nobody to tell: the writes themselves are stored.
    }
}

void ObjectStateManagerComponent::WriteBatch::close()
{
    // Clearing the pointer first makes a second close, or the destructor after close, do nothing.
    // The depth therefore drops once per batch even if a listener throws out of closeBatch.
    if (auto* states = std::exchange(m_states, nullptr))
        states->closeBatch();
}

void ObjectStateManagerComponent::closeBatch()
{
    if (--m_batchDepth > 0)
        return;
    // Both are emptied before the flush, so a batch opened by something that reacts to it starts
    // with its own ids and flag.
    const auto writes = std::exchange(m_batchWrites, {});
    const bool notify = std::exchange(m_batchNotify, false);
    for (const auto& [frameIndex, ids] : writes)
        writeThrough(ids, frameIndex);
    if (notify)
        notifyListeners();
}

// The result is written as an ordinary edit, so it is checked when validation is on, logged and
// written through.
bool ObjectStateManagerComponent::updateObjectVisibility(
    const QString& objectId, bool isVisible, int frameIndex)
{
    const auto current = getObjectState(objectId, frameIndex);
    const ObjectState next = current ? current->copyWith({ .isVisible = isVisible })
                                     : ObjectState(ObjectState::Fields {
                                         .position = Position(0.5, 0.5), .isVisible = isVisible });
    return setObjectStateForFrame(objectId, next, frameIndex);
}

bool ObjectStateManagerComponent::removeObject(const QString& objectId, int frameIndex)
{
    auto it = m_frameStates.find(frameIndex);
    if (it == m_frameStates.end() || !it->second.erase(objectId))
        return false;
    // A removal cannot be told as an id whose state was set, so followers of the revision have to
    // read the keyframe anew. This comes before the log and the notification, so listeners already
    // see the higher revision.
    changedWhole();
    log({ StateChangeType::objectRemoved, objectId, frameIndex });
    if (frameIndex == m_currentFrame)
        notifyListeners();
    return true;
}

void ObjectStateManagerComponent::setCurrentFrame(int frameIndex, bool createIfNotExists)
{
    if (frameIndex < 0)
        throw ValidationException(QStringLiteral("Frame index cannot be negative"),
            { .code = QStringLiteral("INVALID_FRAME_INDEX"),
                .context = Json { { "frameIndex", frameIndex } },
                .field = QStringLiteral("frameIndex") });
    // An entry is made even if the index is already the current one; that alone raises the
    // revision but does not notify. Without createIfNotExists the current keyframe may have no
    // entry, and reads then come back empty.
    if (createIfNotExists && !m_frameStates.count(frameIndex))
        ensureFrame(frameIndex);
    if (frameIndex != m_currentFrame) {
        m_currentFrame = frameIndex;
        changedWhole();
        notifyListeners();
    }
}

// The change list goes with the states, but m_currentFrame stays, so a cleared current keyframe
// reads as empty until something is written to it.
void ObjectStateManagerComponent::clearFrameStates(int frameIndex)
{
    m_frameStates.erase(frameIndex);
    m_stateChanges.erase(frameIndex);
    changedWhole();
    if (frameIndex == m_currentFrame)
        notifyListeners();
}

void ObjectStateManagerComponent::clearAllStates()
{
    m_frameStates.clear();
    m_stateChanges.clear();
    m_currentFrame = 0;
    changedWhole();
    notifyListeners();
}

void ObjectStateManagerComponent::shiftFrameStatesAfterDeletion(int deletedIndex)
{
    // Generic because the two maps hold different value types. With keyframes 0 to 4 and
    // deletedIndex 2, entries 0 and 1 stay, 2 is dropped, 3 becomes 2 and 4 becomes 3.
    auto shift = [deletedIndex](auto& map) {
        std::remove_reference_t<decltype(map)> next;
        for (auto& [index, value] : map) {
            if (index < deletedIndex)
                next.emplace(index, std::move(value));
            else if (index > deletedIndex)
                next.emplace(index - 1, std::move(value));
        }
        map = std::move(next);
    };
    shift(m_frameStates);
    shift(m_stateChanges);
    // A change list goes along only with a keyframe that still holds states.
    std::erase_if(m_stateChanges, [this](const auto& entry) {
        const auto held = m_frameStates.find(entry.first);
        return held == m_frameStates.end() || held->second.isEmpty();
    });
    changedWhole();
    // Each logged change carries its own keyframe number, which has to follow the list to its new
    // index.
    for (auto& [index, changes] : m_stateChanges)
        for (auto& change : changes)
            change.frameNumber = index;
    // With keyframe 3 current, deleting 1 makes 2 current, which holds the same states as before.
    // Deleting the current keyframe 3 selects 2, and deleting 0 while it is current stays at 0,
    // now the former keyframe 1.
    if (deletedIndex < m_currentFrame || (deletedIndex == m_currentFrame && m_currentFrame > 0))
        --m_currentFrame;
    notifyListeners();
}

int ObjectStateManagerComponent::frameCount() const
{
    // The map is sorted by index, so the first keyframe with states from the end decides. States
    // at 0 and 4 give 5, whatever lies between, and empty entries after 4 do not count.
    for (auto it = m_frameStates.rbegin(); it != m_frameStates.rend(); ++it)
        if (!it->second.isEmpty())
            return it->first + 1;
    return 0;
}

std::vector<StateChangeNotification> ObjectStateManagerComponent::stateChanges(int frameIndex) const
{
    auto it = m_stateChanges.find(frameIndex);
    if (it == m_stateChanges.end())
        return {};
    return { it->second.begin(), it->second.end() };
}

void ObjectStateManagerComponent::log(const StateChangeNotification& notification)
{
    // A keyframe without a list neither keeps the change nor announces it, which is why the lists
    // are created together with the state maps.
    auto it = m_stateChanges.find(notification.frameNumber);
    if (it == m_stateChanges.end())
        return;
    it->second.push_back(notification);
    if (it->second.size() > maxChangesPerFrame)
        it->second.pop_front();
    // One failing receiver does not keep the change from the others.
    m_stateChangeListeners.fire(notification);
}

Subscription ObjectStateManagerComponent::addStateChangeListener(StateChangeListener listener)
{
    return m_stateChangeListeners.add(std::move(listener));
}

std::shared_ptr<BranchAwareFrameStore> ObjectStateManagerComponent::frameStore() const
{
    return m_frameStoreAccessor ? m_frameStoreAccessor() : nullptr;
}

QString ObjectStateManagerComponent::currentBranchId() const
{
    const auto store = frameStore();
    // The fallback counts only while no store can be reached.
    return store ? store->currentBranchId() : m_fallbackBranchId;
}

QString ObjectStateManagerComponent::toString() const
{
    auto it = m_frameStates.find(m_currentFrame);
    const std::size_t objects = it == m_frameStates.end() ? 0 : it->second.size();
    return QStringLiteral("ObjectStateManagerComponent(currentFrame: ")
        + QString::number(m_currentFrame) + QStringLiteral(", frameCount: ")
        + QString::number(frameCount()) + QStringLiteral(", currentObjects: ")
        + QString::number(objects) + u')';
}

} // namespace velmora
