#include "presentation/widgets/plans/plan_section_frame.h"

#include "presentation/theme/theme_host.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr double kSectionRadius = 12;

bool hasTop(FramePart part)
{
    return part == FramePart::top || part == FramePart::whole;
}
bool hasBottom(FramePart part)
{
    return part == FramePart::bottom || part == FramePart::whole;
}

// A rectangle with only the chosen corners rounded.
QPainterPath framePath(const QRectF& r, bool roundTop, bool roundBottom)
{
    QPainterPath path;
    const double top = roundTop ? kSectionRadius : 0;
    const double bottom = roundBottom ? kSectionRadius : 0;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    if (top > 0)
        path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0)
        path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom),
            0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    if (top > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

QMargins frameGaps(FramePart part)
{
    return { 0, hasTop(part) ? 10 : 0, 0, hasBottom(part) ? 10 : 0 };
}

QMargins frameInsets(FramePart part)
{
    switch (part) {
    case FramePart::top:
        return { 8, 4, 4, 0 };
    case FramePart::middle:
        return { 4, 0, 4, 0 };
    case FramePart::bottom:
        return { 0, 0, 0, 8 };
    case FramePart::whole:
        break;
    }
    return { 12, 4, 12, 8 };
}

void paintSectionFrame(
    QPainter& painter, const QRectF& area, FramePart part, const QColor& fill, const QColor& line)
{
    const bool top = hasTop(part);
    const bool bottom = hasBottom(part);
    // A middle part on whole pixels is its fill and two side lines one pixel wide: filled as
    // rectangles, which cover exactly the pixels the antialiased paths did, at a fraction of their
    // cost (most rows of a plan are middle parts, painted with every frame of the list).
    if (!top && !bottom && area.toRect() == area && painter.transform().isIdentity()) {
        const QRect whole = area.toRect();
        painter.fillRect(whole, fill);
        painter.fillRect(QRect(whole.left(), whole.top(), 1, whole.height()), line);
        painter.fillRect(QRect(whole.right(), whole.top(), 1, whole.height()), line);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(framePath(area, top, bottom));

    // The outline's open edges lie outside the clip, so stacked parts share their side lines.
    painter.setClipRect(area.adjusted(-1, top ? -1 : 0, 1, bottom ? 1 : 0));
    QRectF outline = area.adjusted(0.5, 0.5, -0.5, -0.5);
    if (!top)
        outline.setTop(area.top() - 2);
    if (!bottom)
        outline.setBottom(area.bottom() + 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(line, 1));
    painter.drawPath(framePath(outline, top, bottom));
    painter.restore();
}

PlanSectionFrame::PlanSectionFrame(FramePart part, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_part(part)
    , m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(child);
    layout->setContentsMargins(frameGaps(part) + frameInsets(part));
}

void PlanSectionFrame::setPart(FramePart part)
{
    // Rows keep their frames across moves: an unchanged part asks for no repaint.
    if (part == m_part)
        return;
    m_part = part;
    const QMargins gaps = frameGaps(part);
    layout()->setContentsMargins(gaps + frameInsets(part));
    // The frame asks for another height: the column around it must not keep the old one.
    updateGeometry();
    update();
}

void PlanSectionFrame::setFolded(bool folded)
{
    if (folded == m_folded)
        return;
    if (folded) {
        // The layout's own hints, which it keeps: the widget's would also work out a height
        // for the hint's width, for every row of the fold.
        m_hintWidth = withSideMargins(layout()->sizeHint().width());
        m_minimumWidth = withSideMargins(layout()->minimumSize().width());
    }
    m_folded = folded;
    layout()->setEnabled(!folded);
    // The column is not told: its item for the row closes the row (see the outline list), and
    // the hints it keeps for the open row are good again once the row unfolds.
}

int PlanSectionFrame::withSideMargins(int layoutWidth) const
{
    const QMargins margins = contentsMargins();
    return layoutWidth + margins.left() + margins.right();
}

QSize PlanSectionFrame::sizeHint() const
{
    if (m_folded)
        return { m_hintWidth, 0 };
    // Its height at its own width: the widget's hint would also work the child's height out at
    // the hint's width, and a row's layout keeps the heights of one width only, so that every
    // layout of a long list would work each row out twice.
    if (width() > 0 && hasHeightForWidth())
        return { withSideMargins(layout()->sizeHint().width()), heightForWidth(width()) };
    return QWidget::sizeHint();
}

QSize PlanSectionFrame::minimumSizeHint() const
{
    return m_folded ? QSize(m_minimumWidth, 0) : QWidget::minimumSizeHint();
}

bool PlanSectionFrame::hasHeightForWidth() const
{
    return !m_folded && QWidget::hasHeightForWidth();
}

void PlanSectionFrame::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPainter painter(this);
    const QMargins gaps = frameGaps(m_part);
    paintSectionFrame(painter, QRectF(rect().marginsRemoved(gaps)), m_part, scheme.surface,
        scheme.outlineVariant);
}

} // namespace velmora
