/*
 * Paints four kinds of icon: a font glyph, a cylinder, a shuttlecock, and a bat with a ball. The
 * paint methods work in a box whose top-left corner is the origin and wrap their painter changes
 * in save and restore, so the caller's pen, brush and transform survive. The drawn shapes are laid
 * out in fractions of the box, so they scale with it. Only the cylinder reads the IconContext, for
 * a fallback colour and an opacity.
 */
#include "activities/core/icon_view.h"

#include "activities/core/argb_color.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

// Flat caps and miter joins replace QPen's own square caps and bevel joins, so a line ends exactly
// at its endpoints unless the caller asks for another cap.
QPen strokePen(int64_t color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
    Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen pen(argbColor(color));
    pen.setWidthF(width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    return pen;
}

} // namespace

IconView::~IconView() = default;

// Repainting is the fallback for an icon class that doesn't compare itself with its predecessor.
bool IconView::shouldRepaint(const IconView& /*previous*/) const
{
    return true;
}

GlyphIconView::GlyphIconView(IconGlyph glyph, double size, int64_t color)
    : m_glyph(std::move(glyph))
    , m_size(size)
    , m_color(color)
{
}

void GlyphIconView::paint(QPainter& painter, const IconContext& /*context*/) const
{
    QFont font(QString::fromLatin1(materialIconFontFamily));
    // QFont needs a whole pixel size above zero, so 18.6 becomes 19 and 0.3 becomes 1, while the
    // box below keeps the exact size.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_size))));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(argbColor(m_color));
    const char32_t code = m_glyph.codePoint;
    painter.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, QString::fromUcs4(&code, 1));
    painter.restore();
}

CylinderIcon::CylinderIcon(double size, std::optional<int64_t> color)
    : m_size(size)
    , m_color(color)
{
}

// The first colour present wins: the icon's own, the theme's, the app's, then one chosen by
// brightness. The theme's opacity is applied afterwards, even to the icon's own colour.
int64_t CylinderIcon::resolveColor(std::optional<int64_t> own, const IconContext& context)
{
    int64_t color = 0;
    if (own)
        color = *own;
    else if (context.iconTheme.color)
        color = *context.iconTheme.color;
    else if (context.appIconColor)
        color = *context.appIconColor;
    else
        color = context.brightness == Brightness::dark ? 0xFFFFFFFF : 0xDD000000;
    if (context.iconTheme.opacity && *context.iconTheme.opacity != 1.0) {
        const double opacity = std::clamp(*context.iconTheme.opacity, 0.0, 1.0);
        // Scales the alpha byte and leaves the rest: 0xDD (221) at opacity 0.5 is 110.5, rounded
        // to 111, so 0xDD000000 becomes 0x6F000000.
        const auto alpha = static_cast<int64_t>(std::round(((color >> 24) & 0xFF) * opacity));
        color = (alpha << 24) | (color & 0xFFFFFF);
    }
    return color;
}

void CylinderIcon::paint(QPainter& painter, const IconContext& context) const
{
    const double w = m_size;
    const double h = m_size;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(resolveColor(m_color, context), 0.08 * w));
    painter.setBrush(Qt::NoBrush);
    // Top rim, the two sides, and the front half of the bottom rim.
    painter.drawEllipse(QRectF(QPointF(0.15 * w, 0), QPointF(0.85 * w, 0.3 * h)));
    // The sides run from 0.15 h to 0.85 h, the mid-heights of the two rims, where the ellipses are
    // widest, so the outline joins up.
    painter.drawLine(QPointF(0.15 * w, 0.15 * h), QPointF(0.15 * w, 0.85 * h));
    painter.drawLine(QPointF(0.85 * w, 0.15 * h), QPointF(0.85 * w, 0.85 * h));
    QPainterPath bottom;
    const QRectF bottomRect(QPointF(0.15 * w, 0.7 * h), QPointF(0.85 * w, h));
    // Without this move, arcTo would first add a line from the path's initial position at (0, 0).
    bottom.arcMoveTo(bottomRect, 0);
    bottom.arcTo(bottomRect, 0, -180); // clockwise on screen: the lower half
    painter.drawPath(bottom);
    painter.restore();
}

bool CylinderIcon::shouldRepaint(const IconView& /*previous*/) const
{
    return false;
}

BadmintonIcon::BadmintonIcon(double size, int64_t color)
    : m_size(size)
    , m_color(color)
{
}

void BadmintonIcon::paintShuttlecock(QPainter& painter, QSizeF box, int64_t color)
{
    // Measuring by the shorter side keeps the proportions in a box that isn't square.
    const double s = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.width() / 2, box.height() / 2);
    // The shapes below are given upright about the centre; the clockwise turn puts the cork, below
    // the centre, at the lower left.
    painter.rotate(45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(argbColor(color));
    painter.drawEllipse(QPointF(0, 0.28 * s), 0.16 * s, 0.16 * s);
    painter.setPen(strokePen(color, 0.08 * s, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The skirt's short edge at 0.14 s lies inside the cork, whose top is at 0.28 s - 0.16 s =
    // 0.12 s, so no gap shows between them.
    const QPointF skirt[] = { { -0.13 * s, 0.14 * s }, { -0.36 * s, -0.42 * s },
        { 0.36 * s, -0.42 * s }, { 0.13 * s, 0.14 * s } };
    painter.drawPolygon(skirt, 4);
    for (double k : { -0.5, 0.0, 0.5 })
        painter.drawLine(QPointF(0.1 * k * s, 0.1 * s), QPointF(0.32 * k * s, -0.38 * s));
    painter.restore();
}

void BadmintonIcon::paint(QPainter& painter, const IconContext& /*context*/) const
{
    paintShuttlecock(painter, size(), m_color);
}

bool BadmintonIcon::shouldRepaint(const IconView& previous) const
{
    // Another kind of icon makes the cast null and so repaints; two of the same kind are compared
    // by colour.
    const auto* old = dynamic_cast<const BadmintonIcon*>(&previous);
    return old == nullptr || old->m_color != m_color;
}

TableTennisIcon::TableTennisIcon(double size, int64_t color)
    : m_size(size)
    , m_color(color)
{
}

void TableTennisIcon::paintBatAndBall(QPainter& painter, QSizeF box, int64_t color)
{
    const double w = box.width();
    const double h = box.height();
    const double s = std::min(w, h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inner save confines the shift and turn to the bat, so the ball below is placed in plain
    // box coordinates while antialiasing stays on.
    painter.save();
    painter.translate(w / 2, h / 2);
    painter.rotate(-45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(argbColor(color));
    painter.drawEllipse(QPointF(0, -0.12 * s), 0.3 * s, 0.3 * s);
    // The handle starts at 0.13 s and the blade ends at 0.18 s, so they overlap and read as one
    // shape.
    painter.drawRoundedRect(
        QRectF(-0.08 * s, 0.3 * s - 0.17 * s, 0.16 * s, 0.34 * s), 0.06 * s, 0.06 * s);
    painter.restore();
    painter.setPen(strokePen(color, 0.09 * s, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The position follows the box's sides but the radius its shorter side, so the ball stays
    // round: in a 24 pixel square, centre (19.2, 5.28) and radius 2.4.
    painter.drawEllipse(QPointF(0.8 * w, 0.22 * h), 0.1 * s, 0.1 * s);
    painter.restore();
}

void TableTennisIcon::paint(QPainter& painter, const IconContext& /*context*/) const
{
    paintBatAndBall(painter, size(), m_color);
}

bool TableTennisIcon::shouldRepaint(const IconView& previous) const
{
    const auto* old = dynamic_cast<const TableTennisIcon*>(&previous);
    return old == nullptr || old->m_color != m_color;
}

} // namespace velmora
