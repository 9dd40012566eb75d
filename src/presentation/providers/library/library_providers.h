#pragma once

#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/models/community/default_content_models.h"
#include "domain/services/defaults/library_filter.h"

#include <QString>

#include <utility>
#include <vector>

namespace velmora {

// The sport the drill library shows: the user's selected activity, "rugby" while none is known;
// the library tab replaces it (links, the sport picker) until the selected activity changes.
class LibraryActivity : public state::Notifier<QString> {
public:
    QString build() override;
    void set(const QString& activityId) { setState(activityId); }
};
// Kept.
extern const state::NotifierProvider<LibraryActivity> libraryActivityProvider;

// The library's one filter; starts empty.
class LibraryQuery : public state::Notifier<LibraryFilter> {
public:
    LibraryFilter build() override { return {}; }
    LibraryFilter setKind(std::optional<DefaultEntryKind> kind);
    LibraryFilter toggleFacet(const QString& tag);
    LibraryFilter clearFacets();
    LibraryFilter setSearch(const QString& text);
    LibraryFilter clear();
};
// Disposed when unwatched.
extern const state::NotifierProvider<LibraryQuery> libraryQueryProvider;

// A sport's built-in situations without placeholders, in catalogue order. Disposed when
// unwatched; so are the three below.
extern const state::FutureProviderFamily<std::vector<DefaultEntry>, QString>
    libraryCatalogueProvider;
// The catalogue of the sport through the current filter.
extern const state::FutureProviderFamily<std::vector<DefaultEntry>, QString> libraryEntriesProvider;
// The facets to offer for the sport (narrowed to the filter's kind).
extern const state::FutureProviderFamily<QStringList, QString> libraryFacetsProvider;
// (activity id, count of situations) of every sport with content, in manifest order.
using SportSummary = std::pair<QString, int>;
extern const state::FutureProvider<std::vector<SportSummary>> librarySportsProvider;

} // namespace velmora
