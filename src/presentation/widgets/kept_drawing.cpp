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

// A large rectangle around the centre of `image` whose pixels all `fits`: grown row by row
// from the centre while it keeps nine tenths of the centre row's width.
template<typename Fits> QRect coreOf(const QImage& image, Fits fits)
{
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    auto [left, right] = runThrough(image, cy, cx, fits);
    if (right < left)
        return {};
    const int least = (right - left + 1) * 9 / 10;
    int top = cy;
    int bottom = cy;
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
    if (m_core.isEmpty() || painter.deviceTransform().type() > QTransform::TxTranslate
        || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        painter.drawPixmap(0, 0, m_picture);
        return;
    }
    // The core without blending, the frame around it from the picture.
    if (m_coreImage.isNull())
        painter.fillRect(m_core, m_coreColour);
    else
        painter.drawImage(m_core.topLeft(), m_coreImage);
    const int w = m_picture.width();
    const int h = m_picture.height();
    const QRect frame[] = { QRect(0, 0, w, m_core.top()),
        QRect(0, m_core.bottom() + 1, w, h - m_core.bottom() - 1),
        QRect(0, m_core.top(), m_core.left(), m_core.height()),
        QRect(m_core.right() + 1, m_core.top(), w - m_core.right() - 1, m_core.height()) };
    for (const QRect& part : frame) {
        if (!part.isEmpty())
            painter.drawPixmap(part.topLeft(), m_picture, part);
    }
}

void KeptDrawing::findCore()
{
    m_core = QRect();
    m_coreImage = QImage();
    // Split only where picture and device pixels are the same.
    if (m_opaque || m_picture.devicePixelRatio() != 1.0
        || qint64(m_picture.width()) * m_picture.height() < splitPixels)
        return;
    const QImage image = m_picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
    QRect core;
    if (qAlpha(centre) == 255) {
        core = coreOf(image, [](QRgb p) { return qAlpha(p) == 255; });
    } else {
        // A translucent plain fill: painted as the same colour, if it reads back exactly.
        const QColor colour = QColor::fromRgba(qUnpremultiply(centre));
        if (qPremultiply(colour.rgba()) != centre)
            return;
        core = coreOf(image, [centre](QRgb p) { return p == centre; });
        m_coreColour = colour;
    }
    if (qint64(core.width()) * core.height() * 2 < qint64(image.width()) * image.height())
        return;
    m_core = core;
    if (qAlpha(centre) == 255)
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
