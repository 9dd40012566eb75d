#include "presentation/theme/theme_card.h"

#include "presentation/theme/theme_host.h"

#include <QPainter>

#include <algorithm>

namespace velmora {

void paintPanelShadow(QPainter& painter, const QRectF& rect, double radius, double elevation)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A few stacked translucent outlines stand in for a blurred shadow.
    const int rings = static_cast<int>(std::min(elevation, 12.0) / 2);
    for (int i = rings; i >= 1; --i) {
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(
            rect.adjusted(-i * 0.5, 0, i * 0.5, i * 0.8), radius + i * 0.5, radius + i * 0.5);
    }
    painter.restore();
}

void paintRaisedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    double elevation, std::optional<QColor> outline, double outlineWidth)
{
    paintPanelShadow(painter, rect, radius, elevation);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (outline) {
        painter.setPen(QPen(*outline, outlineWidth));
        painter.setBrush(Qt::NoBrush);
        const double inset = outlineWidth / 2;
        painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    }
    painter.restore();
}

void paintThemeCard(QPainter& painter, const QRectF& rect, const AppTheme& theme,
    const QColor& fill, double radius, double lift, std::optional<QColor> outline)
{
    paintRaisedPanel(painter, rect, radius, fill, theme.controls.cardElevation + lift,
        outline ? outline : theme.controls.cardBorder);
}

int themeCardShadowRoom(const AppTheme& theme)
{
    return static_cast<int>(std::ceil(std::min(theme.controls.cardElevation, 12.0) / 2 * 0.8));
}

ThemeCard::ThemeCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themeCard"));
    setAttribute(Qt::WA_StyledBackground, false);
}

void ThemeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = currentTheme();
    const int room = themeCardShadowRoom(theme);
    paintThemeCard(painter, QRectF(rect()).adjusted(room, 0, -room, -room), theme,
        theme.baseSurface, theme.controls.cardRadius);
}

} // namespace velmora
