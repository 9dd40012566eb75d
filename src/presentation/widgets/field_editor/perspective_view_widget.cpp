/*
 * Draws the play as seen by one player and turns mouse, wheel and touch input into changes of the
 * view state. build() reads the watched providers and derives the object list, the camera and the
 * painter from them; paintEvent() just draws what the last build left. The gesture handlers leave
 * the camera alone: they write through notifier() to perspectiveViewProvider, which build()
 * watches. While the timeline plays, a periodic timer rebuilds on each tick so that sampled
 * positions reach the screen. Work that is put off until later must not outlive the widget, so it
 * is either cancelled in the destructor or guarded by m_alive.
 */
#include "presentation/widgets/field_editor/perspective_view_widget.h"

#include "presentation/field_editor/live_document.h"

#include "domain/document/live_document.h"
#include "presentation/painters/perspective/perspective_view_painter.h"
#include "presentation/painting/field_measurement.h"
#include "presentation/widgets/wheel_delta.h"

#include "domain/editor/object_state_manager.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"

#include "core/json.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace velmora {

namespace PerspectiveViewGestures {

std::pair<double, double> lookChangeForDrag(double fov, double dx, double dy)
{
    // The field of view is in radians, and scaling by it makes a narrow view turn more slowly
    // under the same drag. At pi/2, k is 1 and a drag of (100, 100) gives yaw -0.5 and pitch 0.3;
    // at pi/4 both are halved.
    const double k = fov / (std::numbers::pi / 2);
    return { -0.005 * k * dx, 0.003 * k * dy };
}

double fovForScroll(double fov, double dy)
{
    // The second factor is 1 / 1.05, so a step down followed by a step up returns to the same
    // field of view, apart from rounding.
    return dy > 0 ? fov * 1.05 : fov * 0.9523809523809523;
}

double fovForPinch(double startFov, double scale)
{
    // `scale` is measured against the start of the pinch, not the previous event, so updates do
    // not compound: from 1.2, a scale of 1.5 gives 0.8 however many events led there.
    return startFov / scale;
}

PerspectiveCamera cameraFor(const PerspectiveViewState& view, const QString& viewpointId,
    const ObjectState& viewpoint, const FieldConfiguration& configuration)
{
    PerspectiveCamera camera;
    camera.eyePosition = viewpoint.position();
    camera.yaw = viewpoint.rotation();
    camera.fov = view.fov;
    camera.lookOffsetYaw = view.lookOffsetYaw;
    camera.lookOffsetPitch = view.lookOffsetPitch;
    camera.viewpointPlayerId = viewpointId;
    camera.eyeHeight = PerspectiveCamera::eyeHeightFor(viewpoint.customProperties());
    // The canvas width is in pixels and has to be divided to get metres: 1000 px at 10 px per
    // metre makes one x unit 100 m. The y factor takes the field's width as it stands.
    camera.metersPerUnitX = configuration.baseCanvasWidth() / configuration.pixelsPerMeter();
    camera.metersPerUnitY = configuration.width();
    return camera;
}

std::optional<QString> playerAtTap(QPointF tap, QSizeF size, const PerspectiveCamera& camera,
    const std::vector<StrategyObject>& objects,
    const std::function<std::optional<ObjectState>(const QString&)>& stateOf)
{
    // Nothing can be projected into an empty view, so no tap hits there.
    if (size.isEmpty())
        return std::nullopt;
    std::optional<QString> best;
    double bestDistance = 0;
    for (const StrategyObject& object : objects) {
        // The viewpoint player is passed over because the camera stands at that player's own
        // position.
        if (object.type() != StrategyObjectType::player || object.id() == camera.viewpointPlayerId)
            continue;
        const auto state = stateOf(object.id());
        if (!state)
            continue;
        const auto projected = camera.projectToScreen(state->position(), size);
        if (!projected || !projected->isVisible)
            continue;
        const double distance = QLineF(tap, projected->screen).length();
        // The floor of 24 px keeps distant, small players easy to hit; the scaled radius takes
        // over above scale 1.6, for example 30 px at scale 2. The strict comparison with
        // bestDistance leaves an equally near later player behind.
        if (distance < std::max(24.0, 15 * projected->scale)
            && (!best || distance < bestDistance)) {
            best = object.id();
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace PerspectiveViewGestures

namespace {

// How far, in logical pixels, a press may wander before it counts as a drag instead of a tap.
constexpr double tapSlop = 8.0;

} // namespace

PerspectiveViewWidget::PerspectiveViewWidget(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    // Without this attribute Qt does not deliver touch events to event(), and pinches would go
    // unseen.
    setAttribute(Qt::WA_AcceptTouchEvents);
    listen(timelineControllerProvider,
        [this](const std::optional<TimelineState>&, const TimelineState& next) {
            playbackChanged(next.playbackState() == TimelinePlaybackState::playing);
        });
    build();
}

PerspectiveViewWidget::~PerspectiveViewWidget()
{
    // Both timer callbacks capture a bare `this`, so they must be stopped here. The callbacks
    // without a handle test m_alive instead, which expires with the widget.
    m_playbackTimer.cancel();
    m_pendingTap.cancel();
}

std::shared_ptr<PerspectiveViewNotifier> PerspectiveViewWidget::notifier() const
{
    return container().notifier(perspectiveViewProvider);
}

void PerspectiveViewWidget::playbackChanged(bool playing)
{
    // The old timer is stopped first, whatever the new state, so repeated reports of playing never
    // leave two timers running.
    m_playbackTimer.cancel();
    m_playbackTimer = {};
    if (playing)
        m_playbackTimer
            = Scheduler::current().periodic(Scheduler::tickInterval, [this] { rebuild(); });
}

void PerspectiveViewWidget::rebuild()
{
    build();
    update();
}

void PerspectiveViewWidget::build()
{
    // Watches are collected anew on each build. The results of the last build are cleared before
    // any early return, so a build that stops halfway leaves an empty view: nothing is painted and
    // taps find no camera.
    clearWatches();
    m_painter.reset();
    m_camera.reset();
    m_objects.clear();
    const PerspectiveViewState view = watch(perspectiveViewProvider);
    const auto live = watch(currentStrategyProvider);
    const LiveDocument document = live.value() ? LiveDocument(*live.value()) : nullptr;
    const TimelineState timeline = watch(timelineControllerProvider);
    // Watched for its changes alone; the value is not used here.
    watch(currentTimelineFrameProvider);
    const auto states = watch(objectStateManagerProvider);
    // Builds are frequent, so the listener is replaced just when the manager itself changes.
    // Holding the manager in m_listenedStates also keeps its address from being reused, which the
    // pointer comparison relies on.
    if (states != m_listenedStates) {
        m_listenedStates = states;
        std::weak_ptr<bool> alive = m_alive;
        m_statesListener = states ? states->addListener([this, alive] {
            // Rebuilt after the change that is being made, not in its middle.
            Scheduler::current().singleShot(Scheduler::Milliseconds { 0 }, [this, alive] {
                if (!alive.expired())
                    rebuild();
            });
        })
                                  : Subscription();
    }
    m_isPlaying = timeline.playbackState() == TimelinePlaybackState::playing;
    // All watches stand above this return, so an empty view still learns when a viewpoint or a
    // play turns up.
    if (!view.viewpointPlayerId || !document || !document->is_object())
        return;

    const Json& play = *document;
    std::optional<QString> activityId;
    if (auto it = play.find("activityId"); it != play.end() && it->is_string())
        activityId = QString::fromStdString(it->get<std::string>());
    std::shared_ptr<const Activity> activity
        = activityId ? ActivityRegistry::instance().tryGet(*activityId) : nullptr;
    // A missing, non-text or unknown activity id falls back to rugby; should that be unregistered
    // too, the view goes on without an activity.
    if (!activity)
        activity = ActivityRegistry::instance().tryGet(u"rugby");
    FieldConfiguration configuration;
    // A missing or null configuration takes the activity's default, and so does one that fails to
    // parse. Without an activity the default-constructed configuration stays.
    try {
        if (auto it = play.find("fieldConfiguration"); it != play.end() && !it->is_null())
            configuration = FieldConfiguration::fromJson(*it);
        else if (activity)
            configuration = activity->createDefaultFieldConfiguration();
    } catch (const std::exception&) {
        if (activity)
            configuration = activity->createDefaultFieldConfiguration();
    }
    if (auto it = play.find("objects"); it != play.end() && it->is_object()) {
        for (const auto& [id, value] : it->items()) {
            try {
                m_objects.push_back(StrategyObject::fromJson(value));
            } catch (const std::exception&) {
                // An object that does not read is left out of the view.
            }
        }
    }

    std::shared_ptr<const ObjectStateMap> animated;
    if (m_isPlaying)
        if (auto sampled
            = container().notifier(timelineControllerProvider)->getCurrentAnimatedObjectStates())
            animated = std::make_shared<const ObjectStateMap>(std::move(*sampled));
    // The sampled state wins during playback; the manager's stored state serves when nothing is
    // sampled or the sample lacks this player.
    const QString viewpointId = *view.viewpointPlayerId;
    std::optional<ObjectState> viewpoint;
    if (animated)
        if (const ObjectState* state = animated->find(viewpointId))
            viewpoint = *state;
    if (!viewpoint && states)
        viewpoint = states->getObjectState(viewpointId);
    if (!viewpoint) {
        // The viewpoint is gone from the frame: back to the field canvas once this frame is drawn.
        if (!m_disablePending) {
            // Several builds may run before the frame ends; the flag lets them queue a single
            // callback. Disabling is put off because it would change the provider this build has
            // just read.
            m_disablePending = true;
            std::weak_ptr<bool> alive = m_alive;
            Scheduler::current().addPostFrameCallback([this, alive] {
                if (alive.expired())
                    return;
                m_disablePending = false;
                notifier()->disable();
            });
        }
        return;
    }
    m_camera = PerspectiveViewGestures::cameraFor(view, viewpointId, *viewpoint, configuration);
    // The scene is kept while the sport and field stay the same, so the painter can keep the
    // field's pixels between frames.
    if (!activity) {
        m_scene.reset();
    } else if (!m_scene || m_sceneActivity != activity || !(m_sceneField == configuration)) {
        // The activity and field that the scene was made from are stored beside it below; they are
        // the key for the next build's comparison and must change together with it.
        m_scene = std::make_shared<const Perspective3DScene>(
            activity->createPerspective3DScene(configuration));
        m_sceneActivity = activity;
        m_sceneField = configuration;
    }
    const std::shared_ptr<const Perspective3DScene> scene = m_scene;
    // The lambda holds its own share of the manager, so it stays valid as long as the painter
    // keeps it. It answers with a map of one entry, or an empty map for an unknown id.
    auto lookup = [states](const QString& id) {
        ObjectStateMap one;
        if (states)
            if (auto state = states->getObjectState(id))
                one.set(id, *state);
        return one;
    };
    m_painter = std::make_unique<PerspectiveViewPainter>(
        *m_camera, m_objects, animated, lookup, scene, activity);
}

void PerspectiveViewWidget::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter->paint(painter, size());
}

void PerspectiveViewWidget::resizeEvent(QResizeEvent*)
{
    // A repaint is enough: the camera does not depend on the widget's size, which the painter
    // receives at each paint.
    update();
}

void PerspectiveViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPosition = event->position();
    // Both positions start at the press; the first measures the tap slop, the second the step
    // between moves.
    m_lastDragPosition = event->position();
    m_dragged = false;
    m_pinchStartFov = container().read(perspectiveViewProvider).fov;
}

void PerspectiveViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_lastDragPosition)
        return;
    const QPointF delta = event->position() - *m_lastDragPosition;
    // The last position is not advanced within the slop, so no movement is lost: after moves to 5
    // px and then 9 px from the press, the first drag step is the full 9 px. Once m_dragged is
    // set, coming back near the press does not end the drag.
    if (!m_dragged && QLineF(*m_pressPosition, event->position()).length() < tapSlop)
        return;
    m_dragged = true;
    m_lastDragPosition = event->position();
    const auto [yaw, pitch] = PerspectiveViewGestures::lookChangeForDrag(
        container().read(perspectiveViewProvider).fov, delta.x(), delta.y());
    notifier()->adjustLookOffset(yaw, pitch);
}

void PerspectiveViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressPosition)
        return;
    // The release that ends a double click is not a tap, or it would switch players right after
    // the look was reset.
    const bool isTap = !m_dragged && !m_doubleClicked;
    m_pressPosition.reset();
    m_lastDragPosition.reset();
    m_pinchStartFov.reset();
    m_doubleClicked = false;
    if (!isTap || m_isPlaying)
        return;
    // A tap waits out the double-click interval: the first tap of a double tap must not move
    // the view into another player's eyes before the second one resets the look.
    runPendingTap();
    // A tap still waiting at this point was not joined into a double click, for example because
    // the two lay too far apart, so it has been carried out above before its position is
    // overwritten.
    m_pendingTapPosition = event->position();
    m_pendingTap = Scheduler::current().singleShot(
        Scheduler::Milliseconds { QGuiApplication::styleHints()->mouseDoubleClickInterval() },
        [this] { runPendingTap(); });
}

void PerspectiveViewWidget::runPendingTap()
{
    // The position is taken out before it is used, so a waiting tap is handled at most once.
    const std::optional<QPointF> position = std::exchange(m_pendingTapPosition, std::nullopt);
    m_pendingTap.cancel();
    m_pendingTap = {};
    // Playback may have begun during the wait, so it is tested again here.
    if (position && !m_isPlaying)
        handleTapToSwitch(*position);
}

void PerspectiveViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends this event in place of the second press. The press position is therefore set here,
    // so that the following release passes its check and clears the flag; m_lastDragPosition stays
    // empty, so moving before that release does not turn the view.
    m_doubleClicked = true;
    m_pressPosition = event->position();
    m_pendingTap.cancel();
    m_pendingTap = {};
    m_pendingTapPosition.reset();
    notifier()->resetLookOffset();
}

void PerspectiveViewWidget::wheelEvent(QWheelEvent* event)
{
    const double fov = container().read(perspectiveViewProvider).fov;
    notifier()->setFov(PerspectiveViewGestures::fovForScroll(fov, wheelDelta(*event).y()));
    event->accept();
}

bool PerspectiveViewWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const auto& points = touch->points();
        const bool ends = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
        if (ends) {
            m_pinchStartDistance.reset();
            m_pinchStartFov.reset();
        }
        // One finger reaches the mouse handlers as the toolkit's synthesised mouse drag.
        if (ends || points.size() < 2)
            return HolderWidget::event(event);
        const double distance = QLineF(points[0].position(), points[1].position()).length();
        // The first event with two fingers records the reference distance and field of view; later
        // ones scale against it. Fingers going from 100 px to 150 px apart turn 1.2 into 0.8. A
        // reference distance of zero is ignored, as it cannot be divided by.
        if (!m_pinchStartDistance) {
            m_pinchStartDistance = distance;
            m_pinchStartFov = container().read(perspectiveViewProvider).fov;
        } else if (*m_pinchStartDistance > 0) {
            const double start
                = m_pinchStartFov.value_or(container().read(perspectiveViewProvider).fov);
            notifier()->setFov(
                PerspectiveViewGestures::fovForPinch(start, distance / *m_pinchStartDistance));
        }
        event->accept();
        return true;
    }
    default:
        return HolderWidget::event(event);
    }
}

void PerspectiveViewWidget::handleTapToSwitch(QPointF position)
{
    if (!m_camera || size().isEmpty())
        return;
    const auto animated = m_isPlaying
        ? container().notifier(timelineControllerProvider)->getCurrentAnimatedObjectStates()
        : std::nullopt;
    const auto states = container().read(objectStateManagerProvider);
    // The tap is tested against the camera and objects of the last build. A tap that hits nobody
    // leaves the viewpoint as it is.
    const auto id = PerspectiveViewGestures::playerAtTap(position, size(), *m_camera, m_objects,
        [&](const QString& objectId) -> std::optional<ObjectState> {
            if (animated)
                if (const ObjectState* state = animated->find(objectId))
                    return *state;
            return states ? states->getObjectState(objectId) : std::nullopt;
        });
    if (id)
        notifier()->setViewpointPlayer(id);
}

} // namespace velmora
