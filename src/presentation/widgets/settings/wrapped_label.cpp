#include "presentation/widgets/settings/wrapped_label.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace velmora {

namespace {

// The height a label gives one line of plain text in `metrics`' font, kept per font and
// resolution.
int oneLineHeight(const QFontMetrics& metrics, const QFont& font, int dpi)
{
    static QHash<QString, int> heights;
    const QString key = font.key() + QLatin1Char('@') + QString::number(dpi);
    const auto found = heights.constFind(key);
    if (found != heights.constEnd())
        return *found;
    const int height
        = metrics
              .boundingRect(0, 0, 2000, 2000, Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("x"))
              .height();
    heights.insert(key, height);
    return height;
}

// One line of Latin text without breaks or tabs: laid out in the font's own line height.
bool isPlainLatinLine(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x250 || c == QLatin1Char('\n') || c == QLatin1Char('\t')
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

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
    const int flags = int(QStyle::visualAlignment(direction, alignment()))
        | (wordWrap() ? int(Qt::TextWordWrap) : 0)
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
        m_lineWidth = -1;
        m_latinLine = isPlainLatinLine(m_text) && !Qt::mightBeRichText(m_text);
    }
    // Most texts fit on one line at the width asked: their height is one line's, found without
    // laying the text out at every width a layout tries.
    if (wordWrap() && m_latinLine && textFormat() != Qt::RichText && margin() == 0 && indent() <= 0
        && frameWidth() == 0 && !buddy() && minimumHeight() == 0) {
        if (m_lineWidth < 0) {
            m_lineWidth = QFontMetricsF(m_font, this).horizontalAdvance(m_text);
            m_lineHeight = oneLineHeight(fontMetrics(), m_font, logicalDpiY());
        }
        const QMargins inside = contentsMargins();
        if (m_lineWidth + 1 <= width - inside.left() - inside.right())
            return m_lineHeight + inside.top() + inside.bottom();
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
