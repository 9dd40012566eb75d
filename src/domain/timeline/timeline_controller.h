#pragma once

#include "domain/animation/animation_pipeline.h"
#include "domain/animation/keyframe_timeline.h"
#include "domain/timeline/timeline_state.h"
#include "domain/utils/position_bounds.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/state/provider.h"
#include "core/stopwatch.h"

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class BranchAwareFrameStore;
class MagnetismEditor;

// Plays the keyframes of the open play's current branch: generates the branch's animation once
// per play, moves the frame store's current keyframe on the scheduler's 16 ms ticker against a
// stopwatch, installs blended links through the magnetism editor and keeps the reference video
// in step. Also navigates, scrubs and steps one keyframe. Everything it uses is read from the
// container at the moment of use. Failures of the magnetism editor, the editor phase and the
// history are swallowed. UI thread only.
class TimelineController final : public state::Notifier<TimelineState> {
public:
    static constexpr int maxFrameTimes = 60;

    TimelineState build() override;
    // The selection taken away when playback started; none when nothing was selected then or
    // once it has been given back.
    const std::optional<std::vector<QString>>& savedSelection() const { return m_savedSelection; }

    // Full playback from the beginning of the current keyframe. Nothing with fewer than 2
    // keyframes or while playing. Throws PerformanceException PLAYBACK_START_FAILED (wrapping
    // CIRCULAR_DEPENDENCY for a link loop).
    void play();
    void pause();
    // Back to keyframe 0, stopped.
    void stop();
    // A one-step animation to the next keyframe; throws SINGLE_FRAME_ANIMATION_FAILED.
    void playNextFrame();
    void goToFirstFrame() { setCurrentFrame(0); }
    // Throws ValidationException FRAME_INDEX_OUT_OF_BOUNDS ("Frame index out of bounds") and
    // PerformanceException FRAME_NAVIGATION_FAILED.
    void setCurrentFrame(int index, bool recordHistory = true, bool forceReload = false);
    void scrubToFrame(int index);
    void endScrubbing();
    void updateTotalFrames(int count);

    // The sample at the current play time; nothing without an animation.
    std::optional<ObjectStateMap> getCurrentAnimatedObjectStates() const;
    JsonMap getPerformanceMetrics() const;
    void setFieldConfig(const PositionBounds& bounds, double scaleX, double scaleY);
    void invalidateCurrentAnimation();
    void invalidateAnimationCache();
    void reanchorPlayTime(double playMs);
    void setBranchView(bool show);
    void setHeaderCollapsed(bool collapsed);
    // The branch view's horizontal scroll position, kept while the view is closed.
    double branchViewScrollOffset() const { return m_branchViewScrollOffset; }
    void setBranchViewScrollOffset(double offset) { m_branchViewScrollOffset = offset; }

    // ---- branches: the store is the source of truth; the state's records mirror it for the
    // branch view and the document. Each ends by writing the records and the active branch into
    // the live document 50 ms later. Failures are BusinessRuleExceptions (see the source).
    // Stops playback, keeps the index when `preserveFrame` and the target has it, else its last
    // keyframe. Throws BRANCH_SWITCH_FAILED.
    Task<void> switchToBranch(
        QString branchId, bool preserveFrame = true, bool recordHistory = true);
    // Forks the current branch at keyframe `frameIndex` under a new "b_" id (or the one handed
    // in) and switches to it. Throws BRANCH_CREATION_FAILED.
    Task<void> createBranchAtFrame(
        QString name, int frameIndex, std::optional<QString> reuseBranchId = std::nullopt);
    // Deletes the branch and its descendants; "main" refuses with CANNOT_DELETE_MAIN, other
    // failures are BRANCH_DELETION_FAILED.
    Task<void> deleteBranch(QString branchId);
    // Rebuilds the branch records from the store; never fails.
    Task<void> syncBranchesFromStore();
    // Every descendant of `branchId` in `branches`, depth first, each before its own.
    static std::vector<QString> findAllChildBranches(
        const QString& branchId, const TimelineBranchMap& branches);
    static constexpr std::chrono::milliseconds branchWriteDelay { 50 };

    bool loadingFrames() const { return m_loadingFrames; }
    void setLoadingFrames(bool loading) { m_loadingFrames = loading; }
    // The play time in ms on the current branch's time line.
    double currentAnimationElapsedMs() const;
    const std::optional<AnimationResult>& currentAnimation() const { return m_currentAnimation; }

private:
    std::shared_ptr<BranchAwareFrameStore> store() const;
    std::shared_ptr<MagnetismEditor> magnetism() const;
    std::vector<FrameData> pacedKeyframes() const;
    KeyframeTimeline keyframeTimeline() const;
    AnimationConfig animationConfig() const;
    void resetPlaybackClock(double startMs = 0.0);
    void generateAnimationFrames();
    void generateSingleFrameAnimation(int from, int to);
    void startPlayback();
    void onPlaybackTick();
    void handleAnimationPlayback();
    void handleFramePlayback();
    void handleEndOfTimeline();
    void handleSingleFrameAnimationComplete();
    void animateToFrame(int target);
    void stopPlaybackClock();
    void stopPlayback();
    void teardownInterruptedPlayback();
    // Clock, ticker and video stopped, animation and one-step target dropped, editing again.
    void endAnimationRun();
    void saveAndClearSelection();
    void restoreSelection();
    // Records the keyframe change a playback made, from where it started to where it settled,
    // as a frame switch: the first undo afterwards then shows a change.
    void recordPlaybackMove();
    void stopAnimatingPhase();
    void restoreLinks(std::optional<int> reloadFrame, std::optional<int> fromFrame);
    void recordNavigationTime(double ms);
    Task<void> ensureStrategyDataAfterBranch();
    QString newBranchId() const;

    TimerHandle m_playbackTimer;
    PositionBounds m_positionBounds;
    double m_fieldScaleX = 1.0;
    double m_fieldScaleY = 1.0;
    std::optional<AnimationResult> m_currentAnimation;
    Stopwatch m_stopwatch;
    double m_elapsedOffsetMs = 0.0;
    bool m_isSingleFrameAnimation = false;
    bool m_loadingFrames = false;
    double m_branchViewScrollOffset = 0.0;
    std::optional<int> m_targetFrame;
    // The keyframe shown when the running playback started.
    std::optional<int> m_playedFrom;
    std::optional<std::vector<QString>> m_savedSelection;
    std::deque<double> m_frameTimes;
    std::optional<KeyframeTimeline> m_cachedKeyframeTimeline;
    std::shared_ptr<bool> m_alive;
};

inline const state::NotifierProvider<TimelineController> timelineControllerProvider {
    state::Lifetime::kept
};

} // namespace velmora
