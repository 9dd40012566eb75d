/*
 * Paints repeated drawings through a per-thread store of rendered images. LayerCache::paint first
 * checks that the target suits a pixel copy, then splits the device transform into a whole-pixel
 * place and a rounded phase. The caller's key, built with the appendKey overloads, is extended
 * with the transform, and the image found or rendered under it is copied to that place. Whenever
 * an image cannot be used, the callback draws straight onto the painter.
 */
#include "presentation/painting/layer_cache.h"

#include "activities/core/device_pixels.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QThread>

#include <bit>
#include <cmath>

namespace velmora {

namespace {

// Sub-pixel phases are kept in sixteenths: a drawing lands at most 1/32 pixel off.
constexpr double phaseSteps = 16.0;

bool drawsPixels(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || !painter.device())
        return false;
    // A recording is replayed onto pixels as it was painted; PDF, SVG and printers keep vectors.
    const bool pixels
        = engine->type() == QPaintEngine::Raster || engine->type() == QPaintEngine::Picture;
    // The layer's own painter starts with full opacity and source-over, so a painter set otherwise
    // would get a different result from a cached image than from direct drawing.
    return pixels && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void appendKey(QByteArray& key, double value)
{
    // Comparing bits makes 0.0 and -0.0 different keys, which costs at most an extra rendering.
    const auto bits = std::bit_cast<quint64>(value);
    key.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

void appendKey(QByteArray& key, int64_t value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendKey(QByteArray& key, const QString& value)
{
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" must
    // differ from "a" then "bc".
    appendKey(key, static_cast<int64_t>(value.size()));
    key.append(reinterpret_cast<const char*>(value.constData()),
        static_cast<qsizetype>(value.size() * sizeof(QChar)));
}

LayerCache& LayerCache::instance()
{
    // One per thread: an export paints its frames on a worker while the window paints.
    thread_local LayerCache cache;
    return cache;
}

void LayerCache::clear()
{
    m_images.clear();
}

void LayerCache::paint(QPainter& painter, const QByteArray& key, const QRectF& bounds,
    const std::function<void(QPainter&)>& draw)
{
    if (!drawsPixels(painter)) {
        draw(painter);
        return;
    }
    const QTransform t = devicePixelTransform(painter);
    const QRectF onDevice = t.mapRect(bounds);
    // These limits have to come before the conversions to int below, which need finite values of
    // moderate size.
    if (!std::isfinite(onDevice.left()) || !std::isfinite(onDevice.top())
        || !std::isfinite(onDevice.width()) || !std::isfinite(onDevice.height())
        || onDevice.width() * onDevice.height() > static_cast<double>(maxPixels)
        || onDevice.width() > 16384 || onDevice.height() > 16384) {
        draw(painter);
        return;
    }
    // One pixel of room on each side takes the rounded phase and antialiased edges.
    const double left = std::floor(onDevice.left()) - 1;
    const double top = std::floor(onDevice.top()) - 1;
    // With bounds starting at x = 0 and dx = 10.3, left is 9 and the phase 1.3 rounds to 21/16 =
    // 1.3125. Moved to dx = 15.3, left becomes 14 but the phase stays the same, so the key matches
    // again.
    const double phaseX = std::round((t.dx() - left) * phaseSteps) / phaseSteps;
    const double phaseY = std::round((t.dy() - top) * phaseSteps) / phaseSteps;
    const QTransform local(t.m11(), t.m12(), t.m21(), t.m22(), phaseX, phaseY);

    const double ratio = painter.device()->devicePixelRatio();
    QByteArray full = key;
    for (const double v : { ratio, t.m11(), t.m12(), t.m21(), t.m22(), phaseX, phaseY, bounds.x(),
             bounds.y(), bounds.width(), bounds.height() })
        appendKey(full, v);

    const QImage* kept = m_images.find(full);
    if (!kept) {
        // Measured from the image's origin, so the right and bottom edges already include the
        // margin before them; the added 1 is the margin after them.
        const QRectF inImage = local.mapRect(bounds);
        const int w = std::max(1, static_cast<int>(std::ceil(inImage.right())) + 1);
        const int h = std::max(1, static_cast<int>(std::ceil(inImage.bottom())) + 1);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) { // no memory for it
            draw(painter);
            return;
        }
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(painter.renderHints());
            p.setFont(painter.font());
            p.setTransform(local);
            draw(p);
        }
        // Set only after drawing, because local already works in device pixels and a ratio set
        // earlier would scale the drawing twice.
        image.setDevicePixelRatio(ratio);
        ++m_renderCount;
        const auto cost = static_cast<std::size_t>(image.sizeInBytes());
        kept = &m_images.insert(full, std::move(image), cost);
    }
    const QImage& image = *kept;
    painter.save();
    painter.resetTransform();
    // With the transform reset, the painter still applies the device's pixel ratio, so dividing by
    // it lands the image on the whole device pixel (left, top).
    painter.drawImage(QPointF(left / ratio, top / ratio), image);
    painter.restore();
}

} // namespace velmora
