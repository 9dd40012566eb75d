/*
 * Derives what the drill library shows from the chosen sport, one filter and the built-in entries.
 * Entries pass through a chain: the catalogue drops placeholders, then the visible list and the
 * facet list each combine that catalogue with the filter. A filter change therefore recomputes
 * those two and leaves the catalogue alone. The count of entries per sport stands apart, built
 * from the entries of all sports.
 */
#include "presentation/providers/library/library_providers.h"

#include "data/providers/activity_preference_provider.h"
#include "data/providers/content/default_content_providers.h"
#include "data/services/content/default_entry_text.h"

namespace velmora {

// Watching the selected activity, instead of reading it once, makes a later change run build()
// again, which replaces whatever set() had put here.
QString LibraryActivity::build()
{
    return ref().watch(selectedActivityProvider).value_or(QStringLiteral("rugby"));
}

const state::NotifierProvider<LibraryActivity> libraryActivityProvider { state::Lifetime::kept };

LibraryFilter LibraryQuery::setKind(std::optional<DefaultEntryKind> kind)
{
    setState(state().withKind(kind));
    return state();
}

LibraryFilter LibraryQuery::toggleFacet(const QString& tag)
{
    setState(state().toggling(tag));
    return state();
}

LibraryFilter LibraryQuery::clearFacets()
{
    setState(state().withoutFacets());
    return state();
}

LibraryFilter LibraryQuery::setSearch(const QString& text)
{
    setState(state().withSearch(text));
    return state();
}

// Starts over from a default filter, the same value build() gives.
LibraryFilter LibraryQuery::clear()
{
    setState(LibraryFilter {});
    return state();
}

const state::NotifierProvider<LibraryQuery> libraryQueryProvider { state::Lifetime::autoDispose };

const state::FutureProviderFamily<std::vector<DefaultEntry>, QString> libraryCatalogueProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& activityId) -> Task<std::vector<DefaultEntry>> {
        // Copied before the first co_await: the parameter is a reference, and its argument may be
        // gone when the coroutine resumes.
        const QString id = activityId;
        const std::vector<DefaultEntry> all
            = co_await ref.watchFuture(defaultStrategiesProvider(id));
        std::vector<DefaultEntry> out;
        for (const DefaultEntry& entry : all) {
            if (!entry.placeholder)
                out.push_back(entry);
        }
        co_return out;
    }
};

const state::FutureProviderFamily<std::vector<DefaultEntry>, QString> libraryEntriesProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& activityId) -> Task<std::vector<DefaultEntry>> {
        const QString id = activityId;
        // Watched before the wait and held by value, so one result belongs to one filter; a change
        // to the filter starts a new run.
        const LibraryFilter filter = ref.watch(libraryQueryProvider);
        const std::vector<DefaultEntry> catalogue
            = co_await ref.watchFuture(libraryCatalogueProvider(id));
        co_return filterLibrary(
            catalogue, filter, DefaultEntryText::description, DefaultEntryText::displayName);
    }
};

const state::FutureProviderFamily<QStringList, QString> libraryFacetsProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& activityId) -> Task<QStringList> {
        const QString id = activityId;
        const std::optional<DefaultEntryKind> kind = ref.watch(libraryQueryProvider).kind();
        const std::vector<DefaultEntry> catalogue
            = co_await ref.watchFuture(libraryCatalogueProvider(id));
        std::vector<DefaultEntry> kept;
        for (const DefaultEntry& entry : catalogue) {
            // Only the kind narrows what is ranked: without a kind each entry is kept, and chosen
            // facets or search text have no effect here.
            if (!kind || entry.kind == *kind)
                kept.push_back(entry);
        }
        co_return rankFacets(kept);
    }
};

const state::FutureProvider<std::vector<SportSummary>> librarySportsProvider {
    state::Lifetime::autoDispose,
    [](state::Ref ref) -> Task<std::vector<SportSummary>> {
        const std::vector<DefaultEntry> all
            = co_await ref.watchFuture(allDefaultStrategiesProvider);
        std::vector<SportSummary> out;
        for (const DefaultEntry& entry : all) {
            if (entry.placeholder)
                continue;
            // Sports stay in order of first appearance: entries of sports a, b, a give (a, 2), (b,
            // 1). A sport with nothing but placeholders gets no pair.
            auto found = std::find_if(out.begin(), out.end(),
                [&entry](const SportSummary& s) { return s.first == entry.activityId; });
            if (found == out.end())
                out.emplace_back(entry.activityId, 1);
            else
                ++found->second;
        }
        co_return out;
    }
};

} // namespace velmora
