/*
 * Plays a strategy as a moving board: a clock value from 0 to 1 is the position, and its listener
 * turns each change into a sample index, reports the keyframe and refreshes the view. The widget's
 * methods and the helper Run work on one shared State. Decoding gives keyframes and a still board
 * first; samples come after a later frame, so poses and transitions asked for earlier wait as
 * pending values. Playback runs the clock itself, while steps and transitions set its value from a
 * ticker; playback ends a step before it starts, and callers of a step stop the clock first.
 * Painting goes straight to the window in motion and through a cached image at rest.
 */
#include "presentation/widgets/player/strategy_player.h"

#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/painting/study_framing.h"
#include "presentation/widgets/common/painted_parts.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/player/strategy_player_controls.h"

#include "data/services/sharing/strategy_codec.h"

#include "domain/animation/animation_pipeline.h"

#include "core/animation/animation_controller.h"
#include "core/animation/curves.h"
#include "core/async/scheduler.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Must stay in ascending order: cycleSpeed takes the first entry above the current speed and wraps
// to the first one. A configured 1.25 goes to 1.5, and 4.0 goes to 0.5.
constexpr double speedSteps[] = { 0.5, 1.0, 1.5, 2.0 };
// How long one warm-up slice may sample in a frame.
constexpr qint64 warmSliceNs = 3'000'000;

// Takes the low 32 bits as alpha, red, green, blue, so a value without its top byte is fully
// transparent. 0xFF000000 is opaque black.
QColor playerColor(int64_t value)
{
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFF));
}

} // namespace

struct StrategyPlayer::State {
    Strategy strategy;
    QString activityId;
    StrategyPlayerConfig config;
    bool active = true;
    bool showStill = false;
    std::optional<QSet<QString>> highlight;
    KeyframeChanged onKeyframeChanged;
    std::shared_ptr<StrategyPlayerController> controller;
    std::optional<PlaybackViewBox> viewBox;

    AnimationController clock;
    // Declared after the clock, so both subscriptions are destroyed before the clock they belong
    // to.
    Subscription valueListener;
    Subscription statusListener;
    // Index into samples, 0 while there are none. Only the clock's value listener and decode write
    // it.
    int frame = 0;
    std::shared_ptr<const std::vector<AnimatedFrame>> samples; // null: no animation
    // Length at speed 1; scaledDuration applies the speed.
    double animationMs = 0;
    // Keeps prepare from sampling the same keyframes again and lets playTransition return at once.
    // The next decode clears it.
    bool generationFailed = false;
    std::vector<FrameData> keyframes;
    std::shared_ptr<const std::vector<TimelineFrame>> timelineFrames
        = std::make_shared<const std::vector<TimelineFrame>>();
    std::optional<QRectF> contentBounds;
    std::vector<double> ticks;
    bool paused = false;
    // Apart from paused, which stays false when a play runs out: togglePlay then replays instead
    // of pausing.
    bool ended = false;
    bool resumeAfterSeek = false;
    double speed = 1.0;
    bool showPaths = false;
    bool turned = false;
    // Emptied by decode, so the first keyframe of a new play is reported even when its number
    // equals the last one.
    std::optional<int> lastReported;
    // A pose asked for before samples exist; a later request replaces it, and initAnimation
    // applies it.
    std::optional<int> pendingPose;
    struct PendingTransition {
        Completer<void> done;
        int from = 0;
        int steps = 0;
    };
    std::optional<PendingTransition> pendingTransition;

    // A run of the clock towards a keyframe (a transition or a one-frame step).
    TimerHandle step;
    // Both ends are clock values between 0 and 1, not sample or keyframe numbers.
    double stepFrom = 0;
    double stepTarget = 0;
    Scheduler::Microseconds stepLength { 0 };
    std::optional<Completer<void>> stepDone;

    StrategyPlayerControls* controls = nullptr;
    // Raised by each decode. A preparation scheduled for an earlier decode carries the old number
    // and does nothing.
    int decodeGeneration = 0;
    // The field as last painted while at rest, and what it was painted from.
    struct FieldKey {
        QSize pixels;
        int generation = 0;
        // Compared as an address only, never read through; it tells the still board from the
        // sampled one.
        const void* samples = nullptr;
        int frame = 0;
        int keyframe = 0;
        bool paths = false;
        bool turned = false;
        PlayerFraming framing = PlayerFraming::study;
        QMarginsF insets;
        std::optional<PlaybackViewBox> view;
        std::optional<QSet<QString>> highlight;
        friend bool operator==(const FieldKey&, const FieldKey&) = default;
    };
    QImage field;
    std::optional<FieldKey> fieldKey;
    // Counts renderings of the field, not paint events: a copy from the cached image leaves it
    // unchanged.
    int fieldPaints = 0;
    // The samples of a warm player, made a slice per frame until it plays or they are complete.
    std::unique_ptr<AnimationGenerator> warming;
    TimerHandle warmSoon;
    // Scheduled callbacks hold a copy, so the flag outlives this state. They must check it before
    // they touch the raw pointers they captured.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// With no player attached the task is already complete, so a waiting caller goes on at once.
Task<void> StrategyPlayerController::playTransition(int from, int steps)
{
    if (!m_player)
        return Task<void>::ready();
    return m_player->playTransition(from, steps);
}

// Without a player the pose is dropped, not kept for one attached later.
void StrategyPlayerController::poseAt(int keyframe)
{
    if (m_player)
        m_player->poseAt(keyframe);
}

namespace {

// The pieces of the player that read its state; kept out of the class's header.
struct Run {
    StrategyPlayer& player;
    // Both references are borrowed. Callbacks therefore capture pointers and the alive flag, and
    // build a new Run when they fire.
    StrategyPlayer::State& m;

    bool hasAnimation() const { return m.samples != nullptr; }
    int samples() const { return m.samples ? static_cast<int>(m.samples->size()) : 0; }
    int keyframes() const { return static_cast<int>(m.keyframes.size()); }

    // The speed is kept at 0.25 or more, so the division is sound. 3000 ms at speed 1.5 gives 2000
    // ms.
    int64_t scaledDuration() const
    {
        return static_cast<int64_t>(std::round(m.animationMs / m.speed));
    }

    // Finds the first sample that has reached the keyframe and gives its place as a fraction of
    // the last index. With 101 samples and keyframe 2 first met at sample 50, the result is 50 /
    // 100 = 0.5. Fewer than two samples, or a keyframe that no sample reaches, give 0.
    double progressFor(int keyframe) const
    {
        const int n = samples();
        if (n < 2)
            return 0.0;
        for (int i = 0; i < n; ++i) {
            if ((*m.samples)[static_cast<std::size_t>(i)].lowerFrame >= keyframe)
                return i == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
        }
        return 0.0;
    }

    // Before samples exist the configured starting keyframe stands in, limited to the decoded
    // ones, so the still board and the counter already show it. With no keyframes this is 0.
    int keyframeAt(int sample) const
    {
        const int n = samples();
        if (n > 0)
            return (*m.samples)[static_cast<std::size_t>(std::clamp(sample, 0, n - 1))].lowerFrame;
        return std::clamp(m.config.initialKeyframe, 0, std::max(keyframes() - 1, 0));
    }

    // The number to show, at least 1 even for an empty strategy; keyframes() can be 0 and is the
    // one to use for index limits.
    int keyframeCount() const
    {
        return m.keyframes.empty() ? std::max(static_cast<int>(m.strategy.frames().size()), 1)
                                   : keyframes();
    }

    bool running() const { return m.clock.isAnimating() || m.step.isActive(); }

    void report(int keyframe)
    {
        if (!m.onKeyframeChanged || m.lastReported == keyframe)
            return;
        // Noted before the call, so a host that causes another report of the same keyframe from
        // inside its callback is not called twice.
        m.lastReported = keyframe;
        // Called through a copy, because the host may replace the callback while it runs.
        const auto callback = m.onKeyframeChanged;
        callback(keyframe, keyframeCount());
    }

    // Hands the whole state to the controls and asks for a repaint. Any change of state that
    // should be seen has to end here.
    void refresh()
    {
        if (m.controls) {
            StrategyPlayerControls::Values values;
            values.frame = m.frame;
            values.sampleCount = samples();
            values.keyframeCount = keyframeCount();
            values.keyframe = keyframeAt(m.frame);
            values.ticks = m.ticks;
            // Tells whether the player means to play, not whether the clock moves: during a seek
            // the clock stands still while this stays true.
            values.isPlaying = !m.paused && !m.ended && samples() > 1;
            values.speed = m.speed;
            values.showPaths = m.showPaths;
            m.controls->setValues(std::move(values));
            m.controls->setVisible(m.active || m.showStill);
        }
        player.update();
    }

    void finishStep()
    {
        m.step.cancel();
        m.step = {};
        if (m.stepDone) {
            // The slot is emptied before completing, so whatever the completion sets off finds no
            // old step and cannot complete it twice.
            const Completer<void> done = *m.stepDone;
            m.stepDone.reset();
            done.complete();
        }
    }

    // Ends both kinds of motion, the clock's own run and a step's ticker.
    void stopClock()
    {
        m.clock.stop();
        finishStep(); // a stopped transition ends its wait quietly
    }

    // Without samples this hands over to initAnimation, which comes back here once they exist,
    // provided the player is active, not a still and not paused.
    void startPlayback()
    {
        if (!hasAnimation()) {
            initAnimation();
            return;
        }
        finishStep(); // playing cancels a transition under way
        m.clock.setDuration(AnimationController::Milliseconds { scaledDuration() });
        // At the end a run forward would have nothing left to play, so it starts over from 0.
        if (m.ended || m.clock.value() >= 1.0) {
            m.ended = false;
            m.clock.setValue(0.0);
        }
        if (m.config.loop)
            m.clock.repeat();
        else
            m.clock.forward();
        report(keyframeAt(m.frame));
        refresh();
    }

    // Moves the clock forward to a keyframe at the pace of normal playback. With a scaled length
    // of 4000 ms, going from 0.25 to 0.5 takes 4000 * 1000 * 0.25 = 1,000,000 microseconds, one
    // second. It never glides backwards: a target at or behind the clock is jumped to, and the
    // wait completes at once.
    void animateTo(int keyframe, std::optional<Completer<void>> done)
    {
        const double target = progressFor(keyframe);
        const double distance = target - m.clock.value();
        finishStep();
        const auto length = Scheduler::Microseconds { static_cast<long long>(
            std::llround(static_cast<double>(scaledDuration()) * 1000.0 * distance)) };
        if (distance <= 0 || length.count() <= 0) {
            m.clock.setValue(target);
            if (done)
                done->complete();
            return;
        }
        m.stepFrom = m.clock.value();
        m.stepTarget = target;
        m.stepLength = length;
        m.stepDone = std::move(done);
        StrategyPlayer* self = &player;
        StrategyPlayer::State* state = &m;
        const auto alive = m.alive;
        m.step = Scheduler::current().startTicker([self, state, alive](
                                                      Scheduler::Microseconds elapsed) {
            if (!*alive)
                return;
            StrategyPlayer::State& s = *state;
            // Limited to 1, so a late tick lands on the target and not beyond it.
            const double t = std::min(1.0,
                static_cast<double>(elapsed.count()) / static_cast<double>(s.stepLength.count()));
            const double target = s.stepTarget;
            // The value is set before the step is finished, so a waiting host finds the board
            // already at the target.
            s.clock.setValue(lerpDouble(s.stepFrom, target, t));
            if (t >= 1.0)
                Run { *self, s }.finishStep();
        });
    }

    // Stops all motion and stands on a keyframe, limited to the existing ones: 9 becomes 3 when
    // there are four. Setting paused matters to initAnimation, which would otherwise start
    // playback over the pose.
    void holdPose(int keyframe)
    {
        stopClock();
        m.clock.setValue(progressFor(std::clamp(keyframe, 0, std::max(keyframes() - 1, 0))));
        m.paused = true;
        m.ended = false;
        refresh();
    }

    // Lets a waiting host go where its transition cannot run: a single keyframe, failed sampling,
    // a newer request or the player's end. The slot is emptied first, as in finishStep.
    void completePendingTransition()
    {
        if (!m.pendingTransition)
            return;
        const Completer<void> done = m.pendingTransition->done;
        m.pendingTransition.reset();
        done.complete();
    }

    AnimationConfig animationConfig() const
    {
        const FieldConfiguration& field = m.strategy.fieldConfiguration();
        AnimationConfig config;
        config.frameRate = 60;
        // The player's speed is left out here and applied to the clock's duration, so changing it
        // needs no new samples.
        config.speed = 1.0;
        config.positionBounds = PositionBounds(0, 0, 1, 1);
        // The same field size that decode uses for the content bounds.
        config.fieldScaleX = field.baseCanvasWidth();
        config.fieldScaleY = field.width() * field.pixelsPerMeter();
        config.curve = InterpolationCurve::linear;
        return config;
    }

    // After the first frame of a decoded play: a player that plays (or is to pose or run a
    // transition) gets its samples at once; a warm one samples a slice per frame, so that
    // preparing a long play next to the one shown never holds a frame.
    void prepare(int generation)
    {
        // Nothing to do for an outdated decode, for samples already made by another route such as
        // a press on play, or after a failure.
        if (m.decodeGeneration != generation || hasAnimation() || m.generationFailed)
            return;
        if (m.active || m.pendingPose || m.pendingTransition || keyframes() <= 1) {
            initAnimation();
            return;
        }
        // The frame that built the player does not sample too.
        if (!m.warming) {
            m.warming = std::make_unique<AnimationGenerator>(animationConfig());
            warmLater(generation);
            return;
        }
        QElapsedTimer slice;
        slice.start();
        bool done = false;
        try {
            // The predicate holds the work to about 3 ms a frame. The generator stays in warming,
            // so the next slice goes on where this one stopped.
            done = m.warming->advance(
                m.keyframes, [&slice] { return slice.nsecsElapsed() < warmSliceNs; });
        } catch (...) {
            m.warming.reset();
            initAnimation(); // samples afresh and reports the failure its own way
            return;
        }
        if (done)
            initAnimation();
        else
            warmLater(generation);
    }

    // The handle is kept in warmSoon, so that decode, initAnimation and the destructor can call
    // off the next slice.
    void warmLater(int generation)
    {
        StrategyPlayer* self = &player;
        StrategyPlayer::State* state = &m;
        const auto alive = m.alive;
        m.warmSoon = Scheduler::current().singleShot(
            Scheduler::tickInterval, [self, state, alive, generation] {
                if (*alive)
                    Run { *self, *state }.prepare(generation);
            });
    }

    // Makes the samples in one go, then carries out what was asked for meanwhile: the pending
    // pose, or else the starting keyframe, then a pending transition, then playback. The order
    // counts, because holdPose leaves the player paused and so keeps the last step from playing
    // over a pose or transition.
    void initAnimation()
    {
        if (keyframes() <= 1) {
            if (m.active && !m.showStill && !m.paused)
                report(0);
            // Nothing will ever play it: a waiting host goes on at once.
            completePendingTransition();
            refresh();
            return;
        }
        m.warmSoon.cancel();
        try {
            // What a warm-up sampled already is kept; the rest is sampled now.
            std::unique_ptr<AnimationGenerator> generator = std::move(m.warming);
            if (!generator)
                generator = std::make_unique<AnimationGenerator>(animationConfig());
            // No time limit here: the predicate never asks the generator to stop.
            generator->advance(m.keyframes, [] { return true; });
            AnimationResult result = generator->take();
            m.animationMs = result.durationMs;
            m.samples
                = std::make_shared<const std::vector<AnimatedFrame>>(std::move(result.frames));
        } catch (...) {
            // The still board stays; nothing to tell the user.
            m.samples.reset();
            m.generationFailed = true;
            completePendingTransition();
            refresh();
            return;
        }
        m.clock.setDuration(AnimationController::Milliseconds { scaledDuration() });
        m.ticks.clear();
        // Needs the new samples. The first and last keyframes get no tick: five keyframes give
        // ticks for 1, 2 and 3, two give none.
        for (int i = 1; i < keyframes() - 1; ++i)
            m.ticks.push_back(progressFor(i));
        if (m.pendingPose) {
            const int pose = *m.pendingPose;
            m.pendingPose.reset();
            holdPose(pose);
        } else if (m.config.initialKeyframe > 0) {
            // Goes through the clock, so its listener updates the frame, the report and the
            // controls together.
            m.clock.setValue(progressFor(m.config.initialKeyframe));
        }
        if (m.pendingTransition) {
            StrategyPlayer::State::PendingTransition pending = *m.pendingTransition;
            m.pendingTransition.reset();
            holdPose(pending.from);
            // Steps past the end stop at the last keyframe: from 3 by 4 steps among five keyframes
            // gives 7, limited to 4.
            animateTo(std::clamp(pending.from + pending.steps, 0, keyframes() - 1), pending.done);
        }
        if (m.active && !m.showStill && !m.paused)
            startPlayback();
        refresh();
    }

    // Callers that replace a play must stop the clock and drop the samples first, since prepare
    // leaves existing samples alone.
    void decode()
    {
        m.keyframes = StrategyCodec::decodeFramesForBranch(m.strategy, m.config.branchId);
        std::vector<TimelineFrame> frames;
        frames.reserve(m.keyframes.size());
        for (const FrameData& keyframe : m.keyframes)
            frames.push_back(keyframe.toTimelineFrame());
        m.timelineFrames = std::make_shared<const std::vector<TimelineFrame>>(std::move(frames));
        const FieldConfiguration& field = m.strategy.fieldConfiguration();
        m.contentBounds = StudyFraming::contentBounds(*m.timelineFrames, m.strategy.objects(),
            QSizeF(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter()));
        m.ticks.clear();
        m.frame = 0;
        m.lastReported.reset();
        m.generationFailed = false;
        // A half-finished warm-up belongs to the previous keyframes and cannot be continued with
        // these.
        m.warming.reset();
        m.warmSoon.cancel();
        // The host's layout is drawn with the still board first; the samples follow.
        const int generation = ++m.decodeGeneration;
        StrategyPlayer* self = &player;
        StrategyPlayer::State* state = &m;
        const auto alive = m.alive;
        // No handle is kept for this callback, so the alive flag and the generation number are
        // what make it harmless after destruction or a newer decode.
        Scheduler::current().addPostFrameCallback([self, state, alive, generation] {
            if (*alive)
                Run { *self, *state }.prepare(generation);
        });
        refresh();
    }
};

} // namespace

StrategyPlayer::StrategyPlayer(
    Strategy strategy, QString activityId, StrategyPlayerConfig config, QWidget* parent)
    : QWidget(parent)
    , m(std::make_unique<State>())
{
    // Qt does not clear the widget before painting, so paintEvent has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m->strategy = std::move(strategy);
    m->activityId = std::move(activityId);
    m->config = std::move(config);
    m->paused = !m->config.autoplay;
    // The lower limit also keeps scaledDuration from dividing by zero.
    m->speed = std::clamp(m->config.speed, 0.25, 4.0);
    m->showPaths = m->config.showPaths;
    m->turned = m->config.turned;
    // Every move of the clock, by playback, step or seek, reaches the board here. With 101 samples
    // a value of 0.504 becomes round(50.4) = 50. Without samples the frame stays at 0.
    m->valueListener = m->clock.addListener([this] {
        if (!m->samples)
            return;
        const int n = static_cast<int>(m->samples->size());
        m->frame = std::clamp(
            static_cast<int>(std::round(m->clock.value() * static_cast<double>(n - 1))), 0, n - 1);
        Run run { *this, *m };
        run.report(run.keyframeAt(m->frame));
        run.refresh();
    });
    m->statusListener = m->clock.addStatusListener([this](AnimationStatus status) {
        // Only a full run to 1.0 without looping counts as ended.
        if (status == AnimationStatus::completed && !m->config.loop && m->clock.value() >= 1.0) {
            m->ended = true;
            Run { *this, *m }.refresh();
        }
    });
    if (m->config.showControls) {
        StrategyPlayerControls::Operations operations;
        operations.togglePlay = [this] { togglePlay(); };
        operations.playOneFrame = [this] { playOneFrame(); };
        operations.cycleSpeed = [this] { cycleSpeed(); };
        operations.togglePaths = [this] { togglePaths(); };
        operations.seekStart = [this] { seekStart(); };
        operations.seek = [this](double v) { seek(v); };
        operations.seekEnd = [this] { seekEnd(); };
        // Owned by this widget as its Qt parent; the state only points to it.
        m->controls = new StrategyPlayerControls(std::move(operations), this);
    }
    // Comes last, because it refreshes the controls and reads the configuration set above.
    Run { *this, *m }.decode();
}

StrategyPlayer::~StrategyPlayer()
{
    // The controller may have been given to another player since; that link must not be cut.
    if (m->controller && m->controller->m_player == this)
        m->controller->m_player = nullptr;
    *m->alive = false;
    m->warmSoon.cancel();
    Run run { *this, *m };
    // Both waits, for a pending transition and for a running one, are completed so that no host is
    // left hanging. The alive flag is already false, so late callbacks do nothing.
    run.completePendingTransition();
    run.stopClock();
}

// Speed, path display and the paused flag carry over to the new play, as does a pose or transition
// still pending. A transition under way is completed early.
void StrategyPlayer::setStrategy(Strategy strategy)
{
    m->strategy = std::move(strategy);
    Run run { *this, *m };
    run.stopClock();
    m->clock.setValue(0.0);
    m->samples.reset();
    m->ended = false;
    run.decode();
}

// A new branch means decoding afresh; other changes are taken over in place. The new autoplay and
// speed values change neither the paused flag nor the current speed, which are read from the
// configuration only at construction.
void StrategyPlayer::setConfig(StrategyPlayerConfig config)
{
    const StrategyPlayerConfig previous = std::exchange(m->config, std::move(config));
    Run run { *this, *m };
    if (previous.branchId != m->config.branchId) {
        run.stopClock();
        m->clock.setValue(0.0);
        m->samples.reset();
        m->ended = false;
        run.decode();
        return;
    }
    // With controls shown the user's own switch decides about the paths, so the configuration does
    // not override it.
    if (!m->config.showControls && m->config.showPaths != previous.showPaths)
        m->showPaths = m->config.showPaths;
    if (m->config.turned != previous.turned)
        m->turned = m->config.turned;
    // A host may settle the starting keyframe after building the player: a player that has not
    // moved yet shows the new one (before its samples exist it already reads it from the config).
    if (m->config.initialKeyframe != previous.initialKeyframe && run.hasAnimation()
        && !run.running() && !m->pendingPose && !m->pendingTransition)
        m->clock.setValue(run.progressFor(m->config.initialKeyframe));
    run.refresh();
}

// Leaves the paused flag alone, so a player the user paused stays paused when it becomes active
// again.
void StrategyPlayer::setActive(bool active)
{
    if (active == m->active)
        return;
    m->active = active;
    Run run { *this, *m };
    // For a player still warming up, this also completes its samples at once.
    if (active && !m->paused)
        run.startPlayback();
    else if (!active)
        run.stopClock();
    run.refresh();
}

void StrategyPlayer::setShowStill(bool showStill)
{
    m->showStill = showStill;
    Run { *this, *m }.refresh();
}

void StrategyPlayer::setHighlightObjectIds(std::optional<QSet<QString>> ids)
{
    m->highlight = std::move(ids);
    update();
}

void StrategyPlayer::setOnKeyframeChanged(KeyframeChanged callback)
{
    m->onKeyframeChanged = std::move(callback);
}

// A controller drives one player at a time, the one it was set on last. Passing null detaches this
// player.
void StrategyPlayer::setController(std::shared_ptr<StrategyPlayerController> controller)
{
    if (m->controller == controller)
        return;
    if (m->controller && m->controller->m_player == this)
        m->controller->m_player = nullptr;
    m->controller = std::move(controller);
    if (m->controller)
        m->controller->m_player = this;
}

void StrategyPlayer::setViewBox(std::optional<PlaybackViewBox> viewBox)
{
    m->viewBox = std::move(viewBox);
    update();
}

// After the end a press always means replay: startPlayback sees ended and rewinds to 0.
void StrategyPlayer::togglePlay()
{
    if (m->ended)
        m->paused = false;
    else
        m->paused = !m->paused;
    Run run { *this, *m };
    if (m->paused)
        run.stopClock();
    else
        run.startPlayback();
    run.refresh();
}

// One frame here means one keyframe. Among four keyframes, 1 glides on to 2, while 3, the last,
// jumps back to the start. The player is paused afterwards in both cases.
void StrategyPlayer::playOneFrame()
{
    Run run { *this, *m };
    if (run.samples() < 2)
        return;
    run.stopClock();
    const int k = run.keyframeAt(m->frame);
    m->paused = true;
    m->ended = false;
    if (k < run.keyframes() - 1)
        run.animateTo(k + 1, std::nullopt);
    else
        m->clock.setValue(0.0);
    run.refresh();
}

void StrategyPlayer::cycleSpeed()
{
    double next = speedSteps[0];
    for (const double step : speedSteps) {
        if (step > m->speed) {
            next = step;
            break;
        }
    }
    m->speed = next;
    Run run { *this, *m };
    if (run.hasAnimation()) {
        const bool wasRunning = m->clock.isAnimating();
        // The position is put back after the change of duration, so the play goes on from the same
        // place at the new pace. A step under way keeps the length it began with.
        const double value = m->clock.value();
        m->clock.stop();
        m->clock.setDuration(AnimationController::Milliseconds { run.scaledDuration() });
        m->clock.setValue(value);
        if (wasRunning && !m->paused && !m->ended) {
            if (m->config.loop)
                m->clock.repeat();
            else
                m->clock.forward();
        }
    }
    run.refresh();
}

void StrategyPlayer::togglePaths()
{
    m->showPaths = !m->showPaths;
    Run { *this, *m }.refresh();
}

void StrategyPlayer::seekStart()
{
    Run run { *this, *m };
    // Has to be read before stopClock, which ends the motion it asks about.
    m->resumeAfterSeek = run.running();
    run.stopClock();
}

void StrategyPlayer::seek(double value)
{
    // Moving back from the end takes the ended state away, which lets seekEnd resume.
    if (m->ended && value < 1.0)
        m->ended = false;
    Run { *this, *m }.finishStep();
    m->clock.setValue(std::clamp(value, 0.0, 1.0));
    Run { *this, *m }.refresh();
}

void StrategyPlayer::seekEnd()
{
    // A step also counts as motion in seekStart, but it runs with paused set, so a seek that
    // interrupts one does not turn into playback.
    if (m->resumeAfterSeek && !m->paused && !m->ended)
        Run { *this, *m }.startPlayback();
    m->resumeAfterSeek = false;
}

void StrategyPlayer::poseAt(int keyframe)
{
    Run run { *this, *m };
    if (!run.hasAnimation())
        m->pendingPose = keyframe;
    else
        run.holdPose(keyframe);
}

// The task completes when the target is reached, but also when a pause, a seek, another step or a
// new strategy cuts the transition short. Completion alone does not prove that the board stands on
// the target keyframe.
Task<void> StrategyPlayer::playTransition(int from, int steps)
{
    Run run { *this, *m };
    if (run.keyframes() <= 1 || m->generationFailed) {
        poseAt(from);
        return Task<void>::ready();
    }
    const Completer<void> done;
    if (!run.hasAnimation()) {
        // An earlier waiting host is let go rather than left hanging.
        run.completePendingTransition();
        // Runs from initAnimation. It also makes prepare sample at once, even for a player that is
        // not active.
        m->pendingTransition = State::PendingTransition { done, from, steps };
        return done.task();
    }
    run.holdPose(from);
    run.animateTo(std::clamp(from + steps, 0, run.keyframes() - 1), done);
    return done.task();
}

int StrategyPlayer::frame() const
{
    return m->frame;
}

int StrategyPlayer::sampleCount() const
{
    // Run wants a mutable player; the cast serves only for reading here and in the accessors
    // below.
    return Run { const_cast<StrategyPlayer&>(*this), *m }.samples();
}

int StrategyPlayer::keyframeCount() const
{
    return Run { const_cast<StrategyPlayer&>(*this), *m }.keyframeCount();
}

int StrategyPlayer::currentKeyframe() const
{
    return Run { const_cast<StrategyPlayer&>(*this), *m }.keyframeAt(m->frame);
}

double StrategyPlayer::progress() const
{
    return m->clock.value();
}

bool StrategyPlayer::isPaused() const
{
    return m->paused;
}

bool StrategyPlayer::isEnded() const
{
    return m->ended;
}

bool StrategyPlayer::isRunning() const
{
    return Run { const_cast<StrategyPlayer&>(*this), *m }.running();
}

double StrategyPlayer::speed() const
{
    return m->speed;
}

bool StrategyPlayer::showsPaths() const
{
    return m->showPaths;
}

// Picks the overlay icon: play after the end, and when paused only if the player was not set to
// autoplay. A paused autoplay player shows the pause icon.
bool StrategyPlayer::showsPlayAffordance() const
{
    if (m->ended)
        return true;
    if (!m->paused)
        return false;
    return !m->config.autoplay;
}

const std::vector<double>& StrategyPlayer::ticks() const
{
    return m->ticks;
}

StrategyPlayerControls* StrategyPlayer::controls() const
{
    return m->controls;
}

double StrategyPlayer::progressForKeyframe(int keyframe) const
{
    return Run { const_cast<StrategyPlayer&>(*this), *m }.progressFor(keyframe);
}

int StrategyPlayer::fieldPaints() const
{
    return m->fieldPaints;
}

void StrategyPlayer::resizeEvent(QResizeEvent*)
{
    if (m->controls)
        m->controls->setGeometry(
            0, height() - m->controls->height(), width(), m->controls->height());
}

void StrategyPlayer::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes Qt deliver the matching release to this widget, where the tap is
    // decided.
    event->accept();
}

// A tap toggles once it ends on the board: a press that slides off it (a scroll, a drag of the
// page) leaves the playback as it was.
void StrategyPlayer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && (m->active || m->showStill))
        togglePlay();
}

// Paints from back to front: the field, the overlay button, the counter, then the scrim behind the
// controls, which are a child widget and so lie on top.
void StrategyPlayer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor background = playerColor(StrategyPlaybackPainter::backgroundColor);
    if (!m->active && !m->showStill) {
        painter.fillRect(rect(), background);
        return;
    }
    Run run { *this, *m };
    StrategyPlaybackPainter::Config config;
    config.strategy = m->strategy;
    config.activityId = m->activityId;
    config.keyframes = m->timelineFrames;
    config.animatedFrames = m->samples;
    config.frameIndex = m->frame;
    config.keyframeIndex = run.keyframeAt(m->frame);
    config.showPaths = m->showPaths;
    config.view = m->viewBox;
    config.framing = m->config.framing;
    config.safeInsets = m->config.insets;
    if (m->config.framing != PlayerFraming::community)
        config.study = StudyFramingContext { m->contentBounds, m->config.insets, m->turned };
    config.highlightObjectIds = m->highlight;
    const QSizeF output(size());
    if (run.running()) {
        // Every frame differs while it moves: painting straight on the window is cheaper.
        m->fieldKey.reset();
        // The image goes together with its key, so the first paint at rest renders afresh.
        m->field = QImage();
        StrategyPlaybackPainter(std::move(config)).paint(painter, output);
        ++m->fieldPaints;
    } else {
        const qreal ratio = devicePixelRatioF();
        // Must name everything that changes the field's look, or a stale picture stays on screen.
        // The strategy and its content bounds are covered by the decode generation. The size is in
        // device pixels: 400 by 225 at ratio 2 gives 800 by 450.
        const State::FieldKey key { (QSizeF(size()) * ratio).toSize(), m->decodeGeneration,
            m->samples.get(), m->frame, config.keyframeIndex, m->showPaths, m->turned,
            m->config.framing, m->config.insets, m->viewBox, m->highlight };
        if (m->fieldKey != key) {
            // Opaque, in the window's own format: drawing it back is a plain copy.
            m->field = QImage(key.pixels, QImage::Format_RGB32);
            // Lets the painter draw in widget coordinates, just as it does straight on the window.
            m->field.setDevicePixelRatio(ratio);
            QPainter fieldPainter(&m->field);
            StrategyPlaybackPainter(std::move(config)).paint(fieldPainter, output);
            m->fieldKey = key;
            ++m->fieldPaints;
        }
        // Only the asked area is copied: a host's mark that moves repaints a small part.
        const QRect dirty = event->rect();
        // The target is in widget units, the source in image pixels: at ratio 2 an area at (10,
        // 20) of 30 by 40 is read from (20, 40) at 60 by 80.
        painter.drawImage(QRectF(dirty), m->field,
            QRectF(QRectF(dirty).topLeft() * ratio, QSizeF(dirty.size()) * ratio));
    }

    painter.setRenderHint(QPainter::Antialiasing);
    if (m->config.showOverlay && (m->paused || m->ended)) {
        const QPointF centre = QRectF(rect()).center();
        const double size = std::max(m->config.playButtonSize, 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 102));
        // A radius of 0.75 puts a disc 60 wide behind an icon of 40.
        painter.drawEllipse(centre, size * 0.75, size * 0.75);
        const QRectF icon(centre - QPointF(size / 2, size / 2), QSizeF(size, size));
        paintIcon(painter, icon, showsPlayAffordance() ? ShellIcons::playArrow : ShellIcons::pause,
            Qt::white, static_cast<int>(size));
    }
    if (m->config.showOverlay) {
        // Counts from 1 for the viewer: keyframe 0 of five reads 1/5.
        const QString counter = QString::number(run.keyframeAt(m->frame) + 1) + u'/'
            + QString::number(run.keyframeCount());
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        const QRectF text = painter.fontMetrics().boundingRect(counter);
        // Leaves 6 units beside the text and 3 above and below it.
        const QRectF badge(8, 8, text.width() + 12, text.height() + 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 153));
        painter.drawRoundedRect(badge, 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, counter);
    }
    if (m->config.showControls) {
        // At least 48 high. The colour grows from nothing at the top to full at 45 percent, so a
        // scrim of 100 is solid from 45 down.
        const double scrim = std::max(m->config.scrimHeight, 48.0);
        const QRectF area(0, height() - scrim, width(), scrim);
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, QColor(0, 0, 0, 0));
        gradient.setColorAt(0.45, playerColor(m->config.scrimColor));
        gradient.setColorAt(1, playerColor(m->config.scrimColor));
        painter.fillRect(area, gradient);
    }
}

} // namespace velmora
