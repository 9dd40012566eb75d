#include "presentation/theme/theme_host.h"

#include "presentation/theme/theme_style.h"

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
        // Before the palette: a new style resets the application's palette.
        ThemeStyle::install();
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

} // namespace velmora
