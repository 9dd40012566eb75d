#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"
#include "presentation/theme/app_theme.h"

#include <functional>
#include <map>
#include <memory>

namespace velmora {

// The application's current theme. Our widgets paint from `currentTheme()` and repaint on the
// palette change it causes; stock controls get its palette and style sheet. A new theme animates
// over 200 ms on a linear curve (the palette follows every frame, the style sheet changes at
// the end). UI thread.
class ThemeHost {
public:
    static constexpr Scheduler::Milliseconds kChangeDuration { 200 };

    static ThemeHost& instance();

    const AppTheme& current() const { return m_current; }
    // The theme the running change ends on.
    const AppTheme& target() const { return m_target; }
    void setTheme(const AppTheme& theme, bool animate = true);
    // Called after every change of `current()`.
    Subscription addListener(std::function<void()> listener);

private:
    ThemeHost();
    void apply(bool styleSheetToo);

    AppTheme m_from;
    AppTheme m_target;
    AppTheme m_current;
    std::unique_ptr<AnimationController> m_controller;
    Subscription m_tick;
    Subscription m_status;
    bool m_applied = false;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_listeners;
};

inline const AppTheme& currentTheme()
{
    return ThemeHost::instance().current();
}

} // namespace velmora
