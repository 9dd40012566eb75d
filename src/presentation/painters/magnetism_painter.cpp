/*
 * Paints the magnetism overlay for the selected objects, and nothing at all without a selection.
 * Links come first, then the magnet marks, then the field around a ball, so later layers cover
 * earlier ones. Positions arrive as fractions of the canvas and pointOf turns them into pixels;
 * whatever has no position is skipped. Stretch is measured on the fractions, so a link's colour
 * doesn't depend on the canvas size. The helpers change pen and brush freely, and
 * paintMagnetismEffects restores the painter once at the end.
 */
#include "presentation/painters/magnetism_painter.h"

#include "domain/editor/text_block.h"
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/dash_walker.h"
#include "presentation/painting/sprite_cache.h"
#include "presentation/painting/text_painter_cache.h"

#include "activities/core/argb_color.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace velmora::MagnetismPainter {

namespace {

constexpr int64_t purple = 0xFF9C27B0;
constexpr int64_t redColor = 0xFFF44336;
constexpr int64_t green = 0xFF4CAF50;
constexpr int64_t orange = 0xFFFF9800;
constexpr int64_t whiteColor = 0xFFFFFFFF;
const QString magnet = QString::fromUtf8("\xF0\x9F\xA7\xB2");

// Replaces the colour's own alpha with `opacity`, clamped because setAlphaF accepts only 0 to 1.
QColor at(int64_t argb, double opacity)
{
    QColor c = argbColor(argb);
    c.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

double scaleOf(const Inputs& in, const QString& id)
{
    return in.scales ? in.scales->value(id, 1.0) : 1.0;
}

// Gives nothing for an unknown id or when no positions were passed, so callers can tell a missing
// object from one at the canvas corner.
std::optional<QPointF> pointOf(const Inputs& in, const QString& id)
{
    if (!in.positions)
        return std::nullopt;
    auto found = in.positions->constFind(id);
    if (found == in.positions->constEnd())
        return std::nullopt;
    return QPointF(found->x() * in.width, found->y() * in.height);
}

bool selected(const Inputs& in, const QString& id)
{
    return in.selectedIds && in.selectedIds->contains(id);
}

QPainterPath dashedLine(QPointF a, QPointF b, const std::vector<double>& dashes)
{
    // An empty pattern means a solid line, which needs no dash walking.
    if (dashes.empty()) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        return path;
    }
    return DashWalker::dashed(QPolygonF { a, b }, dashes);
}

// Laid out once per text, size and weight: a drag repaints the same icons and warnings on
// every update.
TextBlockPtr laidOut(const QString& text, double size, int weight)
{
    // The ink here is a fixed value for the lookup; the visible colour is given when the block is
    // painted, so one layout serves several colours.
    return TextPainterCache::instance().get(0xFF000000, text, size, weight);
}

void drawCentredText(QPainter& canvas, const QString& text, QPointF centre, double size, int weight,
    const QColor& color)
{
    const TextBlockPtr block = laidOut(text, size, weight);
    block->paint(canvas, centre - QPointF(block->width() / 2, block->height() / 2), color);
}

// The magnet mark: a colour emoji, drawn as text. Laid out into glyph runs it gives no pixels
// in a fresh process (the colour bitmaps are found by text drawing only), while drawText of the
// same text draws it.
void drawCentredEmoji(QPainter& canvas, const QString& text, QPointF centre, double size)
{
    // Written as a negation so that a NaN size is turned away too.
    if (!(size > 0))
        return;
    // The glyph is a colour bitmap read from the font file on every drawText: copied once drawn,
    // as it rides with its ball through a drag.
    QByteArray look = SpriteCache::lookOf("emoji", { size });
    // The text is part of the key; with the size alone, two different marks would share one
    // sprite.
    look.append(text.toUtf8());
    const double reach = 2 * size;
    SpriteCache::instance().draw(
        canvas, centre, QRectF(-reach, -reach, 2 * reach, 2 * reach), look, [&](QPainter& target) {
            QFont font;
            // QFont needs a pixel size above 0, and a size under 0.5 would round to 0.
            font.setPixelSize(std::max(1, int(std::lround(size))));
            target.setFont(font);
            target.setPen(Qt::black);
            target.drawText(QRectF(-reach, -reach, 2 * reach, 2 * reach), Qt::AlignCenter, text);
        });
}

void drawAnchorPoint(QPainter& canvas, QPointF p, double base, int64_t color, double s)
{
    const double r = base * s;
    // Both ends of every link shown move with a drag: the two discs are copied, not painted.
    const QByteArray look = SpriteCache::lookOf("anchor", { r, s, static_cast<double>(color) });
    // The ring's pen is 2 s wide, so it reaches s beyond r; one more pixel leaves room for
    // smoothing.
    const double reach = std::abs(r) + std::abs(s) + 1;
    SpriteCache::instance().draw(
        canvas, p, QRectF(-reach, -reach, 2 * reach, 2 * reach), look, [&](QPainter& target) {
            target.setBrush(Qt::NoBrush);
            target.setPen(QPen(at(color, 0.3), 2 * s));
            target.drawEllipse(QPointF(), r, r);
            target.setPen(Qt::NoPen);
            target.setBrush(at(color, 0.8));
            // Leaves a gap of s between disc and ring. With base 4 and s = 1 the ring covers 3 to
            // 5 and the disc ends at 2; a base of 2 or less has no disc.
            const double inner = r - 2 * s;
            if (inner > 0)
                target.drawEllipse(QPointF(), inner, inner);
        });
    // What follows was painted with the inner disc's paint left set.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(at(color, 0.8));
}

// Sits halfway along the link in fixed pixel sizes, so it doesn't follow the object scale. The
// triangle's corners lie 12 from the midpoint (10.392 is 12 x 0.866), which centres the
// exclamation mark in it.
void drawBreakingWarning(QPainter& canvas, QPointF b, QPointF p, double ratio)
{
    const QPointF m = (b + p) / 2;
    QPainterPath triangle;
    triangle.moveTo(m.x(), m.y() - 12);
    triangle.lineTo(m.x() - 10.392, m.y() + 6);
    triangle.lineTo(m.x() + 10.392, m.y() + 6);
    triangle.closeSubpath();
    canvas.setBrush(at(whiteColor, 0.9));
    // Sharp corners, as every outline of the canvas (the pen's own join would bevel them).
    QPen outline(argbColor(redColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::SvgMiterJoin);
    outline.setMiterLimit(4);
    canvas.setPen(outline);
    canvas.drawPath(triangle);
    drawCentredText(canvas, QStringLiteral("!"), m, 14, 700, argbColor(redColor));
    // Cut off rather than rounded, so 99.9 shows as 99% and 100% appears only once reached. The
    // finite check comes before the cast, as converting NaN or infinity to an integer is
    // undefined.
    const double percent = std::trunc(ratio * 100);
    const QString text = (std::isfinite(percent) ? QString::number(static_cast<qint64>(percent))
                                                 : QStringLiteral("0"))
        + u'%';
    const TextBlockPtr block = laidOut(text, 10, 700);
    block->paint(canvas, QPointF(m.x() - block->width() / 2, m.y() + 14), argbColor(redColor));
}

// Needs `links` to be set, which the caller checks. A link shows when either of its ends is
// selected.
void paintActiveLinks(QPainter& canvas, const Inputs& in)
{
    for (const auto& [ballId, link] : *in.links) {
        if (!link.isActive())
            continue;
        if (!selected(in, link.ballId()) && !selected(in, link.playerId()))
            continue;
        const auto b = pointOf(in, link.ballId());
        const auto p = pointOf(in, link.playerId());
        if (!b || !p)
            continue;
        const double s = scaleOf(in, link.playerId());
        // pointOf has just found both ids, so these lookups can't fall back to a default position.
        const Position ball = in.positions->value(link.ballId());
        const Position player = in.positions->value(link.playerId());
        const double e = std::hypot(ball.x() - player.x(), ball.y() - player.y());
        const LinkStyle style = linkStyleFor(e, s);
        QColor glow = argbColor(style.color);
        glow.setAlphaF(0.3f);
        // The dashes are already cut into the path, so the pens stay solid. The glow is 4 s wider
        // than the line and goes down first, leaving the line crisp on top.
        BlurCache::instance().stroke(canvas, dashedLine(*b, *p, style.dashes),
            QPen(glow, style.width + 4 * s, Qt::SolidLine, Qt::FlatCap), 3 * s);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(argbColor(style.color), style.width, Qt::SolidLine, Qt::RoundCap));
        canvas.drawPath(dashedLine(*b, *p, style.dashes));
        const int64_t opaque = style.color | 0xFF000000;
        drawAnchorPoint(canvas, *b, 4, opaque, s);
        drawAnchorPoint(canvas, *p, 6, opaque, s);
        // The warning starts at 80% of a stretch of 0.15: 0.13 shows 86%. At exactly 0.12 the link
        // is already red but has no warning yet.
        if (e > 0.12)
            drawBreakingWarning(canvas, *b, *p, e / 0.15);
    }
}

void paintMagnetIcons(QPainter& canvas, const Inputs& in)
{
    // Each player is listed once, in link order; a player holding several balls would otherwise
    // get stacked marks and a darker glow.
    QStringList players;
    for (const auto& [ballId, link] : *in.links)
        if (link.isActive() && (selected(in, link.ballId()) || selected(in, link.playerId()))
            && !players.contains(link.playerId()))
            players.append(link.playerId());
    for (const QString& id : players) {
        const auto p = pointOf(in, id);
        if (!p)
            continue;
        const double s = scaleOf(in, id);
        const QPointF c = *p - QPointF(0, 30 * s);
        drawCentredEmoji(canvas, magnet, c, 16 * s);
        QPainterPath disc;
        disc.addEllipse(c, 14 * s, 14 * s);
        BlurCache::instance().fill(canvas, disc, at(purple, 0.2), 4 * s);
    }
}

// Draws from the ball towards the player, starting 20 s from the ball's centre and ending 30 s
// short of the player's: at a distance of 100 and s = 1, from 20 to 70. Closer than 30 s there is
// no arrow.
void drawAttractionArrow(QPainter& canvas, QPointF b, QPointF p, double k, double s)
{
    const double length = QLineF(b, p).length();
    if (!(length >= 30 * s))
        return;
    const double theta = std::atan2(p.y() - b.y(), p.x() - b.x());
    const QPointF u(std::cos(theta), std::sin(theta));
    const QPointF start = b + u * (20 * s);
    const QPointF end = b + u * (length - 30 * s);
    // The strength k drives both opacity and width. At k = 0 Qt would draw the zero-width pen as a
    // hairline, but its opacity is 0 as well.
    canvas.setPen(QPen(at(purple, 0.5 * k), 2 * s * k, Qt::SolidLine, Qt::RoundCap));
    canvas.drawLine(start, end);
    // Two barbs of 8 s run back from the tip, each 0.4 rad off the shaft.
    for (double side : { -0.4, 0.4 })
        canvas.drawLine(
            end, end - QPointF(std::cos(theta + side), std::sin(theta + side)) * (8 * s));
}

void drawSnapPreview(QPainter& canvas, QPointF p, double s)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(at(purple, 0.3));
    canvas.drawEllipse(p, 15 * s, 15 * s);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(at(purple, 0.6), 2 * s));
    canvas.drawEllipse(p, 15 * s, 15 * s);
    drawCentredEmoji(canvas, magnet, p, 12 * s);
}

void paintProximity(QPainter& canvas, const Inputs& in)
{
    for (const auto& [ballId, candidates] : *in.proximityCandidates) {
        if (!selected(in, ballId))
            continue;
        const auto b = pointOf(in, ballId);
        if (!b)
            continue;
        const double s = scaleOf(in, ballId);
        // The field's radius is a twentieth of the canvas width times the ball's scale. On a
        // canvas 1000 wide at scale 1 the rings have radii 50, 35 and 20, with opacities 0.3, 0.2
        // and 0.1.
        const double R = in.width * 0.05 * s;
        for (int i = 0; i < 3; ++i) {
            QPainterPath ring;
            const double radius = (1 - 0.3 * i) * R;
            ring.addEllipse(*b, radius, radius);
            BlurCache::instance().stroke(
                canvas, ring, QPen(at(purple, 0.3 - 0.1 * i), 1.5 * s), 2 * s);
        }
        // Set after the rings and before the arrows, which bring their own pens: eight spokes, 45
        // degrees apart, from 0.3 R out to R.
        canvas.setPen(QPen(at(purple, 0.2), s));
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::numbers::pi / 4;
            const QPointF u(std::cos(a), std::sin(a));
            canvas.drawLine(*b + u * (0.3 * R), *b + u * R);
        }
        for (const QString& playerId : candidates) {
            const auto p = pointOf(in, playerId);
            if (!p)
                continue;
            const double distance
                = in.proximityDistances ? in.proximityDistances->value(playerId, 1.0) : 1.0;
            // Turns distance into strength: 0 gives 1, and 0.05 or more gives 0. At 0.01 k is 0.8
            // and the snap preview shows; at 0.02 it is 0.6 and only the arrow does. A player
            // without a distance counts as 1 away, so its arrow is invisible.
            const double k = 1 - std::min(std::max(distance / 0.05, 0.0), 1.0);
            drawAttractionArrow(canvas, *b, *p, k, s);
            if (k > 0.7)
                drawSnapPreview(canvas, *p, scaleOf(in, playerId));
        }
    }
}

} // namespace

// Stretch picks the colour and dashes, scale only the sizes. The limits belong to the looser
// style: exactly 0.075 is orange and exactly 0.12 red. A stretch of 0.1 at scale 2 gives orange
// dashes of 16 on and 8 off, 5 wide.
LinkStyle linkStyleFor(double e, double s)
{
    auto withAlpha = [](int64_t argb, double opacity) {
        // Puts the opacity in the top byte in place of the colour's own alpha: 0.6 becomes 153, or
        // 0x99.
        return (static_cast<int64_t>(std::lround(opacity * 255)) << 24) | (argb & 0xFFFFFF);
    };
    if (e < 0.075)
        return { withAlpha(green, 0.7), {}, 3 * s };
    if (e < 0.12)
        return { withAlpha(orange, 0.6), { 8 * s, 4 * s }, 2.5 * s };
    return { withAlpha(redColor, 0.5), { 4 * s, 4 * s }, 2 * s };
}

void paintMagnetismEffects(QPainter& canvas, const Inputs& in)
{
    // Returns before save, so the early exit leaves no unmatched state on the painter.
    if (!in.selectedIds || in.selectedIds->isEmpty())
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    if (in.links) {
        paintActiveLinks(canvas, in);
        paintMagnetIcons(canvas, in);
    }
    if (in.proximityCandidates)
        paintProximity(canvas, in);
    canvas.restore();
}

} // namespace velmora::MagnetismPainter
