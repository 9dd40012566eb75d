#include "presentation/widgets/foundation/contrast_card.h"

#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"

#include <QPainter>

#include <algorithm>

namespace velmora {

bool paintContrastCard(QPainter& painter, const QRectF& rect, const QColor& fill, double radius)
{
    const AppTheme& theme = currentTheme();
    if (!theme.controls.cardBorder)
        return false;
    const int room = themeCardShadowRoom(theme);
    paintThemeCard(painter, rect.adjusted(room, 0, -room, -room), theme, fill, radius);
    return true;
}

QString cardBorderRule()
{
    const std::optional<QColor> border = currentTheme().controls.cardBorder;
    return border ? QStringLiteral(" border: 1px solid %1;").arg(border->name(QColor::HexArgb))
                  : QString();
}

int dividerThickness()
{
    return std::max(1, static_cast<int>(currentTheme().controls.dividerThickness));
}

} // namespace velmora
