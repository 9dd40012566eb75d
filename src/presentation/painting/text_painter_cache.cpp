/*
 * Keeps laid-out texts for reuse and paints them through a second cache of finished pixels. `text`
 * builds a key from the inputs, returns the kept block or lays out a new one, and hands the key
 * back along with it. `paintCachedText` extends that key with position, colours and halo to name
 * the painted layer, so the layout and pixel caches stay in step.
 */
#include "presentation/painting/text_painter_cache.h"

#include "presentation/painting/layer_cache.h"

#include "core/numbers.h"

#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

// An unset option needs its own spelling, so that it does not share a key with a set value such as
// 0.
QString optionalNumber(std::optional<double> value)
{
    return value ? formatDouble(*value) : QStringLiteral("null");
}

} // namespace

TextPainterCache& TextPainterCache::instance()
{
    // One per thread: an export paints its frames on a worker while the window paints.
    thread_local TextPainterCache cache;
    return cache;
}

QString TextPainterCache::keyOf(const QString& text, double fontSize, int64_t ink, int fontWeight,
    std::optional<double> maxWidth, std::optional<double> letterSpacing,
    std::optional<double> lineHeight)
{
    // The text may itself contain "|". The keys stay distinct because the six fields after it are
    // numbers or "null" and can be told apart from the right.
    return text + u'|' + formatDouble(fontSize) + u'|' + QString::number(ink) + u'|'
        + QString::number(fontWeight) + u'|' + optionalNumber(maxWidth) + u'|'
        + optionalNumber(letterSpacing) + u'|' + optionalNumber(lineHeight);
}

TextBlockPtr TextPainterCache::get(int64_t ink, const QString& text, double fontSize,
    int fontWeight, std::optional<double> letterSpacing, std::optional<double> lineHeight,
    std::optional<double> maxWidth)
{
    return this->text(ink, text, fontSize, fontWeight, letterSpacing, lineHeight, maxWidth).block;
}

CachedText TextPainterCache::text(int64_t ink, const QString& text, double fontSize, int fontWeight,
    std::optional<double> letterSpacing, std::optional<double> lineHeight,
    std::optional<double> maxWidth)
{
    QString key = keyOf(text, fontSize, ink, fontWeight, maxWidth, letterSpacing, lineHeight);
    // The block pointer is copied out of the cache, so the caller's block outlives a later
    // eviction or `clear`.
    if (const TextBlockPtr* kept = m_blocks.find(key))
        return { *kept, std::move(key) };
    TextBlockPtr block = TextBlock::layOut(
        text, TextStyle { fontSize, fontWeight, letterSpacing, lineHeight }, maxWidth);
    // Insertion comes before the moves below, which would otherwise leave an empty key and block
    // to store.
    m_blocks.insert(key, block);
    return { std::move(block), std::move(key) };
}

void TextPainterCache::clear()
{
    m_blocks.clear();
}

void paintCachedText(QPainter& painter, const CachedText& text, QPointF topLeft, const QColor& ink,
    const TextFinish& finish)
{
    const TextBlock& block = *text.block;
    if (block.text().isEmpty())
        return;
    QByteArray key("text");
    appendKey(key, text.key);
    // The closure below paints at an absolute position, so whatever it reads has to be in the key;
    // a new input left out would bring back stale pixels.
    for (const double v : { topLeft.x(), topLeft.y(), finish.haloWidth })
        appendKey(key, v);
    for (const QColor& c : { ink, finish.halo, finish.lineBackground })
        appendKey(key, static_cast<int64_t>(c.rgba()));
    // Glyphs may reach past their advances and line boxes (accents, overhangs).
    const double lineHeight = block.lineRects().empty() ? 0 : block.lineRects().front().height();
    // For a line height of 20 the overhang is 0.35 * 20 + 2 = 9. A halo of width 4 adds half of
    // that, 2, since a stroke lies half outside its outline.
    const double overhang = 0.35 * lineHeight + 2;
    const double halo = finish.halo.alpha() > 0 ? finish.haloWidth / 2 : 0;
    const double margin = overhang + halo;
    LayerCache::instance().paint(painter, key,
        QRectF(topLeft, block.size()).adjusted(-margin, -margin, margin, margin), [&](QPainter& p) {
            // The order matters: boxes first, then the halo, then the glyphs, each over the one
            // before.
            if (finish.lineBackground.alpha() > 0)
                block.paintLineBackground(p, topLeft, finish.lineBackground);
            if (finish.halo.alpha() > 0)
                block.paintHalo(p, topLeft, finish.halo, finish.haloWidth);
            block.paint(p, topLeft, ink);
        });
}

} // namespace velmora
