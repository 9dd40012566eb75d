/*
 * Paints the 2D field of the free activity in metres turned into pixels, with the field's top-left
 * corner as the origin and the margin at negative or far coordinates. drawFieldMarkings reads the
 * display properties once and then paints from the bottom up: background, tinted surface, grids,
 * labels, border, centre mark. The helpers above it work out grid positions, blended colours and
 * label text, and drawLabel places each label around an anchor point.
 */
#include "activities/other/other_field_renderer.h"

#include "activities/kit/court_sport_kit.h"
#include "activities/kit/marking_units.h"
#include "activities/other/other_activity.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Grid loops stop just short of the far edges; column labels reach just past them.
constexpr double edgeTolerance = 0.000001;

// One of the two grids: lines every `spacing` metres short of the far edges, `lineWidth` px
// wide, in the marking colour at `opacity`.
struct Grid {
    double spacing;
    double opacity;
    double lineWidth;

    // A spacing of zero or less means no grid; the caller passes 0 to hide one.
    bool shown() const { return spacing > 0; }
    template<class Each> void forEachLine(double extent, Each each) const
    {
        if (!shown())
            return;
        // Each position is a product and not a running sum, so rounding errors do not build up.
        // The edges themselves are left out: with an extent of 400 and a spacing of 50 the lines
        // fall at 50 to 350.
        for (int i = 1; i * spacing < extent - edgeTolerance; ++i)
            each(i * spacing);
    }
};

// `color` at `opacity` over the opaque `base`, as one opaque colour.
QColor over(const QColor& base, const QColor& color, double opacity)
{
    // Linear blend per channel: a base of 0.5 under white at 0.06 gives 0.5 + 0.06 * 0.5 = 0.53.
    const auto mix
        = [opacity](float b, float c) { return b + static_cast<float>(opacity) * (c - b); };
    return QColor::fromRgbF(mix(base.redF(), color.redF()), mix(base.greenF(), color.greenF()),
        mix(base.blueF(), color.blueF()));
}

// The minor grid, then the major one over it; each draws its vertical lines and then its
// horizontal ones, every line blended over what lies below, so crossings show both layers.
// Straight lines with flat caps are rectangles.
void drawGrids(QPainter& canvas, double length, double width, const QColor& marking,
    const Grid& minor, const Grid& major)
{
    for (const Grid* grid : { &minor, &major }) {
        const QColor color = withOpacity(marking, grid->opacity);
        const double w = grid->lineWidth;
        // Taking off half the width centres the line on its position: at 50 m and 20 px per metre,
        // a 2 px line covers 999 to 1001.
        grid->forEachLine(length,
            [&](double x) { canvas.fillRect(QRectF(x * px - w / 2, 0, w, width * px), color); });
        grid->forEachLine(width,
            [&](double y) { canvas.fillRect(QRectF(0, y * px - w / 2, length * px, w), color); });
    }
}

QString metresLabel(double metres)
{
    // Labels show whole metres even where the line is not on one: a spacing of 2.5 gives 3, 5, 8
    // while the lines stay at 2.5, 5, 7.5.
    return QString::number(static_cast<qint64>(std::round(metres)));
}

} // namespace

OtherFieldRenderer::OtherFieldRenderer(
    FieldConfiguration configuration, std::shared_ptr<const OtherFieldConstants> constants)
    : FieldRendererBase(std::move(configuration))
    , m_constants(std::move(constants))
{
}

OtherFieldRenderer::~OtherFieldRenderer() = default;

QSizeF OtherFieldRenderer::getTotalFieldDimensions() const
{
    // Ten metres on each side, which must agree with the (200, 200) px offset of the playable
    // area; the default field gives 420 x 420.
    return { fieldConfiguration().length() + 20.0, fieldConfiguration().width() + 20.0 };
}

void OtherFieldRenderer::drawLabel(QPainter& canvas, const QString& text, const QFont& font,
    const QColor& color, QPointF anchor, std::optional<bool> below, std::optional<bool> left)
{
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    // `!left` tests whether a value was given, not whether it is false. For a text 40 wide at x =
    // 100, no value starts it at 80, true at 60 and false at 100.
    const double x = !left ? anchor.x() - w / 2 : (*left ? anchor.x() - w : anchor.x());
    const double y = !below ? anchor.y() - h / 2 : (*below ? anchor.y() : anchor.y() - h);
    canvas.setFont(font);
    canvas.setPen(color);
    canvas.drawText(QRectF(x, y, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void OtherFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF) const
{
    const FieldConfiguration& config = fieldConfiguration();
    const double L = config.length();
    const double W = config.width();
    const double minor = numberProperty("minorGridSpacing", 10.0);
    const double major = numberProperty("majorGridSpacing", 50.0);
    const bool showBorder = boolProperty("showBorder", true);
    const bool showMinor = boolProperty("showMinorGrid", true);
    const bool showMajor = boolProperty("showMajorGrid", true);
    const bool showLabels = boolProperty("showDistanceLabels", true);
    const bool showCentre = boolProperty("showCentreMark", true);
    const QColor C = markingColor();

    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    drawCanvasBackground(canvas);
    // Blending ahead of time is right only over an opaque field colour. Otherwise `area` stays
    // transparent, which serves as the signal below to paint a translucent veil instead.
    const QColor area = fieldColor().alpha() == 255 ? over(fieldColor(), Qt::white, 0.06)
                                                    : QColor(Qt::transparent);
    // The white veil over the opaque field colour is one opaque colour (blending it costs a pass
    // over the whole field).
    if (area.alpha() == 255)
        fillRectAntialiased(canvas, QRectF(0, 0, L * px, W * px), area);
    else
        canvas.fillRect(QRectF(0, 0, L * px, W * px), withOpacity(Qt::white, 0.06));
    drawGrids(canvas, L, W, C, { showMinor ? minor : 0.0, 0.16, 1.0 },
        { showMajor ? major : 0.0, 0.42, 2.0 });

    // Labels follow the major spacing but not the switch of the major grid, so they can appear
    // without its lines. The test for a positive spacing is needed because with 0 the first loop
    // would never pass the far edge.
    if (showLabels && major > 0) {
        QFont font;
        font.setPixelSize(32);
        font.setWeight(QFont::DemiBold);
        const QColor labelColor = withOpacity(C, 0.75);
        // Columns are labelled from edge to edge, 0 to 400 in nine steps by default; the tolerance
        // keeps the last one when the product lands slightly past the length.
        for (int i = 0; i * major <= L + edgeTolerance; ++i) {
            const double x = i * major;
            const QString text = metresLabel(x);
            drawLabel(canvas, text, font, labelColor, QPointF(x * px, -1 * px), false);
            drawLabel(canvas, text, font, labelColor, QPointF(x * px, (W + 1) * px), true);
        }
        // Rows skip both ends, so only the column labels stand near the corners.
        for (int i = 1; i * major < W - edgeTolerance; ++i) {
            const double y = i * major;
            const QString text = metresLabel(y);
            drawLabel(canvas, text, font, labelColor, QPointF(-1 * px, y * px), std::nullopt, true);
            drawLabel(
                canvas, text, font, labelColor, QPointF((L + 1) * px, y * px), std::nullopt, false);
        }
    }

    // Drawn after the grids so that it covers the ends of their lines, which run right up to the
    // edge.
    if (showBorder)
        drawRect(canvas, QRectF(0, 0, L * px, W * px), 3.0);

    if (showCentre) {
        const QPointF centre(L / 2 * px, W / 2 * px);
        const QColor mark = withOpacity(C, 0.8);
        // The mark has a fixed pixel size whatever the field measures: arms of 120 px are 6 m
        // across, and the ring's radius of 30 px is 1.5 m.
        canvas.fillRect(QRectF(centre.x() - 60, centre.y() - 1, 120, 2), mark);
        canvas.fillRect(QRectF(centre.x() - 1, centre.y() - 60, 2, 120), mark);
        QPen ring(mark, 2.0);
        ring.setCapStyle(Qt::FlatCap);
        canvas.setPen(ring);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawEllipse(centre, 30.0, 30.0);
    }
}

} // namespace velmora
