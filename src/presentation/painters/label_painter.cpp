/*
 * Draws text on rounded plates that stay upright in a turned view. Both render functions move the
 * origin to the label's place, undo the view's turn, take a laid-out block from the text cache and
 * give paintPlate a rectangle in that local frame. Zone labels find their font size in
 * centeredLayout, which the two public query functions share. Those take the box as given; only
 * renderCenteredLabel swaps its sides for a turned view.
 */
#include "presentation/painters/label_painter.h"

#include "presentation/painting/blur_cache.h"
#include "presentation/painting/label_plate.h"
#include "presentation/painting/layer_cache.h"
#include "presentation/painting/text_painter_cache.h"

#include "activities/core/argb_color.h"
#include "core/numbers.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace velmora::LabelPainter {

namespace {

// Lays the text out anew at each size until it fits, and returns the block with its size. A box 40
// high at scale 1 starts at 10 and tries 9, 8.1 and 8 while the block is over 20 high. A start of
// 8 or less is kept after one layout, even if the text is then too tall.
std::pair<CachedText, double> centeredLayout(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth)
{
    double size = std::min(boxHeight / 4, 24.0) * scale;
    for (int guard = 0;; ++guard) {
        CachedText laidOut
            = TextPainterCache::instance().text(ink, text, size, 700, 0.5, {}, 0.9 * boxWidth);
        // The guard ends the loop for sizes that never reach 8 (NaN heights).
        if (laidOut.block->height() <= 0.5 * boxHeight || size <= 8 || !std::isfinite(size)
            || guard > 64)
            return { std::move(laidOut), size };
        size = std::max(0.9 * size, 8.0);
    }
}

// The text, its plate and the plate's shadow keep still relative to their anchor: they are
// kept as pixels, keyed by the layout and the plate's colours.
void paintPlate(QPainter& canvas, const CachedText& text, const QRectF& plate, double radius,
    const QColor& fill, const QColor& rim, double rimWidth, double shadowElevation,
    QPointF textTopLeft, const QColor& ink)
{
    // The key must hold each value the drawing below reads, or a changed label would show its old
    // pixels.
    QByteArray key("plate");
    appendKey(key, text.key);
    for (const double v : { plate.x(), plate.y(), plate.width(), plate.height(), radius, rimWidth,
             shadowElevation, textTopLeft.x(), textTopLeft.y() })
        appendKey(key, v);
    for (const QColor& c : { fill, rim, ink })
        appendKey(key, static_cast<int64_t>(c.rgba()));
    // The shadow reaches three sigmas (half the elevation) past its offset; glyphs may overhang.
    const double margin = 2 * shadowElevation + rimWidth / 2 + 2;
    // The extra elevation at the bottom makes room for the shadow's downward offset. Elevation 3
    // and a 1.5 rim give 8.75 on three sides and 11.75 below.
    const QRectF bounds = plate.united(QRectF(textTopLeft, text.block->size()))
                              .adjusted(-margin, -margin, margin, margin + shadowElevation);
    LayerCache::instance().paint(canvas, key, bounds, [&](QPainter& p) {
        QPainterPath box;
        box.addRoundedRect(plate, radius, radius);
        paintElevationShadow(p, box, QColor::fromRgba(0x40000000), shadowElevation);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill);
        // A pen of width 0 still draws a hairline in Qt, so a plate without a rim needs no pen at
        // all.
        p.setPen(rimWidth > 0 ? QPen(rim, rimWidth) : QPen(Qt::NoPen));
        p.drawPath(box);
        text.block->paint(p, textTopLeft, ink);
    });
}

} // namespace

TextBlockPtr layoutCenteredLabel(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth)
{
    return centeredLayout(text, ink, boxHeight, scale, boxWidth).first.block;
}

// Runs the search again from its arguments, so the result doesn't depend on an earlier layout
// call.
double centeredLabelFontSize(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth)
{
    return centeredLayout(text, ink, boxHeight, scale, boxWidth).second;
}

void renderText(QPainter& canvas, QSizeF canvasSize, int64_t ink, const Position& anchor,
    const QString& text, double scale, double viewRotation)
{
    canvas.save();
    // The anchor is a fraction of the canvas size, not a pixel position.
    canvas.translate(anchor.x() * canvasSize.width(), anchor.y() * canvasSize.height());
    canvas.rotate(-viewRotation * 180 / std::numbers::pi);
    const CachedText laidOut = TextPainterCache::instance().text(
        ink, text, 24 * scale, 600, 0.2 * scale, 1.15, 0.3 * canvasSize.width());
    const TextBlock& block = *laidOut.block;
    const double p = 6 * scale;
    const LabelPlate plate = LabelPlates::forInk(ink);
    // The text stays at the origin and the plate grows outwards by the padding, so the text's
    // corner, not the plate's, sits on the anchor. Rim and shadow keep their size at any scale.
    paintPlate(canvas, laidOut,
        QRectF(QPointF(-p, -p), QPointF(block.width() + p, block.height() + p)), p,
        argbColor(LabelPlates::plateColor(plate)), argbColor(LabelPlates::rim(plate, ink)), 1.5, 3,
        QPointF(0, 0), argbColor(ink));
    canvas.restore();
}

void renderCenteredLabel(QPainter& canvas, const QString& text, int64_t ink, double boxHeight,
    double boxWidth, double centerX, double centerY, double scale, double viewRotation)
{
    canvas.save();
    canvas.translate(centerX, centerY);
    canvas.rotate(-viewRotation * 180 / std::numbers::pi);
    // Modulo half a turn, -90 and 270 degrees both become 90 and swap the sides, while 180 becomes
    // 0 and doesn't. Exactly 45 degrees keeps them.
    const double m = euclideanMod(viewRotation, std::numbers::pi);
    if (m > std::numbers::pi / 4 && m < 3 * std::numbers::pi / 4)
        std::swap(boxHeight, boxWidth);
    const CachedText laidOut = centeredLayout(text, ink, boxHeight, scale, boxWidth).first;
    const double pad = 4 * scale;
    const double w = laidOut.block->width();
    const double h = laidOut.block->height();
    paintPlate(canvas, laidOut,
        QRectF(QPointF(-w / 2 - pad, -h / 2 - pad), QPointF(w / 2 + pad, h / 2 + pad)), pad,
        argbColor(LabelPlates::plateColor(LabelPlates::forInk(ink))), Qt::transparent, 0, 0,
        QPointF(-w / 2, -h / 2), argbColor(ink));
    canvas.restore();
}

} // namespace velmora::LabelPainter
