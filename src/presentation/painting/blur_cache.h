#pragma once

#include "core/lru_cache.h"

#include <QBrush>
#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <cstddef>

class QPainter;

namespace velmora {

// Shapes drawn with a normal (Gaussian) blur of a given sigma, in the painter's current units.
// The blurred image of a shape is kept, keyed by the shape relative to its bounds, its paint,
// the sigma and the device scale (in quarter steps of a power of two), so a shape that only
// moves between frames is blurred once. One per thread (an export paints on a worker), least
// recently used entries leave first.
class BlurCache {
public:
    static constexpr std::size_t capacity = 512;

    static BlurCache& instance();

    void fill(QPainter& painter, const QPainterPath& shape, const QColor& color, double sigma);
    // How far past `controlPoints` (the box of a shape's control points) `fill` can touch a
    // pixel, in the painter's units, under a painter whose transform scales by `deviceScale`:
    // where the blur's tail rounds to nothing in `color`'s alpha, or the blurred image ends.
    static double fillSpread(
        const QRectF& controlPoints, const QColor& color, double sigma, double deviceScale);
    void stroke(QPainter& painter, const QPainterPath& shape, const QPen& pen, double sigma);

    std::size_t size() const { return m_images.size(); }
    // How many images have been blurred since start (a repeated shape adds nothing).
    std::size_t blurCount() const { return m_blurCount; }
    void clear();

private:
    void draw(QPainter& painter, const QPainterPath& shape, const QPen* pen, const QColor& fill,
        double sigma);

    // A blurred image as the device shows it at one device transform and position within a
    // pixel: a glow that rides with a dragged object is copied, not resampled, on every frame.
    struct Placed {
        QImage image; // null until the same placement is seen a second time
        QPoint offset; // where the image's top-left pixel goes, from the placement's whole pixel
    };
    bool drawPlaced(
        QPainter& painter, const QByteArray& key, const QImage& image, const QRectF& target);

    LruCache<QByteArray, QImage> m_images { capacity };
    LruCache<QByteArray, Placed> m_placed { capacity, std::size_t { 4 } << 20 };
    std::size_t m_blurCount = 0;
};

// The soft shadow a raised shape casts at an elevation (in the painter's units): the shape
// filled in `color`, blurred with sigma elevation / 2 and moved down by elevation / 2. The
// shape itself is not occluded; the caller paints it over the shadow.
void paintElevationShadow(
    QPainter& painter, const QPainterPath& shape, const QColor& color, double elevation);

// A blurred copy of an 8-bit alpha mask (three passes of separable Gaussian weights).
QImage gaussianBlurAlpha(const QImage& alphaMask, double sigmaPixels);

} // namespace velmora
