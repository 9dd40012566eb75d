#include "activities/core/banded_image.h"

#include "activities/core/field_renderer_base.h"

#include <QPainter>
#include <QRegion>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace velmora {

namespace {

// How far, in pixels, the opaque runs of a band's rows may differ from its first row's.
constexpr int bandSlack = 16;

} // namespace

BandedImage::BandedImage(QImage image)
    : m_image(std::move(image))
    , m_bands(layOut(m_image))
{
    if (m_image.format() == QImage::Format_ARGB32_Premultiplied) {
        // Shares the pixels (read only): the image is never written while this holds it.
        m_opaqueView = QImage(m_image.constBits(), m_image.width(), m_image.height(),
            m_image.bytesPerLine(), QImage::Format_RGB32);
        m_opaqueView.setDevicePixelRatio(m_image.devicePixelRatio());
    }
}

QImage BandedImage::release()
{
    m_bands.clear();
    m_opaqueView = QImage();
    return std::exchange(m_image, QImage());
}

// Rows that are not opaque between their first and last opaque pixel are blended as a whole.
BandedImage::Band BandedImage::rowLayout(const uint32_t* line, int width, int y)
{
    int left = 0;
    while (left < width && (line[left] >> 24) == 0)
        ++left;
    if (left == width)
        return { y, 1, 0, 0, 0, 0 };
    int right = width;
    while ((line[right - 1] >> 24) == 0)
        --right;
    int opaqueLeft = left;
    while (opaqueLeft < right && (line[opaqueLeft] >> 24) != 0xFF)
        ++opaqueLeft;
    int opaqueRight = right;
    while (opaqueRight > opaqueLeft && (line[opaqueRight - 1] >> 24) != 0xFF)
        --opaqueRight;
    uint32_t all = 0xFFFFFFFF;
    for (int x = opaqueLeft; x < opaqueRight; ++x)
        all &= line[x];
    if ((all >> 24) != 0xFF)
        opaqueLeft = opaqueRight = right;
    return { y, 1, left, opaqueLeft, opaqueRight, right };
}

std::vector<BandedImage::Band> BandedImage::layOut(const QImage& image)
{
    std::vector<Band> bands;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        // Laid out as one band blended whole.
        if (!image.isNull())
            bands.push_back({ 0, image.height(), 0, image.width(), image.width(), image.width() });
        return bands;
    }
    Band first {}; // the first row of the last band
    for (int y = 0; y < image.height(); ++y) {
        const Band row = rowLayout(
            reinterpret_cast<const uint32_t*>(image.constScanLine(y)), image.width(), y);
        if (row.paintedLeft == row.paintedRight)
            continue;
        // Rows whose opaque runs nearly agree go together, copying what is opaque in all of them
        // and blending the rest: blending an opaque pixel gives that pixel and a transparent one
        // changes nothing, so only the number of draws changes.
        if (!bands.empty()) {
            Band& last = bands.back();
            const bool bothOpaque
                = row.opaqueLeft < row.opaqueRight && first.opaqueLeft < first.opaqueRight;
            const bool neither
                = row.opaqueLeft == row.opaqueRight && first.opaqueLeft == first.opaqueRight;
            if (last.top + last.rows == y
                && ((bothOpaque && std::abs(row.opaqueLeft - first.opaqueLeft) <= bandSlack
                        && std::abs(row.opaqueRight - first.opaqueRight) <= bandSlack)
                    || neither)) {
                ++last.rows;
                last.paintedLeft = std::min(last.paintedLeft, row.paintedLeft);
                last.paintedRight = std::max(last.paintedRight, row.paintedRight);
                if (bothOpaque) {
                    last.opaqueLeft = std::max(last.opaqueLeft, row.opaqueLeft);
                    // Runs side by side have no pixel opaque in both: the edges then meet, so
                    // that no pixel is blended twice.
                    last.opaqueRight
                        = std::max(last.opaqueLeft, std::min(last.opaqueRight, row.opaqueRight));
                } else {
                    last.opaqueLeft = last.opaqueRight = last.paintedRight;
                }
                continue;
            }
        }
        bands.push_back(row);
        first = row;
    }
    return bands;
}

void BandedImage::draw(QPainter& canvas, QPointF origin) const
{
    if (m_image.isNull())
        return;
    PainterStateGuard guard(canvas);
    const qreal ratio = m_image.devicePixelRatio();
    const auto copy = [&](const QImage& source, int top, int rows, int from, int to) {
        if (from < to)
            canvas.drawImage(origin + QPointF(from / ratio, top / ratio), source,
                QRectF(from, top, to - from, rows));
    };
    const QImage& opaque = m_opaqueView.isNull() ? m_image : m_opaqueView;
    // Opaque runs replace the device's pixels (a plain copy); only edges are blended.
    for (const Band& band : m_bands) {
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        copy(opaque, band.top, band.rows, band.opaqueLeft, band.opaqueRight);
        canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        copy(m_image, band.top, band.rows, band.paintedLeft, band.opaqueLeft);
        copy(m_image, band.top, band.rows, band.opaqueRight, band.paintedRight);
    }
}

void BandedImage::fillAround(
    QPainter& canvas, QPointF origin, const QRectF& area, const QColor& color) const
{
    QRegion rest(area.toAlignedRect());
    const qreal ratio = m_image.isNull() ? 1.0 : m_image.devicePixelRatio();
    for (const Band& band : m_bands) {
        if (band.opaqueLeft >= band.opaqueRight)
            continue;
        // Whole logical pixels well inside the copied run, however the copy rounds: a pixel
        // filled and then copied over costs a little, one left unfilled would show.
        const QPointF from = origin + QPointF(band.opaqueLeft, band.top) / ratio;
        const QPointF to = origin + QPointF(band.opaqueRight, band.top + band.rows) / ratio;
        const int left = static_cast<int>(std::ceil(from.x())) + 1;
        const int top = static_cast<int>(std::ceil(from.y())) + 1;
        const int right = static_cast<int>(std::floor(to.x())) - 1;
        const int bottom = static_cast<int>(std::floor(to.y())) - 1;
        if (left < right && top < bottom)
            rest -= QRect(left, top, right - left, bottom - top);
    }
    for (const QRect& rect : rest)
        canvas.fillRect(QRectF(rect).intersected(area), color);
}

} // namespace velmora
