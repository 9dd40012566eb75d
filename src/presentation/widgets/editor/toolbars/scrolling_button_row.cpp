/*
 * Builds and drives a horizontally scrolling strip of buttons with a fade over each end. The
 * scroll bars are hidden but still hold the offset: `fades` reads it from the horizontal bar, and
 * `showFades` turns it into visibility. Nothing here listens to the bar, so the owner calls
 * `showFades` after a scroll and `placeFades` after a resize.
 */
#include "presentation/widgets/editor/toolbars/scrolling_button_row.h"

#include "presentation/widgets/frameless_scroll_area.h"
#include "presentation/widgets/parent_painted.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace velmora {

namespace {

class EdgeFade final : public QWidget {
public:
    EdgeFade(bool left, std::function<QColor()> edgeColor, QWidget* parent)
        : QWidget(parent)
        , m_left(left)
        , m_edgeColor(std::move(edgeColor))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor edge = m_edgeColor ? m_edgeColor() : QColor(Qt::transparent);
        QColor clear = edge;
        clear.setAlpha(0);
        // The gradient runs inward from the outer end: left to right for the left fade, right to
        // left for the right one.
        QLinearGradient gradient(m_left ? 0 : width(), 0, m_left ? width() : 0, 0);
        gradient.setColorAt(0, edge);
        gradient.setColorAt(1, clear);
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_left;
    std::function<QColor()> m_edgeColor;
};

} // namespace

ScrollingButtonRow::ScrollingButtonRow(
    QWidget* owner, std::function<QColor()> edgeColor, bool rowResizable)
    : m_scroller(new FramelessScrollArea(owner))
    , m_row(new ChildPaintingWidget)
    , m_layout(new QHBoxLayout(m_row))
    , m_leftFade(new EdgeFade(true, edgeColor, owner))
    , m_rightFade(new EdgeFade(false, edgeColor, owner))
{
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setWidgetResizable(rowResizable);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->setWidget(m_row);
    // setWidget turns the fill on; the bar's own surface shows through the row.
    m_row->setAutoFillBackground(false);
}

ToolbarFades ScrollingButtonRow::fades() const
{
    const QScrollBar* bar = m_scroller->horizontalScrollBar();
    return toolbarFadesFor(bar->value(), bar->maximum());
}

void ScrollingButtonRow::showFades(bool allowed)
{
    const ToolbarFades shown = fades();
    m_leftFade->setVisible(allowed && shown.left);
    m_rightFade->setVisible(allowed && shown.right);
    // The fades are siblings of the scroller under the owner, so only the stacking order keeps
    // them over it.
    m_leftFade->raise();
    m_rightFade->raise();
}

void ScrollingButtonRow::placeFades(int left, int right, int fadeWidth, int height)
{
    m_leftFade->setGeometry(left, 0, fadeWidth, height);
    // `right` is exclusive: with right 300 and a width of 24 the fade covers x 276 to 299.
    m_rightFade->setGeometry(right - fadeWidth, 0, fadeWidth, height);
}

} // namespace velmora
