#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

namespace velmora {

// The material icon font's glyphs the shell draws, by code point.
namespace ShellIcons {
inline constexpr char32_t home = 0xE88A;
inline constexpr char32_t libraryBooks = 0xE02F;
inline constexpr char32_t explore = 0xE87A;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t deleteOutline = 0xE92E;
inline constexpr char32_t helpOutline = 0xE8FD;
inline constexpr char32_t errorOutline = 0xE001;
inline constexpr char32_t warningAmber = 0xF083;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t infoOutline = 0xE88F;
inline constexpr char32_t inbox = 0xE156;
inline constexpr char32_t bolt = 0xEA0B;
inline constexpr char32_t fileDownload = 0xE2C4;
inline constexpr char32_t dashboardCustomize = 0xE99B;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t restartAlt = 0xF053;
inline constexpr char32_t openInNew = 0xE89E;
inline constexpr char32_t arrowForward = 0xE5C8;
} // namespace ShellIcons

// The icon font at `pixelSize`.
QFont iconFont(int pixelSize);
// Draws one glyph centred in `rect`.
void paintIcon(
    QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color, int pixelSize);

// One glyph as an icon (for buttons that lay out their icon beside their text), drawn at twice
// the pixel size so that it stays sharp on doubled screens.
QIcon iconOfGlyph(char32_t codePoint, const QColor& color, int pixelSize);

// One icon glyph in a square; the colour defaults to the theme's on-surface.
class IconLabel : public QWidget {
public:
    IconLabel(char32_t codePoint, int size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setCodePoint(char32_t codePoint);
    char32_t codePoint() const { return m_codePoint; }
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_codePoint;
    int m_size;
    QColor m_color;
};

} // namespace velmora
