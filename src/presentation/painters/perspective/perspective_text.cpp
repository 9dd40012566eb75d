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

// The usual reading of a shadow's blur radius as a Gaussian's standard deviation.
double sigmaOf(double blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0;
}

} // namespace

TextShadowCache& TextShadowCache::instance()
{
    static TextShadowCache cache;
    return cache;
}

void TextShadowCache::clear()
{
    m_index.clear();
    m_entries.clear();
}

void TextShadowCache::paint(QPainter& canvas, const TextBlock& block, const QString& text,
    const PerspectiveTextStyle& style, QPointF topLeft, const TextShadow& shadow)
{
    const QColor color = QColor::fromRgba(static_cast<QRgb>(shadow.color));
    if (color.alpha() == 0 || text.isEmpty() || !(block.width() > 0) || !(block.height() > 0))
        return;
    const double sigma = sigmaOf(shadow.blurRadius);
    const double scale = perspective::deviceScale(canvas);
    const QString key = TextPainterCache::keyOf(text, style.fontSize, 0, style.fontWeight,
                            style.maxWidth, style.letterSpacing, style.lineHeight)
        + u'|' + QString::number(shadow.color) + u'|' + formatDouble(sigma) + u'|'
        + formatDouble(scale);
    auto found = m_index.find(key);
    if (found == m_index.end()) {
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
            block.paint(p, QPointF(margin, margin), Qt::black);
        }
        const QImage blurred
            = gaussianBlurAlpha(drawn.convertToFormat(QImage::Format_Alpha8), sigma * scale);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        {
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, blurred);
        }
        ++m_blurCount;
        if (m_entries.size() >= capacity) {
            m_index.remove(m_entries.front().first);
            m_entries.pop_front();
        }
        m_entries.emplace_back(key, Image { image, QPointF(-margin, -margin), scale });
        found = m_index.insert(key, std::prev(m_entries.end()));
    } else {
        m_entries.splice(m_entries.end(), m_entries, found.value());
    }
    const Image& entry = found.value()->second;
    canvas.drawImage(
        QRectF(topLeft + entry.offset,
            QSizeF(entry.image.width() / entry.scale, entry.image.height() / entry.scale)),
        entry.image);
}

TextBlockPtr layOutPerspectiveText(const QString& text, const PerspectiveTextStyle& style)
{
    return TextPainterCache::instance().get(0xFF000000, text, style.fontSize, style.fontWeight,
        style.letterSpacing, style.lineHeight, style.maxWidth);
}

void paintPerspectiveText(QPainter& canvas, const TextBlock& block, const QString& text,
    const PerspectiveTextStyle& style, QPointF topLeft, const QColor& ink,
    std::initializer_list<TextShadow> shadows)
{
    for (const TextShadow& shadow : shadows)
        TextShadowCache::instance().paint(canvas, block, text, style, topLeft, shadow);
    block.paint(canvas, topLeft, ink);
}

} // namespace velmora
