#pragma once

#include <functional>

#include "data/models/community/community_models.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/ordered_set.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace velmora {

// The feed's order, stored as its name under "community_sort_mode"; only "trending" reads back
// as trending. Kept. UI thread.
class CommunitySortMode : public state::Notifier<CommunityFeedSort> {
public:
    CommunityFeedSort build() override
    {
        m_initialized = false;
        return CommunityFeedSort::recent;
    }
    // Loads the stored order, once per build; a failing read reaches the caller.
    Task<void> initialize();
    // Switches the order and stores it without waiting for the write.
    void toggle();

private:
    bool m_initialized = false;
};

// The feed's activities; empty is every activity. Stored as a JSON list; when nothing was ever
// stored the selected activity is the first choice. Kept. UI thread.
class CommunityActivityFilter : public state::Notifier<OrderedSet<QString>> {
public:
    OrderedSet<QString> build() override
    {
        m_initialized = false;
        return {};
    }
    // Loads the stored set once per build; never fails (a failing read keeps the set).
    Task<void> initialize();
    void setFilter(OrderedSet<QString> activityIds);

private:
    bool m_initialized = false;
};

// The feed's content type, or none for every type; stored by name, removed for none. Kept.
class CommunityContentTypeFilter : public state::Notifier<std::optional<ContentType>> {
public:
    std::optional<ContentType> build() override
    {
        m_initialized = false;
        return std::nullopt;
    }
    // Loads the stored type once per build.
    Task<void> initialize();
    void setFilter(std::optional<ContentType> contentType);

private:
    bool m_initialized = false;
};

// The search field's text; every non-blank change (re)arms a 400 ms timer that runs the search,
// a blank change or clear() resets the results. The timer dies with the holder. Disposed when
// unwatched.
class CommunitySearchText : public state::Notifier<QString> {
public:
    static constexpr std::chrono::milliseconds kDebounce { 400 };

    QString build() override;
    void setSearchText(QString text);
    void clear();

private:
    TimerHandle m_debounce;
};

using CommunitySearchState = state::AsyncValue<std::optional<CommunitySearchData>>;

// The result of the community search: none, loading, a result or the failure. Only the latest
// search publishes; a second loadMore while one runs is ignored. Disposed when unwatched.
class CommunitySearchResults : public state::Notifier<CommunitySearchState> {
public:
    static constexpr int64_t kPageSize = 20;

    CommunitySearchState build() override;
    // Posts, authors and tags of the text, plus the posts of the found tags; a failure becomes
    // the error state.
    Task<void> search(QString text);
    // Appends the next page of posts of the current text; a failure leaves the result and
    // reaches the caller.
    Task<void> loadMore();

private:
    // True while the search of `generation` is the latest and this holder lives: a superseded
    // one reads no further pages.
    std::function<bool()> stillWanted(uint64_t generation) const;

    uint64_t m_generation = 0;
    bool m_loadingMore = false;
};

extern const state::NotifierProvider<CommunitySortMode> communitySortModeProvider;
extern const state::NotifierProvider<CommunityActivityFilter> communityActivityFilterProvider;
extern const state::NotifierProvider<CommunityContentTypeFilter> communityContentTypeFilterProvider;
// Set directly by its writers; not stored. Disposed when unwatched.
extern const state::StateProvider<std::optional<QString>> communityEventTagFilterProvider;
extern const state::NotifierProvider<CommunitySearchText> communitySearchTextProvider;
extern const state::NotifierProvider<CommunitySearchResults> communitySearchResultsProvider;

} // namespace velmora
