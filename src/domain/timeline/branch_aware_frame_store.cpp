/*
 * Keeps a tree of branches in which a branch stores only its own keyframes and inherits the rest.
 * Reading a branch resolves its parent first, takes the keyframes up to the fork, lays the
 * branch's own over them and caches the list. Writes change the owned lists and end in
 * notifyIfNotLoading, which empties that cache before listeners hear of it. Inserting or removing
 * a keyframe also renumbers the branches below, since their numbers continue from the fork. The
 * fork is remembered by keyframe id, so it is found again after its position shifts.
 */
#include "domain/timeline/branch_aware_frame_store.h"

#include "domain/animation/frame_tempo.h"

#include "core/errors/business_exceptions.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <algorithm>

namespace velmora {

namespace {

int indexOfId(const FrameList& frames, const QString& id)
{
    for (int i = 0; i < frames.size(); ++i)
        if (frames[i].id() == id)
            return i;
    return -1;
}

// Same entries, each state equal: the test that keeps a write of unchanged states silent.
bool objectStatesEqual(const ObjectStateMap& a, const ObjectStateMap& b)
{
    // With equal sizes, finding each entry of a in b is enough; b cannot hold an extra one.
    if (a.size() != b.size())
        return false;
    for (const auto& [id, state] : a) {
        const ObjectState* other = b.find(id);
        if (!other || !(*other == state))
            return false;
    }
    return true;
}

// The fork's position, checked at `hint` (where it stood last) before scanning; -1 when absent.
int forkIndexAt(int& hint, const FrameList& parentFrames, const QString& forkId)
{
    // The id is compared as well as the range, because an insert or removal may have put another
    // keyframe at the old position. The result is stored back through the reference, so the next
    // lookup starts from it.
    if (hint < 0 || hint >= parentFrames.size() || parentFrames[hint].id() != forkId)
        hint = indexOfId(parentFrames, forkId);
    return hint;
}

bool numberedInOrder(
    std::vector<FrameData>::const_iterator first, std::vector<FrameData>::const_iterator last)
{
    return std::is_sorted(first, last,
        [](const FrameData& a, const FrameData& b) { return a.frameNumber() < b.frameNumber(); });
}

// The parent's keyframes 0..k followed by the branch's own, except that a keyframe the branch
// holds its own copy of (same number) gives way to the copy, which then takes its place by
// number. Both runs are normally in number order, so one merging pass does it; a stable sort
// handles loaded lists that are not.
std::vector<FrameData> inheritedWithOwn(
    const FrameList& parent, int k, const std::vector<FrameData>& own)
{
    // k must be a valid index into parent. The inherited range then holds at least one keyframe,
    // which the read of (inheritedEnd - 1) further down relies on.
    const auto inherited = parent.begin();
    const auto inheritedEnd = parent.begin() + k + 1;
    std::vector<FrameData> result;
    result.reserve(static_cast<size_t>(k + 1) + own.size());
    if (own.empty()) {
        result.assign(inherited, inheritedEnd);
        return result;
    }
    if (numberedInOrder(inherited, inheritedEnd) && numberedInOrder(own.begin(), own.end())) {
        bool dropped = false;
        auto i = inherited;
        auto j = own.begin();
        while (i != inheritedEnd || j != own.end()) {
            // On equal numbers the inherited keyframe is taken first and dropped, and the own copy
            // follows on a later turn. Inherited 0, 1, 2 with own 1, 3 gives 0, own 1, 2, 3.
            if (i != inheritedEnd && (j == own.end() || i->frameNumber() <= j->frameNumber())) {
                if (j != own.end() && i->frameNumber() == j->frameNumber())
                    dropped = true;
                else
                    result.push_back(*i);
                ++i;
            } else {
                result.push_back(*j);
                ++j;
            }
        }
        // Without a copy the own keyframes simply follow the inherited ones.
        if (!dropped && own.front().frameNumber() < (inheritedEnd - 1)->frameNumber()) {
            // The merge has interleaved the two runs by number although nothing was replaced, so
            // it is redone as a plain join: inherited 0, 1, 3 with own 2 becomes 0, 1, 3, 2.
            result.assign(inherited, inheritedEnd);
            result.insert(result.end(), own.begin(), own.end());
        }
        return result;
    }
    // Path for runs out of number order. The numbers are sorted in a separate list for the binary
    // search, which leaves own itself in its stored order.
    std::vector<int64_t> ownNumbers;
    ownNumbers.reserve(own.size());
    for (const FrameData& f : own)
        ownNumbers.push_back(f.frameNumber());
    std::sort(ownNumbers.begin(), ownNumbers.end());
    bool dropped = false;
    for (auto i = inherited; i != inheritedEnd; ++i) {
        if (std::binary_search(ownNumbers.begin(), ownNumbers.end(), i->frameNumber()))
            dropped = true;
        else
            result.push_back(*i);
    }
    result.insert(result.end(), own.begin(), own.end());
    // Sorting is needed only to bring copies to the places of the keyframes they replace. Without
    // a copy the joined order stands, as in the merging path.
    if (dropped)
        std::stable_sort(result.begin(), result.end(), [](const FrameData& a, const FrameData& b) {
            return a.frameNumber() < b.frameNumber();
        });
    return result;
}

} // namespace

// The main branch exists from the start with an empty list, so navigation and reads have a valid
// branch before anything is loaded.
BranchAwareFrameStore::BranchAwareFrameStore()
{
    m_branches.set(BranchNode::mainId, BranchNode::root());
    m_owned.set(BranchNode::mainId, {});
}

// Resolves recursively up the parent chain, caching each branch on the way. An unknown branch
// gives an empty list and leaves no cache slot behind.
FrameList BranchAwareFrameStore::getResolvedFrames(const QString& branchId) const
{
    if (auto cached = m_cache.find(branchId); cached != m_cache.end() && cached->second.frames)
        return *cached->second.frames;
    const BranchNode* node = m_branches.find(branchId);
    if (!node)
        return FrameList();
    const std::vector<FrameData>* ownPtr = m_owned.find(branchId);
    // Static, because own is a reference and must refer to something that outlives the expression
    // when the branch has no list.
    static const std::vector<FrameData> none;
    const std::vector<FrameData>& own = ownPtr ? *ownPtr : none;
    // A reference into the map stays valid while the parent's resolution adds slots.
    ResolvedSlot& slot = m_cache[branchId];
    // A loop of parents (a branch its own parent, or a -> b -> a in a hand-edited or received
    // file) resolves the branch met again to its own keyframes: no endless walk.
    if (slot.resolving)
        return FrameList(own);

    int k = -1;
    FrameList parentFrames;
    if (node->parentBranchId()) {
        slot.resolving = true;
        try {
            parentFrames = getResolvedFrames(*node->parentBranchId());
        } catch (...) {
            // emptyCache leaves this mark alone, so one left set by an exception would make later
            // uncached reads treat the branch as part of a loop and return only its own keyframes.
            slot.resolving = false;
            throw;
        }
        slot.resolving = false;
        k = forkIndexAt(slot.forkHint, parentFrames, node->branchPointFrameId());
    }
    // A negative k means there is no parent, or the fork keyframe is not in the parent's list; the
    // branch then stands on its own keyframes alone.
    FrameList list(k < 0 ? own : inheritedWithOwn(parentFrames, k, own));
    slot.frames = list;
    return list;
}

// Creates the cache slot when there is none, so the position found is remembered even for a branch
// that has not been resolved yet.
int BranchAwareFrameStore::forkIndex(
    const QString& branchId, const FrameList& parentFrames, const QString& forkId) const
{
    return forkIndexAt(m_cache[branchId].forkHint, parentFrames, forkId);
}

void BranchAwareFrameStore::emptyCache() const
{
    // Only the lists go. The slots stay for their fork hints, which are checked before use and so
    // may be out of date.
    for (auto& [id, slot] : m_cache)
        slot.frames.reset();
}

std::optional<FrameData> BranchAwareFrameStore::getFrame(const QString& branchId, int index) const
{
    return getResolvedFrames(branchId).at(index);
}

int BranchAwareFrameStore::getFrameCount(const QString& branchId) const
{
    return getResolvedFrames(branchId).size();
}

std::optional<BranchNode> BranchAwareFrameStore::getBranch(const QString& branchId) const
{
    return m_branches.value(branchId);
}

std::vector<FrameData> BranchAwareFrameStore::getOwnedFrames(const QString& branchId) const
{
    return m_owned.valueOr(branchId, {});
}

std::vector<QString> BranchAwareFrameStore::getChildBranches(const QString& branchId) const
{
    std::vector<QString> out;
    for (const auto& [id, node] : m_branches)
        if (node.parentBranchId() == branchId)
            out.push_back(id);
    return out;
}

// Walks from the branch towards the root and returns the nearest branch holding the keyframe. When
// none holds it, the result is the last branch reached, so a returned id does not prove ownership.
QString BranchAwareFrameStore::getFrameOwner(const QString& frameId, const QString& branchId) const
{
    QString current = branchId;
    // A parent cycle cannot be built through this class; the bound only guards loaded data.
    for (std::size_t guard = 0; guard <= m_branches.size(); ++guard) {
        if (const auto* own = m_owned.find(current))
            for (const FrameData& f : *own)
                if (f.id() == frameId)
                    return current;
        const BranchNode* node = m_branches.find(current);
        if (!node || !node->parentBranchId())
            return current;
        current = *node->parentBranchId();
    }
    return current;
}

// Exports owned lists only, so an inherited keyframe appears once, under its owner, and not again
// for the branches that show it.
std::vector<FrameData> BranchAwareFrameStore::exportAllFrames() const
{
    std::vector<FrameData> out;
    for (const auto& [id, frames] : m_owned)
        out.insert(out.end(), frames.begin(), frames.end());
    return out;
}

void BranchAwareFrameStore::setLoadingFrames(bool loading)
{
    m_isLoadingFrames = loading;
    // Changes made during loading were silent, so ending it sends a single notification for them
    // all.
    if (!loading)
        notifyIfNotLoading();
}

// An omitted argument keeps its current value. Moving to another branch without an index therefore
// needs the current index to exist there too. True is returned only when the position really
// changed.
bool BranchAwareFrameStore::navigateTo(
    std::optional<QString> branchId, std::optional<int> frameIndex)
{
    const QString branch = branchId.value_or(m_currentBranchId);
    const int index = frameIndex.value_or(m_currentFrameIndex);
    if (!m_branches.contains(branch))
        return false;
    const int count = getFrameCount(branch);
    // The range is checked against the resolved count, inherited keyframes included; a branch
    // without keyframes has no range to check.
    if (count > 0 && (index < 0 || index >= count))
        return false;
    if (branch == m_currentBranchId && index == m_currentFrameIndex)
        return false;
    m_currentBranchId = branch;
    m_currentFrameIndex = index;
    notifyIfNotLoading();
    return true;
}

// count is the resolved total before the new keyframe, so inherited ones use up the allowance as
// well. One below the maximum still passes; the maximum itself throws.
void BranchAwareFrameStore::checkFrameCap(
    const QString& branchId, int count, bool bypassLimit) const
{
    if (bypassLimit || count < maxFramesPerBranch)
        return;
    throw BusinessRuleException(QStringLiteral("Branch \"") + branchId
            + QStringLiteral("\" reached the maximum of ") + QString::number(maxFramesPerBranch)
            + QStringLiteral(" frames"),
        { .code = QStringLiteral("MAX_FRAMES_EXCEEDED"),
            .context = Json { { "branchId", toJson(branchId) }, { "frameCount", count } },
            .businessRule = QStringLiteral("MAX_FRAMES_PER_BRANCH") });
}

std::vector<FrameData>& BranchAwareFrameStore::ownedList(const QString& branchId)
{
    if (auto* list = m_owned.find(branchId))
        return *list;
    m_owned.set(branchId, {});
    return *m_owned.find(branchId);
}

// The resolved count is the next free number: three inherited keyframes and own 3 and 4 give 5.
// Appending lies after the forks of child branches, so unlike an insert it needs no renumbering
// below.
FrameData BranchAwareFrameStore::addFrame(
    const QString& branchId, const std::optional<FrameData>& basedOn, bool bypassLimit)
{
    ownedList(branchId);
    const int n = getFrameCount(branchId);
    checkFrameCap(branchId, n, bypassLimit);
    FrameData frame = basedOn
        ? FrameData::fromPrevious(*basedOn, n).copyWith({ .branchId = branchId })
        : FrameData::createEmpty(n, branchId);
    ownedList(branchId).push_back(frame);
    notifyIfNotLoading();
    return frame;
}

FrameData BranchAwareFrameStore::insertDuplicateFrame(
    const QString& branchId, int64_t sourceFrameNumber, int64_t insertPosition, bool bypassLimit)
{
    checkFrameCap(branchId, getFrameCount(branchId), bypassLimit);
    std::vector<FrameData>& own = ownedList(branchId);
    // Opens a gap at insertPosition. With own 0, 1, 2 and position 2, keyframe 2 becomes 3 and the
    // new one takes 2.
    for (FrameData& f : own)
        if (f.frameNumber() >= insertPosition)
            f = f.copyWith({ .frameNumber = f.frameNumber() + 1 });

    // Searched after the shift, so a source below insertPosition is still found under its number.
    // Only the branch's own keyframes are looked at; without a match an empty keyframe is
    // inserted.
    auto source = std::find_if(own.begin(), own.end(),
        [&](const FrameData& f) { return f.frameNumber() == sourceFrameNumber; });
    FrameData frame = source == own.end()
        ? FrameData::createEmpty(insertPosition, branchId)
        : FrameData({ .id = randomUuidV4(),
            .frameNumber = insertPosition,
            .objectStates = ObjectStateRollForward::rolledForward(source->objectStates()),
            .magnetismLinks = source->sharedMagnetismLinks(),
            .duration = source->duration(),
            .branchId = branchId,
            .createdAt = DateTime::now() });

    // After the shift, the first number above insertPosition marks the end of the gap, so
    // inserting there keeps an ordered list in order. The new keyframe is built before this
    // because the insert can invalidate source.
    auto at = std::find_if(own.begin(), own.end(),
        [&](const FrameData& f) { return f.frameNumber() > insertPosition; });
    own.insert(at, frame);
    // renumberDescendants resolves branches again and would read lists from before the insert if
    // the cache were still filled.
    emptyCache();
    renumberDescendants(branchId, { Shift::Kind::inserted, insertPosition });
    notifyIfNotLoading();
    return frame;
}

// Replaces the keyframe in place if the branch owns it. Otherwise the branch gets its own copy
// under a new id and the ancestor's keyframe stays as it is. An index out of range is ignored.
void BranchAwareFrameStore::setFrame(const QString& branchId, int index, const FrameData& frame)
{
    const FrameList resolved = getResolvedFrames(branchId);
    if (index < 0 || index >= resolved.size())
        return;
    // Refers into resolved, a local list, so it stays valid while the owned list below changes.
    const FrameData& current = resolved[index];
    if (getFrameOwner(current.id(), branchId) == branchId) {
        auto* own = m_owned.find(branchId);
        if (!own)
            return;
        auto it = std::find_if(
            own->begin(), own->end(), [&](const FrameData& f) { return f.id() == current.id(); });
        if (it == own->end())
            return;
        *it = frame;
    } else {
        std::vector<FrameData>& own = ownedList(branchId);
        // Copies are put at the front whatever their number: copying 1 and then 2 leaves own as 2,
        // 1, 3. The sorting path of inheritedWithOwn puts them back in place when the branch is
        // resolved.
        own.insert(own.begin(), frame.copyWith({ .id = randomUuidV4(), .branchId = branchId }));
    }
    notifyIfNotLoading();
}

// Sends the edit to the branch that owns the keyframe, so branches inheriting it see the change
// too. The index carries over because a branch's list begins with its parent's keyframes up to the
// fork.
void BranchAwareFrameStore::writeThrough(
    const QString& branchId, int index, const FrameData& resolved, const FrameData& changed)
{
    setFrame(getFrameOwner(resolved.id(), branchId), index, changed);
}

void BranchAwareFrameStore::updateObjectStates(
    const QString& branchId, int index, const ObjectStateMap& states)
{
    const auto frame = getFrame(branchId, index);
    if (!frame || objectStatesEqual(frame->objectStates(), states))
        return;
    writeThrough(branchId, index, *frame,
        frame->copyWith({ .objectStates = states, .modifiedAt = DateTime::now() }));
}

void BranchAwareFrameStore::updateSingleObjectState(
    const QString& branchId, int index, const QString& objectId, const ObjectState& state)
{
    const auto frame = getFrame(branchId, index);
    if (!frame)
        return;
    // An equal state changes nothing: no new keyframe object, no new modification stamp (the
    // save's frame cache and inherited keyframes rely on the very same object staying).
    if (const ObjectState* stored = frame->objectStates().find(objectId);
        stored && *stored == state)
        return;
    // Works on a copy of the map, then writes the whole keyframe; other objects' states are
    // carried along unchanged.
    ObjectStateMap states = frame->objectStates();
    states.set(objectId, state);
    writeThrough(branchId, index, *frame,
        frame->copyWith({ .objectStates = std::move(states), .modifiedAt = DateTime::now() }));
}

void BranchAwareFrameStore::setMagnetismLinks(
    const QString& branchId, int index, const MagnetismLinkMap& links)
{
    const auto frame = getFrame(branchId, index);
    // Compared link by link in full: links of one pair are "equal" whatever their offsets.
    if (!frame || linksIdentical(frame->magnetismLinks(), links))
        return;
    writeThrough(branchId, index, *frame,
        frame->copyWith({ .magnetismLinks = links, .modifiedAt = DateTime::now() }));
}

// Returns the duration from before the call, even when nothing changes, and nothing if there is no
// such keyframe. Unlike the state and link edits it calls setFrame directly, so timing an
// inherited keyframe gives this branch its own copy and leaves the ancestor's duration alone.
std::optional<int64_t> BranchAwareFrameStore::setFrameDuration(
    const QString& branchId, int index, int64_t durationMs)
{
    const auto frame = getFrame(branchId, index);
    if (!frame)
        return std::nullopt;
    const int64_t previous = frame->duration();
    const int64_t clamped = FrameTempo::clampFrameDuration(durationMs);
    // The clamped value is compared, so a request beyond the limits writes nothing when the
    // keyframe already sits at that limit.
    if (clamped != previous)
        setFrame(branchId, index,
            frame->copyWith({ .duration = clamped, .modifiedAt = DateTime::now() }));
    return previous;
}

// Removes one of the branch's own keyframes, closes the gap and carries object states over it.
// frameIndex serves both as the number in the owned list and as the position in the resolved one.
// False means nothing was changed.
bool BranchAwareFrameStore::removeFrameAndShift(const QString& branchId, int frameIndex)
{
    auto* ownPtr = m_owned.find(branchId);
    if (!ownPtr)
        return false;
    const FrameList resolved = getResolvedFrames(branchId);
    std::vector<FrameData>& own = *ownPtr;
    if (std::none_of(own.begin(), own.end(),
            [&](const FrameData& f) { return f.frameNumber() == frameIndex; }))
        return false;
    // A copy-on-write copy stands in for a keyframe of an ancestor: like the keyframe it
    // replaces, it can only be removed where that keyframe is owned.
    if (const BranchNode* node = m_branches.find(branchId); node && node->parentBranchId()) {
        const int fork = forkIndex(
            branchId, getResolvedFrames(*node->parentBranchId()), node->branchPointFrameId());
        // With the fork at 2, numbers 0 to 2 are refused even if the branch holds a copy, and 3 is
        // the first it may remove.
        if (fork >= 0 && frameIndex <= fork)
            return false;
    }

    // The states of the removed keyframe and of the one before it are copied now, while the
    // resolved list still matches the numbers; the roll-forward below needs both.
    const ObjectStateMap deleted = frameIndex >= 0 && frameIndex < resolved.size()
        ? resolved[frameIndex].objectStates()
        : ObjectStateMap();
    std::optional<ObjectStateMap> previous;
    if (frameIndex > 0 && frameIndex - 1 < resolved.size())
        previous = resolved[frameIndex - 1].objectStates();

    std::erase_if(own, [&](const FrameData& f) { return f.frameNumber() == frameIndex; });
    // Removing 1 from 0, 1, 2, 3 turns 2 into 1 and 3 into 2, so the keyframe that followed is now
    // found under frameIndex itself.
    for (FrameData& f : own)
        if (f.frameNumber() > frameIndex)
            f = f.copyWith({ .frameNumber = f.frameNumber() - 1 });
    emptyCache();
    // When the last keyframe was removed nothing carries this number and no states are rolled
    // forward.
    auto following = std::find_if(
        own.begin(), own.end(), [&](const FrameData& f) { return f.frameNumber() == frameIndex; });
    if (following != own.end())
        *following = following->copyWith(
            { .objectStates = ObjectStateRollForward::rolledForwardAcrossDeletion(
                  following->objectStates(), deleted, previous ? &*previous : nullptr) });

    renumberDescendants(branchId, { Shift::Kind::removed, frameIndex });
    // Keeps the current position inside the shortened branch: at index 4 with 4 keyframes left it
    // moves to 3.
    if (branchId == m_currentBranchId) {
        const int count = getFrameCount(branchId);
        if (count == 0)
            m_currentFrameIndex = 0;
        else if (m_currentFrameIndex >= count)
            m_currentFrameIndex = count - 1;
    }
    notifyIfNotLoading();
    return true;
}

// Goes down the tree from a changed branch, parents before children, because a child's numbers
// depend on where its fork now stands in the parent's new list. The branch's cached list is
// dropped first so that this position is read from current data.
void BranchAwareFrameStore::renumberDescendants(const QString& branchId, Shift shift)
{
    if (auto slot = m_cache.find(branchId); slot != m_cache.end())
        slot->second.frames.reset();
    const FrameList resolved = getResolvedFrames(branchId);
    for (const QString& child : getChildBranches(branchId)) {
        const int forkNow
            = forkIndex(child, resolved, m_branches.find(child)->branchPointFrameId());
        // The fork keyframe is gone, for instance because it was the one removed. There is no
        // position to number from, so this child and the branches below it are left as they are.
        if (forkNow < 0)
            continue;
        // Whether the keyframes up to the child's fork moved: only then do the child's own
        // copies and the branches below it move too.
        bool moved = false;
        // forkNow is the position after the change. Removing 4 with the fork at 5 leaves it at 4,
        // and 4 <= 4 counts as moved; removing 5 with the fork at 4 does not. Inserting at 4
        // pushes a fork at 4 to 5, and 4 < 5 counts; inserting at 5 leaves it at 4 and does not.
        if (shift.kind == Shift::Kind::removed)
            moved = shift.at <= forkNow;
        else if (shift.kind == Shift::Kind::inserted)
            moved = shift.at < forkNow;
        const Shift childShift = moved ? shift : Shift {};
        renumberOwnedFrames(child, childShift);
        if (auto slot = m_cache.find(child); slot != m_cache.end())
            slot->second.frames.reset();
        renumberDescendants(child, childShift);
    }
}

// Rewrites a branch's numbers after a change above it. Copies of inherited keyframes move with the
// keyframes they replace, while those after the fork are numbered anew from fork + 1 in list
// order. Keyframes whose number already fits keep their object.
void BranchAwareFrameStore::renumberOwnedFrames(const QString& branchId, Shift shift)
{
    auto* own = m_owned.find(branchId);
    if (!own)
        return;
    const BranchNode* node = m_branches.find(branchId);
    int fork = -1;
    if (node && node->parentBranchId())
        fork = forkIndex(
            branchId, getResolvedFrames(*node->parentBranchId()), node->branchPointFrameId());
    if (fork < 0) {
        // Without a fork the branch is its own timeline, so number equals position, starting at 0.
        for (std::size_t i = 0; i < own->size(); ++i)
            if ((*own)[i].frameNumber() != static_cast<int64_t>(i))
                (*own)[i] = (*own)[i].copyWith({ .frameNumber = static_cast<int64_t>(i) });
        return;
    }
    // The fork's number before the shift tells the branch's own copies of inherited keyframes
    // (numbered at or below it) from the keyframes after the fork.
    int64_t forkBefore = fork;
    // Example: the fork was at 4, own is 3, 5, 6, and the parent loses 2. fork is now 3 and
    // forkBefore 4, so 3 is a copy and becomes 2, while 5 and 6 become 4 and 5. Using fork itself
    // as the border would take a copy of 4 for a keyframe after it.
    if (shift.kind == Shift::Kind::removed)
        forkBefore = fork + 1;
    else if (shift.kind == Shift::Kind::inserted)
        forkBefore = fork - 1;

    std::vector<FrameData> next;
    next.reserve(own->size());
    int64_t number = fork + 1;
    for (const FrameData& f : *own) {
        if (f.frameNumber() <= forkBefore) {
            int64_t n = f.frameNumber();
            if (shift.kind == Shift::Kind::removed) {
                if (n == shift.at)
                    continue; // removed with the keyframe it replaced
                if (n > shift.at)
                    --n;
            } else if (shift.kind == Shift::Kind::inserted && n >= shift.at) {
                ++n;
            }
            next.push_back(n == f.frameNumber() ? f : f.copyWith({ .frameNumber = n }));
        } else {
            next.push_back(number == f.frameNumber() ? f : f.copyWith({ .frameNumber = number }));
            ++number;
        }
    }
    *own = std::move(next);
}

// Forks a branch after the given keyframe of the parent and gives it one keyframe of its own. The
// index is checked before anything is stored, so a failed call changes nothing; an unknown parent
// resolves to no keyframes and fails the same way.
BranchNode BranchAwareFrameStore::registerBranch(
    const QString& branchId, int frameIndex, const QString& name, const QString& parentBranchId)
{
    const FrameList parent = getResolvedFrames(parentBranchId);
    if (frameIndex < 0 || frameIndex >= parent.size())
        throw ArgumentError(QStringLiteral("frameIndex ") + QString::number(frameIndex)
                + QStringLiteral(" out of bounds for branch ") + parentBranchId
                + QStringLiteral(" (") + QString::number(parent.size())
                + QStringLiteral(" frames)"),
            QStringLiteral("frameIndex"));
    const FrameData& fork = parent[frameIndex];
    BranchNode node({ .id = branchId,
        .name = name,
        .parentBranchId = parentBranchId,
        .branchPointFrameId = fork.id(),
        .createdAt = DateTime::now() });
    m_branches.set(branchId, node);

    // Forking at 2 of 5 copies the parent's keyframe 3 as the branch's own 3, under a new id, so
    // editing it leaves the parent alone. At the parent's last keyframe there is no next one, so
    // the fork's states are rolled forward instead.
    const bool hasNext = frameIndex + 1 < parent.size();
    const FrameData& source = hasNext ? parent[frameIndex + 1] : fork;
    FrameData first = source.copyWith({ .id = randomUuidV4(),
        .frameNumber = frameIndex + 1,
        .objectStates = hasNext
            ? source.sharedObjectStates()
            : Shared<ObjectStateMap>(ObjectStateRollForward::rolledForward(fork.objectStates())),
        .branchId = branchId });
    m_owned.set(branchId, { first });
    notifyIfNotLoading();
    return node;
}

// Deletes a branch with all the branches below it. The main branch and unknown ids are refused.
bool BranchAwareFrameStore::deleteBranch(const QString& branchId)
{
    if (branchId == BranchNode::mainId || !m_branches.contains(branchId))
        return false;
    // Children go first, so listeners are not told of a child whose parent is already gone. Each
    // deleted branch sends its own notification.
    for (const QString& child : getChildBranches(branchId))
        deleteBranch(child);
    m_branches.erase(branchId);
    m_owned.erase(branchId);
    m_cache.erase(branchId);
    notifyIfNotLoading();
    return true;
}

// Stores the node and keyframes exactly as given, replacing what the id held, with no renumbering.
// It covers one branch, so bringing back a whole subtree takes one call per branch.
void BranchAwareFrameStore::restoreBranch(
    const BranchNode& node, const std::vector<FrameData>& frames)
{
    m_branches.set(node.id(), node);
    m_owned.set(node.id(), frames);
    notifyIfNotLoading();
}

void BranchAwareFrameStore::loadFromStrategy(
    const std::vector<FrameData>& frames, const BranchNodeMap& nodes)
{
    m_cache.clear();
    m_branches.clear();
    m_owned.clear();
    for (const auto& [id, node] : nodes)
        m_branches.set(id, node);
    // Supplied nodes may lack the main branch, which other methods count on.
    if (!m_branches.contains(BranchNode::mainId))
        m_branches.set(BranchNode::mainId, BranchNode::root());
    // Keyframes without a branch id go to main. Those naming a branch without a node are still
    // stored and exported, but resolve to nothing until the node exists.
    for (const FrameData& f : frames)
        ownedList(f.branchId().value_or(BranchNode::mainId)).push_back(f);
    for (const QString& id : m_owned.keys()) {
        auto* own = m_owned.find(id);
        // Number order lets inheritedWithOwn use its merging path; keyframes with equal numbers
        // keep the order they were given in.
        std::stable_sort(own->begin(), own->end(), [](const FrameData& a, const FrameData& b) {
            return a.frameNumber() < b.frameNumber();
        });
    }
    notifyIfNotLoading();
}

// Returns to the constructor's state and the first position of main. The loading flag is not
// reset, so during loading this stays silent.
void BranchAwareFrameStore::clear()
{
    m_cache.clear();
    m_branches.clear();
    m_owned.clear();
    m_currentBranchId = BranchNode::mainId;
    m_currentFrameIndex = 0;
    m_branches.set(BranchNode::mainId, BranchNode::root());
    m_owned.set(BranchNode::mainId, {});
    notifyIfNotLoading();
}

void BranchAwareFrameStore::dispose()
{
    m_cache.clear();
    ChangeNotifier::dispose();
}

// The common last step of the writes. The whole cache is emptied, not one branch, because
// descendants hold the changed keyframes too. It comes before the notification so that listeners
// read new data, and also happens during loading, so reads in that phase are current.
void BranchAwareFrameStore::notifyIfNotLoading()
{
    emptyCache();
    if (!m_isLoadingFrames)
        notifyListeners();
}

} // namespace velmora
