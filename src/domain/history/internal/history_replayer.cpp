/*
 * Replays recorded actions in either direction through the hooks of the component that owns the
 * stacks. An undo or redo pops the newest entry, asks whether it may start a chain of entries
 * about one ball, and then runs either that chain or a single step. The single step picks an
 * applier by the action's type and turns its failures into business exceptions. The appliers read
 * the action's two JSON maps, chiefly the data map for redo and the previous map for undo, and
 * write keyframes, object states and links. While an undo or redo runs, the component's replaying
 * flag is set, which keeps recordAction from storing what the replay causes.
 */
#include "domain/history/internal/history_replayer.h"

#include "domain/history/batch_operation.h"
#include "domain/history/history_collaborators.h"

#include "data/models/enum_names.h"
#include "data/models/strategy_object.h"

#include "core/async/scheduler.h"
#include "core/diagnostic_log.h"
#include "core/errors/business_exceptions.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/platform_errors.h"

#include <QAnyStringView>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <string_view>
#include <utility>

namespace velmora {

namespace {

using namespace std::chrono_literals;

const NamedLog mainLog(QStringLiteral("HistoryManager"));
const NamedLog replayLog(QStringLiteral("HistoryManager.ActionReplay"));
const NamedLog stateLog(QStringLiteral("HistoryManager.StateChange"));
const NamedLog createLog(QStringLiteral("HistoryManager.ObjectCreate"));
const NamedLog removeLog(QStringLiteral("HistoryManager.ObjectRemove"));
const NamedLog propertyLog(QStringLiteral("HistoryManager.PropertyChange"));
const NamedLog frameAddLog(QStringLiteral("HistoryManager.FrameAdd"));
const NamedLog frameRemoveLog(QStringLiteral("HistoryManager.FrameRemove"));
const NamedLog frameReorderLog(QStringLiteral("HistoryManager.FrameReorder"));
const NamedLog linkCreateLog(QStringLiteral("HistoryManager.MagnetismCreate"));
const NamedLog linkRemoveLog(QStringLiteral("HistoryManager.MagnetismRemove"));
const NamedLog linkModifyLog(QStringLiteral("HistoryManager.MagnetismModify"));

// Follows each navigation step that asks for it, so a replayed move waits 0, 50 or 100 ms before
// the object is placed.
constexpr auto navigationWait = 50ms;
// Follows an applier that succeeded. Elements of a batch pause one by one and the batch pauses
// once more, so three elements make four pauses, 400 microseconds.
constexpr auto replayPause = 100us;

BusinessRuleException operationFailed(
    const char* message, const char* code, const std::exception_ptr& error)
{
    // The cause handed in is often an ACTION_REPLAY_FAILED exception that carries the applier's
    // own error, so the first fault can lie two causes down.
    return BusinessRuleException(QString::fromLatin1(message),
        { .code = QString::fromLatin1(code),
            .cause = ErrorCause::of(error),
            .context = Json { { "context_type", "HistoryContextType.global" } } });
}

// ---- reading the action maps: absent or null is "none"; a value of the wrong kind throws.

bool has(const Json& map, const char* key)
{
    // True also for a member that holds null. Callers use this to tell a recorded "none" from a
    // value that was not recorded, as with "trajectoryIn".
    return map.is_object() && map.contains(key);
}

// The member under `key`, also a null one; none when absent or when `map` is no object.
const Json* memberAt(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &*found;
}

// Readers of a member found before (none, or null, is "none"; `key` names it in errors).
const Json* mapOf(const Json* member, const char* key)
{
    if (!member || member->is_null())
        return nullptr;
    if (!member->is_object())
        throw FormatError(QStringLiteral("Expected a map under \"%1\"").arg(QLatin1String(key)));
    return member;
}

std::optional<QString> textOf(const Json* member, const char* key)
{
    return member && !member->is_null() ? std::optional<QString>(readString(*member, key))
                                        : std::nullopt;
}

// The same text as stored, without decoding it.
const std::string* storedTextOf(const Json* member, const char* key)
{
    if (!member || member->is_null())
        return nullptr;
    // The reader is called just for the error it throws, so a wrong kind fails the same way as in
    // textOf, and get_ref below is reached only with a string.
    if (!member->is_string())
        (void)readString(*member, key); // throws: not a text
    // Points into the action's own JSON, so the result holds only while that action lives and its
    // map stays unchanged.
    return &member->get_ref<const std::string&>();
}

std::optional<int64_t> intOf(const Json* member, const char* key)
{
    return member && !member->is_null() ? std::optional<int64_t>(readInt(*member, key))
                                        : std::nullopt;
}

std::optional<double> doubleOf(const Json* member, const char* key)
{
    return member && !member->is_null() ? std::optional<double>(readDouble(*member, key))
                                        : std::nullopt;
}

std::optional<Trajectory> trajectoryOf(const Json* member)
{
    // Unlike the readers above, this hands a null member on to the converter instead of answering
    // for it.
    return member ? TrajectoryConverter::fromJson(*member) : std::nullopt;
}

const Json* mapAt(const Json& map, const char* key)
{
    return mapOf(memberAt(map, key), key);
}

std::optional<QString> textAt(const Json& map, const char* key)
{
    return textOf(memberAt(map, key), key);
}

std::optional<int64_t> intAt(const Json& map, const char* key)
{
    return intOf(memberAt(map, key), key);
}

std::optional<double> doubleAt(const Json& map, const char* key)
{
    return doubleOf(memberAt(map, key), key);
}

bool flagAt(const Json& map, const char* key)
{
    return map.is_object() && readOptionalBool(map, key).value_or(false);
}

std::optional<Trajectory> trajectoryAt(const Json& map, const char* key)
{
    return trajectoryOf(memberAt(map, key));
}

// The members of `map` under `keys`, found in one pass (the first of equal keys); none for a
// map that is no object.
template<std::size_t N>
std::array<const Json*, N> membersAt(const Json& map, const std::array<std::string_view, N>& keys)
{
    // The pointers lead into `map`, so they must not outlive it. A key that is not found leaves
    // its slot null.
    std::array<const Json*, N> found {};
    if (!map.is_object())
        return found;
    for (const auto& [key, value] : map.get_ref<const Json::object_t&>()) {
        for (std::size_t i = 0; i < N; ++i) {
            // Each member fills at most one slot and a filled slot is kept, so the names in `keys`
            // have to differ from each other.
            if (!found[i] && key == keys[i]) {
                found[i] = &value;
                break;
            }
        }
    }
    return found;
}

// Both coordinates read in one pass over the position's map (a missing one is 0).
Position positionOf(const Json& map)
{
    const auto [x, y] = membersAt<2>(map, { "x", "y" });
    // A map of {"x": 12} gives (12, 0). A coordinate of the wrong kind throws rather than counting
    // as 0.
    return { doubleOf(x, "x").value_or(0.0), doubleOf(y, "y").value_or(0.0) };
}

std::optional<Position> positionAt(const Json& map, const char* key)
{
    const Json* found = mapAt(map, key);
    return found ? std::optional<Position>(positionOf(*found)) : std::nullopt;
}

// The ball an entry concerns ("ballId", or "objectId" for a move), read in place for matching
// the entries of one gesture; empty when the entry names none. Never throws.
class BallKey {
public:
    explicit BallKey(const HistoryAction& action)
    {
        const Json& data = action.actionData().json();
        // A move names what it moved under "objectId", so the move of another object yields that
        // object's id and does not match the link entries of the ball.
        const char* key = action.type() == HistoryActionType::objectMove ? "objectId" : "ballId";
        if (!data.is_object())
            return;
        const auto found = data.find(key);
        if (found != data.end() && found->is_string())
            m_text = &found->get_ref<const std::string&>();
    }
    std::string_view text() const
    {
        return m_text ? std::string_view(*m_text) : std::string_view();
    }
    bool isEmpty() const { return text().empty(); }
    QString id() const { return m_text ? toQString(*m_text) : QString(); }

private:
    // Into the entry's own data, which the stacks keep alive while a replay runs.
    const std::string* m_text = nullptr;
};

uint64_t gapMilliseconds(const HistoryAction& a, const HistoryAction& b)
{
    const int64_t x = a.timestamp().microsecondsSinceEpoch;
    const int64_t y = b.timestamp().microsecondsSinceEpoch;
    // Subtracting the smaller from the larger as unsigned values cannot overflow, even for stamps
    // of opposite sign: 3 and -2 give 5. The division then cuts to whole milliseconds, so 499,999
    // microseconds count as 499 and still pass a limit of 500, while 500,000 do not.
    const uint64_t micros = x > y ? static_cast<uint64_t>(x) - static_cast<uint64_t>(y)
                                  : static_cast<uint64_t>(y) - static_cast<uint64_t>(x);
    return micros / 1000;
}

bool wasDragLink(const HistoryAction& action)
{
    const Json& data = action.actionData().json();
    if (!data.is_object())
        return false;
    // Anything but a boolean true counts as not dragged, and a wrong kind does not throw, because
    // replayStep also asks this while it deals with a failure.
    const auto found = data.find("wasDragLink");
    return found != data.end() && found->is_boolean() && found->get<bool>();
}

QString label(const HistoryAction& action)
{
    return enumText(action.type()) + QStringLiteral(" - ") + action.description();
}

int clampToInt(int64_t value)
{
    // A recorded 3,000,000,000 becomes 2,147,483,647 instead of wrapping to another number.
    return static_cast<int>(std::clamp<int64_t>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> indexOfFrameNumber(const FrameList& frames, int64_t frameNumber)
{
    // A keyframe's number is not its place in the list: with keyframes numbered 1, 2 and 5, number
    // 5 is found at index 2. The first match wins, and a number that is not there gives nothing.
    for (int i = 0; i < frames.size(); ++i)
        if (frames[i].frameNumber() == frameNumber)
            return i;
    return std::nullopt;
}

template<typename F> void ignoringFailures(F&& step)
{
    try {
        step();
    } catch (...) {
        // The step's collaborator reports its own faults; the replay goes on.
    }
}

// The timeline steps before a replayed move, each followed by the fixed wait: to the recorded
// branch, then to the recorded keyframe. Only with a recorded branch or keyframe and both the
// timeline and the frame store at hand; a failing step skips its wait and every later step.
// Whether the stored UTF-8 text is `text`: ids are plain ASCII, compared unit by unit; any
// other text through the general comparison.
bool sameText(const std::string& utf8, const QString& text)
{
    // Equal lengths only open the fast path. Text beyond ASCII can be equal at different lengths,
    // for "é" takes two UTF-8 bytes but one UTF-16 unit, so a difference in length does not settle
    // the matter.
    const qsizetype size = text.size();
    if (static_cast<qsizetype>(utf8.size()) == size) {
        const QChar* units = text.constData();
        qsizetype i = 0;
        while (i < size && static_cast<unsigned char>(utf8[i]) < 0x80
            && units[i].unicode() == static_cast<char16_t>(utf8[i]))
            ++i;
        if (i == size)
            return true;
        // The first difference proves the texts unequal only when both sides are ASCII there. With
        // a byte or unit beyond ASCII the two encodings do not line up, and the general comparison
        // decides.
        if (static_cast<unsigned char>(utf8[i]) < 0x80 && units[i].unicode() < 0x80)
            return false;
    }
    return QAnyStringView::equal(QUtf8StringView(utf8), text);
}

class MoveNavigation {
public:
    // `branchId` as stored in the entry (UTF-8).
    MoveNavigation(
        const HistoryHooks& hooks, const std::string* branchId, std::optional<int64_t> frameNumber)
        : m_frameNumber(frameNumber)
    {
        // Each early return leaves m_ok false, which turns both steps below into no-ops without a
        // wait.
        if (!branchId && !frameNumber)
            return;
        m_timeline = hooks.timelineControllerRef ? hooks.timelineControllerRef() : nullptr;
        m_store = hooks.frameStoreRef ? hooks.frameStoreRef() : nullptr;
        if (!m_timeline || !m_store)
            return;
        try {
            // Read before anything is switched, because toBranch and toFrame compare their targets
            // with what was shown when the replay began.
            m_notedBranch = m_store->currentBranchId();
            m_notedIndex = m_store->currentFrameIndex();
            m_ok = true;
        } catch (...) {
        }
        // Mostly the shown branch: its name is shared, not decoded again.
        if (branchId)
            m_branchId = sameText(*branchId, m_notedBranch) ? m_notedBranch : toQString(*branchId);
    }

    // Each is true when its wait follows.
    bool toBranch()
    {
        // A recorded branch that is already shown needs neither a switch nor a wait.
        if (!m_ok || !m_branchId || *m_branchId == m_notedBranch)
            return false;
        try {
            m_timeline->switchBranch(*m_branchId);
        } catch (...) {
            // From here on toFrame does nothing either, so a keyframe is not looked up after a
            // failed switch.
            m_ok = false;
        }
        return m_ok;
    }
    // Also when the keyframe is already shown or not found.
    bool toFrame()
    {
        if (!m_ok || !m_frameNumber)
            return false;
        try {
            // The lookup uses the recorded branch, or the noted one when the entry names none. The
            // number has to be resolved there because the timeline is driven by index.
            const auto index = indexOfFrameNumber(
                m_store->getResolvedFrames(m_branchId.value_or(m_notedBranch)), *m_frameNumber);
            if (index && *index != m_notedIndex)
                m_timeline->setCurrentFrame(*index);
        } catch (...) {
            m_ok = false;
        }
        return m_ok;
    }

private:
    std::optional<QString> m_branchId;
    std::optional<int64_t> m_frameNumber;
    std::shared_ptr<HistoryTimeline> m_timeline;
    std::shared_ptr<HistoryFrameStore> m_store;
    // The branch and index shown at construction.
    QString m_notedBranch;
    int m_notedIndex = 0;
    // True while both collaborators were found, the shown branch and index could be read, and no
    // step has failed.
    bool m_ok = false;
};

// Takes the entry that follows on the stack's undo (or redo) side when it continues the chain:
// the given type, the same ball, and less than `withinMs` from the previous entry.
std::optional<HistoryAction> takeNext(HistoryStack& stack, bool undoSide, HistoryActionType type,
    const BallKey& ball, const HistoryAction& previous, int64_t withinMs)
{
    // The caller has already popped the previous entry, so the back of this queue is its direct
    // neighbour. Entries further down are not searched: one unrelated entry in between ends the
    // chain.
    const auto& queue = undoSide ? stack.undoQueue() : stack.redoQueue();
    if (queue.empty())
        return std::nullopt;
    const HistoryAction& next = queue.back();
    // The gap is measured from the neighbour, not from the start of the chain. With the limits
    // 500, 1000 and 2000, entries at 3400, 3000, 2100 and 200 ms have gaps of 400, 900 and 1900
    // and all join, though they span 3200 ms.
    if (next.type() != type || BallKey(next).text() != ball.text()
        || gapMilliseconds(previous, next) >= static_cast<uint64_t>(withinMs))
        return std::nullopt;
    // The pop also puts the entry on the opposite queue, so an entry that a chain absorbs without
    // replaying it can still be reached in the other direction. `next` must not be used after it.
    return undoSide ? stack.popForUndo() : stack.popForRedo();
}

} // namespace

// ---- undo (chains of one ball gesture are taken back together)

void HistoryReplayer::setBallPosition(const QString& ballId, const Position& position)
{
    // No keyframe number is given, so the position goes to the object state manager and not into a
    // stored keyframe. Rotation, custom properties and path are left out too and keep their
    // current values.
    applyObjectStateChange({ .objectId = ballId, .position = position });
    if (const auto states
        = c.m_hooks.objectStateManagerRef ? c.m_hooks.objectStateManagerRef() : nullptr)
        ignoringFailures([&] { states->notifyListeners(); });
}

HistoryReplayer::ReplayFlags::ReplayFlags(bool& replaying, bool& chain)
    : m_replaying(&replaying)
    , m_chain(&chain)
{
    // Both flags start fresh for each undo or redo, so a chain flag from an earlier run cannot
    // make a failure of this one count as done.
    chain = false;
    replaying = true;
}

// The flags travel from takeNewest into the coroutine that does the work. The source is emptied so
// that its destructor leaves them alone; otherwise recording would be switched on again before the
// replay ends.
HistoryReplayer::ReplayFlags::ReplayFlags(ReplayFlags&& other) noexcept
    : m_replaying(std::exchange(other.m_replaying, nullptr))
    , m_chain(std::exchange(other.m_chain, nullptr))
{
}

HistoryReplayer::ReplayFlags::~ReplayFlags()
{
    if (m_replaying)
        *m_replaying = false;
    if (m_chain)
        *m_chain = false;
}

// Decides cheaply whether the popped entry needs the chain coroutine. True means only that a chain
// is possible, as the neighbours of link entries are examined later; false sends the entry through
// the single step.
bool HistoryReplayer::mayChain(const HistoryStack& stack, const HistoryAction& taken, bool undoSide)
{
    using T = HistoryActionType;
    switch (taken.type()) {
    case T::objectMove: {
        // A move continues only into the link its gesture made.
        const auto& queue = undoSide ? stack.undoQueue() : stack.redoQueue();
        if (queue.empty())
            return false;
        const HistoryAction& next = queue.back();
        // These limits must agree with those the chain functions use for the same pair, 500 ms for
        // undo and 1000 ms for redo. If they were narrower here, a gesture would be replayed in
        // separate pieces.
        return next.type() == T::magnetismLinkCreate
            && BallKey(next).text() == BallKey(taken).text()
            && gapMilliseconds(taken, next) < (undoSide ? 500u : 1000u);
    }
    case T::magnetismLinkCreate:
    case T::magnetismLinkRemove:
    case T::magnetismPass:
        return true;
    // Undoing a modification can take a pass with it, while redoing one replays it alone.
    case T::magnetismLinkModify:
        return undoSide;
    default:
        return false;
    }
}

Task<bool> HistoryReplayer::undo(HistoryManagerComponent& component)
{
    return takeNewest(component, true);
}

Task<bool> HistoryReplayer::redo(HistoryManagerComponent& component)
{
    return takeNewest(component, false);
}

// An ordinary function that returns a task: the pop and the choice of path happen in the call
// itself, and the work that can wait happens in the returned coroutine. `component` is passed on
// by reference and has to outlive the task.
Task<bool> HistoryReplayer::takeNewest(HistoryManagerComponent& component, bool undo)
{
    const int64_t started = HistoryManagerComponent::steadyNowMicroseconds();
    ReplayFlags flags(component.m_isReplaying, component.m_chainInProgress);
    HistoryStack* stack = component.stackForContext();
    // Returning here destroys `flags`, so an undo on an empty stack leaves the component not
    // replaying.
    if (!stack || !(undo ? stack->canUndo() : stack->canRedo()))
        return Task<bool>::ready(false);
    // The entry changes sides before it is replayed, and a failed replay does not move it back.
    HistoryAction a = *(undo ? stack->popForUndo() : stack->popForRedo());
    // Asked after the pop, so the back of the queue is already the neighbour that might continue
    // the chain.
    if (mayChain(*stack, a, undo))
        return undo ? undoChain(component, std::move(a), std::move(flags), started)
                    : redoChain(component, std::move(a), std::move(flags), started);
    return replayStep(component, std::move(a), undo, Finish { std::move(flags), started });
}

Task<bool> HistoryReplayer::undoChain(HistoryManagerComponent& component, HistoryAction a,
    [[maybe_unused]] ReplayFlags flags, int64_t started)
{
    // Built inside the coroutine, so it stays alive across every wait.
    HistoryReplayer self(component);
    // Every case below takes all of its entries before its first wait, so this pointer is not used
    // after one.
    HistoryStack* stack = component.stackForContext();
    // Refers to text inside `a`, which lives in this coroutine as long as `ball` does and must not
    // be moved from.
    const BallKey ball(a);
    std::exception_ptr failure;
    try {
        using T = HistoryActionType;
        switch (a.type()) {
        case T::objectMove: {
            // Walking back from the newest entry, a full gesture reads: move, link creation,
            // earlier move, link removal. Each further entry is looked for only when the one
            // before it was found.
            const auto creation = takeNext(*stack, true, T::magnetismLinkCreate, ball, a, 500);
            if (!creation) {
                co_await self.replayAction(a, true);
                mainLog.lazily([&] { return QStringLiteral("Undo performed: ") + label(a); });
                break;
            }
            std::vector<HistoryAction> chain { a, *creation };
            std::optional<HistoryAction> removal;
            if (const auto earlier = takeNext(*stack, true, T::objectMove, ball, *creation, 1000)) {
                chain.push_back(*earlier);
                removal = takeNext(*stack, true, T::magnetismLinkRemove, ball, *earlier, 2000);
            }
            if (removal) {
                // Set before the first step, so a step that fails later does not turn the whole
                // undo into an error.
                component.m_chainInProgress = true;
                // Of the four entries only the creation and the removal are replayed. The new link
                // goes first, then the ball returns to where the gesture began, and undoing the
                // removal ties it to its former player; the two moves need no replay of their own.
                co_await self.replayAction(*creation, true);
                if (const auto original
                    = positionAt(removal->previousState().json(), "originalBallPosition"))
                    self.setBallPosition(ball.id(), *original);
                co_await self.replayAction(*removal, true);
                mainLog(
                    QStringLiteral("Undo performed: Complete pass sequence (4 actions batched)"));
                break;
            }
            std::optional<Position> target;
            // A dragged link recorded where the drag began, which takes precedence over any move
            // in the chain.
            if (wasDragLink(*creation))
                target = positionAt(creation->actionData().json(), "dragFromPosition");
            // The last entry of the chain is the oldest, so its start is the start of the gesture.
            // With an earlier move from (10, 10) to (40, 40) and a later one to (42, 40), the ball
            // goes straight to (10, 10). A chain of move and creation ends in the creation and
            // finds no target here.
            if (!target && chain.back().type() == T::objectMove)
                target = positionAt(chain.back().previousState().json(), "fromPosition");
            // The link is taken away before the ball is placed, so the final position is set last
            // and the link's undo cannot overwrite it.
            for (const HistoryAction& entry : chain) {
                if (entry.type() != T::magnetismLinkCreate)
                    continue;
                mainLog(QStringLiteral("Undo (magnetism batch): ") + label(entry));
                co_await self.replayAction(entry, true);
            }
            if (target) {
                self.setBallPosition(ball.id(), *target);
                mainLog(
                    QStringLiteral("Undo (magnetism batch): Restored ball to original position"));
            } else {
                // Without a known start the moves are undone one by one, newest first, each by its
                // own recorded position.
                for (const HistoryAction& entry : chain) {
                    if (entry.type() != T::objectMove)
                        continue;
                    mainLog(QStringLiteral("Undo (magnetism batch fallback): ") + label(entry));
                    co_await self.replayAction(entry, true);
                }
            }
            // Set after the steps went through: listeners told below still see it, while a step
            // that failed earlier ends in UNDO_FAILED.
            component.m_chainInProgress = true;
            mainLog(QStringLiteral("Undo performed: Complete magnetism sequence (%1 actions)")
                        .arg(chain.size()));
            break;
        }
        case T::magnetismLinkCreate: {
            // A removal directly before the creation means that the ball changed players: undoing
            // both has to drop the new link and bring back the old one.
            const auto removal = takeNext(*stack, true, T::magnetismLinkRemove, ball, a, 2000);
            if (!removal) {
                co_await self.replayAction(a, true);
                mainLog(QStringLiteral("Undo (magnetism partial): ") + label(a));
                break;
            }
            component.m_chainInProgress = true;
            co_await self.replayAction(a, true);
            // Entries without a ball id match each other by their empty text, so the chain can get
            // here with no ball to place.
            if (const auto original
                = positionAt(removal->previousState().json(), "originalBallPosition");
                original && !ball.isEmpty())
                self.setBallPosition(ball.id(), *original);
            co_await self.replayAction(*removal, true);
            mainLog(QStringLiteral("Undo performed: Complete ball pass sequence"));
            break;
        }
        case T::magnetismLinkRemove: {
            component.m_chainInProgress = true;
            std::vector<HistoryAction> entries;
            // The move is older than the removal but is undone first, so the position and link
            // restored by the removal come last and stand.
            if (const auto move = takeNext(*stack, true, T::objectMove, ball, a, 1000))
                entries.push_back(*move);
            entries.push_back(a);
            for (const HistoryAction& entry : entries) {
                mainLog(QStringLiteral("Undo (magnetism unlink): ") + label(entry));
                co_await self.replayAction(entry, true);
            }
            break;
        }
        case T::magnetismLinkModify: {
            // A modification shortly after a pass belongs to that pass. Undoing the pass rebuilds
            // the former player's link from its own record, so the modification is not replayed
            // separately.
            const auto pass = takeNext(*stack, true, T::magnetismPass, ball, a, 2000);
            if (!pass) {
                co_await self.replayAction(a, true);
                mainLog.lazily([&] { return QStringLiteral("Undo performed: ") + label(a); });
                break;
            }
            // The creation of the same gesture only moves to the redo side.
            takeNext(*stack, true, T::magnetismLinkCreate, ball, *pass, 2000);
            component.m_chainInProgress = true;
            // Called directly and not through replayAction, so there is no pause, and an exception
            // reaches the handler below without the ACTION_REPLAY_FAILED wrapper.
            self.replayMagnetismPass(*pass, true);
            break;
        }
        case T::magnetismPass:
            component.m_chainInProgress = true;
            co_await self.replayAction(a, true);
            break;
        default:
            co_await self.replayAction(a, true);
            mainLog(QStringLiteral("Undo performed: ") + label(a));
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A chain that had started counts as undone even when one of its steps failed.
    if (failure && !component.m_chainInProgress)
        throw operationFailed("Failed to perform undo operation", "UNDO_FAILED", failure);
    // Listeners are told while the replaying flag is still set, so an action they try to record
    // through recordAction is dropped.
    component.notifyListeners();
    component.countReplay(true, started);
    co_return true;
}

Task<bool> HistoryReplayer::redoChain(HistoryManagerComponent& component, HistoryAction a,
    [[maybe_unused]] ReplayFlags flags, int64_t started)
{
    HistoryReplayer self(component);
    HistoryStack* stack = component.stackForContext();
    const BallKey ball(a);
    std::exception_ptr failure;
    try {
        using T = HistoryActionType;
        // Holds the entries in the order they were first made, which is also the order the redo
        // queue gives them back, so the loop below replays from front to back.
        std::vector<HistoryAction> chain { a };
        const char* prefix = "Redo performed: ";
        switch (a.type()) {
        case T::objectMove:
            prefix = "Redo (magnetism batch): ";
            // The same limits as in undo, met from the other end: 1000 ms between a move and the
            // creation after it, 500 ms between that creation and the move that follows. A chain
            // split differently here would no longer match what one undo took back.
            if (const auto creation
                = takeNext(*stack, false, T::magnetismLinkCreate, ball, a, 1000)) {
                chain.push_back(*creation);
                if (const auto later = takeNext(*stack, false, T::objectMove, ball, *creation, 500))
                    chain.push_back(*later);
            }
            break;
        case T::magnetismLinkCreate:
            // Replaying a dragged link places the ball at its recorded end point itself, so no
            // following move is needed and the entry stays alone.
            if (wasDragLink(a)) {
                component.m_chainInProgress = true;
                break;
            }
            prefix = "Redo (magnetism partial): ";
            if (const auto move = takeNext(*stack, false, T::objectMove, ball, a, 500))
                chain.push_back(*move);
            break;
        case T::magnetismLinkRemove:
            // Set before any step runs, so a failure further along still counts as a redo that was
            // done.
            component.m_chainInProgress = true;
            prefix = "Redo (magnetism removal): ";
            if (const auto creation
                = takeNext(*stack, false, T::magnetismLinkCreate, ball, a, 2000)) {
                chain.push_back(*creation);
                if (const auto move = takeNext(*stack, false, T::objectMove, ball, *creation, 500))
                    chain.push_back(*move);
            }
            break;
        case T::magnetismPass:
            component.m_chainInProgress = true;
            break;
        default:
            break;
        }
        // A move that found no link behind it is logged as an ordinary redo.
        if (chain.size() == 1 && a.type() == T::objectMove)
            prefix = "Redo performed: ";
        for (const HistoryAction& entry : chain) {
            mainLog.lazily([&] { return QString::fromLatin1(prefix) + label(entry); });
            // One failing entry ends the loop, and the entries after it are not replayed although
            // they have already left the redo queue.
            co_await self.replayAction(entry, false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A chain that had started reports true instead of throwing, as in undo.
        if (component.m_chainInProgress) {
            component.countReplay(false, started);
            co_return true;
        }
        throw operationFailed("Failed to perform redo operation", "REDO_FAILED", failure);
    }
    component.notifyListeners();
    component.countReplay(false, started);
    co_return true;
}

// ---- dispatch

Task<bool> HistoryReplayer::replayAction(HistoryAction action, bool undo)
{
    // No Finish is passed, which makes this a bare step: failures come out as
    // ACTION_REPLAY_FAILED, and neither listeners nor counters are touched. Chains and batches use
    // it for their entries, so that one undo is counted once and not per entry.
    return replayStep(c, std::move(action), undo, std::nullopt);
}

// Serves two callers. With `finish`, the entry is a whole undo or redo, and the step also wraps
// errors, tells the listeners and counts. Without it, the step only replays. `finish` holds the
// replay flags too, so they remain set until this coroutine is done with them.
Task<bool> HistoryReplayer::replayStep(HistoryManagerComponent& component, HistoryAction action,
    bool undo, std::optional<Finish> finish)
{
    HistoryReplayer self(component);
    if (finish && !undo)
        mainLog.lazily([&] { return QStringLiteral("Redo performed: ") + label(action); });
    replayLog.lazily([&] {
        return QString::fromLatin1(undo ? "Undo" : "Redo") + QStringLiteral(" action: ")
            + label(action);
    });
    std::exception_ptr failure;
    try {
        // Moves and batches wait on the way; every other applier finishes at once, without a
        // task of its own.
        if (action.type() == HistoryActionType::objectMove) {
            // Nothing is returned when the entry lacks an object id or a position; the move then
            // changes nothing and the step still succeeds.
            if (const auto move = ObjectMove::of(action, undo)) {
                // `move` and the branch name given here point into `action`, which this coroutine
                // owns, so they survive the waits below.
                MoveNavigation navigation(component.m_hooks, move->branchId, move->frameNumber);
                if (navigation.toBranch())
                    co_await Scheduler::current().delay(navigationWait);
                if (navigation.toFrame())
                    co_await Scheduler::current().delay(navigationWait);
                // Comes after the navigation, so the recorded branch and keyframe are shown, where
                // that was possible, before the new state is written.
                self.applyObjectMove(*move, undo);
            }
        } else if (action.type() == HistoryActionType::frameAdd
            && BatchOperation::isBatchAction(action)) {
            // A batch is stored under the frameAdd type, so it has to be recognised before
            // dispatch, which would treat it as the addition of a keyframe.
            co_await self.replayBatch(action, undo);
        } else {
            self.dispatch(action, undo);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // What the step throws: its applier's failure as ACTION_REPLAY_FAILED (none for a link
    // made by a drag, which also skips the pause), or the pause's own.
    std::exception_ptr stepFailure;
    if (failure) {
        // For a link made by a drag no step failure is set, so the replay goes on as if it had
        // worked: listeners are told and the action is counted.
        if (action.type() != HistoryActionType::magnetismLinkCreate || !wasDragLink(action))
            stepFailure = std::make_exception_ptr(BusinessRuleException(
                QStringLiteral("Failed to replay action: ") + action.description(),
                { .code = QStringLiteral("ACTION_REPLAY_FAILED"),
                    .cause = ErrorCause::of(failure),
                    .context = Json { { "action_id", toJson(action.id()) },
                        { "action_type", toJson(enumText(action.type())) },
                        { "reverse", undo } } }));
    } else {
        try {
            co_await Scheduler::current().delayMicroseconds(replayPause);
        } catch (...) {
            stepFailure = std::current_exception();
        }
    }
    // A step inside a chain or batch, or one asked for through replayAction, ends here; the rest
    // belongs to whoever started it.
    if (!finish) {
        if (stepFailure)
            std::rethrow_exception(stepFailure);
        co_return true;
    }
    // The entry was undone or redone alone.
    if (stepFailure)
        throw undo
            ? operationFailed("Failed to perform undo operation", "UNDO_FAILED", stepFailure)
            : operationFailed("Failed to perform redo operation", "REDO_FAILED", stepFailure);
    // The matching redo line was logged before the replay began, so a failed undo leaves no
    // "performed" entry while a failed redo does.
    if (undo)
        mainLog.lazily([&] { return QStringLiteral("Undo performed: ") + label(action); });
    // Reached after success only. The flags in `finish` are still held, so recordAction ignores
    // whatever listeners try to record now.
    component.notifyListeners();
    component.countReplay(undo, finish->startedMicroseconds);
    co_return true;
}

void HistoryReplayer::dispatch(const HistoryAction& action, bool undo)
{
    using T = HistoryActionType;
    // Each applier called here runs to its end without waiting. Whatever one throws is wrapped by
    // replayStep.
    switch (action.type()) {
    case T::objectCreate:
        replayObjectCreate(action, undo);
        break;
    case T::objectDelete:
        replayObjectDelete(action, undo);
        break;
    case T::objectModify:
        replayObjectModify(action, undo);
        break;
    case T::trajectoryClear:
        replayTrajectoryClear(action, undo);
        break;
    case T::magnetismLinkCreate:
        replayMagnetismLinkCreate(action, undo);
        break;
    case T::magnetismLinkRemove:
        replayMagnetismLinkRemove(action, undo);
        break;
    case T::magnetismLinkModify:
        replayMagnetismLinkModify(action, undo);
        break;
    case T::magnetismPass:
        replayMagnetismPass(action, undo);
        break;
    case T::frameAdd:
    case T::frameDelete:
    case T::frameReorder:
        replayFrameAction(action, undo);
        break;
    default:
        // Moves and batches are replayed by replayAction; branches, frame switches, durations
        // and the video reference by the history holder.
        break;
    }
}

Task<void> HistoryReplayer::replayBatch(const HistoryAction& action, bool undo)
{
    std::vector<HistoryAction> elements;
    // A record without "batch_actions" throws here and surfaces as ACTION_REPLAY_FAILED. Elements
    // that are no objects are passed over.
    for (const Json& element : action.actionData().json().at("batch_actions")) {
        if (!element.is_object())
            continue;
        const auto text = [&element](const char* key) {
            const auto found = element.find(key);
            return found != element.end() && found->is_string()
                ? toQString(found->get<std::string>())
                : QString();
        };
        const auto map = [&element](const char* key) {
            const auto found = element.find(key);
            return found != element.end() && found->is_object() ? JsonMap(*found) : JsonMap();
        };
        // Stays objectMove when the text names no known type. Such an element then does nothing
        // unless it also carries an object id and a position.
        HistoryActionType type = HistoryActionType::objectMove;
        const QString typeText = text("type");
        for (std::size_t i = 0; i < EnumInfo<HistoryActionType>::names.size(); ++i) {
            const auto candidate = static_cast<HistoryActionType>(i);
            if (enumText(candidate) == typeText)
                type = candidate;
        }
        // The time is that of the replay, not of the recording. This does no harm to the order,
        // because elements are replayed from this list and are not matched by their time gaps as
        // stack entries are.
        elements.emplace_back(text("id"), type, DateTime::now(), map("actionData"),
            map("previousState"), text("description"));
    }
    // Later elements may build on earlier ones: a batch that creates an object and then moves it
    // must undo the move first, while the object still exists.
    if (undo)
        std::reverse(elements.begin(), elements.end());
    // Each element gets its own step. A failing one throws out of the batch; those before it stay
    // applied and those after it are not replayed.
    for (HistoryAction& element : elements)
        co_await replayAction(std::move(element), undo);
}

void HistoryReplayer::replayFrameAction(const HistoryAction& action, bool undo)
{
    // Frame actions change nothing here: each branch ends in a log line, and the keyframes
    // themselves are left to the provider layer that the messages name.
    const Json& data = action.actionData().json();
    const auto removal = [](int64_t index) {
        frameRemoveLog(
            QStringLiteral("Frame removal at index %1 — delegated to provider layer").arg(index));
    };
    const auto addition = [](int64_t index, bool duplicate, std::optional<int64_t> source) {
        frameAddLog(QStringLiteral("Frame addition at index %1 (isDuplicate=%2, source=%3) — "
                                   "delegated to provider layer")
                        .arg(index)
                        .arg(duplicate ? "true" : "false")
                        .arg(source ? QString::number(*source) : QStringLiteral("null")));
    };
    // A value of the wrong kind counts as absent instead of throwing, so an odd record just logs
    // less.
    const auto intOrNone = [&data](const char* key) -> std::optional<int64_t> {
        const auto found = data.find(key);
        if (found == data.end() || !found->is_number_integer())
            return std::nullopt;
        return found->get<int64_t>();
    };
    switch (action.type()) {
    case HistoryActionType::frameAdd:
        if (const auto index = intOrNone("frameIndex")) {
            if (undo) {
                removal(*index);
            } else {
                const auto duplicate = data.find("isDuplicate");
                addition(*index,
                    duplicate != data.end() && duplicate->is_boolean() && duplicate->get<bool>(),
                    intOrNone("sourceIndex"));
            }
        }
        break;
    case HistoryActionType::frameDelete:
        if (const auto index = intOrNone("frameIndex")) {
            // Undoing a deletion is reported as an addition that is no duplicate and has no
            // source.
            if (undo)
                addition(*index, false, std::nullopt);
            else
                removal(*index);
        }
        break;
    default: {
        // Undo swaps the two ends: a reorder from 2 to 5 is reported as one from 5 to 2.
        const auto from = intOrNone(undo ? "toIndex" : "fromIndex");
        const auto to = intOrNone(undo ? "fromIndex" : "toIndex");
        if (from && to)
            frameReorderLog(
                QStringLiteral("Applying frame reorder from %1 to %2").arg(*from).arg(*to));
        break;
    }
    }
}

// ---- objects

void HistoryReplayer::applyObjectStateChange(const StateChange& change)
{
    // The shared way to change an object: find the keyframe, fill what the change leaves out from
    // the current state, write, and tell the listeners. Without an object state manager nothing
    // happens, not even a write to the frame store.
    const HistoryHooks& hooks = c.m_hooks;
    stateLog.lazily([&] {
        return QStringLiteral("Applying state change for object %1 to position (%2)%3")
            .arg(change.objectId, change.position.toString(),
                change.frameNumber
                    ? QStringLiteral(" on frame ") + QString::number(*change.frameNumber)
                    : QString());
    });
    const auto states = hooks.objectStateManagerRef ? hooks.objectStateManagerRef() : nullptr;
    if (!states)
        return;
    const auto component
        = hooks.objectStateManagerComponentRef ? hooks.objectStateManagerComponentRef() : nullptr;
    const auto store = hooks.frameStoreRef ? hooks.frameStoreRef() : nullptr;

    std::optional<int> target;
    // All three are needed to aim at a stored keyframe. If one is missing, the number is unknown
    // or the lookup throws, `target` stays empty and the change goes to the object state manager
    // instead.
    if (change.frameNumber && component && store) {
        try {
            const auto index = indexOfFrameNumber(
                store->getResolvedFrames(store->currentBranchId()), *change.frameNumber);
            if (index) {
                // Comes before the current state is read below, so the values that the change
                // leaves out are taken after the component has moved to that keyframe.
                component->setCurrentFrame(*index, true);
                target = index;
            }
        } catch (...) {
            target.reset();
        }
    }

    const std::optional<ObjectState> current = states->getObjectState(change.objectId);
    ObjectState next;
    if (!current) {
        // An object without a state starts from plain defaults: rotation 0, visible, scale 1 and
        // no properties, except where the change says otherwise.
        next = ObjectState({ .position = change.position,
            .rotation = change.rotation.value_or(0.0),
            .isVisible = true,
            .scale = 1.0,
            .customProperties = change.customProperties.value_or(JsonMap()),
            .trajectoryIn = change.setTrajectoryIn ? change.trajectoryIn : std::nullopt });
    } else {
        // A value the change omits keeps its current setting. The path needs a flag of its own,
        // because no path is also a value: with the flag set and no trajectory the path is
        // removed, with the flag clear it is kept.
        next = ObjectState({ .position = change.position,
            .rotation = change.rotation.value_or(current->rotation()),
            .isVisible = current->isVisible(),
            .scale = current->scale(),
            .customProperties = change.customProperties.value_or(current->customProperties()),
            .trajectoryIn
            = change.setTrajectoryIn ? change.trajectoryIn : current->trajectoryIn() });
    }

    if (!target || !store) {
        ignoringFailures([&] { states->updateObjectState(change.objectId, next); });
    } else {
        // Turns true only when no step of the store write threw; otherwise the state has gone to
        // the object state manager and the component must not adopt it as stored.
        bool written = false;
        // Written straight into the current branch's keyframe: it now holds `next` itself.
        bool writtenHere = false;
        const QString branch = store->currentBranchId();
        try {
            const std::optional<FrameData> found = store->getResolvedFrames(branch).at(*target);
            if (!found)
                throw StateError(QStringLiteral("The target keyframe is gone"));
            const FrameData& frame = *found;
            // A keyframe without a branch id counts as belonging to "main", like one that names
            // it.
            const bool inherited = !frame.branchId() || *frame.branchId() == QStringLiteral("main");
            std::shared_ptr<HistoryTimeline> timeline;
            if (inherited && branch != QStringLiteral("main") && hooks.timelineControllerRef)
                timeline = hooks.timelineControllerRef();
            if (timeline) {
                // An inherited keyframe belongs to the root: write it there and come back.
                timeline->switchBranch(QStringLiteral("main"));
                // Looked up again by number, since the same keyframe can stand at another index in
                // the root's own list.
                const auto rootIndex = indexOfFrameNumber(
                    store->getResolvedFrames(QStringLiteral("main")), frame.frameNumber());
                if (rootIndex)
                    store->updateSingleObjectState(
                        QStringLiteral("main"), *rootIndex, change.objectId, next);
                // Returns to the branch the user was on, so the detour leaves the shown branch as
                // it was.
                timeline->switchBranch(branch);
            } else {
                store->updateSingleObjectState(branch, *target, change.objectId, next);
                // Tells the next step that `next` is exactly what the keyframe holds, which saves
                // reading the frames again.
                writtenHere = true;
            }
            written = true;
        } catch (...) {
            // The keyframe could not be written, so the change is kept at least in the object
            // state manager.
            ignoringFailures([&] { states->updateObjectState(change.objectId, next); });
        }
        if (written) {
            try {
                if (writtenHere && component) {
                    component->adoptStoredObjectState(change.objectId, next, *target);
                } else if (component) {
                    // The write went to the root, so the branch's view of the keyframe is read
                    // anew and the component adopts what is found there, or nothing if the object
                    // is absent.
                    const FrameList frames = store->getResolvedFrames(branch);
                    const ObjectState* stored = *target < frames.size()
                        ? frames[*target].objectStates().find(change.objectId)
                        : nullptr;
                    if (stored)
                        component->adoptStoredObjectState(change.objectId, *stored, *target);
                }
                // Called only after a keyframe was written; a change that went to the object state
                // manager alone does not refresh the holder.
                if (hooks.onFrameStateApplied)
                    ignoringFailures([&] { hooks.onFrameStateApplied(); });
            } catch (...) {
                // The keyframe holds the state; the component catches up on its next load.
            }
        }
    }

    // Runs on every path, whether the state was stored, redirected or lost to a swallowed failure.
    ignoringFailures([&] { states->notifyListeners(); });
    // Chosen by the id's prefix alone, and done last, when the player's new state is already in
    // place.
    if (change.objectId.startsWith(QStringLiteral("player_"))) {
        if (const auto editor = hooks.magnetismEditor ? hooks.magnetismEditor() : nullptr)
            ignoringFailures(
                [&] { editor->applyMagnetismToFrame(clampToInt(change.frameNumber.value_or(0))); });
    }
}

std::optional<HistoryReplayer::ObjectMove> HistoryReplayer::ObjectMove::of(
    const HistoryAction& action, bool undo)
{
    // Undo reads the "from" values of the previous map and redo the "to" values of the data map.
    // Branch and keyframe come from the same side, so a move across keyframes leads back to the
    // one it left.
    const Json& data = action.actionData().json();
    const Json& previous = action.previousState().json();
    // Each map is read once; its values are converted where the move uses them.
    const auto [id, position, branch, frame, properties, rotation, trajectory, offset]
        = membersAt<8>(undo ? previous : data,
            { "objectId", undo ? "fromPosition" : "toPosition", "branchId", "frameNumber",
                undo ? "fromCustomProperties" : "toCustomProperties",
                undo ? "fromRotation" : "toRotation", undo ? "fromTrajectoryIn" : "toTrajectoryIn",
                undo ? "oldLinkOffset" : "newLinkOffset" });
    // The id always comes from the redo side; a path on either side is written.
    const auto [dataId, otherTrajectory] = membersAt<2>(
        undo ? data : previous, { "objectId", undo ? "toTrajectoryIn" : "fromTrajectoryIn" });
    auto objectId = textOf(undo ? dataId : id, "objectId");
    const Json* at = mapOf(position, undo ? "fromPosition" : "toPosition");
    // An entry without an id or position cannot be placed, and the caller treats this as nothing
    // to do. A position that is no map throws instead.
    if (!objectId || !at)
        return std::nullopt;
    // Several members remain pointers into the action's JSON, so the action has to outlive the
    // result. The path flag is set when either side recorded one: if only "toTrajectoryIn" exists,
    // an undo finds no path of its own and therefore clears the one the move had added.
    return ObjectMove { .objectId = std::move(*objectId),
        .position = positionOf(*at),
        .branchId = storedTextOf(branch, "branchId"),
        .frameNumber = intOf(frame, "frameNumber"),
        .customProperties = properties,
        .rotation = rotation,
        .trajectoryIn = trajectory,
        .linkOffset = offset,
        .setTrajectoryIn = trajectory || otherTrajectory };
}

void HistoryReplayer::applyObjectMove(const ObjectMove& move, bool undo)
{
    const Json* properties
        = mapOf(move.customProperties, undo ? "fromCustomProperties" : "toCustomProperties");
    // The values are converted while this argument is built, so a rotation or path of the wrong
    // kind throws before the object's state is changed.
    applyObjectStateChange({ .objectId = move.objectId,
        .position = move.position,
        .customProperties
        = properties ? std::optional<JsonMap>(JsonMap(*properties)) : std::nullopt,
        .frameNumber = move.frameNumber,
        .rotation = doubleOf(move.rotation, undo ? "fromRotation" : "toRotation"),
        .setTrajectoryIn = move.setTrajectoryIn,
        .trajectoryIn = move.setTrajectoryIn ? trajectoryOf(move.trajectoryIn) : std::nullopt });

    // A move of a linked object can also record how far it sits from its partner. A missing "dx"
    // or "dy" counts as 0.
    if (const Json* offset = mapOf(move.linkOffset, undo ? "oldLinkOffset" : "newLinkOffset")) {
        const LinkOffset linkOffset { doubleAt(*offset, "dx").value_or(0.0),
            doubleAt(*offset, "dy").value_or(0.0) };
        const HistoryHooks& hooks = c.m_hooks;
        const auto store = hooks.frameStoreRef ? hooks.frameStoreRef() : nullptr;
        const auto editor = hooks.magnetismEditor ? hooks.magnetismEditor() : nullptr;
        // Comes after the new state is written. A failure is swallowed, so the move stands even if
        // the offset could not be updated.
        if (store && editor)
            ignoringFailures([&] { editor->updateLinkOffset(move.objectId, linkOffset); });
    }
}

void HistoryReplayer::replayObjectCreate(const HistoryAction& action, bool undo)
{
    const Json& data = action.actionData().json();
    const Json* object = mapAt(data, "object");
    // The id is taken from the recorded object itself; without it neither direction can act, and
    // the entry is skipped quietly.
    const auto id = object ? textAt(*object, "id") : std::nullopt;
    if (!object || !id)
        return;
    if (undo) {
        applyObjectRemoval(*id);
        return;
    }
    const Json* state = mapAt(data, "initialState");
    // The object is added first and its keyframe states follow, so the states written below belong
    // to an object that has already been handed to the manager.
    applyObjectCreation(StrategyObject::fromJson(*object),
        state ? std::optional<ObjectState>(ObjectState::fromJson(*state)) : std::nullopt);
    // A creation places the object in every keyframe; its record names each of them.
    if (has(data, "frameStates"))
        applyFrameStates(*id, data.at("frameStates"), true);
}

void HistoryReplayer::replayObjectDelete(const HistoryAction& action, bool undo)
{
    const Json& previous = action.previousState().json();
    if (undo) {
        const Json* object = mapAt(previous, "object");
        if (!object)
            return;
        // Undo rebuilds the object from the previous map, where the deletion kept it whole
        // together with its last state.
        const StrategyObject restored = StrategyObject::fromJson(*object);
        const Json* state = mapAt(previous, "lastState");
        applyObjectCreation(restored,
            state ? std::optional<ObjectState>(ObjectState::fromJson(*state)) : std::nullopt);
        if (has(previous, "frameStates"))
            applyFrameStates(restored.id(), previous.at("frameStates"), true);
        return;
    }
    const auto id = textAt(action.actionData().json(), "objectId");
    if (!id)
        return;
    // The keyframes to clear are read from the previous map even for a redo, because that is where
    // the deletion noted which of them held the object.
    applyObjectRemoval(*id);
    if (has(previous, "frameStates"))
        applyFrameStates(*id, previous.at("frameStates"), false);
}

// A deletion that cleared the object from several keyframes, and a creation that placed it in
// several, carry their states under "frameStates" ([{"branchId", "frameNumber" or "frameIndex",
// "state"}], the index counting the branch's keyframes): `restore` puts each back, else each is
// cleared.
void HistoryReplayer::applyFrameStates(
    const QString& objectId, const Json& frameStates, bool restore)
{
    const HistoryHooks& hooks = c.m_hooks;
    const auto store = hooks.frameStoreRef ? hooks.frameStoreRef() : nullptr;
    if (!store || !frameStates.is_array())
        return;
    const auto component
        = hooks.objectStateManagerComponentRef ? hooks.objectStateManagerComponentRef() : nullptr;
    const QString currentBranch = store->currentBranchId();
    for (const Json& entry : frameStates) {
        // Every entry is handled on its own: one that is malformed or cannot be written is left
        // out and the others still go through. A return inside ends just that entry.
        ignoringFailures([&] {
            const auto frameNumber = intAt(entry, "frameNumber");
            const auto frameIndex = intAt(entry, "frameIndex");
            const Json* state = mapAt(entry, "state");
            // Putting back needs a recorded state, while clearing can do without one.
            if ((!frameNumber && !frameIndex) || (restore && !state))
                return;
            const QString branch = textAt(entry, "branchId").value_or(currentBranch);
            const FrameList frames = store->getResolvedFrames(branch);
            std::optional<int> index;
            // The number takes precedence, and if it is not found the index is not tried in its
            // place. An index alone counts only within the list: with 4 keyframes, 0 to 3 are
            // accepted.
            if (frameNumber)
                index = indexOfFrameNumber(frames, *frameNumber);
            else if (*frameIndex >= 0 && *frameIndex < frames.size())
                index = static_cast<int>(*frameIndex);
            if (!index)
                return;
            // The component follows the branch on display, so changes to other branches go to the
            // store alone.
            const bool shown = branch == currentBranch;
            if (restore) {
                const ObjectState decoded = ObjectState::fromJson(*state);
                store->updateSingleObjectState(branch, *index, objectId, decoded);
                if (shown && component)
                    component->adoptStoredObjectState(objectId, decoded, *index);
            } else {
                store->removeObjectState(branch, *index, objectId);
                if (shown && component)
                    component->removeObjectState(objectId, *index);
            }
        });
    }
    // One notice after the last entry instead of one per keyframe.
    if (const auto states = hooks.objectStateManagerRef ? hooks.objectStateManagerRef() : nullptr)
        ignoringFailures([&] { states->notifyListeners(); });
}

void HistoryReplayer::applyObjectCreation(
    const StrategyObject& object, const std::optional<ObjectState>& state)
{
    createLog(
        QStringLiteral("Applying object creation for %1 (%2)").arg(object.name(), object.id()));
    const auto states
        = c.m_hooks.objectStateManagerRef ? c.m_hooks.objectStateManagerRef() : nullptr;
    if (!states)
        return;
    // A failure is swallowed, so the replay counts as successful and the caller goes on to the
    // keyframe states.
    ignoringFailures([&] { states->addObject(object, state); });
}

void HistoryReplayer::applyObjectRemoval(const QString& objectId)
{
    removeLog(QStringLiteral("Applying object removal for ") + objectId);
    const auto states
        = c.m_hooks.objectStateManagerRef ? c.m_hooks.objectStateManagerRef() : nullptr;
    // As with creation, a failed removal does not stop the caller from clearing the keyframes.
    if (states)
        ignoringFailures([&] { states->removeObject(objectId); });
}

void HistoryReplayer::replayObjectModify(const HistoryAction& action, bool undo)
{
    // Either map may carry the id, with the data map asked first in both directions.
    auto id = textAt(action.actionData().json(), "objectId");
    if (!id)
        id = textAt(action.previousState().json(), "objectId");
    if (!id)
        return;
    const Json& side = undo ? action.previousState().json() : action.actionData().json();
    const Json* properties = mapAt(side, "properties");
    propertyLog(QStringLiteral("Applying property changes for object ") + *id);
    // An entry without "properties" on the chosen side leaves just the log line above.
    if (properties)
        applyObjectPropertyChanges(*id, JsonMap(*properties));
}

void HistoryReplayer::applyObjectPropertyChanges(const QString& objectId, const JsonMap& changes)
{
    const HistoryHooks& hooks = c.m_hooks;
    // Both hooks are required: without the updater the edited copy would have nowhere to go.
    if (!hooks.currentStrategyGetter || !hooks.currentStrategyUpdater)
        return;
    try {
        const std::optional<JsonMap> live = hooks.currentStrategyGetter();
        if (!live)
            return;
        // The work is done on a copy that becomes the live document only through the updater at
        // the end, so an error halfway leaves the document as it was.
        Json document = live->json();
        Json objects = document.contains("objects") && document["objects"].is_object()
            ? document["objects"]
            : Json::object();
        const std::string key = objectId.toStdString();
        // An object that has since left the document is not created again by a property change.
        if (!objects.contains(key))
            return;
        Json entry = objects.at(key);
        Json properties = entry.contains("properties") && entry.at("properties").is_object()
            ? entry.at("properties")
            : Json::object();
        // Merges by name: {"color": "red", "size": 2} with a change of {"color": "blue"} becomes
        // {"color": "blue", "size": 2}. Names that the change does not mention stay, so nothing is
        // removed here.
        for (const auto& [name, value] : changes.json().items())
            properties[name] = value;
        entry["properties"] = std::move(properties);
        objects[key] = std::move(entry);
        document["objects"] = std::move(objects);
        // An undo is an edit too: the document gets the present time, not the one it had before.
        document["modifiedAt"] = toJson(DateTime::now().toIso8601());
        hooks.currentStrategyUpdater(JsonMap(std::move(document)));
    } catch (...) {
        // Logged and not passed on, so the undo or redo as a whole still succeeds.
        propertyLog(
            QStringLiteral("Error applying property changes"), DiagnosticLog::sideStepFailed);
    }
}

void HistoryReplayer::replayTrajectoryClear(const HistoryAction& action, bool undo)
{
    const auto id = textAt(action.actionData().json(), "objectId");
    if (!id)
        return;
    const Json& side = undo ? action.previousState().json() : action.actionData().json();
    const auto frameNumber = intAt(side, "frameNumber");
    // Redo gives no path, which, with the flag set in the change below, removes it. Undo hands
    // back the recorded one.
    const std::optional<Trajectory> trajectory
        = undo ? trajectoryAt(action.previousState().json(), "previousTrajectory") : std::nullopt;
    const auto states
        = c.m_hooks.objectStateManagerRef ? c.m_hooks.objectStateManagerRef() : nullptr;
    if (!states)
        return;
    // The path belongs to the recorded keyframe: its own state is kept, not the shown one's.
    std::optional<ObjectState> state;
    bool inStore = false;
    if (const auto store = c.m_hooks.frameStoreRef ? c.m_hooks.frameStoreRef() : nullptr;
        store && frameNumber) {
        const FrameList frames = store->getResolvedFrames(store->currentBranchId());
        if (const auto index = indexOfFrameNumber(frames, *frameNumber)) {
            inStore = true;
            state = frames[*index].objectStates().value(*id);
        }
    }
    if (!inStore)
        state = states->getObjectState(*id);
    if (!state)
        return;
    // Position, properties and rotation are passed along explicitly, because
    // applyObjectStateChange would otherwise fill in properties and rotation from the object state
    // manager.
    applyObjectStateChange({ .objectId = *id,
        .position = state->position(),
        .customProperties = state->customProperties(),
        .frameNumber = frameNumber,
        .rotation = state->rotation(),
        .setTrajectoryIn = true,
        .trajectoryIn = trajectory });
}

// ---- links

void HistoryReplayer::applyMagnetismLinkCreate(const QString& ballId, int64_t linkType,
    const QString& playerId, double offsetX, double offsetY, double strength)
{
    const auto editor = c.m_hooks.magnetismEditor ? c.m_hooks.magnetismEditor() : nullptr;
    if (!editor)
        return;
    linkCreateLog(QStringLiteral("Applying magnetism link creation: ball=%1, player=%2, type=%3, "
                                 "offset=(%4, %5)")
                      .arg(ballId, playerId)
                      .arg(linkType)
                      .arg(formatDouble(offsetX), formatDouble(offsetY)));
    // Kinds outside 0 to 3 are not turned into the enum; the request is logged and no link is
    // made.
    if (linkType < 0 || linkType > 3)
        return;
    ignoringFailures([&] {
        editor->createLink(ballId, playerId, static_cast<MagnetismLinkType>(linkType), true,
            LinkOffset { offsetX, offsetY }, strength);
    });
}

void HistoryReplayer::applyMagnetismLinkRemove(const QString& ballId, const QString& playerId)
{
    const auto editor = c.m_hooks.magnetismEditor ? c.m_hooks.magnetismEditor() : nullptr;
    if (!editor)
        return;
    linkRemoveLog(QStringLiteral("Applying magnetism link removal: ball=%1, player=%2")
                      .arg(ballId, playerId));
    // The link is found by its ball alone; the player's id serves the log.
    ignoringFailures([&] { editor->removeLink(ballId, true); });
}

void HistoryReplayer::applyMagnetismLinkModify(const QString& ballId, int64_t linkType,
    const QString& playerId, double offsetX, double offsetY, double strength)
{
    // Replaces the link instead of editing it: the old one is removed and a new one made with the
    // given kind, player, offset and strength. The two steps ignore failures separately, so the
    // creation is tried even when the removal failed.
    const auto editor = c.m_hooks.magnetismEditor ? c.m_hooks.magnetismEditor() : nullptr;
    if (!editor)
        return;
    linkModifyLog(
        QStringLiteral("Applying magnetism link modification: ball=%1, player=%2, type=%3")
            .arg(ballId, playerId)
            .arg(linkType));
    // The user's removal: its history entry is dropped because the component is replaying.
    ignoringFailures([&] { editor->removeLink(ballId, false); });
    if (linkType < 0 || linkType > 3)
        return;
    ignoringFailures([&] {
        editor->createLink(ballId, playerId, static_cast<MagnetismLinkType>(linkType), true,
            LinkOffset { offsetX, offsetY }, strength);
    });
}

void HistoryReplayer::replayMagnetismLinkCreate(const HistoryAction& action, bool undo)
{
    const Json& data = action.actionData().json();
    const Json& previous = action.previousState().json();
    const auto ballId = textAt(data, "ballId");
    const auto playerId = textAt(data, "playerId");
    const auto linkType = intAt(data, "linkType");
    // All three are required in both directions, so an entry without a link kind is not undone
    // either.
    if (!ballId || !playerId || !linkType)
        return;
    const bool dragged = flagAt(data, "wasDragLink");
    if (undo) {
        applyMagnetismLinkRemove(*ballId, *playerId);
        const auto rotation = doubleAt(previous, "ballRotation");
        // Taking the link away does not by itself put the ball back. A dragged ball returns to
        // where the drag began, with its earlier rotation if one was recorded.
        if (dragged) {
            if (const auto from = positionAt(data, "dragFromPosition"))
                applyObjectStateChange(
                    { .objectId = *ballId, .position = *from, .rotation = rotation });
        } else if (rotation) {
            // A link made without a drag leaves the position to the moves around it. Only the
            // rotation is restored, and the present position is passed because a state change has
            // to carry one.
            const auto states
                = c.m_hooks.objectStateManagerRef ? c.m_hooks.objectStateManagerRef() : nullptr;
            if (const auto state = states ? states->getObjectState(*ballId) : std::nullopt)
                applyObjectStateChange(
                    { .objectId = *ballId, .position = state->position(), .rotation = rotation });
        }
        return;
    }
    if (dragged) {
        // The ball goes to the end of the drag before the link is made. A failure here is
        // swallowed, so the link is still created.
        if (const auto to = positionAt(data, "dragToPosition"))
            ignoringFailures([&] {
                applyObjectStateChange({ .objectId = *ballId,
                    .position = *to,
                    .rotation = doubleAt(data, "ballRotation") });
            });
    }
    // The recorded kind, offset and strength come back, not a freshly computed link.
    applyMagnetismLinkCreate(*ballId, *linkType, *playerId, doubleAt(data, "offsetX").value_or(0.0),
        doubleAt(data, "offsetY").value_or(0.0), doubleAt(data, "strength").value_or(1.0));
    const auto store = c.m_hooks.frameStoreRef ? c.m_hooks.frameStoreRef() : nullptr;
    const auto editor = c.m_hooks.magnetismEditor ? c.m_hooks.magnetismEditor() : nullptr;
    // Done last, when the link exists, so that it takes effect on the shown keyframe. The store is
    // needed for that keyframe's index.
    if (store && editor)
        ignoringFailures([&] { editor->applyMagnetismToFrame(store->currentFrameIndex()); });
}

void HistoryReplayer::replayMagnetismLinkRemove(const HistoryAction& action, bool undo)
{
    const Json& data = action.actionData().json();
    const Json& previous = action.previousState().json();
    const auto ballId = textAt(data, "ballId");
    // The player comes from the previous map, since after a removal the ball has none.
    const auto playerId = textAt(previous, "playerId");
    if (!ballId || !playerId)
        return;
    const auto states
        = c.m_hooks.objectStateManagerRef ? c.m_hooks.objectStateManagerRef() : nullptr;
    const auto currentPosition = [&]() -> std::optional<Position> {
        const auto state = states ? states->getObjectState(*ballId) : std::nullopt;
        return state ? std::optional<Position>(state->position()) : std::nullopt;
    };
    if (undo) {
        // The recorded place is preferred; without it the ball's present position is used, so that
        // the rotation and path can still be written.
        std::optional<Position> target = positionAt(previous, "originalBallPosition");
        if (!target)
            target = currentPosition();
        // The path flag is set and no trajectory given, which clears any path the removal put on
        // the ball. The ball is placed before its link is made again.
        if (target)
            applyObjectStateChange({ .objectId = *ballId,
                .position = *target,
                .rotation = doubleAt(previous, "ballRotation"),
                .setTrajectoryIn = true });
        applyMagnetismLinkCreate(*ballId, intAt(previous, "linkType").value_or(0), *playerId,
            doubleAt(previous, "offsetX").value_or(0.0),
            doubleAt(previous, "offsetY").value_or(0.0),
            doubleAt(previous, "strength").value_or(1.0));
        return;
    }
    applyMagnetismLinkRemove(*ballId, *playerId);
    // True also for a recorded null, so the redo can write "no path" as well as a path.
    const bool hasTrajectory = has(data, "trajectoryIn");
    std::optional<Position> target = positionAt(data, "newBallPosition");
    // A state change needs a position, so a recorded path without one is written at the ball's
    // present place. With neither there is nothing more to do than drop the link.
    if (!target && hasTrajectory)
        target = currentPosition();
    if (!target)
        return;
    // Falls back to the rotation from before the removal, and if that is missing too the ball
    // keeps the one it has.
    auto rotation = doubleAt(data, "ballRotation");
    if (!rotation)
        rotation = doubleAt(previous, "ballRotation");
    applyObjectStateChange({ .objectId = *ballId,
        .position = *target,
        .rotation = rotation,
        .setTrajectoryIn = hasTrajectory,
        .trajectoryIn = hasTrajectory ? trajectoryAt(data, "trajectoryIn") : std::nullopt });
}

void HistoryReplayer::replayMagnetismLinkModify(const HistoryAction& action, bool undo)
{
    const Json& data = action.actionData().json();
    const auto ballId = textAt(data, "ballId");
    const auto playerId = textAt(data, "playerId");
    if (!ballId || !playerId)
        return;
    // Ball and player are the same in both directions and come from the data map; kind, offset and
    // strength come from the side being restored.
    const Json& side = undo ? action.previousState().json() : data;
    const auto linkType = intAt(side, "linkType");
    if (!linkType)
        return;
    applyMagnetismLinkModify(*ballId, *linkType, *playerId, doubleAt(side, "offsetX").value_or(0.0),
        doubleAt(side, "offsetY").value_or(0.0), doubleAt(side, "strength").value_or(1.0));
}

void HistoryReplayer::replayMagnetismPass(const HistoryAction& action, bool undo)
{
    const Json& data = action.actionData().json();
    const Json& previous = action.previousState().json();
    auto ballId = textAt(data, "ballId");
    // The two players stand on different sides of the record: the giver in the previous map, the
    // receiver in the data map. Both are required whichever way the pass is replayed.
    if (!ballId)
        ballId = textAt(previous, "ballId");
    const auto fromPlayer = textAt(previous, "fromPlayerId");
    const auto toPlayer = textAt(data, "toPlayerId");
    if (!ballId || !fromPlayer || !toPlayer)
        return;
    const Json& side = undo ? previous : data;
    const QString& player = undo ? *fromPlayer : *toPlayer;
    const char* prefix = undo ? "from" : "to";
    // Builds names such as "fromOffsetX" for undo and "toOffsetX" for redo. The link kind has no
    // prefix and is read under the same name on either side.
    const auto key = [prefix](const char* name) { return std::string(prefix) + name; };

    // The link being left goes first: the receiver's on undo, the giver's on redo.
    applyMagnetismLinkRemove(*ballId, undo ? *toPlayer : *fromPlayer);
    std::optional<ObjectState> playerState;
    try {
        const auto states
            = c.m_hooks.objectStateManagerRef ? c.m_hooks.objectStateManagerRef() : nullptr;
        playerState = states ? states->getObjectState(player) : std::nullopt;
    } catch (...) {
        // Without the player's state the ball can still be placed from a recorded position; only
        // the fallback by offset is lost.
        playerState.reset();
    }
    const auto offsetX = doubleAt(side, key("OffsetX").c_str());
    const auto offsetY = doubleAt(side, key("OffsetY").c_str());
    // The recorded position wins. Otherwise the ball is set beside the player, so a player at
    // (100, 50) with the offset (4, -3) gives (104, 47). If either offset or the player's state is
    // missing, the ball stays where it is.
    if (const auto target = positionAt(side, undo ? "originalBallPosition" : "finalBallPosition")) {
        applyObjectStateChange({ .objectId = *ballId, .position = *target });
    } else if (playerState && offsetX && offsetY) {
        applyObjectStateChange({ .objectId = *ballId,
            .position = Position(
                playerState->position().x() + *offsetX, playerState->position().y() + *offsetY) });
    }
    // Made after the ball was placed. Without a recorded kind the pass ends with the ball moved
    // but not linked, while missing offsets count as 0 and a missing strength as 1.
    if (const auto linkType = intAt(side, "linkType"))
        applyMagnetismLinkCreate(*ballId, *linkType, player, offsetX.value_or(0.0),
            offsetY.value_or(0.0), doubleAt(side, key("Strength").c_str()).value_or(1.0));
}

} // namespace velmora
