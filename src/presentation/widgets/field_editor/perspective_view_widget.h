#pragma once

#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/painters/perspective/perspective_camera.h"
#include "presentation/widgets/holder_widget.h"

#include "data/models/field_configuration.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include "core/async/scheduler.h"
#include "core/subscription.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class Activity;
class ObjectStateManagerComponent;
class PerspectiveViewPainter;
struct Perspective3DScene;

// The first-person view's gestures and camera, apart from the widget so that they are checked
// without a window.
namespace PerspectiveViewGestures {

// The look change of a one-finger or mouse drag of (dx, dy) logical pixels: yaw -0.005 k dx and
// pitch 0.003 k dy, with k = fov / 90 degrees.
std::pair<double, double> lookChangeForDrag(double fov, double dx, double dy);
// One wheel step: scrolling down (dy > 0) widens the view by 5 %, any other scroll narrows it.
double fovForScroll(double fov, double dy);
// Spreading the fingers (scale above 1) narrows the view.
double fovForPinch(double startFov, double scale);
// The camera in the eyes of the viewpoint state.
PerspectiveCamera cameraFor(const PerspectiveViewState& view, const QString& viewpointId,
    const ObjectState& viewpoint, const FieldConfiguration& configuration);
// The player under a tap: the nearest visible player other than the viewpoint whose projected
// foot lies within max(24, 15 x its scale) px; the earlier in document order on a tie.
std::optional<QString> playerAtTap(QPointF tap, QSizeF size, const PerspectiveCamera& camera,
    const std::vector<StrategyObject>& objects,
    const std::function<std::optional<ObjectState>(const QString&)>& stateOf);

} // namespace PerspectiveViewGestures

// The play from the eyes of one object: builds a camera from the viewpoint's current state on
// every build and hands it with the play to the perspective view painter. Empty without a
// viewpoint or a play; a viewpoint without a state turns the view off after the frame. Drags look
// around, the wheel and pinches set the field of view, a double tap resets the look and a tap on
// another player moves into that player's eyes once the double-click interval has passed without
// a second tap (not while the timeline plays). UI thread.
class PerspectiveViewWidget : public HolderWidget {
public:
    explicit PerspectiveViewWidget(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~PerspectiveViewWidget() override;

    // The painter of the last build; null while the view is empty.
    const PerspectiveViewPainter* painter() const { return m_painter.get(); }
    bool isPlaybackTimerRunning() const { return m_playbackTimer.isActive(); }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    std::shared_ptr<PerspectiveViewNotifier> notifier() const;
    void playbackChanged(bool playing);
    void handleTapToSwitch(QPointF position);
    // Acts on the tap that waits for a possible second tap, if any.
    void runPendingTap();

    std::unique_ptr<PerspectiveViewPainter> m_painter;
    std::vector<StrategyObject> m_objects;
    std::optional<PerspectiveCamera> m_camera;
    std::shared_ptr<const Perspective3DScene> m_scene;
    std::shared_ptr<const Activity> m_sceneActivity;
    FieldConfiguration m_sceneField;
    bool m_isPlaying = false;
    TimerHandle m_playbackTimer;
    TimerHandle m_pendingTap;
    std::optional<QPointF> m_pendingTapPosition;
    std::shared_ptr<ObjectStateManagerComponent> m_listenedStates;
    Subscription m_statesListener;
    bool m_disablePending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<double> m_pinchStartFov;
    std::optional<double> m_pinchStartDistance;
    std::optional<QPointF> m_pressPosition;
    std::optional<QPointF> m_lastDragPosition;
    bool m_dragged = false;
    bool m_doubleClicked = false;
};

} // namespace velmora
