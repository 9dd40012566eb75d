/*
 * Lays out text for perspective painting and draws it with blurred shadows and stroked halos
 * beneath or around it. Layout goes through the shared text cache at a rounded size, and painting
 * then takes the resulting block together with the same text and style. Shadows and halos are
 * rendered once into images held in one per-thread map, then drawn again from there until the map
 * is cleared. The block must come from the text and style passed with it, since the image keys are
 * built from those and not from the block.
 */
#include "presentation/painters/perspective/perspective_text.h"

#include "core/numbers.h"
#include "presentation/painters/perspective/internal/perspective_paint.h"
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/text_painter_cache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Text is laid out at sizes in steps of an eighth of a pixel: sizes that follow a moving
// camera's distances would otherwise all differ and lay every label out afresh in every
// frame, for a difference no one could see.
double laidOutSize(double fontSize)
{
    // A size of 13.3 gives 106.4 eighths, rounds to 106 and is laid out at 13.25.
    return std::round(fontSize * 8) / 8;
}

// The usual reading of a shadow's blur radius as a Gaussian's standard deviation.
double sigmaOf(double blurRadius)
{
    // A radius of 10 gives about 6.27; zero or less gives 0, so the half-pixel term never softens
    // an unblurred shadow.
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0;
}

} // namespace

TextShadowCache& TextShadowCache::instance()
{
    // One per thread: an export paints its frames on a worker while the window paints.
    thread_local TextShadowCache cache;
    return cache;
}

// Drops shadows and halos alike, but leaves the two counters as they are. Through instance() it
// reaches the calling thread's images only.
void TextShadowCache::clear()
{
    m_images.clear();
}

void TextShadowCache::paint(QPainter& canvas, const TextBlock& block, const QString& text,
    const PerspectiveTextStyle& style, QPointF topLeft, const TextShadow& shadow)
{
    const QColor color = QColor::fromRgba(static_cast<QRgb>(shadow.color));
    // The negated comparisons also turn away NaN sizes, which a plain "<= 0" would let through.
    if (color.alpha() == 0 || text.isEmpty() || !(block.width() > 0) || !(block.height() > 0))
        return;
    const double sigma = sigmaOf(shadow.blurRadius);
    const double scale = perspective::deviceScale(canvas);
    // The position is left out of the key, so a label that only moves reuses its image. The scale
    // is in it because the image is rendered at device resolution.
    const QString key = TextPainterCache::keyOf(text, laidOutSize(style.fontSize), 0,
                            style.fontWeight, style.maxWidth, style.letterSpacing, style.lineHeight)
        + u'|' + QString::number(shadow.color) + u'|' + formatDouble(sigma) + u'|'
        + formatDouble(scale);
    const Image* entry = m_images.find(key);
    if (entry == nullptr) {
        // Room for three standard deviations of blur on each side, in the block's units: a sigma
        // of 6.27 gives 19 + 1 = 20. A block 100 wide at scale 2 then needs (100 + 40) * 2 = 280
        // pixels.
        const double margin = std::ceil(3.0 * sigma) + 1.0;
        const int w
            = std::max(1, static_cast<int>(std::ceil((block.width() + 2 * margin) * scale)));
        const int h
            = std::max(1, static_cast<int>(std::ceil((block.height() + 2 * margin) * scale)));
        QImage drawn(w, h, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(scale, scale);
            // Black is arbitrary here, as only the alpha survives the conversion below.
            block.paint(p, QPointF(margin, margin), Qt::black);
        }
        // The image is in device pixels, so the sigma is scaled to match.
        const QImage blurred
            = gaussianBlurAlpha(drawn.convertToFormat(QImage::Format_Alpha8), sigma * scale);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        {
            QPainter p(&image);
            // Keeps the flat colour but multiplies its alpha by the blurred coverage, so the
            // shadow's own transparency is already in the cached image.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, blurred);
        }
        ++m_blurCount;
        entry = &m_images.insert(key, Image { image, QPointF(-margin, -margin), scale });
    }
    // Dividing by the scale brings the pixel size back to the block's units.
    canvas.drawImage(
        QRectF(topLeft + entry->offset,
            QSizeF(entry->image.width() / entry->scale, entry->image.height() / entry->scale)),
        entry->image);
}

void TextShadowCache::paintHalo(QPainter& canvas, const TextBlock& block, const QString& text,
    const PerspectiveTextStyle& style, QPointF topLeft, const QColor& color, double width)
{
    if (color.alpha() == 0 || !(width > 0) || text.isEmpty() || !(block.width() > 0)
        || !(block.height() > 0))
        return;
    const QTransform t = canvas.combinedTransform();
    const QPointF device = t.map(topLeft);
    // Rotated, sheared, projected or mirrored canvases cannot take an upright image pixel for
    // pixel, so the halo is stroked directly.
    if (t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0)
        || !perspective::isSane(device)) {
        block.paintHalo(canvas, topLeft, color, width);
        return;
    }
    // The image's pixels are the device's.
    const double sx = t.m11();
    const double sy = t.m22();
    // The block's device position as whole pixels and a phase in quarter pixels.
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    // Conversion to int truncates, so adding 0.5 rounds to the nearest quarter: x = 12.3 gives 12
    // and phase 1, drawn at 12.25. The phase can reach 4, a full pixel, when the fraction is 0.875
    // or more.
    const QPoint quarters((device - whole).x() * 4 + 0.5, (device - whole).y() * 4 + 0.5);
    // The alpha stays out of the key, so a fading halo reuses one image.
    const QRgb rgb = color.rgb();
    const QString key = TextPainterCache::keyOf(text, laidOutSize(style.fontSize), 0,
                            style.fontWeight, style.maxWidth, style.letterSpacing, style.lineHeight)
        + QStringLiteral("|halo|") + QString::number(rgb) + u'|' + formatDouble(width) + u'|'
        + formatDouble(sx) + u',' + formatDouble(sy) + u'|' + QString::number(quarters.x()) + u','
        + QString::number(quarters.y());
    const Image* entry = m_images.find(key);
    if (entry == nullptr) {
        // Half the stroke width at the larger scale, plus two spare pixels: width 4 at scale 2
        // gives 6. The extra pixel in the sizes below leaves room for the phase.
        const int margin = static_cast<int>(std::ceil(width * std::max(sx, sy) / 2)) + 2;
        const int w = static_cast<int>(std::ceil(block.width() * sx)) + 2 * margin + 1;
        const int h = static_cast<int>(std::ceil(block.height() * sy)) + 2 * margin + 1;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.translate(margin + quarters.x() / 4.0, margin + quarters.y() / 4.0);
            p.scale(sx, sy);
            block.paintHalo(p, QPointF(0, 0), QColor::fromRgb(rgb), width);
        }
        ++m_haloCount;
        // Unlike a shadow's, this offset is in device pixels, and the stored scale of 1 goes
        // unused.
        entry = &m_images.insert(key, Image { image, QPointF(-margin, -margin), 1.0 });
    }
    // The image is opaque in the colour; laid down at the colour's alpha it blends as the
    // stroke would. Its pixels fall on whole device pixels.
    const QPointF corner = whole + entry->offset;
    canvas.save();
    canvas.setOpacity(canvas.opacity() * color.alphaF());
    // The rectangle is mapped back through the inverse of the canvas transform, which then returns
    // it to the whole-pixel corner at the image's exact size.
    canvas.drawImage(
        QRectF(QPointF((corner.x() - t.dx()) / t.m11(), (corner.y() - t.dy()) / t.m22()),
            QSizeF(entry->image.width() / t.m11(), entry->image.height() / t.m22())),
        entry->image);
    canvas.restore();
}

TextBlockPtr layOutPerspectiveText(const QString& text, const PerspectiveTextStyle& style)
{
    // The black is only a layout colour; the ink is chosen when the block is painted.
    return TextPainterCache::instance().get(0xFF000000, text, laidOutSize(style.fontSize),
        style.fontWeight, style.letterSpacing, style.lineHeight, style.maxWidth);
}

void paintPerspectiveText(QPainter& canvas, const TextBlock& block, const QString& text,
    const PerspectiveTextStyle& style, QPointF topLeft, const QColor& ink,
    std::initializer_list<TextShadow> shadows)
{
    // Shadows go down in list order, later ones over earlier, and the ink comes last so that it
    // covers them all.
    for (const TextShadow& shadow : shadows)
        TextShadowCache::instance().paint(canvas, block, text, style, topLeft, shadow);
    block.paint(canvas, topLeft, ink);
}

} // namespace velmora
