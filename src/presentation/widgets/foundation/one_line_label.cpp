#include "presentation/widgets/foundation/one_line_label.h"

#include "presentation/widgets/foundation/elided_lines.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kLeastWidth = 40;

bool isPlainAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// `text` cut with an ellipsis at `room`, exactly as QFontMetrics::elidedText cuts it. A text far
// wider than the room (a link of thousands of characters) is cut from a start of it that is
// already wider than the room, and a few characters more: shaping the rest would be most of the
// work and moves no character that shows. Only printable ASCII is cut so: each of its characters
// is a cluster of its own, and nothing beyond the start (a right-to-left run, a direction mark)
// can change how the start reads.
QString elidedToRoom(const QFontMetrics& metrics, const QString& text, int room)
{
    constexpr qsizetype kBeyond = 8;
    qsizetype length = qsizetype(room) / std::max(1, metrics.averageCharWidth()) + kBeyond;
    if (length + kBeyond < text.size() && isPlainAscii(text)) {
        for (; length + kBeyond < text.size(); length *= 2) {
            if (metrics.horizontalAdvance(text.first(length)) > room)
                return metrics.elidedText(text.first(length + kBeyond), Qt::ElideRight, room);
        }
    }
    return metrics.elidedText(text, Qt::ElideRight, room);
}

} // namespace

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMinimumWidth(kLeastWidth);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFullText(text);
}

void OneLineLabel::setFullText(const QString& text)
{
    m_full = text;
    m_line = oneLine(text);
    setToolTip(text);
    m_elidedFor = -1;
    setText(m_line);
    elide();
}

void OneLineLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void OneLineLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new font (a style sheet applied, the text size changed) cuts at another place.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void OneLineLabel::elide()
{
    // Never cut narrower than the label may become (a label squeezed below it is clipped).
    const int room = std::max(minimumWidth(), contentsRect().width());
    if (room == m_elidedFor && font() == m_elidedFont)
        return;
    m_elidedFor = room;
    m_elidedFont = font();
    const QString shown = elidedToRoom(QFontMetrics(m_elidedFont), m_line, room);
    if (shown != text())
        setText(shown);
}

} // namespace velmora
