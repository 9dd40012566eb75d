/*
 * Narrows the drill library and suggests facets for it. A LibraryFilter has no setters: the
 * with-methods and toggling build a new filter from the old fields, and equality and hash agree on
 * ignoring facet order, so filters can serve as hash keys. filterLibrary reads a filter through
 * its getters and tests the entries one by one, while rankFacets counts the entries' tags against
 * the fixed list from facetVocabulary.
 */
#include "domain/services/defaults/library_filter.h"

#include "core/text.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace velmora {

LibraryFilter::LibraryFilter(
    std::optional<DefaultEntryKind> kind, QStringList facets, QString search)
    : m_kind(kind)
    , m_facets(std::move(facets))
    , m_search(std::move(search))
{
}

LibraryFilter LibraryFilter::withKind(std::optional<DefaultEntryKind> kind) const
{
    return LibraryFilter(kind, m_facets, m_search);
}

LibraryFilter LibraryFilter::toggling(const QString& tag) const
{
    // Works on a copy, so this filter keeps its facets. removeAll drops repeated copies too, and a
    // tag that is toggled off and on again moves to the end of the list.
    QStringList facets = m_facets;
    if (facets.contains(tag))
        facets.removeAll(tag);
    else
        facets.append(tag);
    return LibraryFilter(m_kind, facets, m_search);
}

LibraryFilter LibraryFilter::withoutFacets() const
{
    return LibraryFilter(m_kind, {}, m_search);
}

LibraryFilter LibraryFilter::withSearch(const QString& search) const
{
    return LibraryFilter(m_kind, m_facets, search);
}

bool LibraryFilter::isEmpty() const
{
    // The search is trimmed only for this test. A filter holding just blanks is therefore empty,
    // yet unequal to a default one, because operator== compares the search as typed.
    return !m_kind && m_facets.isEmpty() && trimText(m_search).isEmpty();
}

bool operator==(const LibraryFilter& a, const LibraryFilter& b)
{
    if (a.m_kind != b.m_kind || a.m_search != b.m_search || a.m_facets.size() != b.m_facets.size())
        return false;
    // With equal sizes, checking one direction is enough as long as neither list repeats a tag;
    // toggling does not add a second copy.
    for (const QString& tag : a.m_facets) {
        if (!b.m_facets.contains(tag))
            return false;
    }
    return true;
}

std::size_t LibraryFilter::hash() const
{
    std::size_t facets = 0;
    for (const QString& tag : m_facets)
        facets += qHash(tag); // independent of order
    // The +1 keeps "no kind", hashed as 0, apart from a kind whose value is 0.
    return qHashMulti(0, m_kind ? static_cast<int>(*m_kind) + 1 : 0, facets, m_search);
}

const QStringList& facetVocabulary()
{
    static const QStringList tags { QStringLiteral("school"), QStringLiteral("club"),
        QStringLiteral("youth"), QStringLiteral("senior"), QStringLiteral("decision"),
        QStringLiteral("read"), QStringLiteral("attack"), QStringLiteral("defence"),
        QStringLiteral("pass"), QStringLiteral("dribble"), QStringLiteral("goalkeeper"),
        QStringLiteral("transition"), QStringLiteral("set-play"), QStringLiteral("restarts"),
        QStringLiteral("communication"), QStringLiteral("safety"), QStringLiteral("small-sided"),
        QStringLiteral("reference-game"), QStringLiteral("refereeing"),
        QStringLiteral("one-v-one") };
    return tags;
}

std::vector<DefaultEntry> filterLibrary(const std::vector<DefaultEntry>& entries,
    const LibraryFilter& filter,
    const std::function<std::optional<QString>(const DefaultEntry&)>& description,
    const std::function<QString(const DefaultEntry&)>& name)
{
    const QString needle = trimText(filter.search()).toLower();
    std::vector<DefaultEntry> out;
    for (const DefaultEntry& entry : entries) {
        if (filter.kind() && entry.kind != *filter.kind())
            continue;
        // With no facets picked, all_of is true and the entry passes.
        const bool tagged = std::all_of(filter.facets().begin(), filter.facets().end(),
            [&entry](const QString& tag) { return entry.tags.contains(tag); });
        if (!tagged)
            continue;
        // Ordered so that the callbacks run only when needed: an empty needle calls neither, and a
        // hit in the name skips the description.
        bool matches = needle.isEmpty() || name(entry).toLower().contains(needle);
        if (!matches) {
            const std::optional<QString> text = description(entry);
            matches = text && text->toLower().contains(needle);
        }
        if (!matches) {
            matches = std::any_of(entry.tags.begin(), entry.tags.end(),
                [&needle](const QString& tag) { return tag.contains(needle); });
        }
        if (matches)
            out.push_back(entry);
    }
    return out;
}

QStringList rankFacets(const std::vector<DefaultEntry>& entries)
{
    const QStringList& vocabulary = facetVocabulary();
    std::map<QString, int> counts;
    for (const DefaultEntry& entry : entries) {
        for (const QString& tag : entry.tags) {
            if (vocabulary.contains(tag))
                ++counts[tag];
        }
    }
    QStringList ranked;
    for (const auto& [tag, count] : counts)
        ranked.append(tag);
    // Keys of counts fill ranked, so counts[a] inserts nothing here. With read 6, pass 4 and club
    // 4 the order is read, club, pass, since club stands before pass in the vocabulary.
    std::sort(ranked.begin(), ranked.end(), [&](const QString& a, const QString& b) {
        if (counts[a] != counts[b])
            return counts[a] > counts[b];
        return vocabulary.indexOf(a) < vocabulary.indexOf(b);
    });
    return ranked.mid(0, 8);
}

} // namespace velmora
