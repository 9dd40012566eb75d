#pragma once

#include <QAbstractButton>
#include <QColor>

#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

namespace velmora {

// A small icon button of the editor's toolbars: one 20 px glyph in a 36 px square, in the
// given colour (the on-surface colour by default), faded while disabled. Its parent paints it (a
// `ChildPaintingWidget`, or one that calls `paintParentPainted`).
class EditorIconButton : public PaintedByParent<QAbstractButton> {
public:
    EditorIconButton(char32_t glyph, const QString& tooltip, QWidget* parent = nullptr);

    char32_t glyph() const { return m_glyph; }
    void setGlyphColor(const QColor& color);
    const QColor& glyphColor() const { return m_color; }
    // A 12 px glyph at the icon's lower right corner, 2 px beyond its edges (a menu button's
    // drop-down arrow); 0 for none.
    void setCornerGlyph(char32_t glyph);
    // Ids like "undo" or "grid" by which tests and shots find buttons.
    QSize sizeHint() const override { return { 36, 36 }; }
    void paintContent(QPainter& painter, double ratio) override;

private:
    void paintButton(QPainter& painter, bool hovered);

    char32_t m_glyph;
    char32_t m_cornerGlyph = 0;
    QColor m_color;
    KeptDrawing m_drawing;
};

} // namespace velmora
