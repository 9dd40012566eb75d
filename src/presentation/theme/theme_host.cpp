#include "presentation/theme/theme_host.h"

#include "presentation/theme/theme_manager.h"

#include <QApplication>
#include <QPalette>

#include <vector>

namespace velmora {

ThemeHost& ThemeHost::instance()
{
    static ThemeHost host;
    return host;
}

ThemeHost::ThemeHost()
    : m_from(AppTheme::getLightTheme())
    , m_target(m_from)
    , m_current(m_from)
{
}

void ThemeHost::setTheme(const AppTheme& theme, bool animate)
{
    if (m_applied && theme == m_target && !(m_controller && m_controller->isAnimating()))
        return;
    m_from = m_current;
    m_target = theme;
    m_tick.reset();
    m_status.reset();
    m_controller.reset();
    if (!animate || ThemeContext::motion(theme).apply(kChangeDuration).count() == 0) {
        m_current = theme;
        apply(true);
        return;
    }
    m_controller = std::make_unique<AnimationController>(kChangeDuration);
    m_tick = m_controller->addListener([this] {
        m_current = AppTheme::lerp(m_from, m_target, m_controller->value());
        apply(false);
    });
    m_status = m_controller->addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::completed) {
            m_current = m_target;
            apply(true);
        }
    });
    m_controller->forward(0.0);
}

void ThemeHost::apply(bool styleSheetToo)
{
    m_applied = true;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(m_current.toPalette());
        if (styleSheetToo)
            qApp->setStyleSheet(m_current.styleSheet());
    }
    std::vector<std::function<void()>> listeners;
    for (const auto& [id, listener] : m_listeners)
        listeners.push_back(listener);
    for (const auto& listener : listeners)
        listener();
}

Subscription ThemeHost::addListener(std::function<void()> listener)
{
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return Subscription([this, id] { m_listeners.erase(id); });
}

ThemeBinding::ThemeBinding(state::ProviderContainer& container)
    : m_container(&container)
{
    auto subscription = container.listen(themeManagerProvider,
        [this](const auto&, const state::AsyncValue<ThemeState>&) { update(true); });
    auto held = std::make_shared<decltype(subscription)>(std::move(subscription));
    m_close = [held] { held->close(); };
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
