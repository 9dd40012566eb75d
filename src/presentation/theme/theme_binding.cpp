#include "presentation/theme/theme_binding.h"

#include "core/platform/platform_appearance.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"

namespace velmora {

ThemeBinding::ThemeBinding(state::ProviderContainer& container)
    : m_container(&container)
{
    auto subscription = container.listen(themeManagerProvider,
        [this](const auto&, const state::AsyncValue<ThemeState>&) { update(true); });
    auto held = std::make_shared<decltype(subscription)>(std::move(subscription));
    m_close = [held] { held->close(); };
    // `system` follows the desktop when it changes its brightness at run time.
    m_appearance = PlatformAppearance::listen([this] { update(true); });
    update(false);
}

ThemeBinding::~ThemeBinding()
{
    m_close();
}

void ThemeBinding::update(bool animate)
{
    const state::AsyncValue<ThemeState> state = m_container->read(themeManagerProvider);
    std::optional<ThemePreferences> preferences;
    AppThemeMode mode = AppThemeMode::system;
    if (state.value()) {
        preferences = state.value()->preferences;
        mode = state.value()->effectiveThemeMode;
    }
    m_light = AppTheme::getLightTheme(preferences);
    m_dark = AppTheme::getDarkTheme(preferences);
    const bool dark = mode == AppThemeMode::dark
        || (mode == AppThemeMode::system
            && PlatformAppearance::instance()->brightness() == PlatformBrightness::dark);
    ThemeHost::instance().setTheme(dark ? m_dark : m_light, animate);
}

} // namespace velmora
