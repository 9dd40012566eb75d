#pragma once

#include "core/lru_cache.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <cstddef>
#include <cstdint>
#include <functional>

class QPainter;

namespace velmora {

// Drawings that frames repeat unchanged (zones, labels, rings), kept as the device pixels they
// produced: a repeat is one image copy instead of fills, clips, strokes and glyphs. An image is
// made for the painter's device transform with its sub-pixel phase rounded to a sixteenth of a
// pixel and copied at whole pixels, so it is never resampled and a drawing moved by whole
// pixels reuses it.
// Vector output, partial opacity, other composition modes and other threads draw directly.
// One per thread (only the UI thread's keeps images), least recently used images leave first.
class LayerCache {
public:
    static constexpr std::size_t capacityBytes = std::size_t { 64 } << 20;
    // Larger drawings (a zone at a high zoom) are drawn directly.
    static constexpr qint64 maxPixels = qint64 { 2048 } * 2048;

    static LayerCache& instance();

    // Draws what `draw` paints in the painter's current coordinates, all of it inside
    // `bounds`. `key` must name the drawing completely (geometry, colours, texts, widths); the
    // cache adds the transform. `draw` runs on a painter of its own or on `painter` itself.
    void paint(QPainter& painter, const QByteArray& key, const QRectF& bounds,
        const std::function<void(QPainter&)>& draw);

    std::size_t size() const { return m_images.size(); }
    std::size_t bytes() const { return m_images.cost(); }
    // How many images have been drawn since start (a repeat adds nothing).
    std::size_t renderCount() const { return m_renderCount; }
    void clear();

private:
    // Costs are image bytes.
    LruCache<QByteArray, QImage> m_images { LruCache<QByteArray, QImage>::unlimited,
        capacityBytes };
    std::size_t m_renderCount = 0;
};

// Appends a double's bits to a key: equal keys mean equal inputs, exactly.
void appendKey(QByteArray& key, double value);
void appendKey(QByteArray& key, int64_t value);
void appendKey(QByteArray& key, const QString& value);

} // namespace velmora
