#pragma once

#include "activities/core/icon_glyph.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

namespace velmora {

// The icon font of `form` at `pixelSize`.
QFont iconFont(int pixelSize, IconForm form = IconForm::filled);
// A sport's or tool's glyph in the form its icon name ends with ("_outlined", "_rounded").
char32_t glyphOf(const IconGlyph& glyph);
// One glyph as text, for a label or button that sets the icon font of the glyph's form.
QString glyphText(char32_t codePoint);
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
