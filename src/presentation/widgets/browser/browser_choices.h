#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"
#include "presentation/widgets/browser/browser_item.h"

namespace velmora {

namespace state {
class ProviderContainer;
}

// The metadata keys of the library browser's stored sort and view choices.
namespace browser_choice_keys {
inline constexpr const char* sortOption = "strategy_browser_sort_option";
inline constexpr const char* viewMode = "strategy_browser_view_mode";
} // namespace browser_choice_keys

// The activities the library browser (plays and templates tabs) shows; empty = all. Starts
// empty; `initialize` loads the stored choice once per build (no stored choice: the user's
// chosen activity, if any), so an invalidated holder (the app reset) loads it again. Loading
// and storing errors are swallowed. UI thread.
class StrategyBrowserActivityFilter : public state::Notifier<BrowserIdSet> {
public:
    BrowserIdSet build() override
    {
        m_initialized = false;
        return {};
    }

    Task<void> initialize();
    // Publishes `activityIds` at once and stores them (the write is not awaited).
    void setFilter(BrowserIdSet activityIds);

private:
    bool m_initialized = false;
};

// Kept.
extern const state::NotifierProvider<StrategyBrowserActivityFilter>
    strategyBrowserActivityFilterProvider;

// The stored sort and view choices of a browser screen; unreadable or failing reads give the
// defaults (dateModified, grid). Stores are fire-and-forget and never report a failure.
Task<BrowserSortOption> loadBrowserSortOption(state::ProviderContainer& container);
Task<BrowserViewMode> loadBrowserViewMode(state::ProviderContainer& container);
void storeBrowserSortOption(state::ProviderContainer& container, BrowserSortOption option);
void storeBrowserViewMode(state::ProviderContainer& container, BrowserViewMode mode);

} // namespace velmora
