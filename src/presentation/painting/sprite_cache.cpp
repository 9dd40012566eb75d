#include "presentation/painting/sprite_cache.h"

#include "activities/core/field_renderer_base.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace velmora {

namespace {

// Larger drawings gain little from a copy and would hold much memory.
constexpr double maxSpriteSide = 256;
// Positions within a pixel are told apart in these steps: a 1/128 px shift changes no pixel by
// more than a rounding step.
constexpr double spritePhaseSteps = 64;

template<typename T> void append(QByteArray& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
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
        ++m_paintCount;
        kept = &m_sprites.insert(
            key, std::move(sprite), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    }
    const Sprite& sprite = *kept;
    PainterStateGuard guard(painter);
    painter.resetTransform();
    painter.drawImage(
        QPointF(wholeX - sprite.origin.x() - beyond.dx(), wholeY - sprite.origin.y() - beyond.dy()),
        sprite.image);
}

} // namespace velmora
