#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace velmora {

// One QR symbol of a text: the UTF-8 bytes in 8-bit mode at an error-correction level (L unless
// asked), the smallest version that holds them. The module image (one pixel per module, dark
// modules on white, with the four-module quiet zone) is made once; painting scales it without
// smoothing, so every module stays a crisp square. A value; any thread.
class QrCode {
public:
    static constexpr int kQuietZone = 4;
    enum class Level { low, medium };

    // Nothing when the text is too long for any version (or the encoder fails).
    static std::optional<QrCode> encode(const QString& text, Level level = Level::low);

    // Modules per side, without the quiet zone.
    int moduleCount() const { return m_modules; }
    bool isDark(int x, int y) const;
    // Modules plus the quiet zone on every side, Format_RGB32, black on white.
    const QImage& image() const { return m_image; }

    // The symbol with its quiet zone, as large as fits `target`, centred, in whole device
    // pixels per module where the target allows.
    void paint(QPainter& painter, const QRectF& target) const;

private:
    QrCode(int modules, QImage image)
        : m_modules(modules)
        , m_image(std::move(image))
    {
    }

    int m_modules;
    QImage m_image;
};

} // namespace velmora
