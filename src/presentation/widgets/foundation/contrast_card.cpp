#include "presentation/widgets/foundation/contrast_card.h"

#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"

#include <QPainter>

#include <algorithm>

namespace velmora {

bool paintContrastCard(QPainter& painter, const QRectF& rect, const QColor& fill, double radius,
    std::optional<QColor> outline)
{
    const AppTheme& theme = currentTheme();
    if (!theme.controls.cardBorder)
        return false;
    // On whole pixels, so that the 1 px outline is one sharp line.
    const QRectF face = QRectF(rect.toAlignedRect());
    const int room = themeCardShadowRoom(theme);
    paintThemeCard(painter, face.adjusted(room, 0, -room, -room), theme, fill, radius, 0, outline);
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
