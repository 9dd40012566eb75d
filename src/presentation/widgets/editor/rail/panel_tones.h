#pragma once

#include "presentation/theme/app_theme.h"
#include "presentation/widgets/editor/editor_style.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace velmora {

// Colours and small pictures the side panels share.

// The fill of the floating editor panels (rail, zoom menu).
QColor panelFill(const AppTheme& theme);
// A soft shadow of `blur` px round the rounded rectangle, drawn before the panel itself.
void paintPanelShadow(QPainter& painter, const QRectF& rect, double radius, double blur);
// A 1 px rule that runs from transparent through the accent at 30 % back to transparent,
// across the rectangle's longer side.
void paintAccentRule(QPainter& painter, const QRectF& rect, const QColor& accent);
// The eraser the icon font lacks, in a square.
void paintEraserIcon(QPainter& painter, const QRectF& square, const QColor& color);

} // namespace velmora
