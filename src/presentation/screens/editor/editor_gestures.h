#pragma once

#include "presentation/field_editor/tool_settings.h"

#include "domain/editor/coordinate_system.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// The widget-free rules of the editor body: its sizes by window class, the swipe decisions of
// the rail, app bar and properties panel, the panel's resize, the zoom and turn steps, the pan
// that keeps a selection beside the open panel and the chrome the body covers. Pure functions
// and one small value, so that the gestures are tested without a window.
namespace EditorBodyRules {

// Below 900, 900 to under 1300, 1300 and more (the window diagonal).
enum class WindowClass { small, medium, large };
WindowClass windowClassFor(QSizeF window);

// 90, 100 or 110 by window class.
double timelineHeightFor(QSizeF window);
// The width the tool rail covers: 200 / 64 (large windows) or 170 / 56, hidden 32.
double railWidthFor(LateralMenuState state, QSizeF window);
// The rail strip's width: 50 hidden, the rail width + 16 collapsed, the rail width expanded.
double railStripWidthFor(LateralMenuState state, QSizeF window);

// A finished swipe along one axis: it counts when it went at least 5 px and was fast
// (|velocity| > 100 px/s) or long (over 40 px); `positive` is rightwards or downwards.
struct SwipeDecision {
    bool counts = false;
    bool positive = false;
};
SwipeDecision swipeDecision(double start, double end, double velocity);

// The rail after a counting swipe; a swipe never skips a step.
LateralMenuState railStateAfterSwipe(LateralMenuState current, bool rightwards);
// The rail's own toggle: collapsed opens, anything else collapses.
LateralMenuState railStateAfterToggle(LateralMenuState current);
// The lesson condition of a rail move ("menuExpanded", "menuCollapsed"), empty for none.
QString railMovedCondition(LateralMenuState previous, LateralMenuState next);

// The properties panel's width and its resize by the handle. Widths are logical pixels; the
// panel is kept between 250 and the larger of 250 and half the window.
class PanelSizing {
public:
    static constexpr double minimumWidth = 250.0;
    static constexpr double initialWidth = 300.0;

    static double clampWidth(double width, double windowWidth);

    double width() const { return m_width; }
    std::optional<double> rawWidth() const { return m_raw; }
    double overshoot() const { return m_overshoot; }
    bool isResizing() const { return m_resizing; }

    // The handle moved by `delta` (positive rightwards).
    void update(double delta, double windowWidth);
    // The drag ended with `velocity` (px/s, 0 for a cancel): true when the panel closes, past
    // 80 px of overshoot or on a rightward flick above 600 px/s.
    bool end(double velocity);
    // The width an open panel must shrink to after the window narrowed, or none.
    std::optional<double> widthAfterWindowResize(bool expanded, double windowWidth) const;
    void setWidth(double width) { m_width = width; }
    // The box of the panel place: the clamped width + 16 while shown, 50 while hidden.
    double outerWidth(bool hidden, double windowWidth) const;

private:
    double m_width = initialWidth;
    std::optional<double> m_raw;
    double m_overshoot = 0.0;
    bool m_resizing = false;
};

// One zoom button step from `level`: times or divided by 1.2, within 0.2 .. 5.0.
double zoomStep(double level, bool zoomIn);
// The rotation in degrees a quarter-turn gives from `radians`, the next quarter of the one the
// view is nearest to; any angle, also negative or beyond a turn, counts by its place in the
// circle.
double quarterTurnDegrees(double radians);

// The smallest rectangle holding a 52 x 52 square round every centre; none without centres.
std::optional<QRectF> selectionBox(const std::vector<QPointF>& centres);
// The pan that brings `selection` inside `visible` with a margin of up to 24 px; (0, 0) when it
// is inside already or cannot be shown whole.
QPointF revealShift(const QRectF& selection, const QRectF& visible);

// The window parts covered by chrome outside frame mode.
EdgeInsets editorChrome(
    const QMarginsF& safeArea, double railWidth, bool appBarShown, double timelineHeight);

// The system-gesture exclusion rectangles in physical pixels: the panel edge at the right, from
// `top` to the timeline less 16, `panelWidth` wide when expanded, else 50.
QRectF panelExclusionRect(QSizeF window, double top, double timelineHeight, bool panelExpanded,
    double panelWidth, double devicePixelRatio);
// The rail's rectangle at the left, from `top` to the timeline less 26.
QRectF railExclusionRect(QSizeF window, double top, double timelineHeight, LateralMenuState rail,
    double devicePixelRatio);

// What the canvas area shows and where, from the height and modes it is given.
struct CanvasAreaInputs {
    QSizeF size;
    double chromeTop = 0.0; // below which floating controls sit
    double bottomInset = 0.0;
    double timelineHeight = 100.0;
    double railStripWidth = 0.0;
    bool frameMode = false;
    bool fullscreen = false;
    bool perspective = false;
    bool hasViewpoint = false;
    bool authoredFrame = false;
};
struct CanvasAreaLayout {
    double freeHeight = 0.0;
    bool perspectiveCanvas = false;
    bool outline = false;
    bool composer = false;
    bool timeline = false;
    bool railStrip = false;
    bool zoomMenu = false;
    bool legend = false;
    QRectF strip;
    QRectF header;
    QRectF rail;
    QRectF zoomBand;
    double legendTop = 0.0;
};
CanvasAreaLayout canvasAreaLayout(const CanvasAreaInputs& in, double headerHeight);

} // namespace EditorBodyRules

} // namespace velmora
