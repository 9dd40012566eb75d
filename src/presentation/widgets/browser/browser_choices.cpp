/*
 * Connects the browser's filter, sort and view choices to the activity preference store. Reads go
 * through coroutines that end in a usable value even when the store throws, and writes go through
 * `rememberQuietly`, whose task is dropped. The filter also holds its set as notifier state, so
 * setting it changes that state first and starts the write afterwards.
 */
#include "presentation/widgets/browser/browser_choices.h"

#include "core/state/provider_container.h"
#include "data/providers/activity_preference_provider.h"

namespace velmora {

namespace {

// Remembered choices are conveniences: a store that fails leaves the choice in effect for this
// run and says nothing.
Task<void> rememberQuietly(Task<void> work)
{
    // Callers drop the returned task, so a failure of `work` has to end here.
    try {
        co_await work;
    } catch (...) {
    }
}

// Taking `manager` by value keeps it alive in the coroutine frame while the read is suspended.
Task<std::optional<QString>> storedText(
    std::shared_ptr<ActivityPreferenceManager> manager, const char* key)
{
    try {
        co_return co_await manager->getText(QString::fromLatin1(key));
    } catch (...) {
        // A failed read looks like a missing value, so both reach the name parsers as none.
        co_return std::nullopt;
    }
}

void storeText(state::ProviderContainer& container, const char* key, QString value)
{
    rememberQuietly(container.notifier(activityPreferenceProvider)
                        ->setText(QString::fromLatin1(key), std::move(value)));
}

BrowserIdSet toSet(const QStringList& ids)
{
    BrowserIdSet set;
    for (const QString& id : ids)
        set.insert(id);
    return set;
}

} // namespace

Task<void> StrategyBrowserActivityFilter::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the first await, so a second call during the load returns at once. It stays set
    // after a failure, until `build` clears it.
    m_initialized = true;
    const auto alive = keepAlive();
    try {
        const auto manager = ref().notifier(activityPreferenceProvider);
        std::optional<QStringList> stored = co_await manager->getStrategyBrowserFilter();
        if (!mounted())
            co_return;
        // Only an absent choice falls back; a stored empty list is kept and means all activities.
        if (!stored) {
            const std::optional<QString> chosen
                = co_await ref().readFuture(activityPreferenceProvider);
            if (!mounted())
                co_return;
            stored = chosen ? QStringList { *chosen } : QStringList();
        }
        setState(toSet(*stored));
    } catch (...) {
        // Storage not open or unreadable: keep showing what is shown.
    }
}

void StrategyBrowserActivityFilter::setFilter(BrowserIdSet activityIds)
{
    // The ids are copied out first because `setState` takes the set by move.
    QStringList ids;
    for (const QString& id : activityIds)
        ids.append(id);
    setState(std::move(activityIds));
    rememberQuietly(
        ref().notifier(activityPreferenceProvider)->setStrategyBrowserFilter(std::move(ids)));
}

const state::NotifierProvider<StrategyBrowserActivityFilter> strategyBrowserActivityFilterProvider {
    state::Lifetime::kept
};

Task<BrowserSortOption> loadBrowserSortOption(state::ProviderContainer& container)
{
    co_return browserSortOptionFromName(co_await storedText(
        container.notifier(activityPreferenceProvider), browser_choice_keys::sortOption));
}

Task<BrowserViewMode> loadBrowserViewMode(state::ProviderContainer& container)
{
    co_return browserViewModeFromName(co_await storedText(
        container.notifier(activityPreferenceProvider), browser_choice_keys::viewMode));
}

void storeBrowserSortOption(state::ProviderContainer& container, BrowserSortOption option)
{
    storeText(container, browser_choice_keys::sortOption, browserSortOptionName(option));
}

void storeBrowserViewMode(state::ProviderContainer& container, BrowserViewMode mode)
{
    storeText(container, browser_choice_keys::viewMode, browserViewModeName(mode));
}

} // namespace velmora
