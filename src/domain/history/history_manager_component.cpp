/*
 * Keeps the undo history of the editor: a global stack, one stack per frame, and batches that are
 * still open. A recorded action goes to the current frame's stack if its type concerns an object's
 * state and a frame context is set, otherwise to the global one; the queries such as canUndo read
 * the global stack. Batches gather actions on the side until commitBatch records them as one. Undo
 * and redo run one at a time under a mutex and leave the work to HistoryReplayer. Recording also
 * checks the estimated memory and trims the stacks when it grows too large.
 */
#include "domain/history/history_manager_component.h"

#include "domain/history/batch_operation.h"
#include "domain/history/history_collaborators.h"
#include "domain/history/internal/history_replayer.h"

#include "data/models/enum_names.h"

#include "core/diagnostic_log.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/json.h"

#include <chrono>

namespace velmora {

namespace {

const NamedLog historyLog(QStringLiteral("HistoryManager"));

constexpr int64_t microsecondsPerMinute = 60'000'000;

// Every type not listed goes to the global stack, including frameAdd, the type a committed batch
// carries.
bool isFrameScoped(HistoryActionType type)
{
    switch (type) {
    case HistoryActionType::objectMove:
    case HistoryActionType::objectCreate:
    case HistoryActionType::objectDelete:
    case HistoryActionType::objectModify:
    case HistoryActionType::trajectoryClear:
        return true;
    default:
        return false;
    }
}

// One non-empty map is enough; an action is refused only when both are empty.
void validate(const HistoryAction& action)
{
    if (action.id().isEmpty())
        throw ValidationException(QStringLiteral("Action ID cannot be empty"),
            { .code = QStringLiteral("EMPTY_ACTION_ID"), .field = QStringLiteral("id") });
    if (action.actionData().isEmpty() && action.previousState().isEmpty())
        throw ValidationException(
            QStringLiteral("Action must have either actionData or previousState"),
            { .code = QStringLiteral("INVALID_ACTION_DATA"),
                .field = QStringLiteral("actionData") });
}

BusinessRuleException batchNotFound(const QString& message, const QString& batchId)
{
    return BusinessRuleException(message,
        { .code = QStringLiteral("BATCH_NOT_FOUND"),
            .context = Json { { "batch_id", toJson(batchId) } } });
}

// Counts undo and redo entries together, since both take up memory.
int64_t entries(const HistoryStack& stack)
{
    return static_cast<int64_t>(stack.undoQueue().size() + stack.redoQueue().size());
}

// Durations use the steady clock rather than now(), which may be a supplied clock and can jump
// when the system time is set.
int64_t steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

HistoryManagerComponent::HistoryManagerComponent(Clock clock)
    : m_clock(std::move(clock))
    , m_globalStack(globalStackSize)
{
    m_lastCleanupTime = now();
    HistoryContext global = HistoryContext::global();
    global.createdAt = m_lastCleanupTime;
    m_contexts.emplace(HistoryContextType::global, std::move(global));
}

HistoryManagerComponent::~HistoryManagerComponent() = default;

// An empty clock falls back to the system time.
DateTime HistoryManagerComponent::now() const
{
    return m_clock ? m_clock() : DateTime::now();
}

void HistoryManagerComponent::setHooks(HistoryHooks hooks)
{
    m_hooks = std::move(hooks);
}

// The hook is a function, so the editor is wrapped in one that keeps it alive and returns the same
// editor on each call. Null clears the hook instead of leaving one that returns null.
void HistoryManagerComponent::setMagnetismEditor(std::shared_ptr<HistoryMagnetismEditor> editor)
{
    if (!editor) {
        m_hooks.magnetismEditor = nullptr;
        return;
    }
    m_hooks.magnetismEditor = [editor = std::move(editor)] { return editor; };
}

// Keeps the newest keptDurations values by dropping from the front.
void HistoryManagerComponent::addDuration(std::deque<int64_t>& list, int64_t microseconds)
{
    list.push_back(microseconds);
    while (list.size() > keptDurations)
        list.pop_front();
}

// Does nothing while a replay runs, so the changes made by an undo do not become new history. With
// frame context 3, an objectMove goes to the stack of frame 3 and a batch to the global stack. Any
// failure, a refused action included, reaches the caller as ACTION_RECORD_FAILED with the first
// error as its cause.
void HistoryManagerComponent::recordAction(const HistoryAction& action)
{
    if (m_isReplaying)
        return;
    const int64_t started = steadyMicroseconds();
    try {
        validate(action);
        const auto frame = m_contexts.find(HistoryContextType::frame);
        if (isFrameScoped(action.type()) && frame != m_contexts.end() && frame->second.frame) {
            const int index = *frame->second.frame;
            // The stack may be gone although the frame is current, because a memory cleanup erases
            // empty stacks and leaves the context in place.
            HistoryStack& target = m_frameStacks.try_emplace(index, frameStackSize).first->second;
            const int64_t before = entries(target);
            target.push(action);
            // The difference is added rather than 1, so entries that the push itself discards are
            // accounted for as well.
            m_frameEntries += entries(target) - before;
        } else {
            m_globalStack.push(action);
        }
        notifyListeners();
    } catch (const std::exception& error) {
        throw BusinessRuleException(
            QStringLiteral("Failed to record action: ") + action.description(),
            { .code = QStringLiteral("ACTION_RECORD_FAILED"),
                .cause = ErrorCause::of(error),
                .context = Json { { "action_id", toJson(action.id()) },
                    { "action_type", toJson(enumText(action.type())) } } });
    }
    // Reached only after a successful recording, so failures count neither as actions nor in the
    // durations.
    ++m_actionsRecorded;
    addDuration(m_recordingDurations, steadyMicroseconds() - started);
    checkMemoryPressure();
}

// The direct way to the global stack: unlike recordAction it does not look at the replay flag,
// validate the action, time the call or check memory.
void HistoryManagerComponent::recordGlobalAction(const HistoryAction& action)
{
    m_globalStack.push(action);
    ++m_actionsRecorded;
    notifyListeners();
}

// There is one frame context at a time, and a new one replaces the last. The stacks of frames
// visited earlier stay, so coming back to a frame finds its entries again.
void HistoryManagerComponent::setCurrentFrameContext(int frameIndex)
{
    HistoryContext context = HistoryContext::forFrame(frameIndex);
    context.createdAt = now();
    m_contexts.insert_or_assign(HistoryContextType::frame, std::move(context));
    if (!m_frameStacks.contains(frameIndex)) {
        m_frameStacks.try_emplace(frameIndex, frameStackSize);
        m_branchStacks.try_emplace(frameIndex);
    }
    notifyListeners();
}

// The global context is put in by the constructor and again by clearAllHistory. A frame context
// does not change the answer, so the queries below report on the global stack whichever frame is
// current.
HistoryStack* HistoryManagerComponent::stackForContext()
{
    return m_contexts.contains(HistoryContextType::global) ? &m_globalStack : nullptr;
}

const HistoryStack* HistoryManagerComponent::stackForContext() const
{
    return m_contexts.contains(HistoryContextType::global) ? &m_globalStack : nullptr;
}

bool HistoryManagerComponent::canUndo() const
{
    const HistoryStack* stack = stackForContext();
    return stack && stack->canUndo();
}

bool HistoryManagerComponent::canRedo() const
{
    const HistoryStack* stack = stackForContext();
    return stack && stack->canRedo();
}

std::optional<HistoryAction> HistoryManagerComponent::peekUndoAction() const
{
    const HistoryStack* stack = stackForContext();
    return stack ? stack->peekUndo() : std::nullopt;
}

std::optional<HistoryAction> HistoryManagerComponent::peekRedoAction() const
{
    const HistoryStack* stack = stackForContext();
    return stack ? stack->peekRedo() : std::nullopt;
}

std::vector<HistoryAction> HistoryManagerComponent::getUndoActions() const
{
    const HistoryStack* stack = stackForContext();
    return stack ? stack->getUndoActions() : std::vector<HistoryAction>();
}

std::vector<HistoryAction> HistoryManagerComponent::getRedoActions(std::optional<int> limit) const
{
    const HistoryStack* stack = stackForContext();
    return stack ? stack->getRedoActions(limit) : std::vector<HistoryAction>();
}

// A rough figure from entry counts, not from the real size of the actions: 50 global and 100 frame
// entries give 51200 + 51200 = 102400 bytes, before any branch entries. The frame part uses the
// running count, so recording an action need not walk all frame stacks.
int64_t HistoryManagerComponent::estimateMemoryUsage() const
{
    int64_t bytes = entries(m_globalStack) * 1024 + m_frameEntries * 512;
    for (const auto& [index, byBranch] : m_branchStacks)
        for (const auto& [branch, stack] : byBranch)
            bytes += entries(stack) * 256;
    return bytes;
}

void HistoryManagerComponent::checkMemoryPressure()
{
    if (estimateMemoryUsage() <= memoryThresholdBytes)
        return;
    const int64_t elapsed = now().microsecondsSinceEpoch - m_lastCleanupTime.microsecondsSinceEpoch;
    // Whole minutes only: 59 seconds divide to 0 and the cleanup waits, 60 seconds give 1. This
    // keeps a history that stays above the threshold from being compacted on every recorded
    // action.
    if (elapsed / microsecondsPerMinute >= 1)
        performMemoryCleanup();
}

void HistoryManagerComponent::performMemoryCleanup()
{
    const DateTime started = now();
    // Indices are collected first and erased afterwards, because erasing inside the loop would
    // invalidate the iterator it stands on.
    std::vector<int> emptyFrames;
    for (auto& [index, stack] : m_frameStacks) {
        if (!stack.canUndo() && !stack.canRedo())
            emptyFrames.push_back(index);
        else if (stack.undoQueue().size() > static_cast<std::size_t>(cleanupFrameStackSize))
            stack.compact(cleanupFrameStackSize);
    }
    for (int index : emptyFrames) {
        m_frameStacks.erase(index);
        m_branchStacks.erase(index);
    }
    // Compacting and erasing bypass the running count, so it is rebuilt from the stacks that are
    // left.
    m_frameEntries = 0;
    for (const auto& [index, stack] : m_frameStacks)
        m_frameEntries += entries(stack);
    m_globalStack.compact(cleanupGlobalStackSize);
    m_lastCleanupTime = started;
    historyLog(
        QStringLiteral("Memory cleanup removed %1 empty frame stacks").arg(emptyFrames.size()));
    notifyListeners();
}

// Also drops open batches, so adding to or committing one afterwards throws BATCH_NOT_FOUND. The
// frame context goes too: object actions land on the global stack until setCurrentFrameContext is
// called again. The action counters and durations are kept.
void HistoryManagerComponent::clearAllHistory()
{
    m_globalStack.clear();
    m_frameStacks.clear();
    m_frameEntries = 0;
    m_branchStacks.clear();
    m_activeBatches.clear();
    m_contexts.clear();
    HistoryContext global = HistoryContext::global();
    global.createdAt = now();
    m_contexts.emplace(HistoryContextType::global, std::move(global));
    notifyListeners();
}

QString HistoryManagerComponent::startBatch(const QString& description)
{
    int64_t micros = now().microsecondsSinceEpoch;
    QString id = QStringLiteral("batch_") + QString::number(micros);
    // A batch opened in the same microsecond stays open: this one takes the next free id.
    while (m_activeBatches.contains(id))
        id = QStringLiteral("batch_") + QString::number(++micros);
    m_activeBatches.emplace(id, std::vector<HistoryAction>());
    historyLog(QStringLiteral("Batch started: ") + description);
    return id;
}

// The action is neither validated nor visible to undo yet; it waits in the open batch until the
// commit.
void HistoryManagerComponent::addToBatch(const QString& batchId, const HistoryAction& action)
{
    const auto found = m_activeBatches.find(batchId);
    if (found == m_activeBatches.end())
        throw batchNotFound(QStringLiteral("Batch not found or already committed"), batchId);
    found->second.push_back(action);
}

void HistoryManagerComponent::commitBatch(const QString& batchId, const QString& description)
{
    const auto found = m_activeBatches.find(batchId);
    if (found == m_activeBatches.end())
        throw batchNotFound(QStringLiteral("Batch not found"), batchId);
    std::vector<HistoryAction> actions = std::move(found->second);
    // The batch is closed before anything is recorded, so its id cannot be committed twice, even
    // if recording throws. An empty batch ends here and leaves no history entry.
    m_activeBatches.erase(found);
    if (actions.empty())
        return;
    // Taken before the actions are moved into the batch, as the log line below still needs it.
    const auto count = actions.size();
    BatchOperation batch { .id = batchId,
        .description = description,
        .actions = std::move(actions),
        .timestamp = now(),
        .isAtomic = true };
    recordAction(batch.toBatchAction());
    historyLog(QStringLiteral("Batch committed: %1 (%2 actions)").arg(description).arg(count));
}

// The guard lives in the coroutine until the replay has finished, so a second undo or redo waits
// its turn instead of changing the stacks midway.
Task<bool> HistoryManagerComponent::undo()
{
    AsyncMutex::Guard guard = co_await m_replayMutex.lock();
    co_return co_await runUndo();
}

Task<bool> HistoryManagerComponent::redo()
{
    AsyncMutex::Guard guard = co_await m_replayMutex.lock();
    co_return co_await runRedo();
}

// For callers that already hold the replay mutex, such as one running several steps as a unit. It
// takes no lock itself, so calling it without the mutex would let two replays overlap.
Task<bool> HistoryManagerComponent::undoHoldingLock()
{
    return runUndo();
}

Task<bool> HistoryManagerComponent::redoHoldingLock()
{
    return runRedo();
}

Task<bool> HistoryManagerComponent::runUndo()
{
    return HistoryReplayer::undo(*this);
}

Task<bool> HistoryManagerComponent::runRedo()
{
    return HistoryReplayer::redo(*this);
}

// The start must come from steadyNowMicroseconds; a time from now() has another origin and would
// give a meaningless duration.
void HistoryManagerComponent::countReplay(bool undo, int64_t startedMicroseconds)
{
    const int64_t took = steadyMicroseconds() - startedMicroseconds;
    if (undo) {
        ++m_actionsUndone;
        addDuration(m_undoDurations, took);
    } else {
        ++m_actionsRedone;
        addDuration(m_redoDurations, took);
    }
}

int64_t HistoryManagerComponent::steadyNowMicroseconds()
{
    return steadyMicroseconds();
}

// The action is taken by value because the coroutine may suspend, and a reference could outlive
// the caller's object. Awaiting here, rather than returning the inner task, keeps the local
// replayer alive until the replay ends.
Task<void> HistoryManagerComponent::replayAction(HistoryAction action, bool undo)
{
    HistoryReplayer replayer(*this);
    co_await replayer.replayAction(std::move(action), undo);
}

} // namespace velmora
