#include "presentation/widgets/foundation/sized_controls.h"

#include "presentation/theme/theme_host.h"

#include <QMenu>
#include <QPushButton>

namespace velmora {

void keepIconButtonSize(QPushButton* button, int side)
{
    button->setFixedSize(side, side);
    // The sheet's minimum sizes are applied again at every polish, after a fixed size: its own
    // rule holds the button where a fixed size alone would be overruled.
    button->setStyleSheet(button->styleSheet()
        + QStringLiteral("QPushButton { padding: 0px; min-width: %1px; max-width: %1px; "
                         "min-height: %1px; max-height: %1px; }")
              .arg(side));
}

void useSizedMenuEntries(QMenu* menu)
{
    const int lineTop = (kMenuDividerHeight - 1) / 2;
    menu->setStyleSheet(menu->styleSheet()
        + QStringLiteral("QMenu::item { min-height: %1px; max-height: %1px; padding-top: 0px; "
                         "padding-bottom: 0px; }"
                         "QMenu::separator { height: 1px; margin: %2px 0px %3px 0px; "
                         "background: %4; }")
              .arg(kMenuEntryHeight)
              .arg(lineTop)
              .arg(kMenuDividerHeight - 1 - lineTop)
              .arg(currentTheme().scheme.outlineVariant.name(QColor::HexArgb)));
}

} // namespace velmora
