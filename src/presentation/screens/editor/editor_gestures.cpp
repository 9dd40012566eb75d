/*
 * Computes the sizes, swipe results, panel resizing, view steps and layout rectangles of the
 * editor body from plain values. Most size rules start from the window class, which depends on the
 * diagonal, so width and height both count. Apart from PanelSizing, which carries a drag from its
 * first update to its end, the functions keep no state, and their callers apply the results.
 * Lengths are logical pixels, except in the two exclusion rectangles, which are scaled by the
 * device pixel ratio.
 */
#include "presentation/screens/editor/editor_gestures.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::EditorBodyRules {

namespace {

constexpr double kSelectionSquare = 52.0;
// An upper limit: revealShift takes less when the visible area has little spare width.
constexpr double kRevealMargin = 24.0;

double diagonal(QSizeF window)
{
    return std::hypot(window.width(), window.height());
}

} // namespace

WindowClass windowClassFor(QSizeF window)
{
    // For example, 800 x 400 has a diagonal of about 894 and is small, while 1280 x 720 has about
    // 1469 and is large.
    const double d = diagonal(window);
    if (d < 900.0)
        return WindowClass::small;
    return d < 1300.0 ? WindowClass::medium : WindowClass::large;
}

double timelineHeightFor(QSizeF window)
{
    switch (windowClassFor(window)) {
    case WindowClass::small:
        return 90.0;
    case WindowClass::medium:
        return 100.0;
    case WindowClass::large:
        break;
    }
    return 110.0;
}

double railWidthFor(LateralMenuState state, QSizeF window)
{
    const bool large = windowClassFor(window) == WindowClass::large;
    switch (state) {
    case LateralMenuState::expanded:
        return large ? 200.0 : 170.0;
    case LateralMenuState::collapsed:
        return large ? 64.0 : 56.0;
    case LateralMenuState::hidden:
        break;
    }
    return 32.0;
}

double railStripWidthFor(LateralMenuState state, QSizeF window)
{
    switch (state) {
    case LateralMenuState::hidden:
        return 50.0;
    case LateralMenuState::collapsed:
        // The 16 is added for the collapsed rail alone: in a large window its strip is 64 + 16 =
        // 80 wide, while an expanded rail's strip is exactly 200.
        return railWidthFor(state, window) + 16.0;
    case LateralMenuState::expanded:
        break;
    }
    return railWidthFor(state, window);
}

SwipeDecision swipeDecision(double start, double end, double velocity)
{
    const double signedDistance = end - start;
    const double d = std::abs(signedDistance);
    // A velocity that is not finite counts as 0, which leaves the decision to the distance.
    const double v = std::isfinite(velocity) ? velocity : 0.0;
    SwipeDecision decision;
    // The direction comes from the distance, not from the sign of the velocity. 30 px at 150 px/s
    // counts, 30 px at 80 px/s does not, and 45 px counts at any speed.
    decision.counts = d >= 5.0 && (std::abs(v) > 100.0 || d > 40.0);
    decision.positive = signedDistance > 0.0;
    return decision;
}

LateralMenuState railStateAfterSwipe(LateralMenuState current, bool rightwards)
{
    switch (current) {
    case LateralMenuState::hidden:
        return rightwards ? LateralMenuState::collapsed : LateralMenuState::hidden;
    case LateralMenuState::collapsed:
        return rightwards ? LateralMenuState::expanded : LateralMenuState::hidden;
    case LateralMenuState::expanded:
        break;
    }
    return rightwards ? LateralMenuState::expanded : LateralMenuState::collapsed;
}

LateralMenuState railStateAfterToggle(LateralMenuState current)
{
    return current == LateralMenuState::collapsed ? LateralMenuState::expanded
                                                  : LateralMenuState::collapsed;
}

QString railMovedCondition(LateralMenuState previous, LateralMenuState next)
{
    // Reaching expanded gives a condition from any previous state, but collapsed gives one only
    // when coming from expanded; opening from hidden to collapsed yields none.
    if (next == LateralMenuState::expanded)
        return QStringLiteral("menuExpanded");
    if (next == LateralMenuState::collapsed && previous == LateralMenuState::expanded)
        return QStringLiteral("menuCollapsed");
    return {};
}

double PanelSizing::clampWidth(double width, double windowWidth)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: a 400 px window has a half of 200, so the panel stays at 250.
    return std::clamp(width, minimumWidth, std::max(minimumWidth, windowWidth / 2.0));
}

void PanelSizing::update(double delta, double windowWidth)
{
    m_resizing = true;
    // The unclamped width is kept across updates so that the handle must come back over the
    // overshoot before the panel grows again. From 300, a move of +80 gives raw 220, width 250 and
    // overshoot 30; a further -20 gives raw 240, and the width is still 250.
    m_raw = m_raw.value_or(m_width) - delta;
    m_width = clampWidth(*m_raw, windowWidth);
    m_overshoot = std::max(0.0, minimumWidth - *m_raw);
}

bool PanelSizing::end(double velocity)
{
    const double u = std::isfinite(velocity) ? velocity : 0.0;
    // Decided before the overshoot is cleared below. Both limits are strict, so exactly 80 px or
    // 600 px/s does not close the panel.
    const bool closes = m_overshoot > 80.0 || u > 600.0;
    m_resizing = false;
    m_overshoot = 0.0;
    // Without this the next drag would continue from the old raw width instead of the current one.
    m_raw.reset();
    return closes;
}

std::optional<double> PanelSizing::widthAfterWindowResize(bool expanded, double windowWidth) const
{
    const double half = windowWidth / 2.0;
    // Nothing to do for a hidden panel, for one that already fits, or when half the window is
    // below the minimum. A 600 px panel in a 1000 px window must shrink to 500.
    if (!expanded || half < minimumWidth || m_width <= half)
        return std::nullopt;
    return std::max(minimumWidth, half);
}

double PanelSizing::outerWidth(bool hidden, double windowWidth) const
{
    return hidden ? 50.0 : clampWidth(m_width, windowWidth) + 16.0;
}

double zoomStep(double level, bool zoomIn)
{
    return std::clamp(zoomIn ? level * 1.2 : level / 1.2, 0.2, 5.0);
}

double quarterTurnDegrees(double radians)
{
    // A view turned to 270 may be held as -90: reduce into [0, 360) before picking the quarter.
    double r = euclideanMod(radians * 180.0 / std::numbers::pi, 360.0);
    // Covers angles that are not finite, and a remainder that rounding brought up to a full turn.
    if (!std::isfinite(r) || r >= 360.0)
        r = 0.0;
    // Each quarter reaches 45 degrees to either side and its lower edge belongs to it, so exactly
    // 45 counts as 90 and gives 180. A view at -90 reduces to 270 and gives 0.
    if (r < 45.0)
        return 90.0;
    if (r < 135.0)
        return 180.0;
    if (r < 225.0)
        return 270.0;
    if (r < 315.0)
        return 0.0;
    return 90.0;
}

std::optional<QRectF> selectionBox(const std::vector<QPointF>& centres)
{
    std::optional<QRectF> box;
    const double half = kSelectionSquare / 2.0;
    for (const QPointF& c : centres) {
        const QRectF square(c.x() - half, c.y() - half, kSelectionSquare, kSelectionSquare);
        // The first square starts the box, so the origin is not drawn into the union.
        box = box ? box->united(square) : square;
    }
    return box;
}

QPointF revealShift(const QRectF& s, const QRectF& v)
{
    // A selection as wide or as high as the view also gives no shift, since it leaves no spare
    // room.
    if (v.width() <= s.width() || v.height() <= s.height())
        return {};
    if (s.left() >= v.left() && s.right() <= v.right() && s.top() >= v.top()
        && s.bottom() <= v.bottom())
        return {};
    // At most half the spare width, so the inset area stays as wide as the selection: a view of
    // 100 and a selection of 80 give a margin of 10.
    const double m = std::min(kRevealMargin, (v.width() - s.width()) / 2.0);
    const QRectF t = v.adjusted(m, m, -m, -m);
    double dx = 0.0;
    // The shift is what must be added to the selection: with its right edge at 500, the view's at
    // 480 and a margin of 24, dx is 456 - 500 = -44.
    if (s.right() > t.right())
        dx = t.right() - s.right();
    else if (s.left() < t.left())
        dx = t.left() - s.left();
    double dy = 0.0;
    if (s.bottom() > t.bottom())
        dy = t.bottom() - s.bottom();
    else if (s.top() < t.top())
        dy = t.top() - s.top();
    return { dx, dy };
}

EdgeInsets editorChrome(
    const QMarginsF& safeArea, double railWidth, bool appBarShown, double timelineHeight)
{
    EdgeInsets insets;
    insets.left = safeArea.left() + railWidth;
    insets.top = safeArea.top() + (appBarShown ? 56.0 : 0.0);
    insets.right = safeArea.right();
    insets.bottom = timelineHeight + 32.0 + safeArea.bottom();
    return insets;
}

QRectF panelExclusionRect(QSizeF window, double top, double timelineHeight, bool panelExpanded,
    double panelWidth, double devicePixelRatio)
{
    const double a = panelExpanded ? panelWidth : 50.0;
    // Scaling comes last. In a 1200 x 800 window with a timeline of 100, a closed panel and a
    // ratio of 2, the left edge is at 2300 and the bottom at 1368.
    const double bottom = window.height() - timelineHeight - 16.0;
    return QRectF(QPointF((window.width() - a) * devicePixelRatio, top * devicePixelRatio),
        QPointF(window.width() * devicePixelRatio, bottom * devicePixelRatio));
}

QRectF railExclusionRect(QSizeF window, double top, double timelineHeight, LateralMenuState rail,
    double devicePixelRatio)
{
    const bool large = windowClassFor(window) == WindowClass::large;
    // A hidden rail takes 50 here, as its strip does, not the 32 of railWidthFor; the other widths
    // match that function.
    double r = 50.0;
    if (rail == LateralMenuState::collapsed)
        r = large ? 64.0 : 56.0;
    else if (rail == LateralMenuState::expanded)
        r = large ? 200.0 : 170.0;
    const double bottom = window.height() - timelineHeight - 26.0;
    return QRectF(QPointF(0.0, top * devicePixelRatio),
        QPointF(r * devicePixelRatio, bottom * devicePixelRatio));
}

CanvasAreaLayout canvasAreaLayout(const CanvasAreaInputs& in, double headerHeight)
{
    CanvasAreaLayout out;
    const double h = in.size.height();
    const double w = in.size.width();
    out.freeHeight = h - in.chromeTop - in.bottomInset;
    out.perspectiveCanvas = in.perspective && in.hasViewpoint;
    out.outline = !in.frameMode && !in.fullscreen && !in.perspective && in.authoredFrame;
    out.composer = in.frameMode;
    out.timeline = !in.frameMode;
    // The rail needs at least 96 px between the top chrome and the bottom inset.
    out.railStrip = !in.fullscreen && !in.frameMode && !in.perspective && out.freeHeight >= 96.0;
    out.zoomMenu = !in.frameMode && !in.perspective;
    out.legend = out.zoomMenu;
    out.strip = QRectF(0.0, h - in.timelineHeight, w, in.timelineHeight);
    // The header's bottom lies 24 px below the strip's top, so the two overlap. With a height of
    // 800, a timeline of 100 and a header of 40, the strip starts at 700 and the header spans 684
    // to 724.
    const double headerBottom = h - (in.timelineHeight - 24.0);
    out.header = QRectF(0.0, headerBottom - headerHeight, w, headerHeight);
    // The free height may be negative in a very low window; the rectangles are held at 0 while
    // out.freeHeight keeps the real value.
    out.rail = QRectF(0.0, in.chromeTop, in.railStripWidth, std::max(0.0, out.freeHeight));
    out.zoomBand = QRectF(0.0, in.chromeTop, w - 16.0, std::max(0.0, out.freeHeight));
    out.legendTop = in.chromeTop + 8.0;
    return out;
}

} // namespace velmora::EditorBodyRules
