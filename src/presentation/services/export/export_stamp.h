#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace velmora {

// What the corner stamp of an exported video carries: a link for its QR card, or none for the
// mark and web address only.
struct ExportStamp {
    std::optional<QString> link;
    friend bool operator==(const ExportStamp&, const ExportStamp&) = default;
};

// The pill and QR card geometry of a stamp for an output of `size` pixels (output pixels).
struct ExportStampLayout {
    QRectF pill;
    QRectF mark;
    QPointF textOrigin; // top-left of the web address
    double qrSide = 0.0;
    QRectF card; // empty without a link
};
ExportStampLayout exportStampLayout(QSizeF size, bool withLink);

// The stamp in the bottom-right corner of an output of `size`: a dark pill with the mark and the
// web address, and with a link a white card holding its QR code above the pill.
void paintExportStamp(QPainter& canvas, QSizeF size, const std::optional<QString>& link);
// The stamp of an output of `size`, scaled uniformly into `rect`, on its bottom-right corner and
// clipped to it.
void paintExportStampInto(
    QPainter& canvas, const QRectF& rect, QSizeF size, const std::optional<QString>& link);
// A two-line caption pill in the top-left corner (titles longer than 0.7 x width are elided).
void paintTitlePill(QPainter& canvas, QSizeF size, const QString& subtitle, const QString& title);
// The QR code of `link` (level M, version chosen for the data) as a `side` square at the origin,
// black modules only.
void paintQr(QPainter& canvas, const QString& link, double side);

// The web address the stamp shows (the web domain, without scheme).
QString exportStampWebAddress();

} // namespace velmora
