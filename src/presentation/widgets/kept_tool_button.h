#pragma once

#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

#include <QToolButton>

class QStyleOptionToolButton;

namespace velmora {

// A raised-on-hover text tool button (the timeline header's glyph buttons) whose label is kept
// as pixels between paints: the editor's chrome is painted with the whole window on every
// playback step while such a button changes only with its text, colour, font, size or state. At
// rest it draws its label as the common style does; hovered, pressed, checked or focused, or
// with an icon, arrow or menu, it paints as a QToolButton every time. For buttons no style sheet
// rule styles (such a rule is followed by the stock drawing alone). Its parent paints it (a
// `ChildPaintingWidget`, or one that calls `paintParentPainted`). UI thread.
class KeptToolButton : public PaintedByParent<QToolButton> {
public:
    using PaintedByParent::PaintedByParent;
    void paintContent(QPainter& painter, double ratio) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static bool drawsStock(const QStyleOptionToolButton& option);

    KeptDrawing m_drawing;
};

} // namespace velmora
