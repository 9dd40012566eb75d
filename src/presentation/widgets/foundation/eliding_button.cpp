#include "presentation/widgets/foundation/eliding_button.h"

#include "presentation/widgets/foundation/elided_lines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace velmora {

namespace {
// What the style leaves between a button's icon and its text.
constexpr int kIconSpacing = 4;
} // namespace

ElidingButton::ElidingButton(const QString& text, QWidget* parent)
    : QPushButton(oneLine(text), parent)
    , m_whole(text)
{
    setAccessibleName(text);
}

QSize ElidingButton::minimumSizeHint() const
{
    const QSize hint = QPushButton::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    const int chrome = hint.width() - metrics.horizontalAdvance(text());
    return { std::min(hint.width(), chrome + metrics.horizontalAdvance(QStringLiteral("…"))),
        QPushButton::minimumSizeHint().height() };
}

void ElidingButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    elide();
}

void ElidingButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // A larger text size or a style sheet's padding leaves another room. A hidden button has no
    // width from its layout yet: it is cut once it shows.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        && isVisible())
        elide();
}

void ElidingButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    elide();
}

void ElidingButton::elide()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (!icon().isNull())
        room -= iconSize().width() + kIconSpacing;
    const QString shown = elidedToRoom(fontMetrics(), oneLine(m_whole), std::max(room, 0));
    if (shown != text())
        setText(shown);
    setToolTip(shown == oneLine(m_whole) ? QString() : m_whole);
}

} // namespace velmora
