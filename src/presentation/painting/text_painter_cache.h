#pragma once

#include "core/lru_cache.h"
#include "domain/editor/text_block.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

class QPainter;

namespace velmora {

// A laid-out text and the key that names its layout.
struct CachedText {
    TextBlockPtr block;
    QString key;
};

// The cache of laid-out texts, least recently used first, at most `capacity` entries. The key
// covers every input of the layout, so two styles never share a block. One per thread (an export
// paints on a worker); not locked.
class TextPainterCache {
public:
    static constexpr std::size_t capacity = 2000;

    static TextPainterCache& instance();

    // The block for these inputs, laid out on a miss; the entry becomes the most recent one.
    TextBlockPtr get(int64_t ink, const QString& text, double fontSize, int fontWeight = 700,
        std::optional<double> letterSpacing = {}, std::optional<double> lineHeight = {},
        std::optional<double> maxWidth = {});
    // The same, with the layout's key (for drawing through `paintCachedText`).
    CachedText text(int64_t ink, const QString& text, double fontSize, int fontWeight = 700,
        std::optional<double> letterSpacing = {}, std::optional<double> lineHeight = {},
        std::optional<double> maxWidth = {});

    static QString keyOf(const QString& text, double fontSize, int64_t ink, int fontWeight,
        std::optional<double> maxWidth, std::optional<double> letterSpacing,
        std::optional<double> lineHeight);

    std::size_t size() const { return m_blocks.size(); }
    bool contains(const QString& key) const { return m_blocks.contains(key); }
    void clear();

private:
    LruCache<QString, TextBlockPtr> m_blocks { capacity };
};

// What is drawn with a text besides its glyphs: a stroked halo, a box behind each line.
struct TextFinish {
    QColor halo = Qt::transparent;
    double haloWidth = 0;
    QColor lineBackground = Qt::transparent;
};

// Draws the text (halo and line boxes first) with its top-left corner at `topLeft`, kept as
// pixels by the layer cache: a label repeated in the next frame costs one image copy.
void paintCachedText(QPainter& painter, const CachedText& text, QPointF topLeft, const QColor& ink,
    const TextFinish& finish = {});

} // namespace velmora
