/*
 * Paints the rounded ground of a home card and builds rows of cards that scroll sideways. A caller
 * takes a scroll area from cardRowScrollArea(), gives it its row widget, then passes it to
 * fadedCardRow(), which adds mouse dragging and the fading ends. That order matters, because the
 * drag filter goes onto the widgets found in the row at that moment. The drag state sits in one
 * filter object shared by the viewport, the row and its children.
 */
#include "presentation/widgets/home/home_style.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace velmora {

void paintHomeCard(QPainter& painter, const QRectF& area)
{
    const AppTheme& theme = currentTheme();
    painter.setRenderHint(QPainter::Antialiasing);
    // The card ends two pixels above the bottom of the area, so the shadow, drawn two pixels
    // lower, ends exactly on its edge: in an area 100 high the card spans 1 to 98 and the shadow
    // reaches 100.
    const QRectF card = area.adjusted(1, 1, -1, -2);
    // When this returns true the card is already painted, and the shadow and outline below are
    // left out.
    if (paintContrastCard(painter, card, theme.baseSurface, 20))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(card_style::faded(Qt::black, 0.08));
    painter.drawRoundedRect(card.translated(0, 2), 20, 20);
    painter.setBrush(theme.baseSurface);
    painter.setPen(QPen(card_style::faded(theme.scheme.outlineVariant, 0.6), 1));
    painter.drawRoundedRect(card, 20, 20);
}

QScrollArea* cardRowScrollArea(int height)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

namespace {

// Drags a row of cards sideways with the mouse as a finger would: a press anywhere on the row
// (its cards included) that moves past the drag distance scrolls the row with the pointer, and
// its release is kept from the card under it, so a drag opens nothing. Short presses pass on as
// taps.
class CardRowDrag final : public QObject {
public:
    explicit CardRowDrag(QScrollArea* scroll)
        : QObject(scroll)
        , m_scroll(scroll)
    {
    }

    void watch(QWidget* widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            m_tracking = press->button() == Qt::LeftButton;
            m_dragging = false;
            // Global coordinates, since the cards move under the pointer while the row scrolls and
            // local ones would shift with them.
            m_pressX = press->globalPosition().x();
            m_startValue = m_scroll->horizontalScrollBar()->value();
            // The press still reaches the card, as it may turn out to be a tap.
            return false;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (!m_tracking || !(move->buttons() & Qt::LeftButton))
                return false;
            const double dx = move->globalPosition().x() - m_pressX;
            if (!m_dragging && std::abs(dx) >= QApplication::startDragDistance())
                m_dragging = true;
            if (!m_dragging)
                return false;
            // Measured from the value at the press, not step by step, so rounding doesn't add up:
            // pressed at value 100 and dragged 30 px right, the bar goes to 70. The scroll bar
            // clamps values beyond its range.
            m_scroll->horizontalScrollBar()->setValue(m_startValue - int(std::lround(dx)));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Read before the reset, as it decides whether the release is swallowed.
            const bool dragged = m_dragging;
            m_tracking = false;
            m_dragging = false;
            return dragged;
        }
        default:
            return false;
        }
    }

private:
    QScrollArea* m_scroll;
    double m_pressX = 0;
    int m_startValue = 0;
    bool m_tracking = false;
    bool m_dragging = false;
};

} // namespace

QWidget* fadedCardRow(QScrollArea* scroll, const QColor& background, double outset, QWidget* parent,
    std::optional<std::pair<double, double>> shares)
{
    auto* drag = new CardRowDrag(scroll);
    drag->watch(scroll->viewport());
    if (QWidget* row = scroll->widget()) {
        // Mouse events go first to the child under the pointer, so the viewport's filter alone
        // would miss presses that a card accepts.
        drag->watch(row);
        for (QWidget* each : row->findChildren<QWidget*>())
            drag->watch(each);
    }
    auto* fade = new EdgeFadeScrollHint(scroll,
        { .color = background,
            .axis = Qt::Horizontal,
            .depth = 24,
            .outset = outset,
            .shares = shares },
        parent);
    fade->setFixedHeight(scroll->height());
    return fade;
}

} // namespace velmora
