#pragma once

#include "core/lru_cache.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <functional>
#include <initializer_list>

class QPainter;

namespace velmora {

// Small drawings that move between repaints without changing (a marker, a ring), kept as device
// pixels: each is painted once per look, device transform and position within a pixel (in
// 1/64 px steps), then copied where it goes. One per thread (an export paints on a worker), least
// recently used entries leave first.
class SpriteCache {
public:
    static constexpr std::size_t capacity = 256;
    // The pixels all sprites may hold together (16 MB).
    static constexpr std::size_t pixelBudget = std::size_t { 4 } << 20;

    static SpriteCache& instance();
    // A look named `name` with the numbers that set it apart (sizes, colours).
    static QByteArray lookOf(const char* name, std::initializer_list<double> values);

    // Paints `paint` (drawing around the origin, inside `bounds`) with the painter's origin at
    // `at`, as painting it directly would. `look` names everything `paint` draws besides the
    // painter's transform; the same look must always draw the same. Where the painter cannot
    // take a copy as the drawing (a shearing or non-raster painter, another composition mode,
    // opacity, a scaled device), `paint` draws directly.
    void draw(QPainter& painter, QPointF at, const QRectF& bounds, const QByteArray& look,
        const std::function<void(QPainter&)>& paint);

    std::size_t size() const { return m_sprites.size(); }
    // How many sprites have been painted since start (a repeated drawing adds nothing).
    std::size_t paintCount() const { return m_paintCount; }
    void clear();

private:
    struct Sprite {
        QImage image;
        QPointF origin; // where in the image the drawing's origin lies
    };
    // Costs are pixels.
    LruCache<QByteArray, Sprite> m_sprites { capacity, pixelBudget };
    std::size_t m_paintCount = 0;
};

} // namespace velmora
