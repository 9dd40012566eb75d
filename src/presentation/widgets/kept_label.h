#pragma once

#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

#include <QLabel>

namespace velmora {

// A one-line label of plain text in a colour of its own, whose whole drawing (its frame and its
// text) is kept as pixels between paints: the editor's rail is painted with the whole window on
// every playback step, and a stock label's paint under a style sheet (its rules, its palette and
// its text looked up again) costs far more than a copy. Style sheets' text colours do not apply
// to it; their frames and fonts do. Rich, wrapped, selectable, indented or framed text, pictures
// and buddies paint as a stock label does, in the palette's or style sheet's colour. Its parent
// paints it (a `ChildPaintingWidget`, or one that calls `paintParentPainted`). UI thread.
class KeptLabel : public PaintedByParent<QLabel> {
public:
    KeptLabel(const QString& text, const QColor& colour, QWidget* parent = nullptr);
    void setTextColour(const QColor& colour);
    // The label's own setters send it no event: these have the parent paint it again.
    void setAlignment(Qt::Alignment alignment);
    void setMargin(int margin);
    void setIndent(int indent);
    void setWordWrap(bool wrap);
    void setTextFormat(Qt::TextFormat format);
    void paintContent(QPainter& painter, double ratio) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool keepsDrawing() const;

    QColor m_colour;
    KeptDrawing m_drawing;
    // Counts the changes of font, style and direction, which the look does not name.
    int m_revision = 0;
};

} // namespace velmora
