#pragma once

#include "data/models/community/default_content_models.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// The narrowing of the drill library: one kind (none for every kind), the facet tags an entry
// must all carry (in the order they were picked), and the search as typed.
class LibraryFilter {
public:
    LibraryFilter() = default;
    LibraryFilter(std::optional<DefaultEntryKind> kind, QStringList facets, QString search);

    const std::optional<DefaultEntryKind>& kind() const { return m_kind; }
    const QStringList& facets() const { return m_facets; }
    const QString& search() const { return m_search; }

    LibraryFilter withKind(std::optional<DefaultEntryKind> kind) const;
    // Removes a selected tag, or appends it.
    LibraryFilter toggling(const QString& tag) const;
    LibraryFilter withoutFacets() const;
    LibraryFilter withSearch(const QString& search) const;
    // No kind, no facet and a search of blanks at most.
    bool isEmpty() const;

    // Facet order does not count.
    friend bool operator==(const LibraryFilter& a, const LibraryFilter& b);
    std::size_t hash() const;

private:
    std::optional<DefaultEntryKind> m_kind;
    QStringList m_facets;
    QString m_search;
};

// The tags the library may offer as facets, in tie-break order.
const QStringList& facetVocabulary();

// The entries that pass `filter`, in their order: the kind, every facet, then the trimmed,
// lower-cased search found in the lower-cased name, the lower-cased description or a tag as
// stored.
std::vector<DefaultEntry> filterLibrary(const std::vector<DefaultEntry>& entries,
    const LibraryFilter& filter,
    const std::function<std::optional<QString>(const DefaultEntry&)>& description,
    const std::function<QString(const DefaultEntry&)>& name);

// At most eight vocabulary tags, most used first, ties in vocabulary order.
QStringList rankFacets(const std::vector<DefaultEntry>& entries);

} // namespace velmora

template<> struct std::hash<velmora::LibraryFilter> {
    std::size_t operator()(const velmora::LibraryFilter& filter) const { return filter.hash(); }
};
