#pragma once

#include "core/lru_cache.h"
#include "domain/editor/text_block.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

class QPainter;

namespace velmora {

// A soft shadow straight under a text: its colour (ARGB) and blur radius in pixels.
struct TextShadow {
    int64_t color = 0xFF000000;
    double blurRadius = 0.0;
};

// The inputs of one text layout of the 3D view; the ink is given at paint time.
struct PerspectiveTextStyle {
    double fontSize = 14.0;
    int fontWeight = 400;
    std::optional<double> letterSpacing {};
    std::optional<double> lineHeight {};
    std::optional<double> maxWidth {};
};

// The blurred shadows and the halos of the 3D view's texts: the text drawn into a small image,
// blurred with the painters' one Gaussian blur and coloured, or its glyph outlines stroked, kept
// per text, style, look and device scale so a text that only moves is drawn once. One per thread
// (an export paints on a worker); least recently used entries leave first.
class TextShadowCache {
public:
    static constexpr std::size_t capacity = 512;

    static TextShadowCache& instance();

    // Paints the shadow of the block laid out from `text` and `style`, whose top-left corner is
    // at `topLeft`.
    void paint(QPainter& canvas, const TextBlock& block, const QString& text,
        const PerspectiveTextStyle& style, QPointF topLeft, const TextShadow& shadow);

    // Paints the halo of the block, as TextBlock::paintHalo would: its glyph outlines stroked
    // `width` wide in `color`. Stroking the outlines of a text costs far more than laying down
    // its image; the image is kept per quarter pixel of the block's position, so it lands within
    // an eighth of a pixel of where a stroke would. Under a rotating or shearing canvas the halo
    // is stroked directly.
    void paintHalo(QPainter& canvas, const TextBlock& block, const QString& text,
        const PerspectiveTextStyle& style, QPointF topLeft, const QColor& color, double width);

    std::size_t size() const { return m_images.size(); }
    // How many shadow images have been blurred since start.
    std::size_t blurCount() const { return m_blurCount; }
    // How many halo images have been stroked since start.
    std::size_t haloCount() const { return m_haloCount; }
    void clear();

private:
    struct Image {
        QImage image; // premultiplied, at `scale` device pixels per logical pixel
        QPointF offset; // of the image's top-left corner from the text's, logical pixels
        double scale = 1.0;
    };
    LruCache<QString, Image> m_images { capacity };
    std::size_t m_blurCount = 0;
    std::size_t m_haloCount = 0;
};

// The laid-out block of a text of the 3D view (shared through the text layout cache).
TextBlockPtr layOutPerspectiveText(const QString& text, const PerspectiveTextStyle& style);

// Paints the shadows, in order, then the text in `ink` with its top-left corner at `topLeft`.
void paintPerspectiveText(QPainter& canvas, const TextBlock& block, const QString& text,
    const PerspectiveTextStyle& style, QPointF topLeft, const QColor& ink,
    std::initializer_list<TextShadow> shadows = {});

} // namespace velmora
