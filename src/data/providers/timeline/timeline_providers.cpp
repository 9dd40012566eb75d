/*
 * Carries out the keyframe edits of the open play: adding, duplicating, removing, retiming and
 * loading. An edit changes the frame store, brings object states and links in line, hands the step
 * to the history hook and writes the resolved frames back to the document, with the timeline
 * controller following. Undo and redo enter the same methods through an adapter placed in another
 * provider, and nothing is recorded while they replay. Old frames, cursor and video anchors must
 * be read before the store changes, since history needs them as they were. Updates run as side
 * steps lose their failures; a failure of the edit itself goes to the message bar, the caller or
 * both.
 */
#include "data/providers/timeline/timeline_providers.h"

#include "data/services/sharing/strategy_codec.h"

#include "domain/animation/frame_tempo.h"
#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/editor/history_frame_edits.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/magnetism/magnetism_editor.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/analytics.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "domain/video/video_pace.h"

#include "data/models/strategy.h"

#include "core/async/microtask_queue.h"
#include "core/date_time.h"
#include "core/errors/business_exceptions.h"
#include "core/json.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora {

namespace {

// A key without a translation is returned as its own text, so a bar never ends up blank for want
// of one.
QString text(const char16_t* key)
{
    const QStringView path(key);
    return i18n::translationOrNull(path).value_or(path.toString());
}

QString maxFramesText()
{
    return i18n::t()[u"timeline.maxFramesPerBranch"](
        { { QStringLiteral("max"), BranchAwareFrameStore::maxFramesPerBranch } });
}

QString failedToRemoveText(const QString& error)
{
    return i18n::t()[u"errors.failedToRemoveFrame"]({ { QStringLiteral("error"), error } });
}

// Without a host, as in undo and redo, or with one no longer on screen, the message is dropped
// quietly.
void show(const std::shared_ptr<MessageBarHost>& context, const QString& message, int64_t color,
    const QString& action)
{
    if (!context || !context->isShown())
        return;
    context->showMessageBar({ .text = message, .color = color, .actionLabel = action });
}

void clearBars(const std::shared_ptr<MessageBarHost>& context)
{
    if (context && context->isShown())
        context->clearMessageBars();
}

const QString& okLabel()
{
    static const QString ok = QStringLiteral("OK");
    return ok;
}

// Swallows whatever the step throws, but does not roll back: what the step did before the throw
// stays done, and the lines after the throw inside it are skipped.
template<typename F> void sideStep(F&& step)
{
    try {
        step();
    } catch (...) {
        // Links, history and controller updates never stop a keyframe edit.
    }
}

bool isMaxFrames(const AppException& e)
{
    return e.code() == QStringLiteral("MAX_FRAMES_EXCEEDED");
}

// How adding or duplicating a keyframe reports its failure on the calling screen.
struct FrameFailureReport {
    int64_t businessColor = 0;
    QString businessLabel;
    bool businessGoesOn = true; // whether a business-rule failure reaches the caller too
    QString fallback; // for failures without a message of their own
    bool appShowsItsMessage = true; // else the fallback (the frame limit keeps its own text)
};

// Shows the failure; true when it goes on to the caller.
bool reportFrameFailure(const std::shared_ptr<MessageBarHost>& context,
    const std::exception_ptr& failure, const FrameFailureReport& how)
{
    // Bars already up are taken down first, so the one left showing is about this failure.
    clearBars(context);
    try {
        // Rethrown only to sort it by type. BusinessRuleException is an AppException too, so its
        // handler has to come first or the general one would take it.
        std::rethrow_exception(failure);
    } catch (const BusinessRuleException& e) {
        show(context, isMaxFrames(e) ? maxFramesText() : e.message(), how.businessColor,
            how.businessLabel);
        // Adding sets this to true, so the caller gets the exception after the bar; duplicating
        // sets it to false, and the bar is the end of it.
        return how.businessGoesOn;
    } catch (const AppException& e) {
        // Used only when the exception's own message is not wanted: the frame limit still gets its
        // specific text, anything else the fallback.
        const QString own = isMaxFrames(e) ? maxFramesText() : how.fallback;
        show(context, how.appShowsItsMessage ? e.message() : own, FrameOrchestratorNotifier::red,
            text(u"general.dismiss"));
    } catch (...) {
        show(context, how.fallback, FrameOrchestratorNotifier::red, text(u"general.dismiss"));
    }
    return true;
}

// The orchestrator's keyframe operations as undo and redo use them.
class OrchestratorFrameEdits final : public HistoryFrameEdits {
public:
    // Held weakly because the history provider keeps this adapter, which must not keep the
    // orchestrator alive in turn. Once the orchestrator is gone, the edits below do nothing.
    explicit OrchestratorFrameEdits(std::weak_ptr<FrameOrchestratorNotifier> orchestrator)
        : m_orchestrator(std::move(orchestrator))
    {
    }
    Task<void> addFrame(int index) override
    {
        // The locked pointer lives in this coroutine's frame, so the orchestrator lasts until the
        // awaited edit is done. The null host means no bar, but addFrame still rethrows its
        // failure to the history code.
        if (const auto orchestrator = m_orchestrator.lock())
            co_await orchestrator->addFrame(nullptr, index);
    }
    Task<void> removeFrame(int index, bool remapAnchors, bool skipValidation) override
    {
        if (const auto orchestrator = m_orchestrator.lock())
            co_await orchestrator->removeFrame(index, nullptr, remapAnchors, skipValidation);
    }
    void applyFrameDurations(const std::vector<std::pair<int, int64_t>>& durations,
        std::optional<QString> branchId) override
    {
        if (const auto orchestrator = m_orchestrator.lock())
            orchestrator->applyFrameDurations(durations, std::move(branchId));
    }
    MagnetismLinkMap decodeLinks(const JsonMap& magnetismLinks) const override
    {
        return StrategyCodec::deserializeLinks(magnetismLinks);
    }

private:
    std::weak_ptr<FrameOrchestratorNotifier> m_orchestrator;
};

} // namespace

int FrameOrchestratorNotifier::build()
{
    // Another holder may not be written during a build: after the current step.
    scheduleMicrotask([ref = ref()] {
        // The microtask runs after the build, by which time the holder may already be gone.
        if (ref.mounted())
            ref.notifier(historyFrameEditsProvider)
                ->setState(std::make_shared<OrchestratorFrameEdits>(
                    ref.notifier(frameOrchestratorProvider)));
    });
    // The state is a plain counter with no meaning of its own; duration edits raise it so that
    // watchers notice a change that moves no keyframe.
    return 0;
}

// ---- shared steps

std::shared_ptr<BranchAwareFrameStore> FrameOrchestratorNotifier::store() const
{
    return ref().read(frameStoreProvider);
}

// Undo and redo run through the same public methods as the user's edits. Without the replay check,
// each replayed edit would be recorded as a new step.
void FrameOrchestratorNotifier::record(const std::function<void(EditorHistoryHook&)>& recorder)
{
    sideStep([&] {
        if (const auto hook = ref().read(editorHistoryHookProvider); hook && !hook->isReplaying())
            recorder(*hook);
    });
}

// Starts from a copy of the held document, so keys other than the frames and the modification time
// survive. The frames written are the resolved ones of the current branch, whichever branch an
// edit was aimed at. Without a document nothing happens.
void FrameOrchestratorNotifier::writeFramesBack()
{
    const auto doc = ref().notifier(currentStrategyProvider);
    const auto held = doc->document();
    if (!held)
        return;
    Json copy = held->is_object() ? *held : Json::object();
    const auto s = store();
    Json frames = Json::array();
    for (const FrameData& frame : s->getResolvedFrames(s->currentBranchId()))
        frames.push_back(frame.toTimelineFrame().toJson());
    copy["frames"] = std::move(frames);
    copy["modifiedAt"] = toJson(DateTime::now().toIso8601());
    doc->updateStrategy(copy);
}

// Gives the anchors after the edit first and those before it second. It must run while the store
// still has its old shape, because the forks are worked out from the branch links as they stand.
// Both are unset when no remapping is wanted or the play has no video.
std::pair<std::optional<std::vector<VideoTimestamp>>, std::optional<std::vector<VideoTimestamp>>>
FrameOrchestratorNotifier::anchorsAcross(bool remap, int64_t index, bool insert)
{
    if (!remap)
        return {};
    const auto old
        = VideoReferenceNotifier(ref().notifier(currentStrategyProvider)).timestampsIfVideo();
    if (!old)
        return {};
    const auto s = store();
    const QString branch = s->currentBranchId();
    const auto forks = video_pace::descendantForks(branch, video_pace::branchLinksOf(*s));
    return { insert ? anchorsAfterInsert(*old, index, branch, forks)
                    : anchorsAfterDelete(*old, index, branch, forks),
        old };
}

void FrameOrchestratorNotifier::publishAnchors(
    const std::optional<std::vector<VideoTimestamp>>& anchors)
{
    // An unset list leaves the document's anchors alone, whereas a list that is set but empty does
    // replace them.
    if (anchors)
        VideoReferenceNotifier(ref().notifier(currentStrategyProvider)).replaceTimestamps(*anchors);
}

// ---- adding

Task<void> FrameOrchestratorNotifier::addFrame(
    std::shared_ptr<MessageBarHost> context, std::optional<int> index)
{
    const auto alive = keepAlive();
    std::exception_ptr failure;
    try {
        const auto s = store();
        const QString branch = s->currentBranchId();
        const FrameList resolved = s->getResolvedFrames(branch);
        const int count = resolved.size();
        // Taken before the edit, so the history entry holds the frame count and the shown keyframe
        // to go back to.
        const FrameCursor cursor { count, ref().read(currentTimelineFrameProvider) };
        // The store appends, so the new keyframe's place is always the end of the branch.
        (void)index;
        const int a = count;
        // An index and a frame number are different things. With three keyframes of which the last
        // has number 5, the new one gets index a = 3 and number c = 6; on an empty branch both are
        // 0.
        const int64_t c = count > 0 ? resolved[count - 1].frameNumber() + 1 : 0;

        const auto statesHolder = ref().notifier(objectStateManagerProvider);
        const auto states = ref().read(objectStateManagerProvider);
        const ObjectStateMap flushed = states->currentFrameStates();
        // States the manager still holds for the shown keyframe go into the store before the new
        // one is added. An empty map is not written, which leaves the stored states in place.
        if (!flushed.isEmpty())
            s->updateObjectStates(branch, states->currentFrame(), flushed);

        std::optional<TimelineFrame> templateFrame;
        // From the second keyframe on, the new one continues the last of the branch, with its
        // duration, its links and its object states rolled forward. On an empty branch the
        // template stays unset and the store adds a keyframe with no base.
        if (a >= 1) {
            const TimelineFrame previous = resolved[a - 1].toTimelineFrame();
            templateFrame = TimelineFrame({ .frameNumber = c,
                .objectStates = ObjectStateRollForward::rolledForward(previous.objectStates()),
                .createdAt = DateTime::now(),
                .duration = previous.duration(),
                .branchId = branch,
                .magnetismLinks = previous.magnetismLinks() });
        }
        std::optional<FrameData> basedOn;
        if (templateFrame)
            basedOn = FrameData::fromTimelineFrame(
                *templateFrame, StrategyCodec::deserializeLinks(templateFrame->magnetismLinks()));
        s->addFrame(branch, basedOn);

        if (templateFrame && !templateFrame->objectStates().isEmpty()) {
            // The manager is moved to the new frame number first, because the loop takes the
            // manager's current frame as the place to carry each state to.
            states->setCurrentFrame(static_cast<int>(c));
            for (const auto& [id, state] : templateFrame->objectStates()) {
                states->carryObjectState(id, state, states->currentFrame());
                states->notifyListeners();
                statesHolder->notifyListeners();
            }
        }
        sideStep([&] {
            const auto editor = ref().read(magnetismEditorProvider);
            // The links come from the keyframe just before the new one: with three keyframes
            // present, d is 2 and a is 3. A source without links is skipped.
            const int d = a >= 1 ? a - 1 : 0;
            if (!editor->getFrameLinks(d, editor->currentBranchId()).isEmpty())
                editor->copyFrameLinks(d, a, editor->currentBranchId());
        });
        record([&](EditorHistoryHook& hook) { hook.recordFrameAdd(c, templateFrame, cursor); });
        writeFramesBack();
        // Store, history and document are complete at this point; only the controller update
        // waits. The holder may go away during the wait, hence the mounted check before the ref is
        // used again.
        co_await Scheduler::current().delay(settleDelay);
        if (!mounted())
            co_return;
        sideStep([&] {
            const auto timeline = ref().notifier(timelineControllerProvider);
            // The count is raised before the move, since index a exists only once the controller
            // counts a + 1 keyframes.
            timeline->updateTotalFrames(store()->currentBranchFrameCount());
            timeline->setCurrentFrame(a, false);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    // Every failure is shown in red and then passed on, business rules included, so the caller
    // must be ready for an exception even though the user has been told.
    if (failure
        && reportFrameFailure(context, failure,
            { .businessColor = red,
                .businessLabel = text(u"general.dismiss"),
                .businessGoesOn = true,
                .fallback = text(u"timeline.failedToAddFrame"),
                .appShowsItsMessage = true }))
        std::rethrow_exception(failure);
}

// ---- duplicating

Task<void> FrameOrchestratorNotifier::duplicateFrame(
    int index, std::shared_ptr<MessageBarHost> context)
{
    const auto alive = keepAlive();
    std::exception_ptr failure;
    try {
        const auto s = store();
        const QString branch = s->currentBranchId();
        const FrameList resolved = s->getResolvedFrames(branch);
        // An index outside the branch ends the call quietly, with no bar and no history entry.
        if (index < 0 || index >= resolved.size())
            co_return;
        const TimelineFrame source = resolved[index].toTimelineFrame();
        // The store's insertion goes by frame number, while the states, the history and the
        // timeline below go by index.
        const int64_t n = source.frameNumber();
        const FrameCursor cursor { resolved.size(), ref().read(currentTimelineFrameProvider) };
        const auto statesHolder = ref().notifier(objectStateManagerProvider);
        const auto states = ref().read(objectStateManagerProvider);
        // For the shown keyframe the manager's live states are used, as they may hold edits the
        // store does not have yet; any other keyframe is copied as stored.
        const ObjectStateMap toCopy = index == states->currentFrame() ? states->currentFrameStates()
                                                                      : source.objectStates();
        const TimelineFrame copy
            = source.copyWith({ .objectStates = ObjectStateRollForward::rolledForward(toCopy),
                .modifiedAt = DateTime::now() });
        // Plain names: the lambdas below capture them, which clang does not allow for structured
        // bindings.
        const auto anchors = anchorsAcross(true, n + 1, true);
        // Both lists are fixed before the insertion: the later one is published to the document,
        // and history receives the pair so that the anchors can be moved either way.
        const auto& after = anchors.first;
        const auto& before = anchors.second;
        // The link controller holds the shown keyframe's links; they go into that keyframe
        // before the insertion moves the keyframes after the source up by one.
        sideStep([&] { ref().read(magnetismEditorProvider)->saveCurrentLinksToStore(); });
        s->insertDuplicateFrame(branch, n, n + 1);
        // A copy without objects needs no states carried, and the manager's current frame is then
        // left where it is.
        if (!copy.objectStates().isEmpty()) {
            states->setCurrentFrame(index + 1);
            for (const auto& [id, state] : copy.objectStates()) {
                states->carryObjectState(id, state, states->currentFrame());
                states->notifyListeners();
                statesHolder->notifyListeners();
            }
        }
        record([&](EditorHistoryHook& hook) {
            hook.recordFrameDuplicate(index, index + 1, copy, cursor, { after, before });
        });
        writeFramesBack();
        publishAnchors(after);
        co_await Scheduler::current().delay(settleDelay);
        if (!mounted())
            co_return;
        sideStep([&] {
            const auto timeline = ref().notifier(timelineControllerProvider);
            timeline->updateTotalFrames(store()->currentBranchFrameCount());
            // Forced: the copy may take the index the editor already shows, whose links the
            // controller would otherwise keep (and later save into the copy).
            timeline->setCurrentFrame(index + 1, false, true);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    // A broken business rule ends here with an orange bar; any other failure is shown in red and
    // rethrown.
    if (failure
        && reportFrameFailure(context, failure,
            { .businessColor = orange,
                .businessLabel = okLabel(),
                .businessGoesOn = false,
                .fallback = text(u"timeline.failedToDuplicateFrame"),
                .appShowsItsMessage = false }))
        std::rethrow_exception(failure);
}

// ---- removing

Task<void> FrameOrchestratorNotifier::removeFrame(
    int index, std::shared_ptr<MessageBarHost> context, bool remapAnchors, bool skipValidation)
{
    const auto alive = keepAlive();
    // Unlike in addFrame, nothing caught below is rethrown. A refused removal shows as a bar on
    // the host, and the awaiting caller sees a normal return.
    try {
        const int current = ref().read(currentTimelineFrameProvider);
        const auto s = store();
        const QString branch = s->currentBranchId();
        const FrameList resolved = s->getResolvedFrames(branch);
        // A branch normally keeps at least one keyframe. Callers that skip this check can empty
        // it, which is why a count of 0 is handled further down.
        if (!skipValidation && resolved.size() <= 1)
            throw BusinessRuleException(QStringLiteral("Cannot delete the last frame in a branch"),
                { .code = QStringLiteral("MIN_FRAMES") });
        // Kept for history before the store lets go of the keyframe. An index outside the list
        // gives an empty frame with that number, and the store then decides whether the removal
        // goes ahead.
        const TimelineFrame removed = index >= 0 && index < resolved.size()
            ? resolved[index].toTimelineFrame()
            : TimelineFrame({ .frameNumber = index, .createdAt = DateTime::now() });
        const auto anchors = anchorsAcross(remapAnchors, index, false);
        const auto& after = anchors.first;
        const auto& before = anchors.second;
        // Up to here the method has only read. A refusal by the store therefore leaves states,
        // links, history and document untouched.
        if (!s->removeFrameAndShift(branch, index))
            throw BusinessRuleException(
                text(u"timeline.sharedFrameDelete"), { .code = QStringLiteral("SHARED_FRAME") });
        const int m = s->getFrameCount(branch);
        sideStep([&] {
            // The keyframe that moved into the gap gets its links restored. Removing the last of
            // four (index 3, m = 3) takes index 2 instead, and with nothing left the clamp turns
            // -1 into 0.
            ref()
                .read(magnetismEditorProvider)
                ->safeRestoreFrameLinks(index < m ? index : std::clamp(m - 1, 0, 999));
        });
        // Follows the store's own shift, so that the states of later keyframes move down with them
        // and do not stay one place behind. It is not a side step: a throw here ends the removal
        // in the handlers below.
        ref().read(objectStateManagerProvider)->shiftFrameStatesAfterDeletion(index);

        Json cascade = Json::object();
        sideStep([&] {
            const FrameList now = s->getResolvedFrames(branch);
            // The timeline state is a value: hold it while its branches are walked.
            const auto timeline = ref().read(timelineControllerProvider);
            // Collects the branches that fork directly off this one, with the fork's index and the
            // number of the keyframe now at that index, for the history entry. A fork index beyond
            // the shortened list, such as 3 when three keyframes remain, is left out.
            for (const auto& [id, record] : timeline.branches()) {
                if (record.parentBranchId() != branch)
                    continue;
                const int64_t g = record.branchPoint();
                if (g >= 0 && g < now.size())
                    cascade[id.toStdString()] = Json { { "oldBranchPointIndex", g },
                        { "oldBranchPointFrameNumber", now[static_cast<int>(g)].frameNumber() } };
            }
        });
        record([&](EditorHistoryHook& hook) {
            hook.recordFrameDelete(index, removed, { resolved.size(), current },
                { .branchId = branch,
                    .cascadeImpact = JsonMap(std::move(cascade)),
                    .anchors = { after, before } });
        });

        // Keeps the view on the same keyframe where possible. With index 3 shown, removing index 1
        // gives 2, the same keyframe one place earlier. Removing index 3 of five stays at 3, now
        // the following keyframe, and removing index 3 of four falls back to 2.
        int next = index < current ? current - 1 : current;
        if (m == 0)
            next = 0;
        else if (next >= m)
            next = m - 1;
        writeFramesBack();
        publishAnchors(after);
        const auto timeline = ref().notifier(timelineControllerProvider);
        timeline->updateTotalFrames(m);
        // An unchanged index can now stand for another keyframe, so its states are reloaded;
        // otherwise the controller is moved, with the force flag set.
        if (next == current)
            ref().notifier(objectStateManagerProvider)->reloadCurrentFrame();
        else
            timeline->setCurrentFrame(next, false, true);
    } catch (const BusinessRuleException& e) {
        show(context, e.message(), orange, okLabel());
    } catch (...) {
        show(context, failedToRemoveText(ErrorCause::of(std::current_exception()).text()), red,
            text(u"general.dismiss"));
    }
    co_return;
}

// ---- durations

std::vector<FrameDurationEntry> FrameOrchestratorNotifier::setArrivalTime(
    int index, int64_t ms, TempoScope scope)
{
    const auto s = store();
    const QString branch = s->currentBranchId();
    const int count = s->getFrameCount(branch);
    // The time at which a keyframe is reached is the duration of the one before it. Setting it for
    // index 3 changes the duration of index 2, and index 0 has no predecessor to change. For all
    // of four keyframes the targets are 0, 1 and 2; the last duration is left alone because
    // nothing follows it.
    std::vector<int> targets;
    if (scope == TempoScope::all) {
        for (int i = 0; i + 1 < count; ++i)
            targets.push_back(i);
    } else if (index >= 1) {
        targets.push_back(index - 1);
    }
    std::vector<FrameDurationEntry> entries;
    for (int i : targets) {
        const std::optional<int64_t> old = s->setFrameDuration(branch, i, ms);
        if (!old)
            continue;
        // The duration is read back from the store instead of assuming the requested value, so an
        // entry holds what was really kept. Keyframes whose duration did not change make no entry.
        const auto frame = s->getFrame(branch, i);
        if (frame && frame->duration() != *old)
            entries.push_back({ i, *old, frame->duration() });
    }
    // With nothing changed there is no undo step, no document write and no rise of the counter.
    if (entries.empty())
        return entries;

    record(
        [&](EditorHistoryHook& hook) { hook.recordFrameDurationChange(entries, branch, scope); });
    sideStep([&] {
        trackUnlessSandbox(ref().read(editorSandboxProvider), tempoSetEvent(tempoScopeName(scope)));
    });
    writeFramesBack();
    setState(state() + 1);
    return entries;
}

// The way undo and redo set durations: it tells neither history nor analytics. Without a branch id
// the current branch is meant.
void FrameOrchestratorNotifier::applyFrameDurations(
    const std::vector<std::pair<int, int64_t>>& durations, std::optional<QString> branchId)
{
    const auto s = store();
    const QString branch = branchId.value_or(s->currentBranchId());
    bool changed = false;
    for (const auto& [index, ms] : durations) {
        const std::optional<int64_t> old = s->setFrameDuration(branch, index, ms);
        // An index for which the store returns nothing is skipped, and the rest of the list is
        // still applied.
        if (old && *old != ms)
            changed = true;
    }
    if (!changed)
        return;
    writeFramesBack();
    setState(state() + 1);
}

// ---- loading

void FrameOrchestratorNotifier::setLoadingFlags(bool loading)
{
    // The provider's flag is set outside the side step, so it changes even when the controller
    // update fails.
    ref().notifier(frameLoadingStateProvider)->setState(loading);
    sideStep([&] { ref().notifier(timelineControllerProvider)->setLoadingFrames(loading); });
}

// Resets the store to a single keyframe on the main branch. With writeBack false the document is
// not touched, which the loader relies on for plays it could not read. As one side step, it passes
// no failure to its caller.
void FrameOrchestratorNotifier::createDefaultFrames(bool writeBack)
{
    sideStep([&] {
        const auto s = store();
        s->clear();
        s->addFrame(BranchNode::mainId);
        if (writeBack)
            writeFramesBack();
        ref().notifier(timelineControllerProvider)->updateTotalFrames(s->currentBranchFrameCount());
    });
}

Task<void> FrameOrchestratorNotifier::reloadFrames()
{
    return reloadFrom(std::nullopt);
}

Task<void> FrameOrchestratorNotifier::reloadFrames(Strategy handedOver)
{
    return reloadFrom(std::move(handedOver));
}

Task<void> FrameOrchestratorNotifier::reloadFrom(std::optional<Strategy> handedOver)
{
    const auto alive = keepAlive();
    // The store is emptied before the document is looked at, so keyframes of the play opened
    // before cannot remain beside the new ones.
    sideStep([&] { store()->clear(); });
    // The map is not held across the wait below: the map that replaces it meanwhile then takes
    // the last hold of it apart at once.
    const bool hasFrames = [this] {
        // Only a non-empty array counts as having keyframes. A missing document, another type or
        // an empty array leads to the default keyframe, which is then written back.
        const auto held = ref().notifier(currentStrategyProvider)->document();
        if (!held || !held->is_object())
            return false;
        const auto frames = held->find("frames");
        return frames != held->end() && frames->is_array() && !frames->empty();
    }();
    if (hasFrames) {
        co_await loadFramesFromStrategy(std::move(handedOver));
        co_return;
    }
    createDefaultFrames(true);
}

Task<void> FrameOrchestratorNotifier::loadFramesFromStrategy(std::optional<Strategy> handedOver)
{
    const auto alive = keepAlive();
    setLoadingFlags(true);
    std::exception_ptr failure;
    try {
        const auto states = ref().read(objectStateManagerProvider);
        states->clearAllStates();
        states->setValidationEnabled(false);
        const auto doc = ref().notifier(currentStrategyProvider);
        // A play handed over by the caller is used as it is and spares parsing the document again,
        // but only while a document is held. Otherwise the play stays unset and the unreadable
        // case below applies.
        std::optional<Strategy> play;
        // Not held across the waits below (see reloadFrom).
        if (const auto held = doc->document(); held && held->is_object())
            play = handedOver ? std::move(handedOver) : Strategy::tryFromJson(*held);
        if (!play) {
            // Keyframes that cannot be read stay as they are in the document: the stand-in lives
            // in the store only, and the play is not saved over.
            createDefaultFrames(false);
            doc->keepLoadFailureUnsaved();
        } else {
            const StrategyData data = StrategyCodec::decode(*play);
            const auto s = store();
            // The store's loading flag must come off on both ways out: the inner handler lowers it
            // and rethrows, so the failure still reaches the outer one.
            s->setLoadingFrames(true);
            try {
                s->loadFromStrategy(data.frames, data.branches);
            } catch (...) {
                s->setLoadingFrames(false);
                throw;
            }
            s->setLoadingFrames(false);
            // Reported only once the store has accepted the frames; a throw from decoding or
            // loading skips it and goes to the failure branch instead.
            doc->keyframesLoaded();
            const auto timeline = ref().notifier(timelineControllerProvider);
            co_await timeline->syncBranchesFromStore();
            if (!mounted())
                co_return;
            timeline->updateTotalFrames(s->currentBranchFrameCount());
            ref().notifier(objectStateManagerProvider)->reloadCurrentFrame();
            const FrameList resolved = s->getResolvedFrames(s->currentBranchId());
            // The current keyframe was reloaded just above, so the loop hands the manager the
            // stored states of the others. It compares by index but files the states under the
            // frame number.
            for (int i = 0; i < resolved.size(); ++i) {
                if (i != s->currentFrameIndex())
                    states->adoptStoredFrameStates(
                        resolved[i].objectStates(), static_cast<int>(resolved[i].frameNumber()));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The load failure itself is not rethrown. Only an empty branch gets a default keyframe: if
    // the failure came later, for instance while syncing branches, the frames already loaded stay.
    if (failure) {
        try {
            // As the default keyframe does, but its failures reach the caller: the controller
            // must not keep the count of the play opened before.
            if (const auto s = store(); s->currentBranchFrameCount() == 0) {
                s->clear();
                s->addFrame(BranchNode::mainId);
                ref()
                    .notifier(timelineControllerProvider)
                    ->updateTotalFrames(s->currentBranchFrameCount());
            }
            ref().notifier(currentStrategyProvider)->keepLoadFailureUnsaved();
        } catch (...) {
            // The flags are lowered before this second failure leaves the method, as the line at
            // the end is not reached and the loading state would otherwise stay on.
            setLoadingFlags(false);
            throw;
        }
    }
    setLoadingFlags(false);
}

} // namespace velmora
