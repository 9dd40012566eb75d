#include "presentation/painters/label_painter.h"

#include "presentation/painting/blur_cache.h"
#include "presentation/painting/label_plate.h"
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

std::pair<TextBlockPtr, double> centeredLayout(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth)
{
    double size = std::min(boxHeight / 4, 24.0) * scale;
    for (int guard = 0;; ++guard) {
        TextBlockPtr block
            = TextPainterCache::instance().get(ink, text, size, 700, 0.5, {}, 0.9 * boxWidth);
        // The guard ends the loop for sizes that never reach 8 (NaN heights).
        if (block->height() <= 0.5 * boxHeight || size <= 8 || !std::isfinite(size) || guard > 64)
            return { block, size };
        size = std::max(0.9 * size, 8.0);
    }
}

} // namespace

TextBlockPtr layoutCenteredLabel(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth)
{
    return centeredLayout(text, ink, boxHeight, scale, boxWidth).first;
}

double centeredLabelFontSize(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth)
{
    return centeredLayout(text, ink, boxHeight, scale, boxWidth).second;
}

void renderText(QPainter& canvas, QSizeF canvasSize, int64_t ink, const Position& anchor,
    const QString& text, double scale, double viewRotation)
{
    canvas.save();
    canvas.translate(anchor.x() * canvasSize.width(), anchor.y() * canvasSize.height());
    canvas.rotate(-viewRotation * 180 / std::numbers::pi);
    const TextBlockPtr block = TextPainterCache::instance().get(
        ink, text, 24 * scale, 600, 0.2 * scale, 1.15, 0.3 * canvasSize.width());
    const double p = 6 * scale;
    QPainterPath box;
    box.addRoundedRect(
        QRectF(QPointF(-p, -p), QPointF(block->width() + p, block->height() + p)), p, p);
    paintElevationShadow(canvas, box, QColor::fromRgba(0x40000000), 3);
    const LabelPlate plate = LabelPlates::forInk(ink);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setBrush(argbColor(LabelPlates::plateColor(plate)));
    canvas.setPen(QPen(argbColor(LabelPlates::rim(plate, ink)), 1.5));
    canvas.drawPath(box);
    block->paint(canvas, QPointF(0, 0), argbColor(ink));
    canvas.restore();
}

void renderCenteredLabel(QPainter& canvas, const QString& text, int64_t ink, double boxHeight,
    double boxWidth, double centerX, double centerY, double scale, double viewRotation)
{
    canvas.save();
    canvas.translate(centerX, centerY);
    canvas.rotate(-viewRotation * 180 / std::numbers::pi);
    const double m = euclideanMod(viewRotation, std::numbers::pi);
    if (m > std::numbers::pi / 4 && m < 3 * std::numbers::pi / 4)
        std::swap(boxHeight, boxWidth);
    const TextBlockPtr block = layoutCenteredLabel(text, ink, boxHeight, scale, boxWidth);
    const double pad = 4 * scale;
    const double w = block->width();
    const double h = block->height();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(argbColor(LabelPlates::plateColor(LabelPlates::forInk(ink))));
    canvas.drawRoundedRect(
        QRectF(QPointF(-w / 2 - pad, -h / 2 - pad), QPointF(w / 2 + pad, h / 2 + pad)), pad, pad);
    block->paint(canvas, QPointF(-w / 2, -h / 2), argbColor(ink));
    canvas.restore();
}

} // namespace velmora::LabelPainter
