#pragma once

#include "presentation/theme/app_theme.h"

#include <QColor>
#include <QPointF>

#include <optional>
#include <vector>

namespace velmora {

// One drop shadow of an editor surface.
struct EditorShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0.0;

    friend bool operator==(const EditorShadow&, const EditorShadow&) = default;
};

// The tones of the editor's floating surfaces, from the theme in force: panels over the canvas
// are the most translucent, the timeline band and frame strip nearly opaque, sheets and handles
// opaque; a dark theme lifts every fill built on the base tone by 7 % white. A colour the scheme
// lacks (an invalid QColor) falls back as the scheme's own rules say. Pure functions.
namespace EditorChrome {

// The scheme's colours with their fallbacks applied.
QColor surfaceContainerHigh(const ColorScheme& scheme);
QColor surfaceContainerHighest(const ColorScheme& scheme);
QColor accent(const ColorScheme& scheme); // tertiary, else secondary
QColor inverseSurface(const ColorScheme& scheme); // onSurface
QColor onInverseSurface(const ColorScheme& scheme); // surface

QColor panelBaseTone(const AppTheme& theme, const QColor& color);
QColor editorPanelColor(const AppTheme& theme);
QColor editorTimelineColor(const AppTheme& theme);
QColor editorFrameStripColor(const AppTheme& theme);
QColor editorSheetColor(const AppTheme& theme);
QColor editorHandleFill(const AppTheme& theme);
QColor editorHandleOutline(const AppTheme& theme);
QColor editorPanelAccent(const AppTheme& theme);
// The accent as text on the translucent panels (the rail's section headings): 4.5:1 over any
// canvas beneath them.
QColor editorPanelInk(const AppTheme& theme);
QColor editorStructureLineColor(const AppTheme& theme);
std::vector<EditorShadow> editorPanelShadow(
    std::optional<QPointF> offset = std::nullopt, std::optional<double> blurRadius = std::nullopt);

} // namespace EditorChrome

} // namespace velmora
