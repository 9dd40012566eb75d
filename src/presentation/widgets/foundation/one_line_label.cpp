#include "presentation/widgets/foundation/one_line_label.h"

#include "presentation/widgets/foundation/elided_lines.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kLeastWidth = 40;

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
