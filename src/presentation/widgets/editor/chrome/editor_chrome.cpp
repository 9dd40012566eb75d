/*
 * Derives the colours and the shadow of the editor's surfaces from the theme, without keeping
 * state. A fill starts as a scheme colour with its fallback, may be lifted by panelBaseTone(), and
 * gets its translucency last. Accents, ink and lines are then chosen by contrast against those
 * fills, so a change to a fill also moves the colours measured on it.
 */
#include "presentation/widgets/editor/chrome/editor_chrome.h"

#include "presentation/theme/tones.h"

namespace velmora::EditorChrome {

namespace {

QColor orSurface(const QColor& color, const ColorScheme& scheme)
{
    return color.isValid() ? color : scheme.surface;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor opaque(QColor color)
{
    color.setAlpha(255);
    return color;
}

// The accent itself when it already reaches the contrast, else the first shade that does.
QColor readableAccent(const QColor& accentColor, const QColor& backdrop, double minRatio)
{
    // An accent that meets the ratio comes back unchanged, which keeps the theme's own colour
    // wherever it can be read.
    if (Tones::contrastRatio(accentColor, backdrop) >= minRatio)
        return accentColor;
    return Tones::onContainer(accentColor, backdrop, minRatio);
}

} // namespace

QColor surfaceContainerHigh(const ColorScheme& scheme)
{
    return orSurface(scheme.surfaceContainerHigh, scheme);
}

QColor surfaceContainerHighest(const ColorScheme& scheme)
{
    return orSurface(scheme.surfaceContainerHighest, scheme);
}

QColor accent(const ColorScheme& scheme)
{
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

QColor inverseSurface(const ColorScheme& scheme)
{
    return scheme.onSurface;
}

QColor onInverseSurface(const ColorScheme& scheme)
{
    return scheme.surface;
}

QColor panelBaseTone(const AppTheme& theme, const QColor& color)
{
    if (!theme.isDark())
        return color;
    // The blend works on an opaque copy and the original alpha is put back afterwards, so the lift
    // changes the tone but not the translucency.
    QColor lifted = Tones::blend(QColor(Qt::white), 0.07, opaque(color));
    lifted.setAlpha(color.alpha());
    return lifted;
}

QColor editorPanelColor(const AppTheme& theme)
{
    // The alpha is set last and replaces whatever the base tone carried; 0.88 is about 224 of 255.
    return withAlpha(panelBaseTone(theme, surfaceContainerHigh(theme.scheme)), 0.88);
}

QColor editorTimelineColor(const AppTheme& theme)
{
    return withAlpha(panelBaseTone(theme, surfaceContainerHigh(theme.scheme)), 0.94);
}

QColor editorFrameStripColor(const AppTheme& theme)
{
    return withAlpha(panelBaseTone(theme, surfaceContainerHighest(theme.scheme)), 0.94);
}

QColor editorSheetColor(const AppTheme& theme)
{
    // Does not pass through panelBaseTone(), so a dark theme leaves this colour unlifted.
    return surfaceContainerHigh(theme.scheme);
}

QColor editorHandleFill(const AppTheme& theme)
{
    // Keeps the panel's tone, including the lift, and drops the 0.88 alpha.
    return opaque(editorPanelColor(theme));
}

QColor editorHandleOutline(const AppTheme& theme)
{
    return readableAccent(accent(theme.scheme), editorHandleFill(theme), 9.0);
}

QColor editorPanelAccent(const AppTheme& theme)
{
    const QColor panel = editorPanelColor(theme);
    // The panel is translucent: take the canvas beneath it at its worst.
    const QColor under = ColorExtensions::relativeLuminance(opaque(panel)) > 0.5
        ? QColor(Qt::black)
        : QColor(Qt::white);
    // At an alpha of 0.88, 12 % of the canvas shows through. Black beneath a light panel and white
    // beneath a dark one pull the backdrop towards the accent's side, where the contrast is
    // lowest.
    const QColor backdrop = Tones::blend(opaque(panel), panel.alphaF(), under);
    return readableAccent(accent(theme.scheme), backdrop, 3.0);
}

QColor editorPanelInk(const AppTheme& theme)
{
    const QColor panel = editorPanelColor(theme);
    // Text must hold over both extremes, so black and white are both passed, where
    // editorPanelAccent() measures against one.
    return Tones::readableOn(accent(theme.scheme),
        { Tones::blend(opaque(panel), panel.alphaF(), Qt::black),
            Tones::blend(opaque(panel), panel.alphaF(), Qt::white) });
}

QColor editorStructureLineColor(const AppTheme& theme)
{
    // The line is measured against the timeline's tone with its alpha dropped, not against a
    // canvas showing through.
    return Tones::faintestReadable(theme.scheme.onSurface, opaque(editorTimelineColor(theme)));
}

std::vector<EditorShadow> editorPanelShadow(
    std::optional<QPointF> offset, std::optional<double> blurRadius)
{
    // Either argument falls back without the other. The list holds exactly one shadow, and the
    // panel handle relies on that when it takes front().
    return { EditorShadow { withAlpha(QColor(Qt::black), 0.2), offset.value_or(QPointF(0, 2)),
        blurRadius.value_or(8.0) } };
}

} // namespace velmora::EditorChrome
