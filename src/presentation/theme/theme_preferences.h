#pragma once

#include "presentation/theme/palettes.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

enum class AppThemeMode { light, dark, system };

// "Nordic Cool", "Midnight Lab", ...: fixed, not translated.
QString displayName(AppThemeVariant variant);
QString toString(AppThemeVariant variant);
QString toString(AppThemeMode mode);

// The user's four appearance choices.
struct ThemePreferences {
    AppThemeMode themeMode = AppThemeMode::light;
    AppThemeVariant themeVariant = AppThemeVariant::nordicCool;
    bool highContrast = false;
    bool reduceMotion = false;

    ThemePreferences copyWith(std::optional<AppThemeMode> mode = {},
        std::optional<AppThemeVariant> variant = {}, std::optional<bool> highContrast = {},
        std::optional<bool> reduceMotion = {}) const;
    friend bool operator==(const ThemePreferences&, const ThemePreferences&) = default;
    QString toString() const;
};
size_t qHash(const ThemePreferences& preferences, size_t seed = 0);

// The preferences and the theme mode the application uses (`system` follows the OS).
struct ThemeState {
    ThemePreferences preferences;
    AppThemeMode effectiveThemeMode = AppThemeMode::system;

    ThemeState copyWith(
        const ThemePreferences& preferences, std::optional<AppThemeMode> effective = {}) const;
    friend bool operator==(const ThemeState&, const ThemeState&) = default;
};

} // namespace velmora
