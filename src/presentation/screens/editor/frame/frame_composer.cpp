/*
 * Runs frame mode on the live editor canvas, from saving the editor's state to handing over a
 * framed view with its saved play. Entering stores the view, tool, timeline frame and screen
 * modes, then publishes the composition and canvas size from which the window is computed. While
 * it is on, view changes convert between a frame on the base field and the pan, rotation and zoom
 * of the transform manager. Confirming writes and saves before it leaves; cancelling leaves and
 * puts the old view back. Asynchronous steps hold a weak token to the composer and test it before
 * they touch a member again.
 */
#include "presentation/screens/editor/frame/frame_composer.h"
#include "domain/analytics/analytics_events.h"

#include "presentation/field_editor/tool_settings.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/painting/study_framing.h"
#include "presentation/screens/editor/view_restore.h"
#include "presentation/widgets/editor/editor_style.h"

#include "domain/document/live_document.h"
#include "domain/document/save_status.h"
#include "domain/neighbours/analytics.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/field_configuration.h"
#include "data/services/sharing/strategy_codec.h"

#include "core/platform_errors.h"

#include <cmath>
#include <numbers>

namespace velmora {

// Carries no data: callbacks and coroutines keep a weak_ptr to it, which expires when the composer
// goes.
struct FrameComposer::Alive { };

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

// ---- geometry

QSizeF FrameView::extentOnScreen(const QRectF& rect, double angle)
{
    // Absolute values make the quadrant irrelevant. A 200 x 100 rectangle gives 100 x 200 at a
    // quarter turn and about 212 x 212 at 45 degrees.
    const double c = std::abs(std::cos(angle));
    const double s = std::abs(std::sin(angle));
    return { rect.width() * c + rect.height() * s, rect.width() * s + rect.height() * c };
}

QPointF FrameView::panAfterTurn(QPointF viewCentre, QPointF pan, QPointF pivot, double angle)
{
    // Everything is measured from the view centre. The vector from pivot to pan is turned and
    // added back to the pivot: an angle of 0 returns pan unchanged, and a pivot on the centre
    // simply turns pan itself.
    const QPointF relative = pivot - viewCentre;
    return relative + turned(pan - relative, angle);
}

double FrameView::nextQuarterStop(double degrees)
{
    // The limits lie halfway between stops, so a limit belongs to the upper stop: 44 gives 90, but
    // 45 already counts as 90 and gives 180. Input is expected within [0, 360); any negative value
    // would land in this first case.
    if (degrees < 45)
        return 90;
    if (degrees < 135)
        return 180;
    if (degrees < 225)
        return 270;
    if (degrees < 315)
        return 0;
    return 90;
}

double FrameView::stopDegrees(double radians)
{
    // The same stop a stored view opens at.
    return restoredRotationDegrees(radians);
}

// ---- composer

FrameComposer::FrameComposer(state::ProviderContainer& container, FrameComposerHost& host)
    : m_container(&container)
    , m_host(&host)
    , m_alive(std::make_shared<Alive>())
{
}

FrameComposer::~FrameComposer()
{
    // The token goes first, so a callback that still runs while the subscriptions close finds it
    // expired and returns.
    m_alive.reset();
    m_composeCanvasSubscription.close();
    m_framingPlaybackSubscription.close();
}

bool FrameComposer::stillHere() const
{
    // Reads members, so it cannot detect a destroyed composer by itself. Code resuming after a
    // wait must test its own weak token first and call this only if that is still valid.
    return m_alive && m_host->isMounted();
}

TransformManagerPtr FrameComposer::manager() const
{
    return m_container->read(transformManagerProvider);
}

QSizeF FrameComposer::composeCanvas() const
{
    if (const auto viewport = m_container->read(currentEditorViewportProvider))
        return viewport->size;
    return m_host->screenSize();
}

QSizeF FrameComposer::baseFieldSize() const
{
    // The open document's own configuration comes first. A missing document, a missing key or a
    // configuration that fails to parse falls through to the one the coordinate system holds.
    try {
        const auto map = m_container->notifier(currentStrategyProvider)->documentMap();
        if (map && map->contains("fieldConfiguration"))
            return FrameFits::canvasOf(FieldConfiguration::fromJson((*map)["fieldConfiguration"]));
    } catch (...) {
    }
    return FrameFits::canvasOf(manager()->coordinateSystem()->fieldConfiguration());
}

std::optional<QRectF> FrameComposer::windowFor(QSizeF canvas) const
{
    // There is no window without a composition, so enterFrameMode has to store the composition
    // before it calls showFrame, which would otherwise do nothing.
    if (!m_frameComposition || canvas.isEmpty())
        return std::nullopt;
    return FrameWindow::layout(canvas, m_host->composeInsets(), m_frameComposition->aspectRatio);
}

QMarginsF FrameComposer::composeInsets() const
{
    return m_host->composeInsets();
}

std::optional<QRectF> FrameComposer::window() const
{
    return m_composeCanvasSize ? windowFor(*m_composeCanvasSize) : std::nullopt;
}

void FrameComposer::enterFrameMode(
    FrameComposition composition, std::optional<ViewerFrame> startFrom)
{
    // A second call must not get past this point: it would overwrite the saved editor state with
    // that of frame mode, and leaving could no longer restore it.
    if (m_frameComposition)
        return;
    track(analytics::EditorFeatureUsed(analytics::EditorFeature::frameMode,
        startFrom ? analytics::FeatureDetail::adjust : analytics::FeatureDetail::create));

    // Both modes are remembered and switched off before the canvas is measured below. A size
    // change that arrives later is taken up by onComposeCanvasChanged.
    m_perspectiveBeforeFraming = m_host->perspectiveOn();
    m_fullscreenBeforeFraming = m_host->fullscreenOn();
    if (m_perspectiveBeforeFraming)
        m_host->togglePerspectiveView();
    if (m_fullscreenBeforeFraming)
        m_host->toggleFullscreen();

    const auto tool = m_container->notifier(currentToolProvider);
    m_toolBeforeFraming = m_container->read(currentToolProvider);
    tool->setTool(QStringLiteral("select"));

    m_frameBeforeFraming = m_container->read(frameStoreProvider)->currentFrameIndex();
    const std::weak_ptr<Alive> token = m_alive;
    m_framingPlaybackSubscription = m_container->listen(timelineControllerProvider,
        [this, token](const std::optional<TimelineState>& before, const TimelineState& after) {
            if (token.expired())
                return;
            // Only the step from playing to not playing counts. A first notification without an
            // earlier state, or a change during playback, is no end of a run.
            if (before && before->playbackState() == TimelinePlaybackState::playing
                && after.playbackState() != TimelinePlaybackState::playing)
                onPreviewRunEnded();
        });

    // Copied before showFrame moves the view, since cancelling returns to exactly this state.
    m_transformBeforeFraming = manager()->state();
    const QSizeF canvas = composeCanvas();
    // Composition and canvas size are both set before the host is told, because window() needs the
    // two together and the host may ask for it at once.
    m_frameComposition = std::move(composition);
    m_composeCanvasSize = canvas;
    m_host->framingChanged();

    if (startFrom)
        showFrame(*startFrom, canvas);

    m_composeCanvasSubscription = m_container->listen(currentEditorViewportProvider,
        [this, token](const auto&, const std::optional<EditorViewport>& next) {
            if (!token.expired() && next)
                onComposeCanvasChanged(next->size);
        });

    // Above the composer's action row, clear of it.
    m_host->showSnackAt(
        { m_frameComposition->hint, EditorSnack::Tone::plain, std::chrono::milliseconds(4000) },
        QPoint(16, 88));
}

void FrameComposer::showFrame(const ViewerFrame& frame, QSizeF canvas)
{
    const std::optional<QRectF> target = windowFor(canvas);
    if (!target)
        return;
    // The frame is stored relative to the base field, so the same frame gives a different pan and
    // zoom for each canvas and window.
    const EditorView view = frame.toEditorView(baseFieldSize(), canvas, *target);
    applyEditorView(view.pan, view.rotation, view.zoom);
}

void FrameComposer::applyEditorView(QPointF pan, double rotation, double zoom)
{
    const TransformManagerPtr transform = manager();
    // Takes radians but sets degrees: -pi/2 and 3pi/2 both arrive as 270. The pan is written last,
    // so the requested offset stands whatever the rotation and zoom setters do to it.
    transform->setRotation(FrameView::stopDegrees(rotation), false);
    transform->setZoomLevel(zoom);
    transform->setPanOffset(pan);
}

ViewerFrame FrameComposer::frameInWindow(const QRectF& window, QSizeF canvas) const
{
    // The reverse of showFrame. Both must use the same base size, canvas and window, or reading a
    // frame and showing it again would shift the view.
    const TransformState& view = manager()->state();
    return ViewerFrame::fromEditorView(
        baseFieldSize(), canvas, view.panOffset, window, view.rotationAngle, view.scale);
}

void FrameComposer::onComposeCanvasChanged(QSizeF size)
{
    // Ignored during a commit, whose frame was read against the current canvas, and for an empty
    // or unchanged size.
    if (!m_frameComposition || m_committingFrame || size.isEmpty() || !m_composeCanvasSize
        || *m_composeCanvasSize == size)
        return;
    const QSizeF before = *m_composeCanvasSize;
    const std::optional<QRectF> oldWindow = windowFor(before);
    if (!oldWindow)
        return;
    // The frame is read with the old window and old size before the new size is stored. For a
    // canvas going from 1000 to 800 px wide, reading it afterwards would pair the old pan with the
    // new window and lose the framed piece.
    const ViewerFrame framed = frameInWindow(*oldWindow, before);
    m_composeCanvasSize = size;
    showFrame(framed, size);
    m_host->framingChanged();
}

void FrameComposer::rotateAboutWindow()
{
    const std::optional<QRectF> target = window();
    if (!target || m_committingFrame)
        return;
    const TransformManagerPtr transform = manager();
    const double current = transform->state().rotationAngle;
    // The current angle is first brought to degrees in [0, 360), then moved on by one stop, so
    // repeated presses cycle through 90, 180, 270 and 0.
    const double stop = FrameView::nextQuarterStop(FrameView::stopDegrees(current));
    const QSizeF canvas = *m_composeCanvasSize;
    // Turns about the window's centre, which insets can move off the canvas centre. The last
    // argument is the change in radians: from 0 to 90 it is about 1.571, and from 270 to 0 about
    // -4.712, which is the same turn. The pan is worked out before setRotation, while the state
    // still holds the old view.
    const QPointF pan = FrameView::panAfterTurn(QPointF(canvas.width() / 2, canvas.height() / 2),
        transform->state().panOffset, target->center(), stop / kDegreesPerRadian - current);
    transform->setRotation(stop, false);
    transform->setPanOffset(pan);
}

std::optional<QRectF> FrameComposer::playBounds(const Strategy& strategy) const
{
    // Used when the frame store cannot name the current branch. Errors from decoding are not
    // caught here; fitPlay handles them.
    QString branch = QStringLiteral("main");
    try {
        branch = m_container->read(frameStoreProvider)->currentBranchId();
    } catch (...) {
    }
    std::vector<TimelineFrame> frames;
    for (const FrameData& frame : StrategyCodec::decodeFramesForBranch(strategy, branch)) {
        // Only the frame number and the shared object states are filled in, as input for the
        // content bounds.
        TimelineFrame::Fields fields;
        fields.frameNumber = frame.frameNumber();
        fields.objectStates = frame.sharedObjectStates();
        frames.emplace_back(std::move(fields));
    }
    return StudyFraming::contentBounds(
        frames, strategy.objects(), FrameFits::canvasOf(strategy.fieldConfiguration()));
}

Task<void> FrameComposer::fitPlay()
{
    if (!m_frameComposition || m_committingFrame)
        co_return;
    const std::weak_ptr<Alive> token = m_alive;
    const std::optional<Strategy> play = co_await strategyAsShown();
    // The wait for the save lets other events run, so frame mode may have ended meanwhile. The
    // composition is checked again because the canvas size used below exists only with it.
    if (token.expired() || !stillHere() || !m_frameComposition)
        co_return;
    std::optional<QRectF> bounds;
    if (play) {
        try {
            bounds = playBounds(*play);
        } catch (...) {
        }
    }
    // Reached without a readable play, without content bounds or after an error in working them
    // out: the whole field is shown instead.
    if (!bounds) {
        m_host->zoomFitToScreen();
        co_return;
    }
    const QSizeF base = FrameFits::canvasOf(play->fieldConfiguration());
    // The margin is a tenth of the field's shorter side, added on every side: a 1000 x 600 field
    // grows the bounds by 60 px each way.
    const double grow = 0.1 * std::min(base.width(), base.height());
    const QRectF grown = bounds->adjusted(-grow, -grow, grow, grow);
    const double rotation = manager()->state().rotationAngle;
    // The frame's size is given as it appears on screen, so bounds of 300 x 200 in a view turned
    // by 90 degrees ask for 200 x 300.
    showFrame(ViewerFrame(grown.center(), FrameView::extentOnScreen(grown, rotation), rotation),
        *m_composeCanvasSize);
}

void FrameComposer::fitField()
{
    if (m_frameComposition && !m_committingFrame)
        m_host->zoomFitToScreen();
}

void FrameComposer::togglePreviewPlayback()
{
    if (!m_frameComposition || m_committingFrame)
        return;
    const auto timeline = m_container->notifier(timelineControllerProvider);
    if (m_container->read(timelineControllerProvider).playbackState()
        == TimelinePlaybackState::playing) {
        // Cleared before pause(), whose state change reaches onPreviewRunEnded; with the flag
        // still set, that handler could take the pause for a run to repeat.
        m_previewPlaying = false;
        timeline->pause();
    } else {
        // Set before the start, because startPreviewRun clears it again when the start fails.
        m_previewPlaying = true;
        startPreviewRun();
    }
}

void FrameComposer::startPreviewRun()
{
    try {
        const auto timeline = m_container->notifier(timelineControllerProvider);
        // Each run starts at frame 0; the index is set only when the timeline stands elsewhere.
        if (m_container->read(frameStoreProvider)->currentFrameIndex() != 0)
            timeline->setCurrentFrame(0, false);
        timeline->invalidateCurrentAnimation();
        timeline->play();
    } catch (...) {
        // A preview that cannot start leaves the composer as it was.
        m_previewPlaying = false;
    }
}

void FrameComposer::onPreviewRunEnded()
{
    if (!m_frameComposition || m_committingFrame || !m_previewPlaying)
        return;
    // Only a timeline that has stopped is started again, which makes the preview loop. A paused
    // one stays where it is.
    if (m_container->read(timelineControllerProvider).playbackState()
        != TimelinePlaybackState::stopped)
        return;
    const std::weak_ptr<Alive> token = m_alive;
    // The restart waits until after the frame instead of calling play() from inside the timeline's
    // own notification. By then the user may have paused, confirmed or cancelled, so every
    // condition is tested again.
    Scheduler::current().addPostFrameCallback([this, token] {
        if (token.expired() || !stillHere() || !m_frameComposition || m_committingFrame
            || !m_previewPlaying)
            return;
        if (m_container->read(timelineControllerProvider).playbackState()
            == TimelinePlaybackState::playing)
            return;
        startPreviewRun();
    });
}

void FrameComposer::restoreTimeline()
{
    // The flag is cleared and the subscription closed before pause(), so this pause cannot start
    // another preview run.
    m_previewPlaying = false;
    m_framingPlaybackSubscription.close();
    try {
        const auto timeline = m_container->notifier(timelineControllerProvider);
        timeline->pause();
        if (m_frameBeforeFraming) {
            const int before = *m_frameBeforeFraming;
            // Emptied before the jump, so the frame is restored once. continueFrameMode calls this
            // and then leaveFrameMode calls it again, when only the pause is left to do.
            m_frameBeforeFraming.reset();
            if (before != m_container->read(frameStoreProvider)->currentFrameIndex())
                timeline->setCurrentFrame(before, false);
        }
    } catch (...) {
        m_frameBeforeFraming.reset();
    }
}

Task<void> FrameComposer::continueFrameMode()
{
    const std::optional<QRectF> target = window();
    if (!m_frameComposition || !target || m_committingFrame)
        co_return;
    const std::weak_ptr<Alive> token = m_alive;
    // Set before the host is told, so its controls show as busy. From here the guards in the other
    // commands refuse to turn, fit, preview or cancel until the commit ends.
    m_committingFrame = true;
    m_host->framingChanged();
    // The timeline goes back to its old frame before the save. This and the host call above can
    // run outside code, hence the check that follows.
    restoreTimeline();
    if (token.expired() || !stillHere())
        co_return;

    const QSizeF canvas = *m_composeCanvasSize;
    const QMarginsF chrome = FrameWindow::chromeFor(*target, canvas);
    m_container->notifier(currentEditorViewportProvider)
        ->setChrome({ chrome.left(), chrome.top(), chrome.right(), chrome.bottom() });
    const ViewerFrame composed = frameInWindow(*target, canvas);
    // Read before the new frame is written, since a failed save puts this one back; empty means
    // there was none.
    const std::optional<ViewerFrame> authoredBefore = authoredFrame();
    const bool writes = m_frameComposition->writesViewerFrame;

    std::optional<Strategy> shown;
    std::exception_ptr failure;
    // The save never raises: its failure shows as the error status, which counts as a failed
    // confirmation rather than a frame handed on as saved.
    auto saveFailed = std::make_shared<bool>(false);
    // The handler captures only the shared flag, not this, so it may fire after the composer is
    // gone. The subscription lives in the coroutine and covers the whole wait.
    const auto statusWatch
        = m_container->listen(saveStatusProvider, [saveFailed](const auto&, const SaveState& next) {
              if (next.status == SaveStatus::error)
                  *saveFailed = true;
          });
    try {
        if (writes)
            writeViewerFrame(composed);
        shown = co_await strategyAsShown();
        // Thrown so that a reported save error takes the same path as an exception from writing or
        // saving.
        if (*saveFailed)
            throw StateError(QStringLiteral("The play could not be saved"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (token.expired() || !stillHere())
            co_return;
        // The rollback restores the live document only and ignores its own errors. Frame mode then
        // stays on with the busy flag cleared, so the user can try again.
        if (writes) {
            try {
                writeViewerFrame(authoredBefore);
            } catch (...) {
            }
        }
        m_committingFrame = false;
        m_host->framingChanged();
        m_host->showSnack({ editorText("fieldEditor.viewerFrameSaveFailed"), EditorSnack::Tone::red,
            std::chrono::milliseconds(2000) });
        co_return;
    }
    if (token.expired() || !stillHere())
        co_return;
    // Copied because leaveFrameMode destroys the member, while onComposed is still needed.
    const FrameComposition composition = *m_frameComposition;
    // False keeps the composed view on the canvas instead of going back to the one before framing.
    leaveFrameMode(false);
    m_committingFrame = false;
    m_host->framingChanged();
    // Runs last, with frame mode off, so the callback may start another one. It is skipped when
    // the document gave no readable play.
    if (shown && composition.onComposed)
        composition.onComposed(ComposedFrame { composed, *shown });
}

void FrameComposer::leaveFrameMode(bool restoreView)
{
    restoreTimeline();
    m_composeCanvasSubscription.close();
    // Copied out before the fields are reset. The host is then notified with frame mode already
    // over, and the old view is applied after that.
    const std::optional<TransformState> saved = m_transformBeforeFraming;
    m_frameComposition.reset();
    m_transformBeforeFraming.reset();
    m_composeCanvasSize.reset();
    m_host->framingChanged();

    if (restoreView && saved)
        applyEditorView(saved->panOffset, saved->rotationAngle, saved->scale);
    if (m_toolBeforeFraming) {
        m_container->notifier(currentToolProvider)->setTool(*m_toolBeforeFraming);
        m_toolBeforeFraming.reset();
    }
    // Perspective comes back on either way out, while fullscreen returns only with the old view.
    // The test of the current state keeps a toggle from switching it off.
    if (m_perspectiveBeforeFraming && !m_host->perspectiveOn())
        m_host->togglePerspectiveView();
    if (restoreView && m_fullscreenBeforeFraming && !m_host->fullscreenOn())
        m_host->toggleFullscreen();
    m_perspectiveBeforeFraming = false;
    m_fullscreenBeforeFraming = false;
}

void FrameComposer::cancelFrameMode()
{
    if (!m_frameComposition || m_committingFrame)
        return;
    // Copied first, because leaveFrameMode destroys the composition that owns it.
    const std::function<void()> onCancel = m_frameComposition->onCancel;
    // Drops a pending save of the framing view. Once the old view is back, onViewportChanged arms
    // a new one for it.
    m_host->cancelViewportSave();
    leaveFrameMode(true);
    m_host->onViewportChanged();
    if (onCancel)
        onCancel();
}

// ---- the play and its viewer frame

Task<std::optional<Strategy>> FrameComposer::strategyAsShown()
{
    const std::weak_ptr<Alive> token = m_alive;
    // The immediate save below takes the place of the pending delayed one, which would otherwise
    // still fire later.
    m_host->cancelViewportSave();
    const auto live = m_container->notifier(currentStrategyProvider);
    co_await live->saveImmediately();
    if (token.expired() || !stillHere())
        co_return std::nullopt;
    // Read after the save, so the result reflects the document as it stands then, including edits
    // made during the wait.
    const std::shared_ptr<Json> map = live->documentMap();
    if (!map)
        co_return std::nullopt;
    // A document the reader cannot take is no play to hand on, not a failed save.
    std::optional<Strategy> play;
    try {
        play = Strategy::fromJson(*map);
    } catch (const std::exception&) {
    }
    co_return play;
}

std::optional<ViewerFrame> FrameComposer::authoredFrame() const
{
    // Yields only a frame stored in the metadata and never derives one, unlike frameOf. Missing or
    // malformed metadata counts as no frame.
    try {
        const auto map = m_container->notifier(currentStrategyProvider)->documentMap();
        if (!map || !map->contains("metadata") || !(*map)["metadata"].is_object())
            return std::nullopt;
        return ViewerFrame::authoredFromMetadata(JsonMap((*map)["metadata"]), baseFieldSize());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<ViewerFrame> FrameComposer::frameOf(const Strategy& strategy)
{
    return ViewerFrame::fromMetadata(
        strategy.metadata(), FrameFits::canvasOf(strategy.fieldConfiguration()));
}

void FrameComposer::writeViewerFrame(const std::optional<ViewerFrame>& frame)
{
    // Changes the live document only; callers follow with strategyAsShown to save it. An empty
    // frame clears the stored one.
    const auto live = m_container->notifier(currentStrategyProvider);
    if (frame)
        live->setViewerFrame(frame->toAuthoredMetadata(baseFieldSize()));
    else
        live->setViewerFrame(std::nullopt);
}

void FrameComposer::setViewerFrame()
{
    const std::weak_ptr<Alive> token = m_alive;
    // Opens at the authored frame if there is one, otherwise at the current view. The callback
    // runs after the asynchronous save, hence its own token.
    enterFrameMode(shareComposition([this, token](const ComposedFrame&) {
        if (!token.expired() && stillHere())
            m_host->showSnack({ editorText("fieldEditor.viewerFrameSet"), EditorSnack::Tone::plain,
                std::chrono::milliseconds(2000) });
    }),
        authoredFrame());
}

Task<std::optional<Strategy>> FrameComposer::dropViewerFrame()
{
    // The frame is cleared first, so the save and the returned play no longer contain it.
    writeViewerFrame(std::nullopt);
    co_return co_await strategyAsShown();
}

Task<void> FrameComposer::clearViewerFrame()
{
    const std::weak_ptr<Alive> token = m_alive;
    co_await dropViewerFrame();
    if (!token.expired() && stillHere())
        m_host->showSnack({ editorText("fieldEditor.viewerFrameCleared"), EditorSnack::Tone::plain,
            std::chrono::milliseconds(2000) });
}

} // namespace velmora
