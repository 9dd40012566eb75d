// The branch operations of the timeline controller.

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/analytics.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/date_time.h"
#include "core/diagnostic_log.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/json.h"
#include "core/json_copies.h"

#include <algorithm>
#include <set>

namespace velmora {

namespace {

const NamedLog branchLog(QStringLiteral("TimelineController"));

BusinessRuleException branchFailure(const char* prefix, const char* code, std::exception_ptr error)
{
    return BusinessRuleException(QString::fromLatin1(prefix) + ErrorCause::of(error).text(),
        { .code = QString::fromLatin1(code), .cause = ErrorCause::of(error) });
}

// Runs the step at once and swallows whatever it throws; what the step did before failing stays
// done.
template<typename F> void sideStep(F&& step)
{
    try {
        step();
    } catch (...) {
        // History, links and anchors never stop a branch operation.
    }
}

std::vector<TimelineFrame> timelineFramesOf(const std::vector<FrameData>& frames)
{
    std::vector<TimelineFrame> out;
    out.reserve(frames.size());
    for (const FrameData& frame : frames)
        out.push_back(frame.toTimelineFrame());
    return out;
}

} // namespace

// Walks the records depth first and lists a child before its own descendants, leaving branchId
// itself out. With B and C under A, and D under B, asking for A gives B, D, C when the map holds B
// before C.
std::vector<QString> TimelineController::findAllChildBranches(
    const QString& branchId, const TimelineBranchMap& branches)
{
    std::vector<QString> out;
    for (const auto& [id, record] : branches) {
        if (record.parentBranchId() == branchId) {
            out.push_back(id);
            const std::vector<QString> below = findAllChildBranches(id, branches);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

QString TimelineController::newBranchId() const
{
    // Two branches created within one millisecond must not share an id: the second would
    // replace the first in the store. Take the next unused number.
    int64_t stamp = DateTime::now().millisecondsSinceEpoch();
    const auto s = store();
    // An id is taken when either side knows it, as the two fill at different moments:
    // createBranchAtFrame registers with the store first and adds the record later. With 1000 and
    // 1001 taken, a stamp of 1000 ends as b_1002.
    const auto taken = [&](int64_t n) {
        const QString id = QStringLiteral("b_") + QString::number(n);
        return s->branches().contains(id) || state().branches().contains(id);
    };
    while (taken(stamp))
        ++stamp;
    return QStringLiteral("b_") + QString::number(stamp);
}

// Works in a fixed order: stop playback, save and clear the links while the store still points at
// the keyframe being left, move the store, publish a new state, switch the link editor, then
// update the document. The id is taken by value because the coroutine suspends, and a caller's
// string may be gone by then.
Task<void> TimelineController::switchToBranch(
    QString branchId, bool preserveFrame, bool recordHistory)
{
    const auto alive = keepAlive();
    std::exception_ptr failure;
    try {
        const TimelineState before = state();
        const auto s = store();
        const QString from = s->currentBranchId();
        const bool wasPlaying = before.playbackState() == TimelinePlaybackState::playing;
        if (wasPlaying)
            stop();
        invalidateCurrentAnimation();
        sideStep([&] { magnetism()->saveCurrentLinksToStore(); });
        sideStep([&] { magnetism()->controller()->clearAllLinksAndNotify(); });
        const int n = s->getFrameCount(branchId);
        const int current = s->currentFrameIndex();
        // The index is kept only if the new branch reaches that far, else the last keyframe is
        // taken. With 5 keyframes, a preserved index 3 stays 3 and 7 becomes 4; an empty branch
        // gives max(0, -1), so 0.
        const int target = preserveFrame && current < n ? current : std::max(0, n - 1);
        s->navigateTo(branchId, target);
        // Starts from a default TimelineState, so whatever is not listed here is reset. The values
        // come from the snapshot taken before stop(), which still says playing; hence the explicit
        // stopped, without which the switch would bring the playing state back.
        setState(TimelineState().copyWith({ .animationDuration = before.animationDuration(),
            .branches = before.branches(),
            .headerCollapsed = false,
            .performanceMetrics = before.performanceMetrics(),
            .playbackDirection = before.playbackDirection(),
            .playbackPosition = before.playbackPosition(),
            .playbackState = wasPlaying ? TimelinePlaybackState::stopped : before.playbackState(),
            .showBranchView = before.showBranchView() }));
        if (n > 0) {
            sideStep([&] { magnetism()->switchFrame(target, true); });
            branchLog(QStringLiteral("Branch switched to ") + branchId + QStringLiteral(", frame ")
                + QString::number(target));
        }
        branchLog(QStringLiteral("Switched to branch \"") + branchId + QStringLiteral("\" with ")
            + QString::number(n) + QStringLiteral(" frames, frame states refreshed"));
        // createBranchAtFrame passes false, since it records the creation itself and would
        // otherwise leave two entries. Nothing is recorded during a replay, so undo and redo add
        // no entries of their own.
        if (recordHistory)
            sideStep([&] {
                if (const auto hook = ref().read(editorHistoryHookProvider);
                    hook && !hook->isReplaying())
                    hook->recordBranchSwitch(from, branchId, s->currentFrameIndex());
            });
        co_await ensureStrategyDataAfterBranch();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw branchFailure("Failed to switch branch: ", "BRANCH_SWITCH_FAILED", failure);
}

// Registers the fork in the store, then publishes its record, offers it to history and switches to
// it. Registration comes first because it throws on a bad index, and the records are then still as
// they were.
Task<void> TimelineController::createBranchAtFrame(
    QString name, int frameIndex, std::optional<QString> reuseBranchId)
{
    const auto alive = keepAlive();
    std::exception_ptr failure;
    try {
        const TimelineState before = state();
        const auto s = store();
        const QString parent = s->currentBranchId();
        track(editorFeatureUsedEvent(analytics::EditorFeature::branch));
        const QString id = reuseBranchId.value_or(newBranchId());
        const BranchNode node = s->registerBranch(id, frameIndex, name, parent);
        s->navigateTo(id, s->currentFrameIndex());
        const std::vector<TimelineFrame> frames
            = timelineFramesOf(s->getResolvedFrames(id).vector());
        // The record names the fork by its position in the parent, the store's node by the
        // keyframe's id; syncBranchesFromStore turns that id back into a position.
        const TimelineBranch record({ .id = id,
            .name = name,
            .parentBranchId = parent,
            .branchPoint = frameIndex,
            .color = node.color(),
            .createdAt = node.createdAt(),
            .isActive = true,
            .isVisible = true });
        TimelineBranchMap branches = before.branches();
        branches.set(id, record);
        setState(state().copyWith({ .branches = branches }));
        sideStep([&] {
            if (const auto hook = ref().read(editorHistoryHookProvider);
                hook && !hook->isReplaying())
                hook->recordBranchCreate(record, frames, parent,
                    VideoReferenceNotifier(ref().notifier(currentStrategyProvider))
                        .timestampsIfVideo());
        });
        // The index is preserved only within the new branch. Forking a 6-keyframe branch at index
        // 2 shows 4 keyframes, 0 to 2 inherited and one owned, so from index 5 the switch lands on
        // 3 and from index 1 it stays on 1.
        co_await switchToBranch(id, true, false);
        if (!mounted())
            co_return;
        co_await ensureStrategyDataAfterBranch();
        DiagnosticLog::write(QStringLiteral("TimelineController"), 0,
            QStringLiteral("Branch \"") + name + QStringLiteral("\" created at frame ")
                + QString::number(frameIndex) + QStringLiteral(" with duplicated frames"));
    } catch (const BusinessRuleException&) {
        // Passed on as it is, so a failure inside switchToBranch reaches the caller as
        // BRANCH_SWITCH_FAILED, not BRANCH_CREATION_FAILED.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw branchFailure("Failed to create branch: ", "BRANCH_CREATION_FAILED", failure);
}

// Collects what history needs, deletes the subtree from the store, moves off it if necessary and
// only then drops the records. The refusal for main stands outside the try and keeps its own code;
// an error inside it, an unknown branch included, arrives as the cause of BRANCH_DELETION_FAILED.
Task<void> TimelineController::deleteBranch(QString branchId)
{
    if (branchId == BranchNode::mainId)
        throw BusinessRuleException(QStringLiteral("Cannot delete main timeline"),
            { .code = QStringLiteral("CANNOT_DELETE_MAIN") });
    const auto alive = keepAlive();
    std::exception_ptr failure;
    try {
        const TimelineState before = state();
        const TimelineBranchMap& records = before.branches();
        const TimelineBranch* record = records.find(branchId);
        if (!record)
            throw BusinessRuleException(
                QStringLiteral("Branch not found"), { .code = QStringLiteral("BRANCH_NOT_FOUND") });
        const TimelineBranch kept = *record;
        const auto s = store();
        const std::vector<TimelineFrame> ownFrames = timelineFramesOf(s->getOwnedFrames(branchId));
        const QString from = s->currentBranchId();
        const bool wasActive = from == branchId;
        std::vector<QString> doomed = findAllChildBranches(branchId, records);
        doomed.push_back(branchId);

        // Filled before the store is touched: once the branches are deleted, their owned keyframes
        // can no longer be read from it.
        EditorHistoryHook::BranchDeletion deletion;
        deletion.branch = kept;
        deletion.branchFrames = ownFrames;
        deletion.previousActiveBranchId = from;
        deletion.wasActiveBranch = wasActive;
        for (const QString& id : doomed) {
            if (id == branchId)
                continue;
            if (const TimelineBranch* child = records.find(id)) {
                deletion.childBranches.push_back(*child);
                deletion.childBranchFrames.set(id, timelineFramesOf(s->getOwnedFrames(id)));
            }
        }
        VideoReferenceNotifier video(ref().notifier(currentStrategyProvider));
        const std::set<QString> doomedSet(doomed.begin(), doomed.end());
        deletion.anchorsBefore = video.timestampsIfVideo();
        if (deletion.anchorsBefore)
            deletion.anchorsAfter = anchorsWithoutBranches(*deletion.anchorsBefore, doomedSet);
        // Reversed, the list starts with branchId, which was pushed last, and that call already
        // takes its whole subtree out of the store. The other calls find work only where the
        // store's tree differs from the records.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
            sideStep([&] { s->deleteBranch(*it); });
        if (deletion.anchorsAfter)
            video.replaceTimestamps(*deletion.anchorsAfter);
        TimelineBranchMap remaining;
        for (const auto& [id, branch] : records) {
            if (!doomedSet.contains(id))
                remaining.set(id, branch);
        }
        // Tests the whole set rather than wasActive, because standing on a descendant of the
        // deleted branch calls for the move too. With false, the switch lands on main's last
        // keyframe, index 5 of 6.
        if (doomedSet.contains(from))
            co_await switchToBranch(BranchNode::mainId, false);
        if (!mounted())
            co_return;
        // Has to follow the switch, which publishes the old records again from its own snapshot
        // and would bring the deleted branches back.
        setState(state().copyWith({ .branches = remaining }));
        sideStep([&] {
            if (const auto hook = ref().read(editorHistoryHookProvider);
                hook && !hook->isReplaying())
                hook->recordBranchDelete(deletion);
        });
        branchLog(QStringLiteral("Branch \"") + branchId + QStringLiteral("\" and ")
            + QString::number(doomed.size() - 1) + QStringLiteral(" child branches deleted"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw branchFailure("Failed to delete branch: ", "BRANCH_DELETION_FAILED", failure);
}

// Rebuilds the records from the store. The state is set after all of them are built, so an error
// on the way leaves the previous records in place; the error itself goes no further.
Task<void> TimelineController::syncBranchesFromStore()
{
    const auto alive = keepAlive();
    try {
        const auto s = store();
        TimelineBranchMap records;
        const std::optional<BranchNode> main = s->getBranch(BranchNode::mainId);
        std::vector<int64_t> mainIndices;
        for (int i = 0; i < s->getFrameCount(BranchNode::mainId); ++i)
            mainIndices.push_back(i);
        records.set(BranchNode::mainId,
            TimelineBranch({ .id = BranchNode::mainId,
                .name = main ? main->name() : QStringLiteral("Main Timeline"),
                .branchPoint = 0,
                .frameIndices = mainIndices,
                .createdAt = DateTime::now() }));
        for (const auto& [id, node] : s->branches()) {
            if (id == BranchNode::mainId)
                continue;
            // The fork's position is found by keyframe id: with parent keyframes a, b, c and fork
            // c it is 2. It stays 0 when there is no parent or the id is not among the parent's
            // keyframes.
            int64_t forkIndex = 0;
            if (node.parentBranchId()) {
                const FrameList parent = s->getResolvedFrames(*node.parentBranchId());
                for (int i = 0; i < parent.size(); ++i) {
                    if (parent[i].id() == node.branchPointFrameId()) {
                        forkIndex = i;
                        break;
                    }
                }
            }
            std::vector<int64_t> numbers;
            for (const FrameData& frame : s->getResolvedFrames(id))
                numbers.push_back(frame.frameNumber());
            records.set(id,
                TimelineBranch({ .id = id,
                    .name = node.name(),
                    .parentBranchId = node.parentBranchId(),
                    .branchPoint = forkIndex,
                    .frameIndices = numbers,
                    .color = node.color(),
                    .createdAt = node.createdAt(),
                    .isActive = node.isActive(),
                    .isVisible = node.isVisible() }));
        }
        setState(state().copyWith({ .branches = records }));
        co_await ensureStrategyDataAfterBranch();
    } catch (...) {
    }
}

// Waits first and reads the store only afterwards, so what is written is the branch current by
// then, not the one at the call.
Task<void> TimelineController::ensureStrategyDataAfterBranch()
{
    const auto alive = keepAlive();
    co_await Scheduler::current().delay(branchWriteDelay);
    if (!mounted())
        co_return;
    const auto s = store();
    const int index = s->currentFrameIndex();
    if (s->currentBranchFrameCount() > index)
        setCurrentFrame(index);
    const auto doc = ref().notifier(currentStrategyProvider);
    std::shared_ptr<Json> held = doc->document();
    if (!held)
        co_return;
    // Held by the document and here alone, the map's values are moved over rather than copied:
    // it is replaced right below and nobody else can read it. Otherwise a copy, and the map is
    // let go before the update, so that it is taken apart, not destroyed late.
    const bool handOn = held.use_count() == 2 && held->is_object();
    // The 2 leaves room for the two keys set below. After a move the document still points at a
    // map whose values are gone, so no co_await may come between here and updateStrategy.
    Json copy = handOn      ? moveObjectWithRoom(std::move(*held), 2)
        : held->is_object() ? copyObjectWithRoom(*held, 2)
                            : Json::object();
    held.reset();
    copy["activeBranchId"] = toJson(s->currentBranchId());
    TimelineBranchMap kept;
    // During deleteBranch the switch gets here while the state still lists the deleted branches;
    // asking the store keeps them out of the document.
    for (const auto& [id, record] : state().branches()) {
        if (s->branches().contains(id))
            kept.set(id, record);
    }
    copy["branches"] = TimelineBranchMapConverter::toJson(kept);
    doc->updateStrategy(std::move(copy));
    branchLog(QStringLiteral("Updated strategy data for branch ") + s->currentBranchId());
}

} // namespace velmora
