#pragma once

#include "presentation/theme/app_theme.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/editor_style.h"

#include <QColor>
#include <QMarginsF>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <vector>

namespace velmora {

// Colours and small pictures the side panels share.

// The fill of the floating editor panels (rail, zoom menu).
QColor panelFill(const AppTheme& theme);
// The shadows of a raised panel round its rounded rectangle, drawn before the panel itself:
// each one's colour, offset and blur radius.
void paintPanelShadow(
    QPainter& painter, const QRectF& rect, double radius, const std::vector<EditorShadow>& shadows);
// The same round any outline.
void paintPanelShadow(
    QPainter& painter, const QPainterPath& shape, const std::vector<EditorShadow>& shadows);
// The shadow of a surface raised to Material elevation `elevation`: a key light below and a
// wider ambient one, both growing with the elevation.
std::vector<EditorShadow> elevationShadow(double elevation);
// How far round a panel its shadows reach (blur and offset): the room to leave for them.
QMarginsF shadowReach(const std::vector<EditorShadow>& shadows);
// A 1 px rule that runs from transparent through the accent at 30 % back to transparent,
// across the rectangle's longer side.
void paintAccentRule(QPainter& painter, const QRectF& rect, const QColor& accent);

} // namespace velmora
