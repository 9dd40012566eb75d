#include "presentation/theme/theme_preferences.h"

#include <QHash>

namespace velmora {

QString displayName(AppThemeVariant variant)
{
    switch (variant) {
    case AppThemeVariant::midnightLab:
        return QStringLiteral("Midnight Lab");
    case AppThemeVariant::intensityOrange:
        return QStringLiteral("Intensity Orange");
    case AppThemeVariant::classicRugby:
        return QStringLiteral("Classic Rugby");
    case AppThemeVariant::nordicCool:
        break;
    }
    return QStringLiteral("Nordic Cool");
}

QString toString(AppThemeVariant variant)
{
    switch (variant) {
    case AppThemeVariant::midnightLab:
        return QStringLiteral("midnightLab");
    case AppThemeVariant::intensityOrange:
        return QStringLiteral("intensityOrange");
    case AppThemeVariant::classicRugby:
        return QStringLiteral("classicRugby");
    case AppThemeVariant::nordicCool:
        break;
    }
    return QStringLiteral("nordicCool");
}

QString toString(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::dark:
        return QStringLiteral("dark");
    case AppThemeMode::system:
        return QStringLiteral("system");
    case AppThemeMode::light:
        break;
    }
    return QStringLiteral("light");
}

ThemePreferences ThemePreferences::copyWith(std::optional<AppThemeMode> mode,
    std::optional<AppThemeVariant> variant, std::optional<bool> contrast,
    std::optional<bool> motion) const
{
    ThemePreferences next = *this;
    if (mode)
        next.themeMode = *mode;
    if (variant)
        next.themeVariant = *variant;
    if (contrast)
        next.highContrast = *contrast;
    if (motion)
        next.reduceMotion = *motion;
    return next;
}

QString ThemePreferences::toString() const
{
    const auto flag
        = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("ThemePreferences(themeMode: AppThemeMode.")
        + velmora::toString(themeMode) + QStringLiteral(", themeVariant: AppThemeVariant.")
        + velmora::toString(themeVariant) + QStringLiteral(", highContrast: ") + flag(highContrast)
        + QStringLiteral(", reduceMotion: ") + flag(reduceMotion) + QLatin1Char(')');
}

size_t qHash(const ThemePreferences& preferences, size_t seed)
{
    return qHashMulti(seed, int(preferences.themeMode), int(preferences.themeVariant),
        preferences.highContrast, preferences.reduceMotion);
}

ThemeState ThemeState::copyWith(
    const ThemePreferences& next, std::optional<AppThemeMode> effective) const
{
    return ThemeState { next, effective.value_or(effectiveThemeMode) };
}

} // namespace velmora
