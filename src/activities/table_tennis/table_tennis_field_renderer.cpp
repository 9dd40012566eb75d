#include "activities/table_tennis/table_tennis_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace velmora {

namespace {

constexpr double margin = 20.0; // 1 m around the playing area
constexpr double panelLength = 2.0;
constexpr double panelGap = 0.08; // half the gap between neighbouring barrier panels
constexpr double sideEpsilon = 0.000001;

} // namespace

TableTennisFieldRenderer::TableTennisFieldRenderer(
    FieldConfiguration configuration, TableTennisFieldConstants constants)
    : FieldRendererBase(std::move(configuration))
    , m_constants(std::move(constants))
{
}

QSizeF TableTennisFieldRenderer::getTotalFieldDimensions() const
{
    return { fieldConfiguration().length() + 2.0, fieldConfiguration().width() + 2.0 };
}

QPointF TableTennisFieldRenderer::getPlayableAreaPixelOffset() const
{
    return { margin, margin };
}

void TableTennisFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const FieldConfiguration& config = fieldConfiguration();
    const QString courtType = textProperty("courtType", QStringLiteral("doubles"));
    const double tableLength = numberProperty("tableLength", 2.74);
    const double tableWidth = numberProperty("tableWidth", 1.525);
    const double netOverhang = numberProperty("netOverhang", 0.1525);
    const int64_t tableColor = colorProperty("tableColor", 0xFF1F4E9C);
    const bool showSurrounds = boolProperty("showSurrounds", true);
    const bool showTable = boolProperty("showTable", true);
    const bool showCentreLine = boolProperty("showCentreLine", true);
    const bool showNet = boolProperty("showNet", true);

    const double L = config.length();
    const double W = config.width();
    drawCanvasBackground(canvas);

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // The faint white wash lies over the opaque floor just painted: blended once here, it fills
    // as an opaque colour, far cheaper than a translucent layer over the whole floor.
    const QColor wash = withOpacity(Qt::white, 0.06);
    const QColor floor = fieldColor();
    FieldRendererBase::fillRectAntialiased(canvas, QRectF(atMetres(0, 0), atMetres(L, W)),
        floor.alpha() == 255 ? blendedOver(floor, wash) : wash);

    if (showSurrounds) {
        const QPen panelPen(QColor(0x1B, 0x2A, 0x3A), 3.6, Qt::SolidLine, Qt::FlatCap);
        auto panel = [&](QPointF from, QPointF to) { strokeStraight(canvas, from, to, panelPen); };
        for (double s = 0; s < L - sideEpsilon; s += panelLength) {
            const double from = std::clamp(s + panelGap, 0.0, L);
            const double to = std::clamp(s + panelLength - panelGap, 0.0, L);
            panel(atMetres(from, 0), atMetres(to, 0));
            panel(atMetres(from, W), atMetres(to, W));
        }
        for (double s = 0; s < W - sideEpsilon; s += panelLength) {
            const double from = std::clamp(s + panelGap, 0.0, W);
            const double to = std::clamp(s + panelLength - panelGap, 0.0, W);
            panel(atMetres(0, from), atMetres(0, to));
            panel(atMetres(L, from), atMetres(L, to));
        }
    }
    if (!showTable) {
        canvas.restore();
        return;
    }

    const QRectF table(atMetres((L - tableLength) / 2, (W - tableWidth) / 2),
        atMetres((L + tableLength) / 2, (W + tableWidth) / 2));
    FieldRendererBase::fillRectAntialiased(
        canvas, table.translated(1.2, 1.6), withOpacity(Qt::black, 0.35));
    FieldRendererBase::fillRectAntialiased(canvas, table, toColor(tableColor));
    canvas.restore();
    drawRect(canvas, table, 1.5);

    if (showCentreLine && courtType != u"singles")
        drawLine(canvas, { table.left(), W / 2 * pixelsPerMeter },
            { table.right(), W / 2 * pixelsPerMeter }, 1);
    if (showNet) {
        const double top = W / 2 - tableWidth / 2 - netOverhang;
        const double bottom = W / 2 + tableWidth / 2 + netOverhang;
        canvas.save();
        canvas.setRenderHint(QPainter::Antialiasing);
        strokeLine(canvas, atMetres(L / 2, top), atMetres(L / 2, bottom), 2.0, Qt::FlatCap,
            QColor(0x26, 0x32, 0x38));
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(QColor(0x37, 0x47, 0x4F));
        canvas.drawEllipse(atMetres(L / 2, top), 2.0, 2.0);
        canvas.drawEllipse(atMetres(L / 2, bottom), 2.0, 2.0);
        canvas.restore();
    }
}

} // namespace velmora
