#pragma once

#include "presentation/widgets/editor/toolbars/toolbar_items.h"

#include <QColor>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QWidget;

namespace velmora {

// The scrolling part of a bar of buttons: the row in a transparent scroll area without scroll
// bars, and over each end a fade (from `edgeColor` at the edge to clear) that shows while the
// row can still scroll that way. All are children of `owner`, which places the scroller and the
// fades and calls `updateFades` when the row moved; the fades let the pointer through. The row
// keeps its own size unless `rowResizable`. UI thread.
class ScrollingButtonRow {
public:
    ScrollingButtonRow(QWidget* owner, std::function<QColor()> edgeColor, bool rowResizable);

    QScrollArea* scroller() const { return m_scroller; }
    QWidget* row() const { return m_row; }
    QHBoxLayout* layout() const { return m_layout; }
    QWidget* leftFade() const { return m_leftFade; }
    QWidget* rightFade() const { return m_rightFade; }

    // The fades the row's offset asks for.
    ToolbarFades fades() const;
    // Shows the fades the offset asks for, above the row, while `allowed`; hides them otherwise.
    void showFades(bool allowed = true);
    // Puts each fade `fadeWidth` wide at the inner sides of [left, right), `height` tall.
    void placeFades(int left, int right, int fadeWidth, int height);

private:
    QScrollArea* m_scroller;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QWidget* m_leftFade;
    QWidget* m_rightFade;
};

} // namespace velmora
