#pragma once

#include "presentation/theme/palettes.h"
#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_preferences.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QPalette;

namespace velmora {

// The colour roles of one theme.
struct ColorScheme {
    Brightness brightness = Brightness::light;
    QColor primary, onPrimary, secondary, onSecondary, tertiary, onTertiary;
    QColor error, onError, surface, onSurface, onSurfaceVariant;
    QColor surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant, background, onBackground;
    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// One text style; sizes and letter spacing in logical pixels.
struct ThemeTextStyle {
    QString family; // empty: the toolkit's default family
    double size = 14;
    int weight = 400;
    double letterSpacing = 0;
    QColor color;

    QFont font() const;
    friend bool operator==(const ThemeTextStyle&, const ThemeTextStyle&) = default;
};

// The 2021 type scale.
struct TextTheme {
    ThemeTextStyle displayLarge, displayMedium, displaySmall;
    ThemeTextStyle headlineLarge, headlineMedium, headlineSmall;
    ThemeTextStyle titleLarge, titleMedium, titleSmall;
    ThemeTextStyle bodyLarge, bodyMedium, bodySmall;
    ThemeTextStyle labelLarge, labelMedium, labelSmall;
    friend bool operator==(const TextTheme&, const TextTheme&) = default;
};

// The measures of the common controls that differ with high contrast (logical pixels).
struct ControlStyles {
    double appBarScrolledElevation = 4;
    double cardElevation = 2;
    double cardRadius = 12;
    std::optional<QColor> cardBorder;
    double buttonElevation = 1;
    double buttonMinWidth = 88;
    double buttonMinHeight = 44;
    double buttonRadius = 8;
    double outlinedBorderWidth = 1;
    double inputBorderWidth = 1;
    double dividerThickness = 1;
    double bottomNavElevation = 8;
    friend bool operator==(const ControlStyles&, const ControlStyles&) = default;
};

// A complete theme as a value: our widgets paint from it and stock controls get its palette
// and style sheet. Extensions may be absent (a theme built by hand); `ThemeContext` then falls
// back.
struct AppTheme {
    ColorScheme scheme;
    QColor scaffoldBackground;
    QColor focusColor;
    // The base surface: white in the light theme, the scheme's surface in the dark one.
    QColor baseSurface;
    bool highContrast = false;
    TextTheme texts;
    ControlStyles controls;
    std::optional<AppSemanticColors> semantic;
    std::optional<MotionScale> motion;
    std::optional<TutorialVeil> tutorialVeil;

    static AppTheme getLightTheme(const std::optional<ThemePreferences>& preferences = {});
    static AppTheme getDarkTheme(const std::optional<ThemePreferences>& preferences = {});

    bool isDark() const { return scheme.brightness == Brightness::dark; }
    // The accent (primary) and its tint for selections and focus.
    QColor accent() const { return scheme.primary; }
    // The accent as text (text buttons, links) on the theme's grounds: readableInk(primary).
    QColor accentText() const;
    // The app bar's centred title: the title style at size 20, weight 600.
    QFont appBarTitleFont() const;
    // A colour (an accent, a warning) as text or icon on the theme's grounds, the base surface,
    // the page and the cards (the surface container): its first shade that reads at 4.5:1 on
    // all three.
    QColor readableInk(const QColor& color) const;
    // The same colour as text or icon on its own tint at `alpha` (0..1) laid over any of those
    // grounds, as a tinted box, badge or tile draws it: its first shade that reads at 4.5:1 on
    // each of the three tints.
    QColor readableInkOnTint(const QColor& color, double alpha) const;

    QPalette toPalette() const;
    QString styleSheet() const;
    // Every colour interpolated linearly; styles and flags switch at the half.
    static AppTheme lerp(const AppTheme& a, const AppTheme& b, double t);

    friend bool operator==(const AppTheme&, const AppTheme&) = default;
};

// What widgets read from a theme, never absent.
namespace ThemeContext {
const TextTheme& texts(const AppTheme& theme);
// The theme's colours, or Nordic Cool light ones made once.
const AppSemanticColors& semantic(const AppTheme& theme);
// Reduced whenever the operating system turns animations off.
MotionScale motion(const AppTheme& theme);
TutorialVeil tutorialVeil(const AppTheme& theme);
} // namespace ThemeContext

} // namespace velmora
