#include "presentation/widgets/kept_drawing.h"

#include "presentation/theme/theme_host.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <limits>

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

// Pictures smaller than this are not split around a middle.
constexpr qint64 splitPixels = 8192;

// The longest run of row `y` through column `x` within `bounds` whose pixels `fits`, as
// [left, right].
template<typename Fits>
std::pair<int, int> runThrough(const QImage& image, const QRect& bounds, int y, int x, Fits fits)
{
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    if (!fits(row[x]))
        return { x, x - 1 };
    int left = x;
    while (left > bounds.left() && fits(row[left - 1]))
        --left;
    int right = x;
    while (right < bounds.right() && fits(row[right + 1]))
        ++right;
    return { left, right };
}

// A large rectangle within `bounds` around `seed` whose pixels all `fits`: grown row by row from
// the seed's row while it keeps nine tenths of that row's width.
template<typename Fits>
QRect coreOf(const QImage& image, const QRect& bounds, QPoint seed, Fits fits)
{
    const int cx = seed.x();
    // Plain variables: the growth below assigns them, and clang 14 captures no bindings.
    const auto first = runThrough(image, bounds, seed.y(), cx, fits);
    int left = first.first;
    int right = first.second;
    if (right < left)
        return {};
    const int least = (right - left + 1) * 9 / 10;
    int top = seed.y();
    int bottom = seed.y();
    const auto grow = [&](int y) {
        const auto [l, r] = runThrough(image, bounds, y, cx, fits);
        const int newLeft = std::max(left, l);
        const int newRight = std::min(right, r);
        if (newRight - newLeft + 1 < least)
            return false;
        left = newLeft;
        right = newRight;
        return true;
    };
    while (top > bounds.top() && grow(top - 1))
        --top;
    while (bottom < bounds.bottom() && grow(bottom + 1))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The bounds of the pixels with any paint, and of the opaque ones. Each row gives its first and
// last painted and opaque columns; the bounds grow by those alone.
std::pair<QRect, QRect> inkOf(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    struct Bounds {
        int left = std::numeric_limits<int>::max();
        int right = -1;
        int top = 0;
        int bottom = -1;
        void add(int y, int first, int last)
        {
            if (right < 0)
                top = y;
            left = std::min(left, first);
            right = std::max(right, last);
            bottom = y;
        }
        QRect rect() const
        {
            return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
        }
    };
    Bounds ink;
    Bounds solid;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1;
        int last = -1;
        int solidFirst = -1;
        int solidLast = -1;
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0)
                continue;
            if (first < 0)
                first = x;
            last = x;
            if (alpha == 255) {
                if (solidFirst < 0)
                    solidFirst = x;
                solidLast = x;
            }
        }
        if (first >= 0)
            ink.add(y, first, last);
        if (solidFirst >= 0)
            solid.add(y, solidFirst, solidLast);
    }
    return { ink.rect(), solid.rect() };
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
    for (const Piece& piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Kind::picture:
            painter.drawPixmap(piece.rect.topLeft(), m_picture, piece.rect);
            break;
        case Piece::Kind::opaque:
            painter.drawImage(piece.rect.topLeft(), piece.image);
            break;
        case Piece::Kind::plain:
            painter.fillRect(piece.rect, piece.colour);
            break;
        case Piece::Kind::empty:
            break;
        }
    }
}

void KeptDrawing::findCore()
{
    m_split = false;
    m_pieces.clear();
    // Split only where picture and device pixels are the same.
    if (m_opaque || m_picture.devicePixelRatio() != 1.0)
        return;
    const QImage image = m_picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto [ink, solid] = inkOf(image);
    m_split = true;
    if (ink.isEmpty())
        return;
    // The opaque middle is sought first, from the middle of the opaque paint.
    const QPoint seed = !solid.isEmpty() && qAlpha(image.pixel(solid.center())) == 255
        ? solid.center()
        : ink.center();
    splitArea(image, ink, seed, 0);
}

void KeptDrawing::splitArea(const QImage& image, const QRect& area, QPoint seed, int depth)
{
    const auto whole = [&] { m_pieces.push_back({ area, Piece::Kind::picture, {}, {} }); };
    // A small area is copied whole: a middle apart saves less than it costs.
    if (qint64(area.width()) * area.height() < splitPixels || depth > 1)
        return whole();
    const QRgb centre = image.pixel(seed);
    Piece core { {}, Piece::Kind::plain, {}, {} };
    if (qAlpha(centre) == 255) {
        // One opaque colour is filled: writing it reads no kept pixels.
        core.colour = QColor::fromRgba(centre);
        core.rect = coreOf(image, area, seed, [centre](QRgb p) { return p == centre; });
        if (qint64(core.rect.width()) * core.rect.height() * 2
            < qint64(area.width()) * area.height()) {
            core.kind = Piece::Kind::opaque;
            core.rect = coreOf(image, area, seed, [](QRgb p) { return qAlpha(p) == 255; });
        }
    } else if (qAlpha(centre) == 0) {
        core.kind = Piece::Kind::empty;
        core.rect = coreOf(image, area, seed, [](QRgb p) { return qAlpha(p) == 0; });
    } else {
        // A translucent plain fill: painted as the same colour, if it reads back exactly.
        core.colour = QColor::fromRgba(qUnpremultiply(centre));
        if (qPremultiply(core.colour.rgba()) != centre)
            return whole();
        core.rect = coreOf(image, area, seed, [centre](QRgb p) { return p == centre; });
    }
    if (qint64(core.rect.width()) * core.rect.height() * 2 < qint64(area.width()) * area.height())
        return whole();
    if (core.kind == Piece::Kind::opaque)
        core.image = image.copy(core.rect).convertToFormat(QImage::Format_RGB32);
    const QRect inner = core.rect;
    m_pieces.push_back(std::move(core));
    // The rest of the paint around the middle, each part split again around its own.
    const QRect frame[] = { QRect(area.left(), area.top(), area.width(), inner.top() - area.top()),
        QRect(area.left(), inner.bottom() + 1, area.width(), area.bottom() - inner.bottom()),
        QRect(area.left(), inner.top(), inner.left() - area.left(), inner.height()),
        QRect(inner.right() + 1, inner.top(), area.right() - inner.right(), inner.height()) };
    for (const QRect& part : frame) {
        if (!part.isEmpty())
            splitArea(image, part, part.center(), depth + 1);
    }
}

void KeptDrawing::paint(QWidget& widget, const QByteArray& look,
    const std::function<void(QPainter&)>& draw, bool opaque)
{
    QPainter painter(&widget);
    paint(painter, widget.size(), widget.devicePixelRatioF(), look, draw, opaque);
}

void takeWidgetLook(QPainter& painter, const QWidget& widget)
{
    painter.setLayoutDirection(widget.layoutDirection());
    painter.setPen(widget.palette().color(widget.foregroundRole()));
    painter.setBackground(widget.palette().brush(widget.backgroundRole()));
    painter.setFont(widget.font());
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
