#pragma once

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace velmora::testing {

// The width a push button's style draws its text in: its contents box less the icon and the gap
// the style leaves after it.
inline int buttonTextRoom(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const int box
        = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    return box - (button.icon().isNull() ? 0 : button.iconSize().width() + 4);
}

} // namespace velmora::testing
