#include "presentation/painting/sprite_cache.h"

#include "activities/core/field_renderer_base.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Larger drawings gain little from a copy and would hold much memory. A player seen close up on a
// small stage reaches about 540 px: painting its strokes anew each frame costs many times the copy.
constexpr double maxSpriteSide = 768;
// Positions within a pixel are told apart in these steps: a 1/128 px shift changes no pixel by
// more than a rounding step.
constexpr double spritePhaseSteps = 64;

template<typename T> void append(QByteArray& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The smallest box holding every pixel the drawing touched: the bounds a caller gives hold any
// turn of the drawing, and the copy need not carry the empty corners.
QRect touched(const QImage& image)
{
    int top = image.height();
    int bottom = -1;
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(line[first]) == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

SpriteCache& SpriteCache::instance()
{
    // One per thread: an export paints its frames on a worker while the window paints.
    thread_local SpriteCache cache;
    return cache;
}

QByteArray SpriteCache::lookOf(const char* name, std::initializer_list<double> values)
{
    QByteArray look(name);
    look.append('\0');
    for (const double value : values)
        append(look, value);
    return look;
}

void SpriteCache::clear()
{
    m_sprites.clear();
}

void SpriteCache::draw(QPainter& painter, QPointF at, const QRectF& bounds, const QByteArray& look,
    const std::function<void(QPainter&)>& paint)
{
    const QTransform t = painter.deviceTransform();
    const QPaintDevice* device = painter.device();
    const QRectF reach = QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0).mapRect(bounds);
    const QPointF centre = t.map(at);
    // What lies beyond the painter's own transform (a widget painted into its window's pixels
    // is moved there): it stays when the painter's transform is reset for the copy.
    bool invertible = false;
    const QTransform beyond = painter.combinedTransform().inverted(&invertible) * t;
    const bool copyable = invertible && beyond.type() <= QTransform::TxTranslate && device
        && painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
        && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver
        && device->devicePixelRatio() == 1.0 && t.type() <= QTransform::TxRotate
        && std::isfinite(centre.x()) && std::isfinite(centre.y()) && reach.isValid()
        && std::isfinite(reach.width()) && std::isfinite(reach.height())
        && reach.width() <= maxSpriteSide && reach.height() <= maxSpriteSide
        && std::abs(centre.x()) < 1e6 && std::abs(centre.y()) < 1e6;
    if (!copyable) {
        PainterStateGuard guard(painter);
        painter.translate(at);
        paint(painter);
        return;
    }
    double wholeX = std::floor(centre.x());
    double wholeY = std::floor(centre.y());
    int phaseX = static_cast<int>(std::lround((centre.x() - wholeX) * spritePhaseSteps));
    int phaseY = static_cast<int>(std::lround((centre.y() - wholeY) * spritePhaseSteps));
    if (phaseX == spritePhaseSteps) {
        phaseX = 0;
        wholeX += 1;
    }
    if (phaseY == spritePhaseSteps) {
        phaseY = 0;
        wholeY += 1;
    }
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    QByteArray key = look;
    append(key, t.m11());
    append(key, t.m12());
    append(key, t.m21());
    append(key, t.m22());
    append(key, phaseX);
    append(key, phaseY);
    append(key, antialiased);

    const Sprite* kept = m_sprites.find(key);
    if (!kept) {
        // A pixel of room on every side for the antialiased edge.
        const QPointF origin(1 - std::floor(reach.left()), 1 - std::floor(reach.top()));
        const int w = static_cast<int>(std::ceil(reach.right() + origin.x())) + 2;
        const int h = static_cast<int>(std::ceil(reach.bottom() + origin.y())) + 2;
        Sprite sprite { QImage(w, h, QImage::Format_ARGB32_Premultiplied), origin };
        sprite.image.fill(Qt::transparent);
        {
            QPainter p(&sprite.image);
            p.setRenderHint(QPainter::Antialiasing, antialiased);
            p.setTransform(QTransform(t.m11(), t.m12(), t.m21(), t.m22(),
                origin.x() + phaseX / spritePhaseSteps, origin.y() + phaseY / spritePhaseSteps));
            paint(p);
        }
        const QRect used = touched(sprite.image);
        if (used.isEmpty()) {
            sprite.image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            sprite.image.fill(Qt::transparent);
        } else if (used != sprite.image.rect()) {
            sprite.image = sprite.image.copy(used);
            sprite.origin -= QPointF(used.topLeft());
        }
        const auto pixels = static_cast<std::size_t>(sprite.image.width())
            * static_cast<std::size_t>(sprite.image.height());
        ++m_paintCount;
        kept = &m_sprites.insert(key, std::move(sprite), pixels);
    }
    const Sprite& sprite = *kept;
    PainterStateGuard guard(painter);
    painter.resetTransform();
    painter.drawImage(
        QPointF(wholeX - sprite.origin.x() - beyond.dx(), wholeY - sprite.origin.y() - beyond.dy()),
        sprite.image);
}

} // namespace velmora
