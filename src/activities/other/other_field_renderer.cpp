#include "activities/other/other_field_renderer.h"

#include "activities/handball/court_sport_kit.h"
#include "activities/other/other_activity.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

constexpr double px = FieldRendererBase::pixelsPerMeter;
// Grid loops stop just short of the far edges; column labels reach just past them.
constexpr double edgeTolerance = 0.000001;

QPen linePen(const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Lines across the field at every multiple of `spacing` short of the far edges.
void drawGrid(QPainter& canvas, double length, double width, double spacing)
{
    for (int i = 1; i * spacing < length - edgeTolerance; ++i)
        canvas.drawLine(QPointF(i * spacing * px, 0), QPointF(i * spacing * px, width * px));
    for (int i = 1; i * spacing < width - edgeTolerance; ++i)
        canvas.drawLine(QPointF(0, i * spacing * px), QPointF(length * px, i * spacing * px));
}

QString metresLabel(double metres)
{
    return QString::number(static_cast<qint64>(std::round(metres)));
}

} // namespace

OtherFieldRenderer::OtherFieldRenderer(FieldConfiguration configuration,
                                       std::shared_ptr<const OtherFieldConstants> constants)
    : FieldRendererBase(std::move(configuration)), m_constants(std::move(constants))
{
}

OtherFieldRenderer::~OtherFieldRenderer() = default;

QSizeF OtherFieldRenderer::getTotalFieldDimensions() const
{
    return {fieldConfiguration().length() + 20.0, fieldConfiguration().width() + 20.0};
}

void OtherFieldRenderer::drawLabel(QPainter& canvas, const QString& text, const QFont& font,
                                   const QColor& color, QPointF anchor, std::optional<bool> below,
                                   std::optional<bool> left)
{
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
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
    canvas.fillRect(QRectF(0, 0, L * px, W * px), withOpacity(Qt::white, 0.06));

    if (showMinor && minor > 0) {
        canvas.setPen(linePen(withOpacity(C, 0.16), 1.0));
        drawGrid(canvas, L, W, minor);
    }
    if (showMajor && major > 0) {
        canvas.setPen(linePen(withOpacity(C, 0.42), 2.0));
        drawGrid(canvas, L, W, major);
    }

    if (showLabels && major > 0) {
        QFont font;
        font.setPixelSize(32);
        font.setWeight(QFont::DemiBold);
        const QColor labelColor = withOpacity(C, 0.75);
        for (int i = 0; i * major <= L + edgeTolerance; ++i) {
            const double x = i * major;
            const QString text = metresLabel(x);
            drawLabel(canvas, text, font, labelColor, QPointF(x * px, -1 * px), false);
            drawLabel(canvas, text, font, labelColor, QPointF(x * px, (W + 1) * px), true);
        }
        for (int i = 1; i * major < W - edgeTolerance; ++i) {
            const double y = i * major;
            const QString text = metresLabel(y);
            drawLabel(canvas, text, font, labelColor, QPointF(-1 * px, y * px), std::nullopt,
                      true);
            drawLabel(canvas, text, font, labelColor, QPointF((L + 1) * px, y * px),
                      std::nullopt, false);
        }
    }

    if (showBorder)
        drawRect(canvas, QRectF(0, 0, L * px, W * px), 3.0);

    if (showCentre) {
        const QPointF centre(L / 2 * px, W / 2 * px);
        canvas.setPen(linePen(withOpacity(C, 0.8), 2.0));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawLine(centre - QPointF(60, 0), centre + QPointF(60, 0));
        canvas.drawLine(centre - QPointF(0, 60), centre + QPointF(0, 60));
        canvas.drawEllipse(centre, 30.0, 30.0);
    }
}

} // namespace velmora
