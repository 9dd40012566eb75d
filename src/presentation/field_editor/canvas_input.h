#pragma once

#include <QPointF>
#include <Qt>

#include <chrono>

namespace velmora {

// Plain input values of the editor canvas. Positions are canvas-local logical pixels, times the
// scheduler's clock. The canvas widget turns Qt events into these; tests build them by hand.

struct CanvasPointerEvent {
    QPointF position;
    Qt::MouseButtons buttons;
    std::chrono::microseconds time {};
};

struct CanvasTapEvent {
    QPointF position;
    bool shift = false;
};

// The start of a press-and-move gesture: one pointer (a drag), or two and more (a pinch).
struct CanvasScaleStart {
    QPointF focalPoint;
    int pointerCount = 1;
    std::chrono::microseconds time {};
};

struct CanvasScaleUpdate {
    QPointF focalPoint;
    int pointerCount = 1;
    double scale = 1.0; // relative to the gesture's start
    std::chrono::microseconds time {};
    bool shift = false; // turns without the 15-degree snap
};

// A key press on the canvas. `key` is the logical key (Qt::Key); the bracket flags say that the
// key sits where a US layout has "[" or "]", whatever it types.
struct CanvasKeyEvent {
    int key = 0;
    bool shift = false;
    bool control = false;
    bool isAutoRepeat = false;
    bool atLeftBracket = false;
    bool atRightBracket = false;
};

} // namespace velmora
