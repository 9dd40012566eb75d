/*
 * Drives playback and direct navigation over the keyframes of the current branch. A run sets the
 * selection aside, generates an animation, marks the state as playing and starts a stopwatch with
 * a periodic timer. Each tick turns elapsed time into a keyframe or a link blend, until a
 * completion handler stops the clock, moves the store to the final keyframe, restores links and
 * selection and records one history move. The frame store holds the current keyframe, the
 * published state holds the playback mode, and the members hold the run's animation, target and
 * start. The order matters: the clock stops before a run's data is dropped, and the store moves
 * before the history step reads it.
 */
#include "domain/timeline/timeline_controller.h"

#include "domain/editor/editor_history_hook.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/selection_manager.h"
#include "domain/magnetism/magnetism_editor.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/analytics.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/diagnostic_log.h"
#include "core/errors/system_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/json.h"
#include "core/numbers.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <typeinfo>
#include <utility>

namespace velmora {

namespace {

const NamedLog logLine(QStringLiteral("TimelineController"));

QString failureText(std::exception_ptr error)
{
    return ErrorCause::of(error).text();
}

// The class of a caught failure, for the log: the system's own name for its errors, the
// language's for any other.
QString failureType(std::exception_ptr error)
{
    // An exception_ptr cannot be inspected directly, so the failure is thrown again here and
    // sorted by the handler that catches it.
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.typeName();
    } catch (const std::exception& e) {
        int status = 0;
        // __cxa_demangle returns memory from malloc, so the pointer must release it with std::free
        // rather than delete. On failure it gives a non-zero status, and the raw typeid name is
        // used instead.
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
        QString text = QString::fromLatin1(status == 0 && name ? name.get() : typeid(e).name());
        // Drops the namespace: in "std::runtime_error" the last "::" is at 3, so the text from 5
        // on, "runtime_error", is returned. A name without a scope passes unchanged.
        const qsizetype scope = text.lastIndexOf(QLatin1String("::"));
        return scope < 0 ? text : text.mid(scope + 2);
    } catch (...) {
        return QStringLiteral("Unknown");
    }
}

// Runs a step and discards whatever it throws, so the caller carries on with its next line. Work
// whose failure the caller must learn of does not belong inside it.
template<typename F> void guarded(F&& step)
{
    try {
        step();
    } catch (...) {
        // Side steps (links, editor phase, history) never stop playback.
    }
}

// Maps a keyframe index to a 0..1 slider position, so index 2 of 5 gives 2 / 4 = 0.5. Fewer than
// two keyframes give 0, which also avoids dividing by zero.
double positionOf(int index, int count)
{
    return count < 2 ? 0.0 : static_cast<double>(index) / (count - 1);
}

} // namespace

TimelineState TimelineController::build()
{
    // This flag outlives individual callbacks: timers and microtasks hold it weakly and do nothing
    // once it is gone or false. A new build makes a new flag, so callbacks from the previous one
    // cannot act for it.
    m_alive = std::make_shared<bool>(true);
    ref().onDispose([this, alive = m_alive] {
        *alive = false;
        stopPlaybackClock();
    });
    // The store is read after build has returned, because updateTotalFrames reads and sets the
    // state that build is still creating. The second microtask checks the flag again, since
    // disposal can happen between the two.
    scheduleMicrotask([this, alive = std::weak_ptr<bool>(m_alive)] {
        auto flag = alive.lock();
        if (!flag || !*flag)
            return;
        try {
            const int n = store()->currentBranchFrameCount();
            logLine(QStringLiteral("FrameStore connected with ") + QString::number(n)
                + QStringLiteral(" frames"));
            if (n > 0)
                scheduleMicrotask([this, alive, n] {
                    auto still = alive.lock();
                    if (still && *still)
                        updateTotalFrames(n);
                });
        } catch (...) {
            logLine(QStringLiteral("Failed to read FrameStore: ")
                    + failureText(std::current_exception()),
                DiagnosticLog::warning);
        }
    });
    return TimelineState();
}

std::shared_ptr<BranchAwareFrameStore> TimelineController::store() const
{
    return ref().read(frameStoreProvider);
}

std::shared_ptr<MagnetismEditor> TimelineController::magnetism() const
{
    return ref().read(magnetismEditorProvider);
}

// Builds the list afresh from the store on each call, with the pacing that the video reference
// gives. Animation generation and keyframeTimeline both start from this list, so their times
// agree, and its indexes are used interchangeably with the store's frame indexes.
std::vector<FrameData> TimelineController::pacedKeyframes() const
{
    const auto s = store();
    return paceViewOfStore(*s, ref().read(videoReferenceProvider), s->currentBranchId());
}

KeyframeTimeline TimelineController::keyframeTimeline() const
{
    return KeyframeTimeline::of(pacedKeyframes());
}

AnimationConfig TimelineController::animationConfig() const
{
    return { .frameRate = 60,
        .speed = 1.0,
        .positionBounds = m_positionBounds,
        .fieldScaleX = m_fieldScaleX,
        .fieldScaleY = m_fieldScaleY };
}

// Play time is a fixed offset plus what the stopwatch has counted since. With an offset of 2000
// and 300 ms on the stopwatch the result is 2300. Code that moves play time must therefore deal
// with both parts.
double TimelineController::currentAnimationElapsedMs() const
{
    return m_elapsedOffsetMs + m_stopwatch.elapsedMilliseconds();
}

void TimelineController::resetPlaybackClock(double startMs)
{
    m_elapsedOffsetMs = startMs;
    m_stopwatch.reset();
}

void TimelineController::stopAnimatingPhase()
{
    guarded([&] { ref().notifier(editorSessionControllerProvider)->stopAnimating(); });
}

// First ends the blended links of the animation, then, if reloadFrame is given, makes the editor
// load that keyframe's links even when it is already on it. Callers that navigate right afterwards
// pass nothing and leave the reload to that navigation.
void TimelineController::restoreLinks(std::optional<int> reloadFrame, std::optional<int> fromFrame)
{
    try {
        const auto editor = magnetism();
        editor->restoreAfterAnimation();
        if (reloadFrame)
            editor->switchFrame(*reloadFrame, true, fromFrame);
    } catch (...) {
        // The keyframe's own links come back with the next keyframe switch.
    }
}

void TimelineController::saveAndClearSelection()
{
    const auto selection = ref().read(selectionManagerProvider);
    if (selection->hasSelection()) {
        m_savedSelection = selection->selectedObjectIds();
        selection->clearSelection();
    } else {
        // With nothing selected, any older saved selection is dropped, otherwise the end of this
        // run would bring back objects from an earlier one.
        m_savedSelection.reset();
    }
}

void TimelineController::restoreSelection()
{
    if (m_savedSelection && !m_savedSelection->empty()) {
        const auto selection = ref().read(selectionManagerProvider);
        // Objects are added one at a time in multi mode so that each joins the ones before it. The
        // saved set is cleared afterwards, which makes a second call harmless when two ending
        // paths both restore.
        for (const QString& id : *m_savedSelection)
            selection->selectObject(id, SelectionMode::multi);
    }
    m_savedSelection.reset();
}

// Starts a run over the whole timeline from the current keyframe. It does nothing with fewer than
// two keyframes or when already playing. Scrubbing is ended before the state is copied, so the
// copy used below does not carry the scrubbing mode forward.
void TimelineController::play()
{
    endScrubbing();
    const TimelineState current = state();
    if (store()->currentBranchFrameCount() < 2
        || current.playbackState() == TimelinePlaybackState::playing)
        return;
    track(editorFeatureUsedEvent(analytics::EditorFeature::playback));
    try {
        saveAndClearSelection();
        // generateAnimationFrames absorbs pipeline failures itself, so what arrives here comes
        // from its preparation, such as reading the paced keyframes. After an absorbed failure
        // playback still starts, and the ticks step by keyframe instead.
        try {
            generateAnimationFrames();
        } catch (const std::exception& e) {
            const QString text = failureText(std::current_exception());
            logLine(QStringLiteral("ERROR: Animation generation failed: ") + text + u'\n'
                    + failureType(std::current_exception()),
                DiagnosticLog::error);
            if (text.contains(QLatin1String("Circular"))) {
                logLine(QStringLiteral("CIRCULAR DEPENDENCY DETECTED: This is likely caused by "
                                       "magnetism links creating a loop"),
                    DiagnosticLog::error);
                // The outer handler catches this as well, so the caller receives
                // PLAYBACK_START_FAILED with the circular dependency as its cause, not
                // CIRCULAR_DEPENDENCY at the top level.
                throw PerformanceException(
                    QStringLiteral("Circular dependency in animation: Magnetism links may be "
                                   "creating a loop between objects"),
                    { .code = QStringLiteral("CIRCULAR_DEPENDENCY"), .cause = ErrorCause::of(e) });
            }
            throw;
        }
        setState(current.copyWith({ .playbackState = TimelinePlaybackState::playing }));
        // Remembered so that the end of the run can record a single move from here to wherever it
        // lands, instead of one for each keyframe passed.
        m_playedFrom = store()->currentFrameIndex();
        guarded([&] {
            ref()
                .notifier(editorSessionControllerProvider)
                ->startAnimating(
                    store()->currentFrameIndex(), std::nullopt, AnimationType::fullTimeline);
        });
        startPlayback();
        logLine(QStringLiteral("Timeline playback started at ") + formatDouble(1.0)
            + QStringLiteral("x speed (selections cleared)"));
    } catch (...) {
        const auto error = std::current_exception();
        throw PerformanceException(
            QStringLiteral("Failed to start playback: ") + failureText(error),
            { .code = QStringLiteral("PLAYBACK_START_FAILED"), .cause = ErrorCause::of(error) });
    }
}

void TimelineController::generateAnimationFrames()
{
    const std::vector<FrameData> keyframes = pacedKeyframes();
    if (keyframes.empty())
        return;
    try {
        logLine(QStringLiteral("🎬 [Pipeline] Generating animation: ")
            + QString::number(keyframes.size()) + QStringLiteral(" keyframes"));
        m_currentAnimation = AnimationPipeline::generate(animationConfig(), keyframes);
        // The animation covers the whole timeline, so starting at a later keyframe means starting
        // the clock at that keyframe's time. If keyframe 2 starts at 3000 ms, the first tick reads
        // a time just above 3000.
        resetPlaybackClock(KeyframeTimeline::of(keyframes).startOf(store()->currentFrameIndex()));
        logLine(QStringLiteral("✅ [Pipeline] ") + QString::number(m_currentAnimation->frameCount())
            + QStringLiteral(" frames at ") + toStringAsFixed(m_currentAnimation->fps, 1)
            + QStringLiteral(" FPS, starting at elapsed ") + toStringAsFixed(m_elapsedOffsetMs, 1)
            + QStringLiteral("ms"));
    } catch (...) {
        logLine(QStringLiteral("Failed to generate animation frames: ")
                + failureText(std::current_exception()),
            DiagnosticLog::warning);
        m_currentAnimation.reset();
    }
}

// Starts counting from the offset already set by the generation step, so that step has to come
// first. The stopwatch is zeroed before the start time is read, which makes the time given to the
// video exactly that offset.
void TimelineController::startPlayback()
{
    m_stopwatch.reset();
    m_stopwatch.start();
    const double playMs = currentAnimationElapsedMs();
    guarded([&] { ref().read(videoTransportProvider)->onPlaybackStarted(playMs); });
    // Cancelling the earlier timer first keeps two timers from driving the same run.
    m_playbackTimer.cancel();
    m_playbackTimer = Scheduler::current().periodic(Scheduler::tickInterval,
        [this, alive = std::weak_ptr<bool>(m_alive)](const TimerHandle& self) {
            auto flag = alive.lock();
            if (!flag || !*flag) {
                self.cancel();
                return;
            }
            onPlaybackTick();
        });
}

void TimelineController::onPlaybackTick()
{
    // The published state decides whether a run goes on. If something else has changed it from
    // playing, the next tick shuts the clock down instead of advancing.
    if (state().playbackState() != TimelinePlaybackState::playing) {
        stopPlayback();
        return;
    }
    if (m_currentAnimation && !m_currentAnimation->frames.empty())
        handleAnimationPlayback();
    else
        handleFramePlayback();
}

void TimelineController::handleAnimationPlayback()
{
    const double t = currentAnimationElapsedMs();
    const double total = m_currentAnimation ? m_currentAnimation->durationMs : 0.0;
    // The video gets the time before the end check, so it also receives the tick that finishes the
    // run.
    guarded([&] { ref().read(videoTransportProvider)->onPlaybackTick(t); });
    if (!m_currentAnimation || t >= total) {
        // A run with a target finishes on that target; without one it goes on to the last
        // keyframe.
        if (m_isSingleFrameAnimation || m_targetFrame)
            handleSingleFrameAnimationComplete();
        else
            handleEndOfTimeline();
        return;
    }
    const auto s = store();
    if (!m_isSingleFrameAnimation || !m_targetFrame) {
        // The keyframe times are computed once per run, since rebuilding them on each tick would
        // pace the whole branch again. stopPlaybackClock drops them, so the next run sees edited
        // keyframes.
        if (!m_cachedKeyframeTimeline)
            m_cachedKeyframeTimeline = keyframeTimeline();
        const KeyframePosition at = m_cachedKeyframeTimeline->locate(t);
        const int count = static_cast<int>(m_cachedKeyframeTimeline->startsMs().size());
        // Links blend from the located keyframe towards the next one. At the last keyframe there
        // is no next, so both ends are the same index and the index passed stays in range.
        guarded([&] {
            magnetism()->applyInterpolatedMagnetism(
                at.index, at.index + 1 < count ? at.index + 1 : at.index, at.fraction);
        });
        s->navigateTo(s->currentBranchId(), at.index);
        // While playing, the position is the share of time elapsed: 1500 of 6000 ms gives 0.25.
        // Direct navigation uses the share of keyframe indexes instead, so the two can differ when
        // keyframes have unequal lengths.
        setState(state().copyWith({ .playbackPosition = total > 0.0 ? t / total : 0.0 }));
    } else {
        // During a move to a target the store stays on the starting keyframe, and just the links
        // are blended here. The completion handler moves the store once the time is up.
        const int from = s->currentFrameIndex();
        const int to = *m_targetFrame;
        guarded([&] { magnetism()->applyInterpolatedMagnetism(from, to, t / total); });
    }
}

void TimelineController::handleFramePlayback()
{
    const int next = store()->currentFrameIndex() + state().playbackDirection();
    if (next >= store()->currentBranchFrameCount()) {
        handleEndOfTimeline();
        return;
    }
    if (next < 0)
        return;
    // The step runs after the tick has returned, so the flag is checked again. The guard absorbs
    // the range error that setCurrentFrame throws if the branch has become shorter in the
    // meantime.
    scheduleMicrotask([this, alive = std::weak_ptr<bool>(m_alive), next] {
        auto flag = alive.lock();
        if (flag && *flag)
            guarded([&] { setCurrentFrame(next); });
    });
}

void TimelineController::handleEndOfTimeline()
{
    const auto s = store();
    const int current = s->currentFrameIndex();
    const int last = s->currentBranchFrameCount() - 1;
    // An animated run with a target goes straight to its own completion, but stepping by keyframe
    // can arrive here with a target still set, and must then land on it rather than on the last
    // keyframe.
    if (m_isSingleFrameAnimation && m_targetFrame) {
        logLine(QStringLiteral("🎯 SINGLE FRAME ANIMATION DETECTED IN _handleEndOfTimeline: target=")
            + QString::number(*m_targetFrame) + QStringLiteral(", current=")
            + QString::number(current));
        handleSingleFrameAnimationComplete();
        return;
    }
    if (m_targetFrame && std::abs(*m_targetFrame - current) <= 2 && *m_targetFrame != last) {
        logLine(QStringLiteral("🎯 ADJACENT TARGET FRAME DETECTED: target=")
            + QString::number(*m_targetFrame) + QStringLiteral(", current=")
            + QString::number(current));
        handleSingleFrameAnimationComplete();
        return;
    }
    logLine(QStringLiteral("🎬 FULL ANIMATION COMPLETION: going to last frame ")
        + QString::number(last));
    stopPlayback();
    m_currentAnimation.reset();
    resetPlaybackClock();
    stopAnimatingPhase();
    // An empty branch makes last equal to -1, so the index is raised to 0. The store must move
    // before recordPlaybackMove, which takes the destination from the store.
    s->navigateTo(s->currentBranchId(), std::max(last, 0));
    restoreLinks(std::max(last, 0), 0);
    setState(state().copyWith(
        { .playbackPosition = 1.0, .playbackState = TimelinePlaybackState::stopped }));
    recordPlaybackMove();
    restoreSelection();
    logLine(QStringLiteral("Animation ended at frame ") + QString::number(last)
        + QStringLiteral(", magnetism restored"));
}

void TimelineController::handleSingleFrameAnimationComplete()
{
    const auto s = store();
    const int n = s->currentBranchFrameCount();
    const int current = s->currentFrameIndex();
    // Without a usable target the run ends one keyframe on, or stays if already on the last. With
    // 5 keyframes, current 2 gives 3 and current 4 stays 4, while a target of 1 overrides both.
    // This is worked out before endAnimationRun, which clears the target.
    int destination = current < n - 1 ? current + 1 : current;
    if (m_targetFrame && *m_targetFrame >= 0 && *m_targetFrame < n)
        destination = *m_targetFrame;
    logLine(QStringLiteral("Single frame animation completing: target=")
        + QString::number(destination) + QStringLiteral(", current=") + QString::number(current)
        + QStringLiteral(", saved=")
        + (m_targetFrame ? QString::number(*m_targetFrame) : QStringLiteral("null")));
    endAnimationRun();
    s->navigateTo(s->currentBranchId(), destination);
    restoreLinks(destination, std::nullopt);
    setState(state().copyWith({ .playbackPosition = positionOf(destination, n),
        .playbackState = TimelinePlaybackState::stopped }));
    recordPlaybackMove();
    restoreSelection();
    logLine(QStringLiteral("Single frame animation completed: ended at target frame ")
        + QString::number(destination));
}

void TimelineController::playNextFrame()
{
    endScrubbing();
    const auto s = store();
    const int c = s->currentFrameIndex();
    const int n = s->currentBranchFrameCount();
    logLine(QStringLiteral("🚨 PLAY NEXT FRAME: currentFrame=") + QString::number(c)
        + QStringLiteral(", totalFrames=") + QString::number(n));
    if (state().playbackState() == TimelinePlaybackState::playing)
        return;
    if (c < n - 1) {
        logLine(QStringLiteral("✅ ANIMATING TO TARGET: ") + QString::number(c)
            + QStringLiteral(" → ") + QString::number(c + 1));
        animateToFrame(c + 1);
    }
}

// Animates from the current keyframe to the target alone. The flag and target are set before the
// timer starts, because the ticks read them to choose the blend and the way the run finishes. A
// failure clears them, along with the animation and the clock, and sets the state to stopped
// before the error is passed on.
void TimelineController::animateToFrame(int target)
{
    const auto s = store();
    const int c = s->currentFrameIndex();
    const int n = s->currentBranchFrameCount();
    try {
        saveAndClearSelection();
        m_isSingleFrameAnimation = true;
        m_targetFrame = target;
        generateSingleFrameAnimation(c, target);
        setState(state().copyWith({ .playbackState = TimelinePlaybackState::playing }));
        m_playedFrom = c;
        guarded([&] {
            ref()
                .notifier(editorSessionControllerProvider)
                ->startAnimating(c, target, AnimationType::singleFrame);
        });
        startPlayback();
        logLine(QStringLiteral("Single frame animation started: frame ") + QString::number(c)
            + QStringLiteral(" → ") + QString::number(target));
    } catch (...) {
        const auto error = std::current_exception();
        m_isSingleFrameAnimation = false;
        m_targetFrame.reset();
        m_currentAnimation.reset();
        resetPlaybackClock();
        setState(state().copyWith({ .playbackState = TimelinePlaybackState::stopped }));
        throw PerformanceException(
            QStringLiteral("Failed to animate to single frame: ") + failureText(error),
            { .code = QStringLiteral("SINGLE_FRAME_ANIMATION_FAILED"),
                .cause = ErrorCause::of(error),
                .context = Json {
                    { "currentFrame", c }, { "targetFrame", target }, { "totalFrames", n } } });
    }
}

void TimelineController::generateSingleFrameAnimation(int from, int to)
{
    const std::vector<FrameData> keyframes = pacedKeyframes();
    const int count = static_cast<int>(keyframes.size());
    if (keyframes.empty() || from >= count || to >= count || from < 0 || to < 0)
        return;
    try {
        logLine(QStringLiteral("🎯 [Pipeline] Single frame: ") + QString::number(from)
            + QStringLiteral(" → ") + QString::number(to));
        // Just the two end keyframes go to the pipeline, in travel order, so the target may also
        // lie before the start. The result has its own short time scale, which is why the clock is
        // not set to a place in the full timeline as it is for play.
        m_currentAnimation = AnimationPipeline::generate(animationConfig(),
            { keyframes[static_cast<size_t>(from)], keyframes[static_cast<size_t>(to)] });
        resetPlaybackClock();
        logLine(QStringLiteral("✅ [Pipeline] Single frame: ")
            + QString::number(m_currentAnimation->frameCount()) + QStringLiteral(" frames"));
    } catch (...) {
        logLine(QStringLiteral("ERROR: Single frame animation failed: ")
                + failureText(std::current_exception()),
            DiagnosticLog::error);
        m_currentAnimation.reset();
        // Unlike full generation, this passes the failure on, so that animateToFrame can undo its
        // setup and report it.
        throw;
    }
}

// Stops ticking without reading providers or changing the state, which lets the disposal callback
// use it. stopPlayback adds the notice to the video for the other callers.
void TimelineController::stopPlaybackClock()
{
    m_playbackTimer.cancel();
    m_playbackTimer = TimerHandle();
    m_stopwatch.stop();
    m_cachedKeyframeTimeline.reset();
}

void TimelineController::stopPlayback()
{
    stopPlaybackClock();
    guarded([&] { ref().read(videoTransportProvider)->onPlaybackStopped(); });
}

void TimelineController::endAnimationRun()
{
    stopPlayback();
    m_currentAnimation.reset();
    resetPlaybackClock();
    m_isSingleFrameAnimation = false;
    m_targetFrame.reset();
    stopAnimatingPhase();
}

// Clears up after a run cut short by navigation; the caller has to stop the clock first.
// Forgetting the start keyframe matters because setCurrentFrame records its own switch, and the
// interrupted run must not add another. Links are left without a reload for the same navigation to
// load.
void TimelineController::teardownInterruptedPlayback()
{
    m_playedFrom.reset();
    m_currentAnimation.reset();
    resetPlaybackClock();
    m_isSingleFrameAnimation = false;
    m_targetFrame.reset();
    stopAnimatingPhase();
    restoreLinks(std::nullopt, std::nullopt);
    restoreSelection();
}

void TimelineController::pause()
{
    if (state().playbackState() != TimelinePlaybackState::playing)
        return;
    m_elapsedOffsetMs = currentAnimationElapsedMs();
    stopPlayback();
    stopAnimatingPhase();
    const int current = store()->currentFrameIndex();
    restoreLinks(current, std::nullopt);
    setState(state().copyWith({ .playbackState = TimelinePlaybackState::paused }));
    recordPlaybackMove();
    logLine(QStringLiteral("Timeline playback paused at frame ") + QString::number(current));
}

void TimelineController::stop()
{
    // The return to the first keyframe below records its own switch.
    m_playedFrom.reset();
    endAnimationRun();
    restoreLinks(std::nullopt, std::nullopt);
    // setCurrentFrame tears down any run it finds playing, so the state is set to stopped before
    // navigating.
    setState(state().copyWith({ .playbackState = TimelinePlaybackState::stopped }));
    if (store()->currentBranchFrameCount() > 0)
        goToFirstFrame();
    restoreSelection();
    logLine(QStringLiteral("Timeline playback stopped, returned to frame 0"));
}

void TimelineController::recordPlaybackMove()
{
    // Taking the value out while reading it means a run is recorded at most once. Playing from
    // keyframe 1 and pausing on 3 records one switch, 1 to 3; ending where it began records
    // nothing.
    const std::optional<int> from = std::exchange(m_playedFrom, std::nullopt);
    const int to = store()->currentFrameIndex();
    if (!from || *from == to)
        return;
    guarded([&] {
        // While history is being replayed the move is part of an undo or redo, and recording it
        // would add a new entry in the middle of that.
        if (const auto hook = ref().read(editorHistoryHookProvider); hook && !hook->isReplaying())
            hook->recordFrameSwitch(*from, to);
    });
}

// Jumps straight to a keyframe. The range check comes before any change, so a bad index leaves a
// running playback untouched. A run in progress is stopped and cleared first, and history is
// recorded before the store moves.
void TimelineController::setCurrentFrame(int index, bool recordHistory, bool forceReload)
{
    const auto s = store();
    const int n = s->currentBranchFrameCount();
    const int c = s->currentFrameIndex();
    const TimelineState before = state();
    if (index < 0 || index >= n)
        throw ValidationException(QStringLiteral("Frame index out of bounds"),
            { .code = QStringLiteral("FRAME_INDEX_OUT_OF_BOUNDS"),
                .context = Json { { "frameIndex", index }, { "totalFrames", n } },
                .field = QStringLiteral("frameIndex") });
    const bool wasPlaying = before.playbackState() == TimelinePlaybackState::playing;
    if (wasPlaying) {
        stopPlayback();
        teardownInterruptedPlayback();
    }
    if (recordHistory && index != c)
        guarded([&] {
            if (const auto hook = ref().read(editorHistoryHookProvider);
                hook && !hook->isReplaying())
                hook->recordFrameSwitch(c, index);
        });
    try {
        const auto started = Scheduler::current().now();
        // An interrupted run leaves blended links behind, so the reload is forced even when the
        // target is the keyframe already shown.
        guarded([&] { magnetism()->switchFrame(index, forceReload || wasPlaying, c); });
        s->navigateTo(s->currentBranchId(), index);
        guarded([&] {
            const auto video = ref().read(videoTransportProvider);
            const VideoTransportState vs = video->state();
            if (vs.attached && vs.follow)
                video->onSeek(keyframeTimeline().startOf(index));
        });
        // The mode comes from the copy taken on entry, so a scrub survives each jump, while
        // playing and paused both become stopped.
        setState(state().copyWith({ .playbackPosition = positionOf(index, n),
            .playbackState = before.playbackState() == TimelinePlaybackState::scrubbing
                ? TimelinePlaybackState::scrubbing
                : TimelinePlaybackState::stopped }));
        recordNavigationTime(
            static_cast<double>((Scheduler::current().now() - started).count()) / 1000.0);
        logLine(QStringLiteral("Timeline navigated to frame ") + QString::number(index));
    } catch (...) {
        const auto error = std::current_exception();
        throw PerformanceException(
            QStringLiteral("Failed to set current frame: ") + failureText(error),
            { .code = QStringLiteral("FRAME_NAVIGATION_FAILED"),
                .cause = ErrorCause::of(error),
                .context
                = Json { { "targetFrame", index }, { "currentFrame", s->currentFrameIndex() },
                    { "totalFrames", s->currentBranchFrameCount() } } });
    }
}

void TimelineController::recordNavigationTime(double ms)
{
    // Keeps a sliding window: once there are more than maxFrameTimes samples the oldest leaves, so
    // the average follows recent navigation.
    m_frameTimes.push_back(ms);
    if (m_frameTimes.size() > static_cast<std::size_t>(maxFrameTimes))
        m_frameTimes.pop_front();
    setState(state().copyWith({ .performanceMetrics = getPerformanceMetrics() }));
}

JsonMap TimelineController::getPerformanceMetrics() const
{
    const double mean = m_frameTimes.empty()
        ? 0.0
        : std::accumulate(m_frameTimes.begin(), m_frameTimes.end(), 0.0) / m_frameTimes.size();
    // The rate is derived from the average navigation time, so 20 ms gives 1000 / 20 = 50, which
    // is "good". With no samples the average is 0 and the rate is set to 0 instead of dividing,
    // which reports "poor".
    const double fps = mean > 0.0 ? 1000.0 / mean : 0.0;
    const char* status = fps >= 55 ? "excellent"
        : fps >= 45                ? "good"
        : fps >= 30                ? "acceptable"
                                   : "poor";
    return JsonMap(Json { { "average_frame_time_ms", mean }, { "current_fps", fps },
        { "target_fps", 60.0 }, { "frame_time_samples", static_cast<int64_t>(m_frameTimes.size()) },
        { "performance_status", status } });
}

void TimelineController::scrubToFrame(int index)
{
    const int n = store()->currentBranchFrameCount();
    // The duration counts 1000 ms per keyframe, so 4 keyframes give 4000. Comparing doubles
    // exactly works here because these are whole numbers, and it avoids publishing an unchanged
    // state.
    if (state().animationDuration() != n * 1000.0)
        setState(state().copyWith({ .animationDuration = n * 1000.0 }));
    // An index outside the branch is ignored here, whereas setCurrentFrame would throw for it.
    if (index < 0 || index >= n)
        return;
    setCurrentFrame(index);
    setState(state().copyWith({ .playbackPosition = positionOf(index, n) }));
    logLine(QStringLiteral("Timeline scrubbed directly to frame ") + QString::number(index));
}

void TimelineController::endScrubbing()
{
    if (state().playbackState() == TimelinePlaybackState::scrubbing)
        setState(state().copyWith({ .playbackState = TimelinePlaybackState::stopped }));
}

// Brings duration and position into line with a new keyframe count. If the store still has fewer,
// the added keyframes first inherit links from the one before; a failure there is logged and the
// count is updated all the same.
void TimelineController::updateTotalFrames(int count)
{
    if (count <= 0)
        return;
    const TimelineState before = state();
    const auto s = store();
    const int m = s->currentBranchFrameCount();
    if (m < count && !m_loadingFrames) {
        try {
            const auto editor = magnetism();
            const QString branch = s->currentBranchId();
            // Going upwards lets links carry along: growing from 2 to 4 keyframes copies 1 to 2,
            // then 2 to 3. Keyframe 0 has no predecessor and is passed over.
            for (int j = m; j < count; ++j) {
                const MagnetismLinkMap own = editor->getFrameLinks(j, branch);
                if (!own.isEmpty()) {
                    logLine(QStringLiteral("Frame ") + QString::number(j)
                        + QStringLiteral(" already has ") + QString::number(own.size())
                        + QStringLiteral(" link(s) — skipping copy (likely from duplication)"));
                    continue;
                }
                if (j - 1 < 0)
                    continue;
                const MagnetismLinkMap previous = editor->getFrameLinks(j - 1, branch);
                if (previous.isEmpty())
                    continue;
                editor->copyFrameLinks(j - 1, j, branch);
                logLine(QStringLiteral("✅ Copied ") + QString::number(previous.size())
                    + QStringLiteral(" magnetism link(s) from frame ") + QString::number(j - 1)
                    + QStringLiteral(" to ") + QString::number(j));
            }
        } catch (...) {
            logLine(QStringLiteral("Could not copy magnetism links to new frames: ")
                    + failureText(std::current_exception()),
                DiagnosticLog::sideStepFailed);
        }
    }
    // When the count shrinks, the current index is pulled back to the last keyframe: index 5 with
    // a count of 3 becomes 2.
    const int index = std::min(s->currentFrameIndex(), count - 1);
    s->navigateTo(s->currentBranchId(), index);
    setState(before.copyWith(
        { .animationDuration = count * 1000.0, .playbackPosition = positionOf(index, count) }));
    logLine(QStringLiteral("Total frames updated to ") + QString::number(count));
}

std::optional<ObjectStateMap> TimelineController::getCurrentAnimatedObjectStates() const
{
    if (!m_currentAnimation || m_currentAnimation->frames.empty())
        return std::nullopt;
    const auto& frames = m_currentAnimation->frames;
    const double t = currentAnimationElapsedMs();
    if (t >= m_currentAnimation->durationMs)
        return frames.back().objectStates;
    // Finds the first frame later than t and steps back one, giving the latest frame already due.
    // With timestamps 0, 16 and 33 and t = 20, the search stops at 33 and the frame at 16 is used.
    // This needs the frames in ascending time order; a time before the first falls back to the
    // first.
    auto it = std::upper_bound(frames.begin(), frames.end(), t,
        [](double value, const AnimatedFrame& f) { return value < f.timestamp; });
    if (it == frames.begin())
        return frames.front().objectStates;
    return std::prev(it)->objectStates;
}

// The values are just stored, and animationConfig passes them on at the next generation. An
// animation already generated keeps the bounds and scales it was made with.
void TimelineController::setFieldConfig(const PositionBounds& bounds, double scaleX, double scaleY)
{
    m_positionBounds = bounds;
    m_fieldScaleX = scaleX;
    m_fieldScaleY = scaleY;
}

// Drops the generated animation without touching the timer or the playback state. A tick that
// follows while playing finds no animation and steps by keyframe.
void TimelineController::invalidateCurrentAnimation()
{
    const bool had = m_currentAnimation.has_value();
    m_currentAnimation.reset();
    resetPlaybackClock();
    m_isSingleFrameAnimation = false;
    m_targetFrame.reset();
    logLine(QStringLiteral("🔥 INVALIDATED ANIMATION (had cached: ")
            + (had ? QStringLiteral("true") : QStringLiteral("false"))
            + QStringLiteral(") - will regenerate on next play"),
        DiagnosticLog::warning);
}

void TimelineController::invalidateAnimationCache()
{
    logLine(QStringLiteral("Animation pipeline cache cleared"));
}

// Moves play time to the given value during a run. The stopwatch restarts from zero because its
// count is added to the offset: with 800 ms already counted, an anchor of 2000 would otherwise
// read as 2800.
void TimelineController::reanchorPlayTime(double playMs)
{
    if (state().playbackState() != TimelinePlaybackState::playing)
        return;
    m_elapsedOffsetMs = playMs;
    m_stopwatch.reset();
    m_stopwatch.start();
}

void TimelineController::setBranchView(bool show)
{
    // An unchanged value returns early, so no new state is published and nothing is logged.
    if (show == state().showBranchView())
        return;
    setState(state().copyWith({ .showBranchView = show }));
    logLine(QStringLiteral("Branch view set to ")
        + (show ? QStringLiteral("shown") : QStringLiteral("hidden")));
}

void TimelineController::setHeaderCollapsed(bool collapsed)
{
    if (collapsed != state().headerCollapsed())
        setState(state().copyWith({ .headerCollapsed = collapsed }));
}

} // namespace velmora
