#include "core/platform/platform_appearance.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/theme/tones.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace velmora {

namespace {

QRgb argb(const QColor& color)
{
    return color.rgba();
}

QColor c(QRgb value)
{
    return QColor::fromRgba(value);
}

TEST(Tones, LuminanceAndContrastRules)
{
    EXPECT_DOUBLE_EQ(Tones::contrastRatio(c(0xFFFFFFFF), c(0xFF000000)), 21.0);
    EXPECT_DOUBLE_EQ(Tones::contrastRatio(c(0xFF29B6F6), c(0xFF29B6F6)), 1.0);
    EXPECT_NEAR(ColorExtensions::relativeLuminance(c(0xFF777777)), 0.184, 0.001);
    // Grey 777777: black wins the ratio (4.69 against 4.48) though the luminance is below 0.5.
    EXPECT_NEAR(Tones::contrastRatio(c(0xFF000000), c(0xFF777777)), 4.69, 0.01);
    EXPECT_EQ(argb(Tones::onColor(c(0xFF777777))), 0xFF000000u);
    EXPECT_EQ(argb(ColorExtensions::contrastingTextColor(c(0xFF777777))), 0xFFFFFFFFu);
    // Nordic Cool's light accent.
    EXPECT_NEAR(ColorExtensions::relativeLuminance(c(0xFF29B6F6)), 0.406, 0.001);
    EXPECT_EQ(argb(Tones::onColor(c(0xFF29B6F6))), 0xFF000000u);
    EXPECT_EQ(argb(ColorExtensions::contrastingTextColor(c(0xFF29B6F6))), 0xFFFFFFFFu);
    EXPECT_EQ(argb(AppColors::getContrastingTextColor(c(0xFF29B6F6))), 0xFFFFFFFFu);
    EXPECT_EQ(argb(AppColors::getContrastingTextColor(c(0xFFFFFFFF))), 0xDD000000u);
}

TEST(Tones, ContainersAndReadableShades)
{
    // 0.14 of the colour over white: 36/255 of the channel difference.
    EXPECT_EQ(argb(Tones::container(c(0xFF000000), c(0xFFFFFFFF))), 0xFFDBDBDBu);
    EXPECT_EQ(argb(Tones::container(c(0xFFFFFFFF), c(0xFFFFFFFF))), 0xFFFFFFFFu);
    // A shade that reaches 4.5 is darker on a light container and lighter on a dark one.
    const QColor onLight = Tones::onContainer(c(0xFF29B6F6), c(0xFFE0F4FD));
    EXPECT_GE(Tones::contrastRatio(onLight, c(0xFFE0F4FD)), 4.5);
    EXPECT_LT(onLight.lightness(), c(0xFF29B6F6).lightness());
    const QColor onDark = Tones::onContainer(c(0xFF1976D2), c(0xFF101820));
    EXPECT_GE(Tones::contrastRatio(onDark, c(0xFF101820)), 4.5);
    // No lightness reaches 21 against mid grey: pure black or white, never a partial shade.
    EXPECT_EQ(argb(Tones::onContainer(c(0xFF29B6F6), c(0xFFCCCCCC), 21.0)), 0xFF000000u);
    EXPECT_EQ(argb(Tones::onContainer(c(0xFF29B6F6), c(0xFF444444), 21.0)), 0xFFFFFFFFu);
}

TEST(Tones, FaintestReadableBisectsTheOpacity)
{
    const QColor background = c(0xFFFFFFFF);
    const QColor faint = Tones::faintestReadable(c(0xFF000000), background);
    EXPECT_GE(Tones::contrastRatio(faint, background), 3.0);
    EXPECT_GT(faint.red(), 0x60); // far fainter than black itself
    // A colour too close to the background never reaches 3: returned at full opacity.
    EXPECT_EQ(argb(Tones::faintestReadable(c(0xFFF0F0F0), background)), 0xFFF0F0F0u);
}

struct SchemeRow {
    AppThemeVariant variant;
    bool dark;
    bool highContrast;
    QRgb primary, secondary, onSecondary, surface, onSurface, onSurfaceVariant, scaffold;
};

TEST(AppThemeBuild, ColourSchemesOfThePalettes)
{
    const SchemeRow rows[] = {
        { AppThemeVariant::nordicCool, false, false, 0xFF29B6F6, 0xFF546E7A, 0xFFFFFFFF, 0xFFFFFFFF,
            0xFF263238, 0xFF546E7A, 0xFFE8F4FA },
        { AppThemeVariant::nordicCool, false, true, 0xFF29B6F6, 0xFF546E7A, 0xFFFFFFFF, 0xFFFFFFFF,
            0xFF000000, 0xFF000000, 0xFFE8F4FA },
        { AppThemeVariant::midnightLab, true, true, 0xFF6366F1, 0xFF52525B, 0xFFFAFAFA, 0xFF000000,
            0xFFFFFFFF, 0xFFFFFFFF, 0xFF09090B },
        { AppThemeVariant::intensityOrange, true, false, 0xFFFF6B35, 0xFF52525B, 0xFFFAFAFA,
            0xFF1F2937, 0xFFFFFFFF, 0xFF94A3B8, 0xFF111827 },
        { AppThemeVariant::classicRugby, true, false, 0xFF2D8F5F, 0xFF0A2463, 0xFFFFFFFF,
            0xFF1A1E24, 0xFFF9FAFB, 0xFF9CA3AF, 0xFF0D1117 },
        { AppThemeVariant::classicRugby, false, false, 0xFF1A6B3C, 0xFF0A2463, 0xFFFFFFFF,
            0xFFFFFFFF, 0xFF1F2937, 0xFF4B5563, 0xFFF8FAF9 },
    };
    for (const SchemeRow& row : rows) {
        ThemePreferences preferences;
        preferences.themeVariant = row.variant;
        preferences.highContrast = row.highContrast;
        const AppTheme theme
            = row.dark ? AppTheme::getDarkTheme(preferences) : AppTheme::getLightTheme(preferences);
        const ColorScheme& s = theme.scheme;
        SCOPED_TRACE(toString(row.variant).toStdString() + (row.dark ? " dark" : " light")
            + (row.highContrast ? " hc" : ""));
        EXPECT_EQ(argb(s.primary), row.primary);
        EXPECT_EQ(argb(s.tertiary), row.primary);
        EXPECT_EQ(argb(s.secondary), row.secondary);
        EXPECT_EQ(argb(s.onSecondary), row.onSecondary);
        EXPECT_EQ(argb(s.surface), row.surface);
        EXPECT_EQ(argb(s.onSurface), row.onSurface);
        EXPECT_EQ(argb(s.onSurfaceVariant), row.onSurfaceVariant);
        EXPECT_EQ(argb(theme.scaffoldBackground), row.scaffold);
        EXPECT_EQ(argb(s.onError), row.dark ? 0xFF000000u : 0xFFFFFFFFu);
        EXPECT_EQ(argb(s.background), row.dark ? 0xFF121212u : 0xFFFFFFFFu);
    }
}

// Every palette's accent reads on the surface and on its own container, whatever its raw
// tertiary does (Nordic Cool's light one is about 2.3:1 on white).
TEST(AppThemeBuild, TheSchemeAccentReadsOnItsSurfaceAndContainer)
{
    for (const AppThemeVariant variant :
        { AppThemeVariant::nordicCool, AppThemeVariant::midnightLab,
            AppThemeVariant::intensityOrange, AppThemeVariant::classicRugby }) {
        for (const bool dark : { false, true }) {
            ThemePreferences preferences;
            preferences.themeVariant = variant;
            const ColorScheme scheme = (dark ? AppTheme::getDarkTheme(preferences)
                                             : AppTheme::getLightTheme(preferences))
                                           .scheme;
            SCOPED_TRACE(std::to_string(int(variant)) + (dark ? " dark" : " light"));
            const QColor accent = SchemeAccentX::accent(scheme);
            const QColor container = SchemeAccentX::accentContainer(scheme);
            EXPECT_GE(Tones::contrastRatio(accent, scheme.surface), 4.5);
            EXPECT_GE(
                Tones::contrastRatio(SchemeAccentX::onAccentContainer(scheme), container), 4.5);
            EXPECT_EQ(container, Tones::container(scheme.tertiary, scheme.surface));
            EXPECT_EQ(accent.hue(), scheme.tertiary.hue()) << "a shade of the tertiary";
        }
    }
    ThemePreferences nordic;
    const ColorScheme light = AppTheme::getLightTheme(nordic).scheme;
    EXPECT_LT(Tones::contrastRatio(light.tertiary, light.surface), 4.5);
    // A scheme without a tertiary takes its secondary.
    ColorScheme plain = light;
    plain.tertiary = QColor();
    EXPECT_EQ(
        SchemeAccentX::accentContainer(plain), Tones::container(plain.secondary, plain.surface));
}

TEST(AppThemeBuild, HighContrastControlsExtensionsAndTexts)
{
    ThemePreferences midnight;
    midnight.themeVariant = AppThemeVariant::midnightLab;
    midnight.highContrast = true;
    const AppTheme hc = AppTheme::getDarkTheme(midnight);
    ASSERT_TRUE(hc.controls.cardBorder.has_value());
    EXPECT_EQ(argb(*hc.controls.cardBorder), 0xFF3F3F46u);
    EXPECT_EQ(hc.controls.cardElevation, 8);
    EXPECT_EQ(hc.controls.dividerThickness, 2);
    EXPECT_EQ(hc.tutorialVeil->scrim.rgba(), 0xE0000000u);
    EXPECT_EQ(hc.tutorialVeil->ring->rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(hc.texts.bodyMedium.family, QStringLiteral("Inter"));
    EXPECT_EQ(hc.texts.displayLarge.weight, 700);
    EXPECT_EQ(hc.texts.displayLarge.letterSpacing, 0.05);

    ThemePreferences orange;
    orange.themeVariant = AppThemeVariant::intensityOrange;
    const AppTheme orangeTheme = AppTheme::getLightTheme(orange);
    EXPECT_EQ(orangeTheme.texts.labelSmall.family, QStringLiteral("Montserrat"));
    EXPECT_EQ(orangeTheme.texts.displayLarge.weight, 800);
    EXPECT_EQ(orangeTheme.texts.bodyLarge.letterSpacing, 0.0);
    EXPECT_FALSE(orangeTheme.tutorialVeil->ring.has_value());
    EXPECT_EQ(orangeTheme.tutorialVeil->scrim.rgba(), 0x80000000u);

    ThemePreferences rugby;
    rugby.themeVariant = AppThemeVariant::classicRugby;
    EXPECT_EQ(argb(AppTheme::getDarkTheme(rugby).semantic->info), 0xFF3366CCu);
    EXPECT_EQ(argb(AppTheme::getLightTheme(rugby).semantic->success), 0xFF1A6B3Cu);

    // The study flow's fixed dark theme: the default preferences.
    const AppTheme plain = AppTheme::getDarkTheme();
    EXPECT_EQ(argb(plain.scheme.primary), 0xFF42A5F5u);
    EXPECT_FALSE(plain.highContrast);
    EXPECT_FALSE(plain.motion->reduced);
    EXPECT_TRUE(plain.texts.bodyMedium.family.isEmpty());
    EXPECT_EQ(plain.texts.titleMedium.letterSpacing, 0.15);
    // The dark veil takes the accent's hue.
    EXPECT_NEAR(plain.tutorialVeil->scrim.hslHueF(), QColor(0xFF42A5F5).hslHueF(), 0.01);
    EXPECT_NEAR(plain.tutorialVeil->scrim.alphaF(), 0.84, 0.01);
}

TEST(AppThemeBuild, SemanticColoursReadOnTheirContainers)
{
    for (const bool dark : { false, true }) {
        const AppTheme theme = dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme();
        const AppSemanticColors& s = *theme.semantic;
        for (const auto& [colour, container, on] :
            { std::tuple { s.success, s.successContainer, s.onSuccessContainer },
                std::tuple { s.warning, s.warningContainer, s.onWarningContainer },
                std::tuple { s.info, s.infoContainer, s.onInfoContainer } }) {
            EXPECT_EQ(argb(container), argb(Tones::container(colour, theme.baseSurface)));
            EXPECT_GE(Tones::contrastRatio(on, container), 4.5);
        }
    }
}

class SilentAppearance : public PlatformAppearance {
public:
    bool off = false;
    bool animationsDisabled() const override { return off; }
};

TEST(ThemeContextTest, FallbacksOfABareThemeAndTheOperatingSystemsMotionSwitch)
{
    AppTheme bare;
    EXPECT_EQ(argb(ThemeContext::semantic(bare).success), 0xFF388E3Cu);
    EXPECT_EQ(ThemeContext::tutorialVeil(bare).scrim.rgba(), 0x80000000u);
    EXPECT_FALSE(ThemeContext::tutorialVeil(bare).ring.has_value());
    EXPECT_EQ(ThemeContext::motion(bare).slow().count(), 600);

    auto appearance = std::make_shared<SilentAppearance>();
    PlatformAppearance::setInstance(appearance);
    const AppTheme theme = AppTheme::getLightTheme();
    EXPECT_EQ(ThemeContext::motion(theme).quick().count(), 200);
    appearance->off = true;
    EXPECT_EQ(ThemeContext::motion(theme).quick().count(), 0);
    EXPECT_EQ(ThemeContext::motion(theme).standard().count(), 0);
    PlatformAppearance::setInstance(nullptr);
}

TEST(AppThemeBuild, PaletteAndInterpolation)
{
    const AppTheme light = AppTheme::getLightTheme();
    const AppTheme dark = AppTheme::getDarkTheme();
    EXPECT_EQ(light.toPalette().color(QPalette::Window).rgba(), 0xFFE8F4FAu);
    EXPECT_EQ(light.toPalette().color(QPalette::Highlight).rgba(), 0xFF29B6F6u);
    EXPECT_EQ(AppTheme::lerp(light, dark, 0.0), light);
    EXPECT_EQ(AppTheme::lerp(light, dark, 1.0), dark);
    const AppTheme half = AppTheme::lerp(light, dark, 0.5);
    EXPECT_EQ(half.scheme.surface.red(), (255 + 0x1E + 1) / 2);
    EXPECT_FALSE(light.styleSheet().isEmpty());
}

} // namespace

} // namespace velmora
