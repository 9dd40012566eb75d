#pragma once

#include <QRgb>

namespace velmora {

enum class AppThemeVariant { nordicCool, midnightLab, intensityOrange, classicRugby };

// The constant colour roles of one palette (ARGB). A role ending in Light serves the light
// theme, one ending in Dark the dark theme; light surfaces are white in every palette.
struct BaseThemeColors {
    QRgb accentLight;
    QRgb accentDark;
    QRgb secondaryLight;
    QRgb secondaryDark;
    QRgb onSecondaryDark;
    QRgb errorLight;
    QRgb errorDark;
    QRgb surfaceDark;
    QRgb onSurfaceLight;
    QRgb onSurfaceDark;
    QRgb onSurfaceVariantLight;
    QRgb onSurfaceVariantDark;
    QRgb outlineLight;
    QRgb outlineDark;
    QRgb outlineVariantLight;
    QRgb outlineVariantDark;
    QRgb surfaceContainerLight;
    QRgb surfaceContainerDark;
    QRgb backgroundLight;
    QRgb backgroundDark;
    QRgb successLight;
    QRgb successDark;
    QRgb warningLight;
    QRgb warningDark;
    QRgb infoLight;
    QRgb infoDark;
};

extern const BaseThemeColors NordicCoolColors;
extern const BaseThemeColors MidnightLabColors;
extern const BaseThemeColors IntensityOrangeColors;
extern const BaseThemeColors ClassicRugbyColors;

const BaseThemeColors& paletteFor(AppThemeVariant variant);

} // namespace velmora
