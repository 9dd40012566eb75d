#include "presentation/widgets/kept_drawing.h"

#include "presentation/theme/theme_host.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

// Counts the changes of the application theme, which every kept drawing reads.
int themeRevision()
{
    static int revision = 0;
    // The host is made first, so it is gone only after this subscription.
    static const Subscription listening = ThemeHost::instance().addListener([] { ++revision; });
    (void)listening;
    return revision;
}

// Pictures smaller than this are copied whole: splitting them saves less than it costs.
constexpr qint64 splitPixels = 8192;

// The longest run of row `y` through column `x` whose pixels `fits`, as [left, right].
template<typename Fits> std::pair<int, int> runThrough(const QImage& image, int y, int x, Fits fits)
{
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    if (!fits(row[x]))
        return { x, x - 1 };
    int left = x;
    while (left > 0 && fits(row[left - 1]))
        --left;
    int right = x;
    while (right + 1 < image.width() && fits(row[right + 1]))
        ++right;
    return { left, right };
}

// A large rectangle around `seed` whose pixels all `fits`: grown row by row from the seed's
// row while it keeps nine tenths of that row's width.
template<typename Fits> QRect coreOf(const QImage& image, QPoint seed, Fits fits)
{
    const int cx = seed.x();
    auto [left, right] = runThrough(image, seed.y(), cx, fits);
    if (right < left)
        return {};
    const int least = (right - left + 1) * 9 / 10;
    int top = seed.y();
    int bottom = seed.y();
    const auto grow = [&](int y) {
        const auto [l, r] = runThrough(image, y, cx, fits);
        const int newLeft = std::max(left, l);
        const int newRight = std::min(right, r);
        if (newRight - newLeft + 1 < least)
            return false;
        left = newLeft;
        right = newRight;
        return true;
    };
    while (top > 0 && grow(top - 1))
        --top;
    while (bottom + 1 < image.height() && grow(bottom + 1))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The bounds of the pixels with any paint, and of the opaque ones.
std::pair<QRect, QRect> inkOf(const QImage& image)
{
    QRect ink;
    QRect solid;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0)
                continue;
            ink |= QRect(x, y, 1, 1);
            if (alpha == 255)
                solid |= QRect(x, y, 1, 1);
        }
    }
    return { ink, solid };
}

} // namespace

void KeptDrawing::paint(QPainter& painter, QSize size, double ratio, const QByteArray& look,
    const std::function<void(QPainter&)>& draw, bool opaque)
{
    if (size.isEmpty())
        return;
    const QSize pixels = size * ratio;
    const int theme = themeRevision();
    if (m_picture.isNull() || m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio
        || m_opaque != opaque || m_theme != theme || m_look != look) {
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(ratio);
        // Left unfilled, an opaque picture stays without alpha.
        if (!opaque)
            m_picture.fill(Qt::transparent);
        {
            QPainter picture(&m_picture);
            draw(picture);
        }
        m_look = look;
        m_theme = theme;
        m_opaque = opaque;
        findCore();
    }
    // The pieces meet without seams only at whole device pixels.
    if (!m_split || painter.deviceTransform().type() > QTransform::TxTranslate
        || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        painter.drawPixmap(0, 0, m_picture);
        return;
    }
    if (m_core.isEmpty()) {
        if (!m_ink.isEmpty())
            painter.drawPixmap(m_ink.topLeft(), m_picture, m_ink);
        return;
    }
    // The core without blending, the rest of the paint around it from the picture.
    if (m_coreImage.isNull())
        painter.fillRect(m_core, m_coreColour);
    else
        painter.drawImage(m_core.topLeft(), m_coreImage);
    const QRect& ink = m_ink;
    const QRect frame[] = { QRect(ink.left(), ink.top(), ink.width(), m_core.top() - ink.top()),
        QRect(ink.left(), m_core.bottom() + 1, ink.width(), ink.bottom() - m_core.bottom()),
        QRect(ink.left(), m_core.top(), m_core.left() - ink.left(), m_core.height()),
        QRect(m_core.right() + 1, m_core.top(), ink.right() - m_core.right(), m_core.height()) };
    for (const QRect& part : frame) {
        if (!part.isEmpty())
            painter.drawPixmap(part.topLeft(), m_picture, part);
    }
}

void KeptDrawing::findCore()
{
    m_split = false;
    m_core = QRect();
    m_coreImage = QImage();
    // Split only where picture and device pixels are the same.
    if (m_opaque || m_picture.devicePixelRatio() != 1.0
        || qint64(m_picture.width()) * m_picture.height() < splitPixels)
        return;
    const QImage image = m_picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto [ink, solid] = inkOf(image);
    m_split = true;
    m_ink = ink;
    if (ink.isEmpty())
        return;
    QRect core;
    bool opaqueCore = false;
    if (!solid.isEmpty() && qAlpha(image.pixel(solid.center())) == 255) {
        core = coreOf(image, solid.center(), [](QRgb p) { return qAlpha(p) == 255; });
        opaqueCore = true;
    } else {
        // A translucent plain fill: painted as the same colour, if it reads back exactly.
        const QRgb centre = image.pixel(ink.center());
        const QColor colour = QColor::fromRgba(qUnpremultiply(centre));
        if (qAlpha(centre) == 0 || qPremultiply(colour.rgba()) != centre)
            return;
        core = coreOf(image, ink.center(), [centre](QRgb p) { return p == centre; });
        m_coreColour = colour;
    }
    if (qint64(core.width()) * core.height() * 2 < qint64(ink.width()) * ink.height())
        return;
    m_core = core;
    if (opaqueCore)
        m_coreImage = image.copy(core).convertToFormat(QImage::Format_RGB32);
}

void KeptDrawing::paint(QWidget& widget, const QByteArray& look,
    const std::function<void(QPainter&)>& draw, bool opaque)
{
    QPainter painter(&widget);
    paint(painter, widget.size(), widget.devicePixelRatioF(), look, draw, opaque);
}

namespace kept_drawing_internal {

void append(QByteArray& key, int64_t value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void append(QByteArray& key, double value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void append(QByteArray& key, const QString& value)
{
    append(key, int64_t(value.size()));
    key.append(reinterpret_cast<const char*>(value.constData()),
        qsizetype(value.size() * qsizetype(sizeof(QChar))));
}

void append(QByteArray& key, const QColor& value)
{
    append(key, int64_t(quint64(value.rgba64())));
}

} // namespace kept_drawing_internal

} // namespace velmora
