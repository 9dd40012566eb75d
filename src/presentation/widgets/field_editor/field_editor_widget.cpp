#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "presentation/widgets/wheel_delta.h"

#include "i18n/error_texts.h"
#include "presentation/field_editor/field_renderer_value.h"

#include "i18n/error_texts.h"
#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"
#include "presentation/widgets/editor/quick_properties/canvas_panel_layers.h"

#include "activities/core/activity_registry.h"

#include "domain/document/live_document.h"
#include "domain/editor/global_object_scale.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"

#include "core/async/scheduler.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr double mouseSlop = 3.0;
constexpr double canvasTouchSlop = 18.0;
constexpr std::chrono::milliseconds canvasLongPressDelay { 500 };
// Where a US layout has "[" and "]" (X11 key codes).
constexpr quint32 leftBracketScanCode = 34;
constexpr quint32 rightBracketScanCode = 35;

constexpr QRgb backdropColor = 0xFF1A1A2E;

double spanOf(const QList<QPointF>& points, QPointF centre)
{
    if (points.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (const QPointF& point : points)
        sum += QLineF(centre, point).length();
    return sum / points.size();
}

} // namespace

bool FieldEditorFocusNodeNotifier::requestFocus() const
{
    QWidget* node = state();
    if (!node || !node->isVisible())
        return false;
    node->setFocus(Qt::OtherFocusReason);
    return true;
}

FieldEditorWidget::FieldEditorWidget(
    state::ProviderContainer& container, FieldEditorInputs inputs, QWidget* parent)
    : HolderWidget(container, parent)
    , m_state(std::make_unique<FieldEditorWidgetState>(container, std::move(inputs)))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // What assistive technology reads for the board the user works by position.
    setAccessibleName(i18n::currentText(QStringLiteral("fieldEditor.fieldArea")));
    // A new viewport controller resets the view after its first frame: made before the first
    // layout, that reset comes before the initial zoom instead of undoing it.
    container.read(viewportControllerProvider);
    m_state->setRepaintCallback([this] { update(); });
    m_state->setPlaybackRepaintCallback([this](std::optional<QRectF> change) {
        if (!change)
            m_playbackRepaint = rect();
        else if (change->isNull())
            m_playbackRepaint = QRect();
        else
            // Whole pixels around it: an edge pixel is touched by any part of its area.
            m_playbackRepaint = change->toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
        if (!m_playbackRepaint.isEmpty())
            update(m_playbackRepaint);
    });
    m_state->attach();
    rebuild();
    // The turn chip, the text input card and the quick properties bar ride on the canvas.
    CanvasPanelLayers::mount(*this);
    // Published one turn later, as other views look for it once the canvas is in place.
    std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().singleShot(Scheduler::Milliseconds { 0 }, [this, alive] {
        if (!alive.expired())
            this->container().notifier(fieldEditorFocusNodeProvider)->setState(this);
    });
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_focusWatch = connect(app, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMoved(now); });
}

FieldEditorWidget::~FieldEditorWidget()
{
    QObject::disconnect(m_focusWatch);
    const auto focus = container().notifier(fieldEditorFocusNodeProvider);
    if (focus->state() == this)
        focus->setState({});
    endGesture();
    m_longPressTimer.cancel();
    m_state->detach();
}

std::chrono::microseconds FieldEditorWidget::now() const
{
    return Scheduler::current().now();
}

bool FieldEditorWidget::shiftHeld(Qt::KeyboardModifiers modifiers) const
{
    // During a drag the keyboard may change without an event of its own on the canvas.
    return ((modifiers | QGuiApplication::queryKeyboardModifiers()) & Qt::ShiftModifier) != 0;
}

void FieldEditorWidget::rebuild()
{
    clearWatches();
    watch(transformStateProvider);
    watch(selectionManagerProvider);
    watch(currentToolProvider);
    watch(objectStateManagerProvider);
    watch(currentStrategyProvider);
    watch(globalObjectScaleProvider);
    watch(editorFieldRendererProvider);
    m_state->pushFieldBounds();
    update();
}

void FieldEditorWidget::layoutCanvas()
{
    const QSizeF view = size();
    if (view.isEmpty())
        return;
    m_state->setCanvasSize(view);
    m_state->pushFieldBounds();
    m_state->publishViewportSize(view);
    m_state->setInitialZoomForFixedScale(view, m_state->renderCanvasSize());
}

void FieldEditorWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    layoutCanvas();
}

void FieldEditorWidget::paintCanvas(QPainter& painter)
{
    const QSizeF view = size();
    // The painter's area is the field's render canvas, centred in the view; the painter lays
    // the backdrop under it.
    const QSizeF area = m_state->renderCanvasSize();
    const QPointF offset((view.width() - area.width()) / 2, (view.height() - area.height()) / 2);
    FieldCanvasPainterInputs inputs = m_state->painterInputs();
    inputs.backdrop = CanvasBackdrop { QRectF(-offset, view), QColor::fromRgba(backdropColor) };
    painter.save();
    painter.translate(offset);
    FieldCanvasPainter(std::move(inputs)).paint(painter, area);
    painter.restore();
}

void FieldEditorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCanvas(painter);
    // Only the frame a scroll asked for is timed: a slow paint at another time (a first paint, a
    // resize) says nothing about how smoothly the canvas scrolls.
    if (m_frameStopwatch) {
        m_state->recordFrameTime(std::chrono::duration<double, std::milli>(
            std::chrono::steady_clock::now() - *m_frameStopwatch)
                                     .count());
        m_frameStopwatch.reset();
    }
}

// ---- pointer

void FieldEditorWidget::pressPrimary(QPointF position, bool touch)
{
    m_gesture = Gesture { position, 1, 0.0, false, false, touch };
    m_longPressTimer.cancel();
    m_longPressTimer = Scheduler::current().singleShot(canvasLongPressDelay, [this, position] {
        if (!m_gesture || m_gesture->started)
            return;
        m_gesture->longPressed = true;
        m_state->handleLongPressStart(position);
        update();
    });
}

void FieldEditorWidget::movePrimary(QPointF position, int pointerCount, double span, bool shift)
{
    if (!m_gesture)
        return;
    if (!m_gesture->started) {
        const double slop = m_gesture->touch ? canvasTouchSlop : mouseSlop;
        if (pointerCount < 2 && QLineF(m_gesture->pressPosition, position).length() <= slop)
            return;
        m_longPressTimer.cancel();
        m_gesture->started = true;
        m_gesture->pointerCount = pointerCount;
        m_gesture->startSpan = span;
        // The gesture starts where the press was, so it acts on what was pressed.
        const QPointF start = pointerCount < 2 ? m_gesture->pressPosition : position;
        m_state->handleScaleStart({ start, pointerCount, now() });
    }
    const double scale = m_gesture->startSpan > 0 && span > 0 ? span / m_gesture->startSpan : 1.0;
    m_state->handleScaleUpdate({ position, pointerCount, scale, now(), shift });
    update();
}

void FieldEditorWidget::releasePrimary(QPointF position, bool shift)
{
    if (!m_gesture)
        return;
    m_longPressTimer.cancel();
    const Gesture gesture = *m_gesture;
    if (gesture.started) {
        endGesture();
    } else {
        m_gesture.reset();
        if (!gesture.longPressed)
            m_state->handleTapUp({ position, shift });
    }
    update();
}

void FieldEditorWidget::endGesture()
{
    m_longPressTimer.cancel();
    const bool started = m_gesture && m_gesture->started;
    m_gesture.reset();
    if (!started)
        return;
    m_pendingEnd = m_state->handleScaleEnd();
}

void FieldEditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->source() != Qt::MouseEventNotSynthesized)
        return event->ignore();
    setFocus(Qt::MouseFocusReason);
    m_state->handlePointerDown({ event->position(), event->buttons(), now() });
    if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton)
        pressPrimary(event->position(), false);
    update();
}

void FieldEditorWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is one more press: taps decide double taps themselves.
    mousePressEvent(event);
}

void FieldEditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->source() != Qt::MouseEventNotSynthesized)
        return event->ignore();
    m_state->handlePointerMove({ event->position(), event->buttons(), now() });
    if ((event->buttons() & Qt::LeftButton) && m_gesture && !m_gesture->touch)
        movePrimary(event->position(), 1, 0.0, shiftHeld(event->modifiers()));
    update();
}

void FieldEditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->source() != Qt::MouseEventNotSynthesized)
        return event->ignore();
    m_state->handlePointerUp({ event->position(), event->buttons(), now() });
    if (event->button() == Qt::LeftButton && m_gesture && !m_gesture->touch)
        releasePrimary(event->position(), shiftHeld(event->modifiers()));
    update();
}

void FieldEditorWidget::wheelEvent(QWheelEvent* event)
{
    if (!m_frameStopwatch)
        m_frameStopwatch = std::chrono::steady_clock::now();
    m_state->handlePointerSignal(event->position(), wheelDelta(*event).y());
    event->accept();
    update();
}

bool FieldEditorWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touch(static_cast<QTouchEvent*>(event));
        return true;
    default:
        return HolderWidget::event(event);
    }
}

void FieldEditorWidget::touch(QTouchEvent* event)
{
    event->accept();
    if (event->type() == QEvent::TouchCancel) {
        endGesture();
        update();
        return;
    }
    // Local points from the global ones, which every touch point carries.
    QList<QPointF> down;
    for (const QEventPoint& point : event->points()) {
        if (point.state() != QEventPoint::Released)
            down.append(mapFromGlobal(point.globalPosition()));
    }
    const bool shift = shiftHeld(event->modifiers());
    if (down.isEmpty()) {
        const QPointF last = event->points().isEmpty()
            ? QPointF()
            : mapFromGlobal(event->points().front().globalPosition());
        m_state->handlePointerUp({ last, Qt::NoButton, now() });
        releasePrimary(last, shift);
        return;
    }
    QPointF centre;
    for (const QPointF& point : down)
        centre += point;
    centre /= down.size();
    const int count = static_cast<int>(down.size());
    if (!m_gesture) {
        m_state->handlePointerDown({ centre, Qt::LeftButton, now() });
        pressPrimary(centre, true);
        if (count < 2)
            return;
    }
    if (m_gesture->started && m_gesture->pointerCount != count) {
        // Another finger came or went: the gesture ends and a new one starts with the new count.
        // A finger that comes turns the gesture into a zoom: what one finger was drawing is
        // discarded, never committed by that end.
        if (count > m_gesture->pointerCount)
            m_state->cancelOneFingerInteractions();
        endGesture();
        m_gesture = Gesture { centre, count, 0.0, false, false, true };
    }
    movePrimary(centre, count, spanOf(down, centre), shift);
}

// ---- keys and focus

void FieldEditorWidget::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const CanvasKeyEvent key { event->key(), (modifiers & Qt::ShiftModifier) != 0,
        (modifiers & Qt::ControlModifier) != 0, event->isAutoRepeat(),
        event->nativeScanCode() == leftBracketScanCode,
        event->nativeScanCode() == rightBracketScanCode };
    if (m_state->handleKeyboardEvent(key)) {
        event->accept();
        update();
    } else {
        event->ignore();
    }
}

void FieldEditorWidget::focusOutEvent(QFocusEvent* event)
{
    HolderWidget::focusOutEvent(event);
    endGesture();
    update();
}

void FieldEditorWidget::hideEvent(QHideEvent* event)
{
    HolderWidget::hideEvent(event);
    endGesture();
}

void FieldEditorWidget::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    const QWidget* focused = window()->focusWidget();
    if (!focused || !focused->testAttribute(Qt::WA_InputMethodEnabled))
        setFocus(Qt::OtherFocusReason);
}

void FieldEditorWidget::focusMoved(QWidget* now)
{
    if (now)
        return;
    // Looked at after the change has settled: a dialog closing hands the focus on in steps.
    std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().singleShot(Scheduler::Milliseconds { 0 }, [this, alive] {
        if (alive.expired() || !isVisible() || QApplication::focusWidget()
            || QApplication::activeModalWidget() || !window()->isActiveWindow())
            return;
        setFocus(Qt::OtherFocusReason);
    });
}

void FieldEditorWidget::changeEvent(QEvent* event)
{
    HolderWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        endGesture();
}

} // namespace velmora
