/*
 * Paints a handball court from its configuration. drawFieldMarkings reads sizes and switches, then
 * paints background, goal-area fills, lines, dashes and goal frames in that order, so the strokes
 * lie on top of the fills. Positions are metres on a canvas that includes the surround, and
 * toScreen turns them into pixels. The left goal serves as the model, and a Side carries what is
 * needed to mirror it. In half-field mode, marks beyond the middle are left out and
 * getTotalFieldDimensions reports a shorter canvas to match.
 */
#include "activities/handball/handball_field_renderer.h"

#include "activities/kit/court_frame.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using court_frame::circleBounds;
using court_frame::surround;
using court_frame::toScreen;
using std::numbers::pi;

// A point on a circle at a screen angle (radians, clockwise from +x).
QPointF onCircle(QPointF centre, double radius, double angle)
{
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

QPen dashPen(const QColor& color)
{
    // Square caps add half the pen width at both ends, so a 5 px dash shows as 7 px with this 2 px
    // pen.
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// The geometry of one court, in canvas metres.
struct Court {
    double length;
    double width;
    double goalWidth;
    // Court length plus the surround at both ends; half of it is centreX().
    double total;
    double leftGoal() const { return surround; }
    double rightGoal() const { return length + surround; }
    double centreX() const { return length / 2 + surround; }
    double centreY() const { return width / 2 + surround; }
    double topSide() const { return surround; }
    double bottomSide() const { return width + surround; }
    // The goal is centred on the width: 20 m with a 3 m goal puts the posts at 8.5 and 11.5 m,
    // plus the surround.
    double upperPost() const { return (width - goalWidth) / 2 + surround; }
    double lowerPost() const { return upperPost() + goalWidth; }
};

} // namespace

QSizeF HandballFieldRenderer::getTotalFieldDimensions() const
{
    const FieldConfiguration& c = fieldConfiguration();
    // Half of the whole canvas plus one more surround. A 40 m court gives 20 m plus two surrounds,
    // which leaves one surround of space beyond the centre line.
    const double length = isHalfFieldMode() ? (c.length() + 2 * surround) / 2 + surround
                                            : c.length() + 2 * surround;
    return { length, c.width() + 2 * surround };
}

void HandballFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF) const
{
    const FieldConfiguration& config = fieldConfiguration();
    const Court court { config.length(), config.width(), numberProperty("goalWidth", 3.0),
        config.length() + 2 * surround };
    const double r = numberProperty("goalAreaRadius", 6.0);
    const double f = numberProperty("freeThrowDistance", 9.0);
    const double penalty = numberProperty("penaltyDistance", 7.0);
    const double keeper = numberProperty("goalkeeperLineDistance", 4.0);
    const double substitution = numberProperty("substitutionAreaDistance", 4.5);
    const QColor goalAreaColor = toColor(colorProperty("goalAreaColor", 0xFFFF9500));
    const double goalDepth = numberProperty("goalDepth", 1.0);
    const bool showGoalAreas = boolProperty("showGoalAreas", true);
    const bool showFreeThrow = boolProperty("showFreeThrowLines", true);
    const bool showPenalty = boolProperty("showPenaltyLines", true);
    const bool showKeeper = boolProperty("showGoalkeeperLines", true);
    const bool showSubstitution = boolProperty("showSubstitutionAreas", true);
    const bool showGoals = boolProperty("showGoals", true);
    const bool half = isHalfFieldMode();

    // The comparison must include equality: the centre line lies at half the total and would
    // otherwise vanish in half-field mode.
    const auto visible = [&](double x) { return !half || x <= court.total / 2; };
    const bool rightGoal = visible(court.rightGoal());
    const double yU = court.upperPost();
    const double yL = court.lowerPost();
    const double yc = court.centreY();

    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    drawCanvasBackground(canvas);

    // Fills a pie slice whose tip is the post. Angles come in as radians clockwise on screen,
    // while Qt's arcTo wants degrees counter-clockwise, hence the minus signs.
    const auto slice = [&](QPointF post, double start, double sweep) {
        QPainterPath path(post);
        path.arcTo(circleBounds(post, r * px), -start * toDegrees, -sweep * toDegrees);
        path.closeSubpath();
        canvas.fillPath(path, goalAreaColor);
    };
    if (showGoalAreas) {
        const double g = court.leftGoal();
        canvas.fillRect(QRectF(toScreen(g, yU), toScreen(g + r, yL)), goalAreaColor);
        // The extra 0.1 rad makes the slice overlap the rectangle between the posts, so no seam
        // shows along their shared edge. This one runs from 0.1, just below the line into the
        // court, up to -pi/2 on the goal line.
        slice(toScreen(g, yU), 0.1, -(pi / 2 + 0.1));
        slice(toScreen(g, yL), -0.1, pi / 2 + 0.1);
        if (rightGoal) {
            const double x = court.rightGoal();
            canvas.fillRect(QRectF(toScreen(x - r, yU), toScreen(x, yL)), goalAreaColor);
            // On the right, pi points into the court, so the slices start from there with the same
            // overlap.
            slice(toScreen(x, yL), pi + 0.1, -(pi / 2 + 0.1));
            slice(toScreen(x, yU), pi - 0.1, pi / 2 + 0.1);
        }
    }

    // Sidelines and goal lines.
    const double sideEnd = half ? court.centreX() : court.rightGoal();
    // In half-field mode both sidelines stop at the centre line instead of the far goal line.
    drawLine(
        canvas, toScreen(court.leftGoal(), court.topSide()), toScreen(sideEnd, court.topSide()), 3);
    drawLine(canvas, toScreen(court.leftGoal(), court.bottomSide()),
        toScreen(sideEnd, court.bottomSide()), 3);
    drawLine(canvas, toScreen(court.leftGoal(), court.topSide()),
        toScreen(court.leftGoal(), court.bottomSide()), 3);
    if (rightGoal)
        drawLine(canvas, toScreen(court.rightGoal(), court.topSide()),
            toScreen(court.rightGoal(), court.bottomSide()), 3);

    // The centre line and its dot have no switch.
    if (visible(court.centreX())) {
        drawLine(canvas, toScreen(court.centreX(), court.topSide()),
            toScreen(court.centreX(), court.bottomSide()), 2);
        drawCircle(canvas, toScreen(court.centreX(), yc), 2, 0, true);
    }

    // For each drawn goal: its goal line and the direction into the court.
    struct Side {
        double goalLine;
        double into;
    };
    // `into` lets one formula serve both ends: goalLine + into × d lies d metres inside the court,
    // and goalLine - into × d lies behind the goal. For d = 7 on a 40 m court that is 7 and 33 m,
    // plus the surround.
    std::vector<Side> sides { { court.leftGoal(), 1.0 } };
    if (rightGoal)
        sides.push_back({ court.rightGoal(), -1.0 });

    // Arcs around the two posts of a side; `start` and `sweep` are those of the left goal's upper
    // post, mirrored for the others.
    const auto postArcs = [&](const Side& side, double radius, double sweep, auto&& drawOne) {
        const QPointF upper = toScreen(side.goalLine, yU);
        const QPointF lower = toScreen(side.goalLine, yL);
        if (side.into > 0) {
            drawOne(upper, radius, 0.0, -sweep);
            drawOne(lower, radius, 0.0, sweep);
        } else {
            // Half a turn about the court's middle takes the left goal's upper post to the right
            // goal's lower one. The start angle therefore moves from 0 to pi, the sweep keeps its
            // sign, and the posts swap places.
            drawOne(lower, radius, pi, -sweep);
            drawOne(upper, radius, pi, sweep);
        }
    };

    if (showGoalAreas) {
        for (const Side& side : sides) {
            const double x = side.goalLine + side.into * r;
            // The straight piece ends exactly where the two quarter circles begin, at distance r
            // in front of each post, so the outline is unbroken.
            drawLine(canvas, toScreen(x, yU), toScreen(x, yL), 2);
            postArcs(side, r * px, pi / 2, [&](QPointF c, double radius, double s, double w) {
                drawArc(canvas, circleBounds(c, radius), s, w);
            });
        }
    }

    if (showFreeThrow) {
        canvas.setPen(dashPen(markingColor()));
        canvas.setBrush(Qt::NoBrush);
        for (const Side& side : sides) {
            const double x = side.goalLine + side.into * f;
            // Dashes 5 px long, one every 15 px, the first 8 px from the start.
            const QPointF a = toScreen(x, yU);
            const QPointF b = toScreen(x, yL);
            const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
            // With no distance between the posts there is no direction to follow, and the division
            // would be by zero.
            if (length > 0) {
                const QPointF unit = (b - a) / length;
                // A 55 px line gets dashes at 8, 23, 38 and 53; the last is cut to 2 px so it does
                // not run past the end.
                for (double t = 8.0; t < length; t += 15.0)
                    canvas.drawLine(a + unit * t, a + unit * std::min(t + 5.0, length));
            }
            // Stopping 0.25 rad short of the quarter circle keeps the dashes away from the goal
            // line: with f = 9 the arc ends 9 × sin(0.25), about 2.2 m, in front of it.
            postArcs(side, f * px, pi / 2 - 0.25,
                [&](QPointF c, double radius, double start, double sweep) {
                    const double d = radius * std::abs(sweep);
                    // Only whole 15 px steps get a dash. An arc of 100 px has 6, the last from 75
                    // to 80, and its final 20 px stay empty. A radius of zero gives none, so the
                    // divisions by radius below are not reached.
                    const int dashes = static_cast<int>(std::floor(d / 15.0));
                    const double sign = sweep < 0 ? -1.0 : 1.0;
                    const QRectF bounds = circleBounds(c, radius);
                    for (int i = 0; i < dashes; ++i) {
                        const double from = 15.0 * i;
                        const double to = std::min(from + 5.0, d);
                        // Arc length divided by radius is the angle in radians; `sign` makes the
                        // dashes advance in the direction of the sweep.
                        const double a0 = start + sign * from / radius;
                        QPainterPath dash;
                        // A new path starts at (0, 0), and arcTo would draw a line from there to
                        // the arc without this move.
                        dash.moveTo(onCircle(c, radius, a0));
                        dash.arcTo(
                            bounds, -a0 * toDegrees, -sign * (to - from) / radius * toDegrees);
                        canvas.drawPath(dash);
                    }
                });
        }
    }

    for (const Side& side : sides) {
        if (showPenalty) {
            const double x = side.goalLine + side.into * penalty;
            // Half a metre to each side of the middle makes a 1 m mark; the keeper's mark below is
            // 0.15 m long in the same way.
            drawLine(canvas, toScreen(x, yc - 0.5), toScreen(x, yc + 0.5), 2);
        }
        if (showKeeper) {
            const double x = side.goalLine + side.into * keeper;
            drawLine(canvas, toScreen(x, yc - 0.075), toScreen(x, yc + 0.075), 2);
        }
    }

    if (showSubstitution) {
        // On a 40 m court the default 4.5 gives 15.5 and 24.5 m, plus the surround. Half-field
        // mode keeps only the first. The marks reach 0.15 m into the court from the lower
        // sideline.
        for (const double x : { court.centreX() - substitution, court.centreX() + substitution }) {
            if (visible(x))
                drawLine(canvas, toScreen(x, court.bottomSide()),
                    toScreen(x, court.bottomSide() - 0.15), 2);
        }
    }

    if (showGoals) {
        for (const Side& side : sides) {
            // The frame stands outside the court, in the surround, so a goal deeper than the
            // surround would reach past the edge of the canvas.
            const double back = side.goalLine - side.into * goalDepth;
            drawLine(canvas, toScreen(side.goalLine, yU), toScreen(back, yU), 4);
            drawLine(canvas, toScreen(side.goalLine, yL), toScreen(back, yL), 4);
            drawLine(canvas, toScreen(back, yU), toScreen(back, yL), 4);
        }
    }
}

} // namespace velmora
