#include "presentation/widgets/settings/wrapped_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace velmora {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

void WrappedLabel::setTextColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void WrappedLabel::paintEvent(QPaintEvent* event)
{
    if (!m_colour.isValid() || !isEnabled() || textFormat() == Qt::RichText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))
        || (textInteractionFlags()
            & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    // What a stock label draws for plain text, in the label's own colour.
    QPainter painter(this);
    drawFrame(&painter);
    QRect room = contentsRect();
    room.adjust(margin(), margin(), -margin(), -margin());
    const Qt::LayoutDirection direction
        = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment())) | Qt::TextWordWrap
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    painter.setPen(m_colour);
    painter.setFont(font());
    painter.drawText(room, flags, text());
}

int WrappedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    if (text() != m_text || font() != m_font || margins != m_margins) {
        m_text = text();
        m_font = font();
        m_margins = margins;
        m_known.fill({});
    }
    for (const Known& known : m_known) {
        if (known.width == width)
            return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_known[m_next] = { width, height };
    m_next = (m_next + 1) % m_known.size();
    return height;
}

} // namespace velmora
