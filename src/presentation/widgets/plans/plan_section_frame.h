#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

class QPainter;

namespace velmora {

// Which part of a block a framed view is: a list's header, step or end row, or a whole block
// (also a folded header).
enum class FramePart { top, middle, bottom, whole };

// The gaps outside the frame (top, bottom) and the content's insets inside it.
QMargins frameGaps(FramePart part);
QMargins frameInsets(FramePart part);

// Paints one part of a block's card over `area`: consecutive top, middle ... bottom parts read
// as one card with no lines between them.
void paintSectionFrame(
    QPainter& painter, const QRectF& area, FramePart part, const QColor& fill, const QColor& line);

// A block's frame part drawn behind a child, with the part's gaps and insets. Takes the child.
class PlanSectionFrame : public QWidget {
public:
    PlanSectionFrame(FramePart part, QWidget* child, QWidget* parent = nullptr);
    FramePart part() const { return m_part; }
    void setPart(FramePart part);
    QWidget* child() const { return m_child; }
    // Folded, the frame closes to no height around its child, which keeps its size and stays
    // shown: hiding and showing every row of a long plan costs far more than a frame. Its hints
    // then ask for no height without asking the child's layout; the layout around it is not
    // told, its item must close the frame (the outline list's own items do).
    void setFolded(bool folded);
    bool isFolded() const { return m_folded; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int withSideMargins(int layoutWidth) const;

    FramePart m_part;
    QWidget* m_child;
    bool m_folded = false;
    // The widths asked for when unfolded: a folded row leaves the list's width as it was.
    int m_hintWidth = 0;
    int m_minimumWidth = 0;
};

} // namespace velmora
