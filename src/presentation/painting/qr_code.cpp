/*
 * Encodes a text into a QR symbol with libqrencode and keeps it as an image with one pixel per
 * module. Reading a module and painting the symbol both work from that finished image, so they
 * rely on the quiet zone having been drawn into it at the same offset.
 */
#include "presentation/painting/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velmora {

std::optional<QrCode> QrCode::encode(const QString& text, Level level)
{
    const QByteArray bytes = text.toUtf8();
    // QRcode_free releases the library's symbol on every return path.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeData(int(bytes.size()),
            reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
            level == Level::medium ? QR_ECLEVEL_M : QR_ECLEVEL_L),
        &QRcode_free);
    if (!symbol) {
        return std::nullopt;
    }
    const int modules = symbol->width;
    // A symbol of 21 modules gives an image of 21 + 2 * 4 = 29 pixels a side.
    const int side = modules + 2 * kQuietZone;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb dark = qRgb(0, 0, 0);
    for (int y = 0; y < modules; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + kQuietZone));
        for (int x = 0; x < modules; ++x) {
            // The low bit of each module byte is its colour.
            if (symbol->data[y * modules + x] & 1) {
                line[x + kQuietZone] = dark;
            }
        }
    }
    return QrCode(modules, std::move(image));
}

bool QrCode::isDark(int x, int y) const
{
    // Coordinates count from the symbol's own corner, so the quiet zone and everything beyond it
    // read as light.
    if (x < 0 || y < 0 || x >= m_modules || y >= m_modules) {
        return false;
    }
    return m_image.pixel(x + kQuietZone, y + kQuietZone) == qRgb(0, 0, 0);
}

void QrCode::paint(QPainter& painter, const QRectF& target) const
{
    const int side = m_image.width();
    // With a 29-pixel image, a 100-pixel target gives 3.45 and is drawn at 3, 87 pixels wide.
    const double fit = std::min(target.width(), target.height()) / side;
    // Whole pixels per module when at least one fits, else the exact fit.
    const double scale = fit >= 1.0 ? std::floor(fit) : fit;
    const double size = scale * side;
    const QRectF where(target.center().x() - size / 2, target.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(where, m_image);
    painter.restore();
}

} // namespace velmora
