#pragma once

#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/widgets/holder_widget.h"

#include <QMetaObject>
#include <QPointF>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class QPainter;
class QTouchEvent;

namespace velmora {

// The keyboard focus of the editor canvas, for the views that hand the keys back to it (the
// text annotation card, the property editors, the editor's dialogs). None until the canvas has
// published itself, one turn of the event loop after it was made; none again once it is gone.
class FieldEditorFocusNodeNotifier final : public state::Notifier<QPointer<QWidget>> {
public:
    QPointer<QWidget> build() override { return {}; }
    // Gives the keyboard focus back to the canvas; false when there is none to take it.
    bool requestFocus() const;
};
inline const state::NotifierProvider<FieldEditorFocusNodeNotifier> fieldEditorFocusNodeProvider {
    state::Lifetime::kept
};

// The editor canvas: paints the open play's field and objects under the view transform and feeds
// every mouse, touch, wheel and key event to its headless FieldEditorWidgetState. One-finger and
// primary-button drags are one-pointer scale gestures, two fingers a pinch; a press released
// without moving is a tap, a press held 500 ms a long press. A gesture cut short (focus lost,
// window deactivated, widget hidden or destroyed, touch cancelled) still runs its end, so the
// live document's autosave is never held back for good.
//
// The canvas takes the keyboard focus when it is shown and nothing that takes text has it, and
// takes it back whenever the focus of its window falls to nothing (a closed dialog, sheet or
// panel whose field had it), so the editor's keys keep reaching it.
//
// The play is the container's live document (`currentStrategyProvider`), with its object
// states, keyframes and history holders; the canvas follows them as they change. To show a play:
//
//     container.notifier(currentStrategyProvider)->updateStrategy(playMap);
//     auto* canvas = new FieldEditorWidget(container, { .activityId = playMap.activityId });
//     layout->addWidget(canvas);
//
// UI thread only; the container must outlive the widget.
class FieldEditorWidget : public HolderWidget {
public:
    FieldEditorWidget(
        state::ProviderContainer& container, FieldEditorInputs inputs, QWidget* parent = nullptr);
    ~FieldEditorWidget() override;

    FieldEditorWidgetState& canvasState() { return *m_state; }
    // Paints the canvas as paintEvent does, on any device of the widget's size.
    void paintCanvas(QPainter& painter);
    // A press-and-move gesture is running (its end has not run yet).
    bool isGestureActive() const { return m_gesture.has_value() && m_gesture->started; }
    // What the last playback tick asked to repaint (empty when it changed nothing).
    QRect playbackRepaint() const { return m_playbackRepaint; }

protected:
    void rebuild() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One press of the primary button or of the fingers on the canvas.
    struct Gesture {
        QPointF pressPosition;
        int pointerCount = 1;
        double startSpan = 0.0;
        bool started = false;
        bool longPressed = false;
        bool touch = false;
    };

    std::chrono::microseconds now() const;
    bool shiftHeld(Qt::KeyboardModifiers modifiers) const;
    void pressPrimary(QPointF position, bool touch);
    void movePrimary(QPointF position, int pointerCount, double span, bool shift);
    void releasePrimary(QPointF position, bool shift);
    void touch(QTouchEvent* event);
    // Runs the gesture end of a started gesture and forgets the press.
    void endGesture();
    void layoutCanvas();
    void focusMoved(QWidget* now);

    std::unique_ptr<FieldEditorWidgetState> m_state;
    std::optional<Gesture> m_gesture;
    QRect m_playbackRepaint;
    // Started by a scroll over the canvas; the frame painted after it stops it.
    std::optional<std::chrono::steady_clock::time_point> m_frameStopwatch;
    TimerHandle m_longPressTimer;
    std::optional<Task<void>> m_pendingEnd;
    QMetaObject::Connection m_focusWatch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
