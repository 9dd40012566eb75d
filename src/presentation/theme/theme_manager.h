#pragma once

#include "core/async/task.h"
#include "core/platform/platform_appearance.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "presentation/theme/theme_preferences.h"

#include <QString>

#include <optional>
#include <variant>

namespace velmora {

// The metadata keys of the appearance preferences.
namespace theme_keys {
inline constexpr const char* themeVariant = "theme_variant";
inline constexpr const char* themeMode = "theme_mode";
inline constexpr const char* highContrast = "high_contrast";
inline constexpr const char* reduceMotion = "reduce_motion";
} // namespace theme_keys

// The operating system's brightness, read once when the holder is made. Disposed when unwatched.
extern const state::Provider<PlatformBrightness> devicePlatformBrightnessProvider;

// Loads the appearance preferences from the metadata box when first watched and stores each
// change there. Loading until the first load ends; a failed load publishes the fallback state
// (light, Nordic Cool, flags off, effective mode system), never an error. Kept. UI thread.
class ThemeManager : public state::AsyncNotifier<ThemeState> {
public:
    Task<ThemeState> build() override;

    // Require a published state. Each applies its one change to the state current when it
    // publishes, so overlapping calls all survive; a failed write is swallowed and the change
    // holds until the application ends.
    Task<void> setThemeMode(AppThemeMode mode);
    Task<void> setThemeVariant(AppThemeVariant variant);
    // Ignored before the first load has completed.
    Task<void> setHighContrast(bool value);
    Task<void> setReduceMotion(bool value);

private:
    Task<ThemeState> load();
    Task<void> store(QString key, std::variant<QString, bool> value);
};

extern const state::AsyncNotifierProvider<ThemeManager> themeManagerProvider;

} // namespace velmora
