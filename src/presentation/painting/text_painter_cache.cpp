#include "presentation/painting/text_painter_cache.h"

#include "core/numbers.h"

namespace velmora {

namespace {

QString optionalNumber(std::optional<double> value)
{
    return value ? formatDouble(*value) : QStringLiteral("null");
}

} // namespace

TextPainterCache& TextPainterCache::instance()
{
    static TextPainterCache cache;
    return cache;
}

QString TextPainterCache::keyOf(const QString& text, double fontSize, int64_t ink, int fontWeight,
    std::optional<double> maxWidth, std::optional<double> letterSpacing,
    std::optional<double> lineHeight)
{
    return text + u'|' + formatDouble(fontSize) + u'|' + QString::number(ink) + u'|'
        + QString::number(fontWeight) + u'|' + optionalNumber(maxWidth) + u'|'
        + optionalNumber(letterSpacing) + u'|' + optionalNumber(lineHeight);
}

TextBlockPtr TextPainterCache::get(int64_t ink, const QString& text, double fontSize,
    int fontWeight, std::optional<double> letterSpacing, std::optional<double> lineHeight,
    std::optional<double> maxWidth)
{
    const QString key = keyOf(text, fontSize, ink, fontWeight, maxWidth, letterSpacing, lineHeight);
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        m_entries.splice(m_entries.end(), m_entries, found.value());
        return m_entries.back().second;
    }
    TextBlockPtr block = TextBlock::layOut(
        text, TextStyle { fontSize, fontWeight, letterSpacing, lineHeight }, maxWidth);
    if (m_entries.size() >= capacity) {
        m_index.remove(m_entries.front().first);
        m_entries.pop_front();
    }
    m_entries.emplace_back(key, block);
    m_index.insert(key, std::prev(m_entries.end()));
    return block;
}

void TextPainterCache::clear()
{
    m_index.clear();
    m_entries.clear();
}

} // namespace velmora
