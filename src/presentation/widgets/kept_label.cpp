/*
 * Draws a plain one-line text from a kept picture and leaves richer labels to QLabel's own
 * painting. Both paint routes ask `keepsDrawing` first, on each call, so a label may change route
 * whenever its text or settings change. The picture is redrawn when its look key differs; setters
 * that alter the look end in `refresh`.
 */
#include "presentation/widgets/kept_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace velmora {

KeptLabel::KeptLabel(const QString& text, const QColor& colour, QWidget* parent)
    : PaintedByParent(text, parent)
    , m_colour(colour)
{
}

void KeptLabel::setTextColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    refresh();
}

void KeptLabel::setAlignment(Qt::Alignment alignment)
{
    QLabel::setAlignment(alignment);
    refresh();
}

void KeptLabel::setMargin(int margin)
{
    QLabel::setMargin(margin);
    refresh();
}

void KeptLabel::setIndent(int indent)
{
    QLabel::setIndent(indent);
    refresh();
}

void KeptLabel::setWordWrap(bool wrap)
{
    QLabel::setWordWrap(wrap);
    refresh();
}

void KeptLabel::setTextFormat(Qt::TextFormat format)
{
    QLabel::setTextFormat(format);
    refresh();
}

bool KeptLabel::keepsDrawing() const
{
    const Qt::TextFormat format = textFormat();
    // Under AutoText the text itself decides: "<b>Goal</b>" goes the stock way, "Goal" is kept.
    const bool rich = format == Qt::RichText
        || (format == Qt::AutoText && Qt::mightBeRichText(text())) || format == Qt::MarkdownText;
    const bool selectable
        = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Each condition excludes something the kept drawing does not reproduce: its area allows for
    // the margin but no indent, and its flags hold neither wrapping nor a buddy's mnemonic.
    return !rich && !selectable && !wordWrap() && indent() <= 0 && frameWidth() == 0 && !buddy()
        && pixmap().isNull() && picture().isNull() && !movie();
}

void KeptLabel::paintEvent(QPaintEvent* event)
{
    if (!keepsDrawing()) {
        QLabel::paintEvent(event);
        return;
    }
    PaintedByParent::paintEvent(event);
}

void KeptLabel::paintContent(QPainter& painter, double ratio)
{
    if (!keepsDrawing()) {
        paintStock(painter);
        return;
    }
    const QString shown = text();
    const QRect contents = contentsRect();
    // Whatever the drawing below reads must be in this key, or an old picture stays on show;
    // `m_revision` stands in for font, style and layout direction.
    const QByteArray look = lookKey(shown, int(alignment()), isEnabled(), m_colour, margin(),
        contents.x(), contents.y(), contents.width(), contents.height(), m_revision);
    m_drawing.paint(painter, size(), ratio, look, [&](QPainter& picture) {
        // As the stock label draws a plain text: its frame, then the text in the contents.
        takeWidgetLook(picture, *this);
        drawFrame(&picture);
        QPalette colours = palette();
        colours.setColor(foregroundRole(), m_colour);
        const int m = margin();
        // Contents of 100 by 20 at the origin with margin 4 leave 92 by 12 from (4, 4).
        const QRect area = contents.adjusted(m, m, -m, -m);
        const Qt::LayoutDirection direction
            = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        // Direction follows the text, not the widget: AlignLeft on right-to-left text becomes
        // AlignRight, unless AlignAbsolute is set.
        const int flags = int(QStyle::visualAlignment(direction, alignment()))
            | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style()->drawItemText(&picture, area, flags, colours, isEnabled(), shown, foregroundRole());
    });
}

void KeptLabel::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // Counted before the base class handles the change, so a paint it causes already finds a
        // new key.
        ++m_revision;
        break;
    default:
        break;
    }
    PaintedByParent::changeEvent(event);
}

} // namespace velmora
