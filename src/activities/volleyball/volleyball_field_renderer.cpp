/*
 * Paints the court from above, working in metres that atMetres() turns into canvas points.
 * Markings are placed from the configured length and width, so they follow a resized court, and
 * the size argument is ignored. Paint order matters: the background and zone fills come first so
 * that the lines stay visible on top.
 */
#include "activities/volleyball/volleyball_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace velmora {

namespace {

constexpr double netOverrun = 0.91; // the net line passes this far beyond each sideline, m
// Used as it is in canvas units, not multiplied by pixelsPerMeter as the line widths are.
constexpr double postRadius = 2.4;

} // namespace

void VolleyballFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const FieldConfiguration& config = fieldConfiguration();
    const double a = numberProperty("attackLineDistance", 3.0);
    const double netLineWidth = numberProperty("netLineWidth", 0.1);
    const double o = numberProperty("serviceZoneOffset", 0.2);
    const double m = numberProperty("serviceZoneMarkerLength", 0.15);
    const double lineWidth = numberProperty("lineWidth", 0.05);
    const int64_t attackZoneColor = colorProperty("attackZoneColor", 0xFFE8E8E8);

    const double L = config.length();
    const double W = config.width();

    drawCanvasBackground(canvas);

    const QColor marking = markingColor();
    // Flat caps end a stroke exactly at its end point, so wide lines do not grow past the measured
    // length.
    QPen linePen(marking, lineWidth * pixelsPerMeter, Qt::SolidLine, Qt::FlatCap);
    QPen netPen(marking, netLineWidth * pixelsPerMeter, Qt::SolidLine, Qt::FlatCap);
    // Scoped: a damaged switch below throws, and the painter must go back as it came.
    PainterStateGuard court(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);

    // The two fills meet at the centre line: with L = 18 and a = 3 they cover 6 to 9 and 9 to 12.
    if (boolProperty("showAttackZones", true)) {
        const QColor fill = toColor(attackZoneColor);
        canvas.fillRect(QRectF(atMetres(L / 2 - a, 0), atMetres(L / 2, W)), fill);
        canvas.fillRect(QRectF(atMetres(L / 2, 0), atMetres(L / 2 + a, W)), fill);
    }
    if (boolProperty("showCourtBoundary", true)) {
        canvas.setPen(linePen);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(QRectF(atMetres(0, 0), atMetres(L, W)));
    }
    // One stroke serves as net or centre line, and the net wins when both are on. Either way it
    // overruns the sidelines: for W = 9 it runs from -0.91 to 9.91.
    const bool showNet = boolProperty("showNet", true);
    if (boolProperty("showCenterLine", true) || showNet) {
        const QPointF top = atMetres(L / 2, -netOverrun);
        const QPointF bottom = atMetres(L / 2, W + netOverrun);
        strokeStraight(canvas, top, bottom, showNet ? netPen : linePen);
        if (showNet) {
            for (const QPointF& post : { top, bottom }) {
                canvas.setPen(QPen(QColor(0, 0, 0), 0.4));
                canvas.setBrush(QColor(0xF4, 0x43, 0x36));
                canvas.drawEllipse(post, postRadius, postRadius);
            }
            canvas.setBrush(Qt::NoBrush);
        }
    }
    if (boolProperty("showAttackLines", true)) {
        strokeStraight(canvas, atMetres(L / 2 - a, 0), atMetres(L / 2 - a, W), linePen);
        strokeStraight(canvas, atMetres(L / 2 + a, 0), atMetres(L / 2 + a, W), linePen);
    }
    if (boolProperty("showServiceZone", true)) {
        // The pen is set again because drawing the posts leaves a thin black one behind.
        canvas.setPen(linePen);
        // The marks lie outside the court, behind each end line: with the defaults at x = -0.2 and
        // 18.2, covering y from 0 to 0.15 and from 8.85 to 9.
        for (double x : { -o, L + o }) {
            canvas.drawLine(atMetres(x, 0), atMetres(x, m));
            canvas.drawLine(atMetres(x, W - m), atMetres(x, W));
        }
    }
}

} // namespace velmora
