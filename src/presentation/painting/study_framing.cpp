/*
 * Turns a play's saved view, its content and the overlay insets into one camera box: a centre in
 * canvas coordinates, a scale, a rotation and the output point the centre lands on. `resolve`
 * finds the safe area first, then takes the authored frame if the metadata holds one, and
 * otherwise derives a frame from the automatic view and the content bounds. Rectangles are
 * compared and united in turned coordinates, where the frame is axis-aligned, and the resulting
 * centre is turned back into the canvas at the end. The functions keep no state between calls.
 */
#include "presentation/painting/study_framing.h"

#include "presentation/painting/frame_fit.h"
#include "presentation/painting/player_framing.h"

#include "domain/editor/selection_shape.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

StudyFramingContext StudyFramingContext::withInsets(QMarginsF insets) const
{
    if (insets == safeInsets)
        return *this;
    StudyFramingContext copy = *this;
    copy.safeInsets = insets;
    return copy;
}

// Qt compares rectangles and margins approximately, so contexts that differ only by rounding noise
// count as equal.
bool operator==(const StudyFramingContext& a, const StudyFramingContext& b)
{
    return a.contentBounds == b.contentBounds && a.safeInsets == b.safeInsets
        && a.turned == b.turned;
}

namespace StudyFraming {

namespace {

constexpr double pi = std::numbers::pi;

// Insets may take at most half of each dimension; beyond that both sides shrink in proportion. On
// an output 400 wide, left 100 and right 300 sum to 400 against a limit of 200, so they become 50
// and 150.
QMarginsF capInsets(QMarginsF insets, QSizeF output)
{
    const double halfW = output.width() / 2;
    const double halfH = output.height() / 2;
    const double lr = insets.left() + insets.right();
    const double tb = insets.top() + insets.bottom();
    if (lr > halfW) {
        insets.setLeft(insets.left() * halfW / lr);
        insets.setRight(insets.right() * halfW / lr);
    }
    if (tb > halfH) {
        insets.setTop(insets.top() * halfH / tb);
        insets.setBottom(insets.bottom() * halfH / tb);
    }
    return insets;
}

// Brings an angle into the range from -pi (excluded) to pi (included): 3pi/2 becomes -pi/2.
double normalize(double a)
{
    const double m = euclideanMod(a, 2 * pi);
    return m > pi ? m - 2 * pi : m;
}

// The frame in coordinates turned by its own rotation. Only the centre has to be turned, because
// the extent is already measured along the frame's axes.
QRectF viewRect(const ViewerFrame& frame)
{
    const QPointF c = turned(frame.center(), frame.rotation());
    const QSizeF e = frame.extent();
    return QRectF(c.x() - e.width() / 2, c.y() - e.height() / 2, e.width(), e.height());
}

double contain(QSizeF size, QSizeF room)
{
    return std::min(room.width() / size.width(), room.height() / size.height());
}

double area(const QRectF& r)
{
    return r.width() * r.height();
}

PlaybackViewBox composed(const ViewerFrame& frame, const QRectF& safe, bool isTurned)
{
    const double turn = isTurned ? turnFrom(frame.rotation()) : 0.0;
    PlaybackViewBox box;
    box.center = frame.center();
    // The height alone sets the scale. After a quarter turn the frame's width runs vertically, so
    // that is the side to fit.
    box.scale = safe.height() / (isTurned ? frame.extent().width() : frame.extent().height());
    box.rotation = frame.rotation() + turn;
    box.anchor = safe.center();
    return box;
}

PlaybackViewBox derived(
    const StudyFramingContext& context, const JsonMap& metadata, const QRectF& safe, QSizeF canvas)
{
    const ViewerFrame frame = derivedFrame(context.contentBounds, metadata, canvas);
    const double theta = frame.rotation();
    const double turn = context.turned ? turnFrom(theta) : 0.0;
    const double phi = theta + turn;
    QRectF view = viewRect(frame);
    if (context.turned)
        view = rotateRect(view, turn);
    // The scale at which the whole turned canvas just fits. For a 1000 x 500 canvas at no rotation
    // in a 500 x 500 safe area it is 0.5, so a 100 x 100 view, which would ask for 5, is held at
    // 1.5.
    const double floor
        = contain(rotateRect(QRectF(QPointF(0, 0), canvas), phi).size(), safe.size());
    PlaybackViewBox box;
    box.scale = std::clamp(contain(view.size(), safe.size()), floor, 3 * floor);
    // The view has been turned by theta and then by the quarter turn, phi in all, so -phi leads
    // back to the canvas.
    box.center = turned(view.center(), -phi);
    box.rotation = phi;
    box.anchor = safe.center();
    return box;
}

} // namespace

QRectF safeArea(QMarginsF insets, QSizeF output)
{
    const QRectF whole(QPointF(0, 0), output);
    const QRectF deflated = whole.marginsRemoved(capInsets(insets, output));
    // A strip under 48 in either direction is too small to frame in, and the overlays are then
    // ignored: an output 90 wide with heavy insets would keep only 45.
    if (deflated.width() >= 48 && deflated.height() >= 48)
        return deflated;
    return whole;
}

// Picks the quarter turn that leaves the smaller total rotation. From pi/2 it gives -pi/2, so the
// field ends upright; a tie, as at 0, also gives -pi/2.
double turnFrom(double theta)
{
    const double p = std::fabs(normalize(theta - pi / 2));
    const double q = std::fabs(normalize(theta + pi / 2));
    return p > q ? pi / 2 : -pi / 2;
}

QRectF rotateRect(const QRectF& rect, double a)
{
    std::vector<QPointF> corners;
    for (const QPointF& c :
        { rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight() })
        corners.push_back(turned(c, a));
    // The result is the axis-aligned box around the turned corners, so it grows at oblique angles.
    // The dereference relies on the list never being empty.
    return *SelectionGeometry::boundingBox(corners);
}

ViewerFrame derivedFrame(
    const std::optional<QRectF>& contentBounds, const JsonMap& metadata, QSizeF canvas)
{
    const std::optional<ViewerFrame> automatic
        = ViewerFrame::automaticFromMetadata(metadata, canvas);
    const double theta = automatic ? automatic->rotation()
                                   : ViewerFrame::readOr(metadata, "viewport_rotation", 0.0);
    std::optional<QRectF> view;
    if (automatic)
        view = viewRect(*automatic);
    std::optional<QRectF> content;
    if (contentBounds) {
        const double grow = 0.1 * std::min(canvas.width(), canvas.height());
        // The content is turned before it grows, so the margin, a tenth of the canvas's shorter
        // side, lies along the frame's axes.
        content = rotateRect(*contentBounds, theta).adjusted(-grow, -grow, grow, grow);
    }
    QRectF region;
    if (view && content) {
        const QRectF both = view->united(*content);
        // Content may widen the saved view only up to twice its area. With a view of 100 x 100, a
        // union of 140 x 140 (19600) is taken, while one of 150 x 150 (22500) leaves the view
        // alone.
        region = area(both) > 2 * area(*view) ? *view : both;
    } else if (view) {
        region = *view;
    } else if (content) {
        region = *content;
    } else {
        region = rotateRect(QRectF(QPointF(0, 0), canvas), theta);
    }
    return ViewerFrame(turned(region.center(), -theta), region.size(), theta);
}

std::optional<QRectF> contentBounds(
    const std::vector<TimelineFrame>& frames, const StrategyObjectMap& objects, QSizeF canvas)
{
    FrameStates states;
    // These pointers reach into `frames`, so the loop must go by reference and the list must stay
    // unchanged until the bounds are computed.
    for (const TimelineFrame& frame : frames)
        states.push_back(&frame.objectStates());
    return PlayPoses::bounds(PlayPoses::of(
        states,
        [&](const QString& id) {
            // States whose id has no object, or whose object is hidden globally, do not stretch
            // the bounds.
            const StrategyObject* o = objects.find(id);
            return o && o->isGloballyVisible();
        },
        canvas));
}

PlaybackViewBox resolve(
    QSizeF output, const StudyFramingContext& context, const JsonMap& metadata, QSizeF canvas)
{
    const QRectF safe = safeArea(context.safeInsets, output);
    if (const auto authored = ViewerFrame::authoredFromMetadata(metadata, canvas))
        return composed(*authored, safe, context.turned);
    return derived(context, metadata, safe, canvas);
}

} // namespace StudyFraming

} // namespace velmora
