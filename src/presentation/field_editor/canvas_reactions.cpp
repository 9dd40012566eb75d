// What the canvas follows around it: the open play, playback, the keyframe shown, the end of a
// keyframe load, the selection and the tool; the initial zoom, wheel zoom and the frame-time
// monitor.

#include "presentation/field_editor/canvas_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/field_renderer_value.h"
#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"

#include "activities/core/field_renderer_base.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_viewport.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/providers/timeline/timeline_providers.h"

#include "core/async/microtask_queue.h"
#include "core/errors/editor_exceptions.h"
#include "core/errors/error_handler.h"
#include "core/state/provider_container.h"

#include <cmath>
#include <numeric>

namespace velmora {

namespace {

// Keeps the canvas in step with the state around it. attach subscribes to the play, playback,
// frame store, frame loading, selection and tool, and detach ends those subscriptions. During
// playback a ticker puts animated states into m_animatedStates and asks for a repaint; otherwise a
// change of frame loads the stored states. Work put off to a microtask or to the end of a frame
// first checks m_alive, as the widget state may be gone by then. Recorded frame times are examined
// once a second and also set the rendering quality.
std::optional<std::string> playIdOf(const state::AsyncValue<std::shared_ptr<Json>>& value)
{
    const auto& held = value.value();
    // No value yet, a null pointer and JSON that is not an object all count as no play.
    if (!held || !*held || !(*held)->is_object())
        return std::nullopt;
    const Json& id = (**held)["id"];
    return id.is_string() ? std::optional(id.get<std::string>()) : std::nullopt;
}

// The list must not be empty, or this divides zero by zero; both callers return early in that
// case. For 10, 20 and 30 the result is 20.
double averageOf(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

} // namespace

void FieldEditorWidgetState::attach()
{
    // A second call while attached does nothing, so no listener is registered twice. detach
    // empties the list, after which attach works again.
    if (!m_reactions.empty())
        return;
    const std::weak_ptr<bool> alive = m_alive;
    // The subscriptions differ in type, so each is wrapped in a closure that closes it. The shared
    // pointer keeps that closure copyable even if the subscription can just be moved.
    const auto keep = [this](auto subscription) {
        auto held = std::make_shared<decltype(subscription)>(std::move(subscription));
        m_reactions.push_back([held] { held->close(); });
    };
    // 1: another play.
    keep(m_container.listen(
        currentStrategyProvider, [this, alive](const auto& previous, const auto& next) {
            const auto nextId = playIdOf(next);
            // Goes on when the id differs from the previous one. A new value of the same play, or
            // one without an id, is ignored.
            if (!nextId || (previous && playIdOf(*previous) == nextId))
                return;
            if (const auto p = play())
                m_jerseys.restoreFrom(*p);
            scheduleMicrotask([this, alive] {
                if (alive.expired())
                    return;
                // A failed synchronisation is swallowed here so that onReady is still called.
                try {
                    syncMagnetismController();
                } catch (...) {
                }
                if (m_inputs.onReady)
                    m_inputs.onReady();
            });
        }));
    // 2: playback.
    keep(m_container.listen(
        timelineControllerProvider, [this](const auto& previous, const auto& next) {
            // The timeline also notifies about changes that leave the playback state alone; acting
            // on those would restart the ticker in the middle of playback.
            if (previous && previous->playbackState() == next.playbackState())
                return;
            playbackStateChanged(next.playbackState());
        }));
    // 3: the keyframe shown.
    const auto store = frameStore();
    // Set before listening, so the first notification is compared with the frame already shown.
    m.lastSeenFrameIndex = store->currentFrameIndex();
    m.lastSeenBranchId = store->currentBranchId();
    auto storeListener
        = std::make_shared<Subscription>(store->addListener([this] { frameStoreChanged(); }));
    // Assigning an empty Subscription lets go of the held one, which ends the listening when
    // detach runs this closure.
    m_reactions.push_back([storeListener] { *storeListener = Subscription(); });
    // 4: a keyframe load ended: the links are synchronised afresh.
    keep(m_container.listen(
        frameLoadingStateProvider, [this, alive](const auto& previous, bool next) {
            // Passes just the step from loading to not loading; the start of a load and a first
            // value without a predecessor are ignored.
            if (!previous || !*previous || next)
                return;
            scheduleMicrotask([this, alive] {
                if (alive.expired())
                    return;
                // The memory of the last synchronised frame is cleared first, so the same frame
                // does not pass for one already done. The field bounds are pushed before the links
                // are worked out.
                m.lastSyncedFrameIndex.reset();
                m.lastSyncedBranchId.reset();
                try {
                    pushFieldBounds();
                    syncMagnetismController();
                } catch (...) {
                }
            });
        }));
    // 5: the selection moves the quick-properties button.
    const auto selectionComponent = selection();
    auto selectionListener = std::make_shared<Subscription>(
        selectionComponent->addListener([this] { selectionChanged(); }));
    m_reactions.push_back([selectionListener] { *selectionListener = Subscription(); });
    // 6: the tool.
    keep(m_container.listen(currentToolProvider, [this](const auto& previous, const QString& next) {
        toolChanged(previous.value_or(QString()), next);
    }));
    // The frame-time analysis, once a second while the canvas exists.
    m_performanceTimer = Scheduler::current().periodic(
        std::chrono::milliseconds(1000), [this] { analyseFrameTimes(); });
    // The play already open counts as loaded, after the current step.
    scheduleMicrotask([this, alive] {
        if (!alive.expired() && play())
            playLoaded();
    });
}

// Ends the subscriptions before the ticker, so no reaction can start playback again in between. It
// can be called twice: the second time finds an empty list and no active ticker.
void FieldEditorWidgetState::detach()
{
    for (auto& close : m_reactions)
        close();
    m_reactions.clear();
    m_performanceTimer.cancel();
    // An active ticker means playbackStateChanged marked the document as in interaction, so that
    // mark is taken back here.
    if (m_playbackTicker.isActive()) {
        m_playbackTicker.cancel();
        if (const auto doc = document())
            doc->setInteractionIdle();
    }
    m_animatedStates->setValue(nullptr);
}

// Starts the ticker when playback begins; in every other state it stops the ticker and removes the
// animated states.
void FieldEditorWidgetState::playbackStateChanged(TimelinePlaybackState next)
{
    if (next == TimelinePlaybackState::playing) {
        document()->setInteractionActive();
        // Cancels a ticker that may still run, so two never feed the canvas at once.
        m_playbackTicker.cancel();
        // The ticker only refreshes the animated states; nothing is rebuilt per frame.
        m_playbackTicker = Scheduler::current().startTicker([this](std::chrono::microseconds) {
            const auto states = m_container.notifier(timelineControllerProvider)
                                    ->getCurrentAnimatedObjectStates();
            showPlaybackTick(states ? std::make_shared<const ObjectStateMap>(*states) : nullptr);
        });
        return;
    }
    // Asked before cancel, because a cancelled ticker is no longer active and the document would
    // stay marked as in interaction.
    const bool wasPlaying = m_playbackTicker.isActive();
    m_playbackTicker.cancel();
    m_animatedStates->setValue(nullptr);
    if (wasPlaying)
        document()->setInteractionIdle();
    // While playing, frameStoreChanged does not load frames, so on pause the object states may
    // belong to an earlier one and are loaded now.
    if (next == TimelinePlaybackState::paused)
        loadFrameData(frameStore()->currentFrameIndex());
    if (m_onRepaint)
        m_onRepaint();
}

// Publishes the tick's states, then works out which part of the canvas they changed. An empty
// change stands for the whole canvas.
void FieldEditorWidgetState::showPlaybackTick(AnimatedObjectStates::Value next)
{
    // Taken before setValue replaces it, as the comparison below needs both the old and the new
    // states.
    const AnimatedObjectStates::Value shown = m_animatedStates->value();
    m_animatedStates->setValue(next);
    std::optional<QRectF> change;
    // Only what the tick moved is repainted: over the field that leaves the chrome above the
    // canvas alone. The first tick replaces the frame's own states: all of it.
    if (m_onPlaybackRepaint && shown && next) {
        try {
            const QSizeF area = renderCanvasSize();
            // The memo is created once and handed to each later tick, so the painter can reuse
            // what it holds.
            if (!m_playbackReaches)
                m_playbackReaches = std::make_shared<PlaybackReachMemo>();
            change = FieldCanvasPainter(playbackChangeInputs())
                         .playbackChange(*shown, *next, area, m_playbackReaches.get());
            // The painter's rectangle is relative to the render area, which sits in the middle of
            // the canvas. With a canvas of 1000 by 700 and an area of 800 by 600 it moves by 100
            // and 50.
            if (change && !change->isNull())
                change->translate((m.canvasSize.width() - area.width()) / 2,
                    (m.canvasSize.height() - area.height()) / 2);
        } catch (...) {
            // If the measuring fails, the whole canvas is repainted instead of a wrong part.
            change.reset();
        }
    }
    if (m_onPlaybackRepaint)
        m_onPlaybackRepaint(change);
    else if (m_onRepaint)
        m_onRepaint();
}

void FieldEditorWidgetState::frameStoreChanged()
{
    try {
        const auto store = frameStore();
        const int index = store->currentFrameIndex();
        const QString branch = store->currentBranchId();
        // The new index is stored before the comparison, so a later notification for the same
        // frame returns early.
        const auto previousIndex = std::exchange(m.lastSeenFrameIndex, index);
        std::exchange(m.lastSeenBranchId, branch);
        if (previousIndex == index)
            return;
        const bool playing = m_container.read(timelineControllerProvider).playbackState()
            == TimelinePlaybackState::playing;
        // During playback the animated states drive the canvas, and loading each stored frame
        // would work against them.
        if (!playing)
            loadFrameData(index);
        // The object may stand elsewhere in the new frame, so its button is placed again, after
        // the load above. If the selection is no longer exactly this object, the button goes away.
        if (m.quickFabObjectId) {
            const std::vector<QString> selected = selection()->selectedObjectIds();
            if (selected.size() == 1 && selected.front() == *m.quickFabObjectId) {
                if (const auto placement = calculateFABPosition(*m.quickFabObjectId)) {
                    m.quickFabPosition = placement->first;
                    m.quickFabCorner = placement->second;
                }
            } else {
                m.quickFabObjectId.reset();
            }
        }
    } catch (...) {
    }
}

void FieldEditorWidgetState::loadFrameData(int index)
{
    try {
        const auto store = frameStore();
        const FrameList frames = store->getResolvedFrames(store->currentBranchId());
        const auto frame = frames.at(index);
        // An index without a frame changes nothing: the states shown so far stay.
        if (!frame)
            return;
        const auto states = objectStates();
        states->setCurrentFrame(index);
        states->loadStoredFrame(index, frame->objectStates());
        if (m_onRepaint)
            m_onRepaint();
    } catch (...) {
    }
}

void FieldEditorWidgetState::selectionChanged()
{
    // Just an open button is moved or closed here; selecting something does not open one.
    if (!m.quickFabObjectId && !m.quickFabGroupIds)
        return;
    const std::vector<QString> selected = selection()->selectedObjectIds();
    if (selected.empty()) {
        m.quickFabObjectId.reset();
        m.quickFabGroupIds.reset();
        return;
    }
    if (selected.size() == 1) {
        m.quickFabGroupIds.reset();
        // The same object is still selected, so the button keeps its place.
        if (m.quickFabObjectId == selected.front())
            return;
        m.quickFabObjectId = selected.front();
        if (const auto placement = calculateFABPosition(selected.front())) {
            m.quickFabPosition = placement->first;
            m.quickFabCorner = placement->second;
        }
        return;
    }
    OrderedSet<QString> ids;
    for (const QString& id : selected)
        ids.insert(id);
    // Noted before the reset below. Going from one object to several needs a new placement, while
    // an unchanged group keeps the one it has.
    const bool hadSingle = m.quickFabObjectId.has_value();
    m.quickFabObjectId.reset();
    if (!hadSingle && m.quickFabGroupIds && *m.quickFabGroupIds == ids)
        return;
    const auto placement = calculateGroupFABPosition(ids);
    // A group that cannot be placed loses its button.
    if (!placement) {
        m.quickFabGroupIds.reset();
        return;
    }
    m.quickFabGroupIds = ids;
    m.quickFabPosition = placement->first;
    m.quickFabCorner = placement->second;
}

// ---- viewport

QSizeF FieldEditorWidgetState::renderCanvasSize() const
{
    // Without a renderer, or if reading it fails, the plain field size stands in, so callers get a
    // size either way.
    try {
        if (const auto renderer = m_container.read(editorFieldRendererProvider))
            return renderer->renderer()->getRenderCanvasSize();
    } catch (...) {
    }
    return fieldSizePixels();
}

// Fits the field into the view once per field size, unless the view was restored or zoomed before.
// It may be called on each build: initialZoomApplied and the remembered canvas size make repeated
// calls return early.
void FieldEditorWidgetState::setInitialZoomForFixedScale(QSizeF viewSize, QSizeF canvasSize)
{
    const auto manager = transform();
    const double z = manager->state().scale;
    // A restored or already zoomed view counts as fitted. The canvas size is remembered too, or
    // the next call would take the field for a new one.
    if ((manager->isViewportRestored() || z != 1.0) && !m.initialZoomApplied) {
        m.initialZoomApplied = true;
        m.lastFixedScaleCanvasSize = canvasSize;
        return;
    }
    if (!m.lastFixedScaleCanvasSize || *m.lastFixedScaleCanvasSize != canvasSize) {
        m.lastFixedScaleCanvasSize = canvasSize;
        // A zoom the user already changed stays; a new field only refits an untouched view.
        if (std::abs(z - 1.0) >= 0.01) {
            m.initialZoomApplied = true;
            return;
        }
        m.initialZoomApplied = false;
    }
    // These cases return without setting initialZoomApplied, so a later call can still fit the
    // view. The check for an empty canvas also prevents a division by zero.
    if (m.initialZoomApplied || !m_inputs.activityId || canvasSize.isEmpty())
        return;
    // The tighter side decides, and a tenth is left as margin. A field of 2000 by 1000 in a view
    // of 1000 by 800 gives 0.9 * min(0.5, 0.8) = 0.45.
    const double target = 0.9
        * std::min(viewSize.width() / canvasSize.width(), viewSize.height() / canvasSize.height());
    // Set before the callback runs, so builds in the meantime do not queue a second fit.
    m.initialZoomApplied = true;
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive, target] {
        if (alive.expired())
            return;
        try {
            const auto manager = transform();
            const double now = manager->state().scale;
            // The view may have changed since the callback was queued, so it is checked again.
            // With a target of 0.45, a zoom of 0.7 is left alone, while 1.0 is still fitted.
            if (manager->isViewportRestored()
                || (std::abs(now - 1.0) > 0.01 && std::abs(now - target) > 0.01))
                return;
            manager->setZoomLevel(target, QPointF());
            // The first fit counts as a chosen view: a viewport controller built after it (the
            // editor builds its own once loaded) must not put the view back to zoom 1.
            manager->markViewportRestored();
            m_container.notifier(transformStateProvider)->updateTransform(manager->state());
            if (m_onRepaint)
                m_onRepaint();
        } catch (...) {
        }
    });
}

void FieldEditorWidgetState::handlePointerSignal(QPointF position, double dy)
{
    try {
        const auto viewport = m_container.read(viewportControllerProvider);
        if (viewport->isViewLocked() || dy == 0.0)
            return;
        // Just the sign of dy counts, not its size. One step down and one up give 0.9 * 1.1 =
        // 0.99, not exactly 1.
        const double factor = dy > 0 ? 0.9 : 1.1;
        // The zoom takes its focal point relative to the canvas centre: on an 800 by 600 canvas
        // the pointer at (500, 300) becomes (100, 0).
        const QPointF focal
            = position - QPointF(m.canvasSize.width() / 2, m.canvasSize.height() / 2);
        const double before = transform()->state().scale;
        m_container.notifier(viewportControllerProvider)->zoom(focal, factor);
        m_container.notifier(transformStateProvider)->updateTransform(transform()->state());
        // Compared with the scale from before, so a wheel step that leaves the zoom unchanged does
        // not count as zoomed.
        if (transform()->state().scale != before)
            ports().autoAdvance(QStringLiteral("viewportZoomed"));
    } catch (...) {
        handleError(std::current_exception());
    }
}

// The size is remembered at once but published after the frame, so repeated builds with the same
// size queue nothing more.
void FieldEditorWidgetState::publishViewportSize(QSizeF size)
{
    if (m.publishedViewportSize == size)
        return;
    m.publishedViewportSize = size;
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive, size] {
        if (alive.expired())
            return;
        try {
            m_container.notifier(currentEditorViewportProvider)->setSize(size);
        } catch (...) {
        }
    });
}

// ---- frame times

void FieldEditorWidgetState::recordFrameTime(double milliseconds)
{
    m.frameTimesMs.push_back(milliseconds);
}

// Looks at the times gathered since the last run and then starts over. Times of 12, 18 and 21
// average 17 and are reported.
void FieldEditorWidgetState::analyseFrameTimes()
{
    if (m.frameTimesMs.empty())
        return;
    const double average = averageOf(m.frameTimesMs);
    if (average > 16.0) {
        try {
            // Thrown and caught on the spot, because the error handler takes an exception pointer
            // and current_exception supplies one inside a catch.
            throw editor::PerformanceException(
                editor::PerformanceException::frameTimeMessage(average));
        } catch (...) {
            ErrorHandler::handleError(std::current_exception());
        }
    }
    // Keeps the list from growing without end. Until the next time is recorded, getPerformanceMode
    // finds it empty and answers high.
    m.frameTimesMs.clear();
}

// The limits themselves belong to the better level: an average of 16 is high, 17 and 20 are
// medium, 21 is low.
RenderingQuality FieldEditorWidgetState::getPerformanceMode() const
{
    if (m.frameTimesMs.empty())
        return RenderingQuality::high;
    const double average = averageOf(m.frameTimesMs);
    if (average > 20.0)
        return RenderingQuality::low;
    if (average > 16.0)
        return RenderingQuality::medium;
    return RenderingQuality::high;
}

} // namespace velmora
