#pragma once

#include "presentation/theme/app_theme.h"

#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace velmora {

// The soft shadow a rounded panel at `rect` casts below and beside it, as deep as `elevation`.
void paintPanelShadow(QPainter& painter, const QRectF& rect, double radius, double elevation);

// A raised rounded panel: a soft shadow that grows with `elevation`, the fill and an optional
// outline drawn inside `rect`.
void paintRaisedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    double elevation, std::optional<QColor> outline = std::nullopt, double outlineWidth = 1);

// A card of `theme`: raised to the theme's card elevation (higher with high contrast) plus
// `lift` (a hovered or selected card stands higher), and outlined in `outline`, else in the
// theme's card border (the 1 px outline of high contrast), else not at all.
void paintThemeCard(QPainter& painter, const QRectF& rect, const AppTheme& theme,
    const QColor& fill, double radius, double lift = 0, std::optional<QColor> outline = {});

// The room a card's shadow takes below and beside it.
int themeCardShadowRoom(const AppTheme& theme);

// A plain card of the current theme: the base surface at the theme's radius and elevation, its
// children laid inside. Repaints with the theme. UI thread.
class ThemeCard : public QWidget {
public:
    explicit ThemeCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
