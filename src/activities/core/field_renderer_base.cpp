#include "activities/core/field_renderer_base.h"

#include "activities/core/argb_color.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr double radiansToDegrees = 180.0 / std::numbers::pi;

QPen markingPen(const QColor& color, double width, Qt::PenCapStyle cap)
{
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

const Json* findProperty(const FieldConfiguration& configuration, const char* key)
{
    const Json& map = configuration.sportSpecificProperties().json();
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongKind(const char* key, const char* expected)
{
    throw ArgumentError(QStringLiteral("type error: the field setting \"%1\" is not %2")
                            .arg(QString::fromLatin1(key), QString::fromLatin1(expected)),
                        QString::fromLatin1(key));
}

} // namespace

PainterStateGuard::PainterStateGuard(QPainter& painter) : m_painter(painter)
{
    m_painter.save();
}

PainterStateGuard::~PainterStateGuard()
{
    m_painter.restore();
}

FieldRendererBase::FieldRendererBase(FieldConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

FieldRendererBase::~FieldRendererBase() = default;

QSizeF FieldRendererBase::getRenderCanvasSize() const
{
    return getTotalFieldDimensions() * pixelsPerMeter;
}

QPointF FieldRendererBase::getPlayableAreaPixelOffset() const
{
    return {40.0, 40.0};
}

QRectF FieldRendererBase::getValidPositionBounds() const
{
    const QPointF offset = getPlayableAreaPixelOffset();
    const QSizeF canvas = getRenderCanvasSize();
    const double bw = m_configuration.baseCanvasWidth();
    const double bh = m_configuration.width() * m_configuration.pixelsPerMeter();
    const double left = -offset.x() / bw;
    const double top = -offset.y() / bh;
    const double right = (canvas.width() - offset.x()) / bw;
    const double bottom = (canvas.height() - offset.y()) / bh;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void FieldRendererBase::drawLine(QPainter& canvas, QPointF start, QPointF end,
                                 double strokeWidth) const
{
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(markingPen(markingColor(), strokeWidth, Qt::SquareCap));
    canvas.drawLine(start, end);
}

void FieldRendererBase::drawRect(QPainter& canvas, const QRectF& rectangle,
                                 double strokeWidth) const
{
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(markingPen(markingColor(), strokeWidth, Qt::FlatCap));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(rectangle);
}

void FieldRendererBase::drawArc(QPainter& canvas, const QRectF& bounds, double startAngle,
                                double sweepAngle) const
{
    // Qt measures angles counter-clockwise on screen, in degrees.
    const double start = -startAngle * radiansToDegrees;
    const double sweep = -sweepAngle * radiansToDegrees;
    QPainterPath path;
    path.arcMoveTo(bounds, start);
    path.arcTo(bounds, start, sweep);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(markingPen(markingColor(), 2.0, Qt::RoundCap));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(path);
}

void FieldRendererBase::drawCircle(QPainter& canvas, QPointF centre, double radius,
                                   double strokeWidth, bool filled) const
{
    canvas.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(markingColor());
    } else {
        canvas.setPen(markingPen(markingColor(), strokeWidth, Qt::FlatCap));
        canvas.setBrush(Qt::NoBrush);
    }
    canvas.drawEllipse(centre, radius, radius);
}

void FieldRendererBase::drawMowingStripes(QPainter& canvas, const QRectF& field,
                                          const QColor& baseColor, const QPainterPath& clip,
                                          Qt::Orientation axis, double bandWidth,
                                          bool symmetric) const
{
    if (!(field.left() < field.right()) || !(field.top() < field.bottom()) || !(bandWidth > 0))
        return;
    const bool vertical = axis == Qt::Vertical;
    const double extent = vertical ? field.width() : field.height();
    const double start = vertical ? field.left() : field.top();
    const int count = mowingBandCount(symmetric, extent, bandWidth);

    const QColor hsl = baseColor.toHsl();
    const QColor colorA = baseColor;
    QColor colorB;
    colorB.setHslF(hsl.hslHueF(), hsl.hslSaturationF(),
                   std::clamp(hsl.lightnessF() * 1.2f, 0.0f, 1.0f), hsl.alphaF());

    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    // A clip the stripes lie wholly inside changes nothing; skipping it keeps painting cheap.
    if (!clip.contains(field))
        canvas.setClipPath(clip, Qt::IntersectClip);
    canvas.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double from = start + extent * i / count;
        const double to = start + extent * (i + 1) / count;
        const QRectF band = vertical ? QRectF(QPointF(from, field.top()), QPointF(to, field.bottom()))
                                     : QRectF(QPointF(field.left(), from), QPointF(field.right(), to));
        canvas.fillRect(band, i % 2 == 0 ? colorA : colorB);
    }
}

QColor FieldRendererBase::markingColor() const
{
    return toColor(m_configuration.markingColor());
}

QColor FieldRendererBase::fieldColor() const
{
    return toColor(m_configuration.fieldColor());
}

QRectF FieldRendererBase::renderCanvasRect() const
{
    return QRectF(-getPlayableAreaPixelOffset(), getRenderCanvasSize());
}

QPainterPath FieldRendererBase::roundedBackground(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, backgroundCornerRadius, backgroundCornerRadius);
    return path;
}

QPainterPath FieldRendererBase::roundedBackground() const
{
    return roundedBackground(renderCanvasRect());
}

QPainterPath FieldRendererBase::drawCanvasBackground(QPainter& canvas) const
{
    QPainterPath path = roundedBackground();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.fillPath(path, fieldColor());
    return path;
}

double FieldRendererBase::numberProperty(const char* key, double fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_number())
        wrongKind(key, "a number");
    return value->get<double>();
}

bool FieldRendererBase::boolProperty(const char* key, bool fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_boolean())
        wrongKind(key, "a boolean");
    return value->get<bool>();
}

int64_t FieldRendererBase::colorProperty(const char* key, int64_t fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_number())
        wrongKind(key, "a colour");
    return readInt(*value, key) & 0xFFFFFFFF;
}

QString FieldRendererBase::textProperty(const char* key, const QString& fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_string())
        wrongKind(key, "a text");
    return toQString(value->get<std::string>());
}

bool FieldRendererBase::isHalfFieldMode() const
{
    return boolProperty("halfFieldMode", false);
}

QColor FieldRendererBase::toColor(int64_t argb)
{
    return argbColor(argb);
}

} // namespace velmora
