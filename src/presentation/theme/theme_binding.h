#pragma once

#include "core/state/provider_container.h"
#include "core/subscription.h"
#include "presentation/theme/app_theme.h"

#include <functional>

namespace velmora {

// The root view's binding of the appearance preferences to the application's theme: both
// themes from the published preferences (defaults while loading), the mode picking one
// (`system`, also while loading, follows the operating system, changes at run time included). Lives
// as long as the root view.
class ThemeBinding {
public:
    explicit ThemeBinding(state::ProviderContainer& container);
    ~ThemeBinding();

    const AppTheme& lightTheme() const { return m_light; }
    const AppTheme& darkTheme() const { return m_dark; }

private:
    void update(bool animate);

    state::ProviderContainer* m_container;
    AppTheme m_light;
    AppTheme m_dark;
    std::function<void()> m_close;
    Subscription m_appearance;
};

} // namespace velmora
