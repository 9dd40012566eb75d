/*
 * Computes and paints the branding of exported videos: the corner pill, its optional QR card and
 * the title caption. exportStampLayout does the stamp's geometry without drawing, and
 * paintExportStamp draws from that result. paintExportStampInto reuses the same painting under a
 * scale, so a smaller rendering keeps the proportions of the full output. The painting functions
 * restore the painter state they change.
 */
#include "presentation/services/export/export_stamp.h"

#include "presentation/widgets/brand/velmora_mark.h"

#include "core/links/app_link_urls.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

QFont stampFont(double pixelSize, int weight)
{
    QFont font;
    // Qt rejects pixel sizes of zero or less, hence the floor of 1.
    font.setPixelSize(std::max(1, int(std::round(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void fillRounded(QPainter& canvas, const QRectF& rect, double radius, QColor color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    canvas.fillPath(path, color);
}

} // namespace

QString exportStampWebAddress()
{
    return AppLinkUrls::webDomain();
}

// Works back from the bottom-right corner with a margin of 12. For a 400 x 300 output the pill
// ends at x = 388 and y = 288, and its left edge moves with the width of the web address.
ExportStampLayout exportStampLayout(QSizeF size, bool withLink)
{
    const QSizeF markSize = VelmoraMark::sizeFor(22);
    const QFontMetricsF metrics(stampFont(11, 600));
    const double textW = metrics.horizontalAdvance(exportStampWebAddress());
    const double textH = 11.0; // line height 1.0
    const double right = size.width() - 12;
    // 10 of padding on either side, the mark, a gap of 6, then the text. The offsets for `mark`
    // and `textOrigin` below repeat these numbers and must change with them.
    const double pillW = 20 + markSize.width() + 6 + textW;
    const double pillH = markSize.height() + 12;
    ExportStampLayout layout;
    layout.pill = QRectF(right - pillW, size.height() - 12 - pillH, pillW, pillH);
    layout.mark = QRectF(
        layout.pill.left() + 10, layout.pill.top() + 6, markSize.width(), markSize.height());
    layout.textOrigin = QPointF(
        layout.pill.left() + 10 + markSize.width() + 6, layout.pill.top() + (pillH - textH) / 2);
    if (withLink) {
        const double s = std::min(size.width(), size.height());
        // The code takes 22% of the shorter side but at least 96, and never more than half that
        // side. A shorter side of 1080 gives 237.6, 300 gives 96, and 150 gives 75 because the cap
        // wins over the minimum.
        layout.qrSide = std::min(0.5 * s, std::max(0.22 * s, 96.0));
        const double card = layout.qrSide + 12;
        // The 12 added to the code's side is a white margin of 6 all round. The card shares the
        // pill's right edge and sits 8 above it.
        layout.card = QRectF(right - card, layout.pill.top() - 8 - card, card, card);
    }
    return layout;
}

void paintExportStamp(QPainter& canvas, QSizeF size, const std::optional<QString>& link)
{
    const ExportStampLayout layout = exportStampLayout(size, link.has_value());
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    fillRounded(canvas, layout.pill, 8, QColor::fromRgba(0xCC000000));
    VelmoraMark::paint(canvas, layout.mark);
    canvas.setPen(Qt::white);
    canvas.setFont(stampFont(11, 600));
    // The box is exactly as high as the font's pixel size, so TextDontClip keeps glyph parts that
    // reach beyond it.
    const QRectF textBox(
        layout.textOrigin, QSizeF(layout.pill.right() - layout.textOrigin.x(), 11));
    canvas.drawText(
        textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, exportStampWebAddress());
    if (link) {
        // The white card has to come first, because paintQr paints only the dark modules and
        // leaves the light ones to the background.
        fillRounded(canvas, layout.card, 6, Qt::white);
        canvas.save();
        // paintQr draws from the origin, so the origin moves inside the card's margin of 6.
        canvas.translate(layout.card.topLeft() + QPointF(6, 6));
        paintQr(canvas, *link, layout.qrSide);
        canvas.restore();
    }
    canvas.restore();
}

void paintExportStampInto(
    QPainter& canvas, const QRectF& rect, QSizeF size, const std::optional<QString>& link)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The smaller ratio keeps the whole output inside `rect`. A 1080 x 1920 output in a 200 x 200
    // rect gives k of about 0.104, an area 112.5 wide and 200 high against the right edge.
    const double k = std::min(rect.width() / size.width(), rect.height() / size.height());
    canvas.save();
    // Set before the translation because `rect` is in the caller's coordinates. Intersecting keeps
    // any clip the caller already had.
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.translate(rect.right() - size.width() * k, rect.bottom() - size.height() * k);
    canvas.scale(k, k);
    paintExportStamp(canvas, size, link);
    canvas.restore();
}

void paintTitlePill(QPainter& canvas, QSizeF size, const QString& subtitle, const QString& title)
{
    // Limits both lines: the subtitle is elided at the same width as the title.
    const double maxW = 0.7 * size.width();
    const QFont titleFont = stampFont(13, 600);
    const QFont subFont = stampFont(10, 400);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subMetrics(subFont);
    const QString titleText = titleMetrics.elidedText(title, Qt::ElideRight, maxW);
    const QString subText = subMetrics.elidedText(subtitle, Qt::ElideRight, maxW);
    const double titleW = std::min(maxW, titleMetrics.horizontalAdvance(titleText));
    const double subW = std::min(maxW, subMetrics.horizontalAdvance(subText));
    const double titleH = 13 * 1.2;
    const double subH = 10 * 1.2;
    const double w = std::max(titleW, subW);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // The second point is the bottom-right corner, not a size. With the corner at (12, 12) this
    // makes the pill w + 20 wide and 41.6 high, leaving 10 at the sides and 6 above and below the
    // text drawn from (22, 18).
    fillRounded(canvas, QRectF(QPointF(12, 12), QPointF(w + 32, titleH + 2 + subH + 24)), 8,
        QColor::fromRgba(0xCC000000));
    canvas.setPen(Qt::white);
    canvas.setFont(titleFont);
    canvas.drawText(QRectF(22, 18, maxW, titleH), Qt::AlignLeft | Qt::AlignVCenter, titleText);
    canvas.setPen(QColor(255, 255, 255, 178));
    canvas.setFont(subFont);
    canvas.drawText(
        QRectF(22, 18 + titleH + 2, maxW, subH), Qt::AlignLeft | Qt::AlignVCenter, subText);
    canvas.restore();
}

void paintQr(QPainter& canvas, const QString& link, double side)
{
    const QByteArray data = link.toUtf8();
    // Version 0 lets the library pick the smallest version that fits. Null means the text could
    // not be encoded, for instance because it is too long, and then nothing is painted.
    QRcode* code = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return;
    const int n = code->width;
    // A code of 25 modules on a side of 100 gives modules of 4; the division need not come out
    // whole.
    const double module = side / n;
    QPainterPath modules;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                modules.addRect(QRectF(x * module, y * module, module, module));
    // The code belongs to the caller and needs the library's own free function. `data` goes with
    // it, so the path is built beforehand.
    QRcode_free(code);
    modules.setFillRule(Qt::WindingFill);
    canvas.save();
    // Modules can end between pixels; without antialiasing their edges stay plain black instead of
    // blending to grey.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillPath(modules, Qt::black);
    canvas.restore();
}

} // namespace velmora
