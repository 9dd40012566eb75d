#include "presentation/painting/blur_cache.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

constexpr int maxImageSide = 2048;

std::vector<float> gaussianKernel(double sigma)
{
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<float> weights(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
        weights[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
        sum += w;
    }
    for (float& w : weights)
        w = static_cast<float>(w / sum);
    return weights;
}

// The scale the blurred images of a painter whose transform scales by `scale` are made at.
double imageScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return 1.0;
    // Quarter steps of a power of two: near scales share an image.
    const double steps = std::round(std::log2(scale) * 4.0) / 4.0;
    return std::pow(2.0, std::clamp(steps, -6.0, 4.0));
}

double deviceScale(const QPainter& painter)
{
    const QTransform t = painter.combinedTransform();
    const double det = std::fabs(t.m11() * t.m22() - t.m12() * t.m21());
    return imageScale(std::sqrt(det));
}

double marginOf(double sigma, double penWidth)
{
    return 3.0 * std::max(sigma, 0.0) + penWidth / 2 + 1.0;
}

// The scale an image of `extent` is made at: smaller when it would pass the largest side.
double fittedScale(double scale, QSizeF extent)
{
    const double side = std::max(extent.width(), extent.height()) * scale;
    return side > maxImageSide ? scale * maxImageSide / side : scale;
}

// How many image pixels past its last non-zero mask pixel a blur of `sigma` pixels leaves a
// pixel that a colour of `alpha` shows: from the first offset whose one-sided tail of weights,
// at full coverage, rounds to a level the alpha turns into nothing.
int visibleTail(double sigma, int alpha)
{
    thread_local QHash<QPair<double, int>, int> tails;
    const QPair<double, int> key(sigma, alpha);
    if (const auto found = tails.constFind(key); found != tails.constEnd())
        return found.value();
    const std::vector<float> kernel = gaussianKernel(sigma);
    const int radius = static_cast<int>(kernel.size() / 2);
    // An image pixel shows when alpha x level / 255 rounds to 1 or more.
    const int level = (128 + alpha - 1) / alpha;
    int offset = radius + 1;
    double tail = 0;
    for (int i = radius; i >= 1; --i) {
        tail += kernel[static_cast<std::size_t>(radius + i)];
        if (255 * tail >= level - 0.5 - 1e-3)
            break;
        offset = i;
    }
    if (tails.size() >= 4096)
        tails.clear();
    tails.insert(key, offset);
    return offset;
}

} // namespace

QImage gaussianBlurAlpha(const QImage& mask, double sigma)
{
    if (!(sigma > 0.05) || mask.isNull())
        return mask;
    const std::vector<float> kernel = gaussianKernel(sigma);
    const int radius = static_cast<int>(kernel.size() / 2);
    const int w = mask.width();
    const int h = mask.height();
    std::vector<float> buffer(static_cast<std::size_t>(w) * h);
    std::vector<float> source(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            source[static_cast<std::size_t>(y) * w + x] = line[x];
    }
    for (int y = 0; y < h; ++y) {
        const float* row = &source[static_cast<std::size_t>(y) * w];
        float* out = &buffer[static_cast<std::size_t>(y) * w];
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            const int from = std::max(0, x - radius);
            const int to = std::min(w - 1, x + radius);
            for (int k = from; k <= to; ++k)
                sum += row[k] * kernel[static_cast<std::size_t>(k - x + radius)];
            out[x] = sum;
        }
    }
    QImage result(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        uchar* line = result.scanLine(y);
        const int from = std::max(0, y - radius);
        const int to = std::min(h - 1, y + radius);
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = from; k <= to; ++k)
                sum += buffer[static_cast<std::size_t>(k) * w + x]
                    * kernel[static_cast<std::size_t>(k - y + radius)];
            line[x] = static_cast<uchar>(std::clamp(std::lround(sum), 0L, 255L));
        }
    }
    return result;
}

void paintElevationShadow(
    QPainter& painter, const QPainterPath& shape, const QColor& color, double elevation)
{
    if (!(elevation > 0))
        return;
    BlurCache::instance().fill(painter, shape.translated(0, elevation / 2), color, elevation / 2);
}

BlurCache& BlurCache::instance()
{
    // One per thread: an export paints its frames on a worker while the window paints.
    thread_local BlurCache cache;
    return cache;
}

void BlurCache::fill(
    QPainter& painter, const QPainterPath& shape, const QColor& color, double sigma)
{
    draw(painter, shape, nullptr, color, sigma);
}

double BlurCache::fillSpread(
    const QRectF& controlPoints, const QColor& color, double sigma, double deviceScale)
{
    const double margin = marginOf(sigma, 0);
    const double scale = fittedScale(
        imageScale(deviceScale), controlPoints.size() + QSizeF(2 * margin, 2 * margin));
    // The image ends a pixel past its margin at most.
    const double image = margin + 1 / scale;
    if (!(sigma * scale > 0.05) || color.alpha() == 0)
        return image;
    // The mask's pixel that holds the shape's edge, the tail past it, and one more for the
    // smooth scaling of the image onto the device.
    const int tail = visibleTail(sigma * scale, color.alpha());
    return std::min(image, (tail + 2) / scale);
}

void BlurCache::stroke(QPainter& painter, const QPainterPath& shape, const QPen& pen, double sigma)
{
    draw(painter, shape, &pen, pen.color(), sigma);
}

void BlurCache::clear()
{
    m_images.clear();
    m_placed.clear();
}

bool BlurCache::drawPlaced(
    QPainter& painter, const QByteArray& key, const QImage& image, const QRectF& target)
{
    // Only where a copy gives the very pixels the resampled draw gives: one draw onto a clear
    // image then laid over the device is the same blend, and the device pixels move by whole
    // pixels with the placement. A clip, opacity or other composition would blend differently.
    const QTransform t = painter.deviceTransform();
    const QPaintDevice* device = painter.device();
    bool invertible = false;
    const QTransform beyond = painter.combinedTransform().inverted(&invertible) * t;
    const QPointF at = t.map(target.topLeft());
    const QRectF reach = QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0)
                             .mapRect(QRectF(QPointF(), target.size()));
    if (!invertible || beyond.type() > QTransform::TxTranslate || !device || !painter.paintEngine()
        || painter.paintEngine()->type() != QPaintEngine::Raster || painter.hasClipping()
        || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || device->devicePixelRatio() != 1.0 || t.type() > QTransform::TxRotate
        || !std::isfinite(at.x()) || !std::isfinite(at.y()) || std::abs(at.x()) > 1e6
        || std::abs(at.y()) > 1e6 || !reach.isValid() || reach.width() > maxImageSide
        || reach.height() > maxImageSide)
        return false;
    const double wholeX = std::floor(at.x());
    const double wholeY = std::floor(at.y());
    const QPointF phase(at.x() - wholeX, at.y() - wholeY);
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    // The position within a pixel in steps far below what any pixel shows.
    const qint64 steps[2]
        = { qRound64(phase.x() * double(1 << 30)), qRound64(phase.y() * double(1 << 30)) };
    const double linear[4] = { t.m11(), t.m12(), t.m21(), t.m22() };
    QByteArray placedKey = key;
    placedKey.append(reinterpret_cast<const char*>(linear), sizeof linear);
    placedKey.append(reinterpret_cast<const char*>(steps), sizeof steps);
    placedKey.append(antialiased ? '1' : '0');
    Placed* placed = m_placed.find(placedKey);
    if (!placed) {
        // Seen once: a placement that never comes back (an animation, a zoom) costs no copy.
        m_placed.insert(placedKey, Placed {}, 1);
        return false;
    }
    if (placed->image.isNull()) {
        // A pixel of room on every side for the antialiased edge.
        const QPointF origin(1 - std::floor(reach.left()), 1 - std::floor(reach.top()));
        const int w = static_cast<int>(std::ceil(reach.right() + origin.x())) + 2;
        const int h = static_cast<int>(std::ceil(reach.bottom() + origin.y())) + 2;
        Placed made { QImage(w, h, QImage::Format_ARGB32_Premultiplied),
            QPoint(-static_cast<int>(origin.x()), -static_cast<int>(origin.y())) };
        made.image.fill(Qt::transparent);
        {
            QPainter p(&made.image);
            p.setRenderHint(QPainter::Antialiasing, antialiased);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(QTransform(t.m11(), t.m12(), t.m21(), t.m22(), origin.x() + phase.x(),
                origin.y() + phase.y()));
            p.drawImage(QRectF(QPointF(), target.size()), image);
        }
        const auto pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        placed = &m_placed.insert(placedKey, std::move(made), pixels);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(wholeX + placed->offset.x() - beyond.dx(),
                          wholeY + placed->offset.y() - beyond.dy()),
        placed->image);
    painter.restore();
    return true;
}

void BlurCache::draw(QPainter& painter, const QPainterPath& shape, const QPen* pen,
    const QColor& color, double sigma)
{
    if (shape.isEmpty() || color.alpha() == 0)
        return;
    const double penWidth = pen ? pen->widthF() : 0.0;
    const double margin = marginOf(sigma, penWidth);
    const QRectF bounds = shape.controlPointRect();
    if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()) || !std::isfinite(margin))
        return;
    const QPointF origin = bounds.topLeft() - QPointF(margin, margin);
    const QSizeF extent = bounds.size() + QSizeF(2 * margin, 2 * margin);
    const double unfitted = deviceScale(painter);
    if (!(std::max(extent.width(), extent.height()) * unfitted > 0))
        return;
    const double scale = fittedScale(unfitted, extent);

    // Fields of fixed width in a fixed order (the dashes led by their count): equal keys are
    // equal drawings. Built on every draw, so written straight into the bytes.
    QByteArray key;
    const auto put = [&key](const auto value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    key.reserve(64 + shape.elementCount() * 20);
    put(pen ? 1 : 0);
    put(color.rgba());
    put(sigma);
    put(scale);
    put(penWidth);
    if (pen) {
        put(static_cast<int>(pen->capStyle()));
        put(static_cast<int>(pen->joinStyle()));
        const QList<qreal> dashes = pen->dashPattern();
        put(static_cast<qint64>(dashes.size()));
        for (const qreal dash : dashes)
            put(dash);
    }
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        // 1/64 px steps from the image's corner: the same shape at another place gives the
        // same key.
        put(static_cast<int>(e.type));
        put(qRound64((e.x - origin.x()) * 64));
        put(qRound64((e.y - origin.y()) * 64));
    }

    const QImage* kept = m_images.find(key);
    if (!kept) {
        const int w = std::max(1, static_cast<int>(std::ceil(extent.width() * scale)));
        const int h = std::max(1, static_cast<int>(std::ceil(extent.height() * scale)));
        QImage mask(w, h, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.translate(-origin);
            if (pen) {
                QPen opaque = *pen;
                opaque.setColor(Qt::black);
                p.setPen(opaque);
                p.setBrush(Qt::NoBrush);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
            }
            p.drawPath(shape);
        }
        const QImage blurred = gaussianBlurAlpha(mask, sigma * scale);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        const QRgb premultiplied = qPremultiply(color.rgba());
        for (int y = 0; y < h; ++y) {
            const uchar* a = blurred.constScanLine(y);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint k = a[x];
                line[x] = qRgba((qRed(premultiplied) * k + 127) / 255,
                    (qGreen(premultiplied) * k + 127) / 255, (qBlue(premultiplied) * k + 127) / 255,
                    (qAlpha(premultiplied) * k + 127) / 255);
            }
        }
        ++m_blurCount;
        kept = &m_images.insert(key, std::move(image));
    }
    const QImage& image = *kept;
    const QRectF target(origin, QSizeF(image.width() / scale, image.height() / scale));
    if (drawPlaced(painter, key, image, target))
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

} // namespace velmora
