#include "presentation/painting/blur_cache.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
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

    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << (pen ? 1 : 0) << color.rgba() << sigma << scale << penWidth;
        if (pen)
            out << static_cast<int>(pen->capStyle()) << static_cast<int>(pen->joinStyle())
                << pen->dashPattern();
        const QPainterPath local = shape.translated(-origin);
        for (int i = 0; i < local.elementCount(); ++i) {
            const QPainterPath::Element e = local.elementAt(i);
            // 1/64 px steps: the same shape at another place gives the same key.
            out << static_cast<int>(e.type) << qRound64(e.x * 64) << qRound64(e.y * 64);
        }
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
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(origin, QSizeF(image.width() / scale, image.height() / scale)), image);
    painter.restore();
}

} // namespace velmora
