#include "domain/services/defaults/library_filter.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

DefaultEntry entry(
    const char* id, DefaultEntryKind kind, QStringList tags, const char* description = nullptr)
{
    return { .id = QString::fromLatin1(id),
        .descriptionKey
        = description ? std::optional<QString>(QString::fromLatin1(description)) : std::nullopt,
        .kind = kind,
        .tags = std::move(tags) };
}

// Names and descriptions stand in for the texts: the id and the description key itself.
std::vector<DefaultEntry> run(const std::vector<DefaultEntry>& entries, const LibraryFilter& filter)
{
    return filterLibrary(
        entries, filter, [](const DefaultEntry& e) { return e.descriptionKey; },
        [](const DefaultEntry& e) { return e.id; });
}

QStringList entryIds(const std::vector<DefaultEntry>& entries)
{
    QStringList out;
    for (const DefaultEntry& e : entries)
        out.append(e.id);
    return out;
}

TEST(LibraryFilter, EmptinessEqualityAndHashIgnoreFacetOrder)
{
    EXPECT_TRUE(LibraryFilter().isEmpty());
    EXPECT_TRUE(LibraryFilter().withSearch(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(LibraryFilter().withSearch(QStringLiteral("  Ruck ")).search(), "  Ruck ");
    EXPECT_FALSE(LibraryFilter().withKind(DefaultEntryKind::rule).isEmpty());
    EXPECT_FALSE(LibraryFilter().toggling(QStringLiteral("pass")).isEmpty());
    const LibraryFilter twice
        = LibraryFilter().toggling(QStringLiteral("pass")).toggling(QStringLiteral("pass"));
    EXPECT_EQ(twice, LibraryFilter());
    const LibraryFilter ab
        = LibraryFilter().toggling(QStringLiteral("a")).toggling(QStringLiteral("b"));
    const LibraryFilter ba
        = LibraryFilter().toggling(QStringLiteral("b")).toggling(QStringLiteral("a"));
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(ab.hash(), ba.hash());
    EXPECT_EQ(ab.facets(), (QStringList { "a", "b" }));
    EXPECT_EQ(ab.toggling(QStringLiteral("a")).facets(), QStringList { "b" });
    EXPECT_TRUE(ab.withoutFacets().facets().isEmpty());
    EXPECT_NE(ab, ab.withKind(DefaultEntryKind::play));
}

TEST(LibraryFilter, KindFacetsAndSearchNarrowInInputOrder)
{
    const std::vector<DefaultEntry> entries {
        entry("Ruck Defence", DefaultEntryKind::drill, { "defence", "pass" }),
        entry("basics", DefaultEntryKind::play, { "attack" }),
        entry("law1", DefaultEntryKind::rule, { "pass", "attack" }, "A ruck is formed"),
        entry("capital", DefaultEntryKind::play, { "Attack" }),
    };
    const struct {
        LibraryFilter filter;
        QStringList expected;
    } cases[] = {
        { LibraryFilter(), { "Ruck Defence", "basics", "law1", "capital" } },
        { LibraryFilter().withKind(DefaultEntryKind::play), { "basics", "capital" } },
        { LibraryFilter().toggling(QStringLiteral("pass")).toggling(QStringLiteral("attack")),
            { "law1" } },
        { LibraryFilter().withSearch(QStringLiteral("  RUCK ")), { "Ruck Defence", "law1" } },
        { LibraryFilter().withSearch(QStringLiteral("attack")), { "basics", "law1" } },
        { LibraryFilter().withSearch(QStringLiteral("Attack")), { "basics", "law1" } },
        { LibraryFilter().withKind(DefaultEntryKind::drill).withSearch(QStringLiteral("law")), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryIds(run(entries, c.filter)), c.expected) << qPrintable(c.filter.search());
}

TEST(LibraryFilter, RankFacetsCountsVocabularyTagsAndBreaksTiesByVocabulary)
{
    EXPECT_TRUE(rankFacets({}).isEmpty());
    EXPECT_TRUE(
        rankFacets({ entry("a", DefaultEntryKind::play, { "custom", "Attack" }) }).isEmpty());
    std::vector<DefaultEntry> tied;
    for (int i = 0; i < 3; ++i)
        tied.push_back(entry("e", DefaultEntryKind::play, { "attack", "club", "weird" }));
    tied.push_back(entry("f", DefaultEntryKind::play, { "pass", "pass" }));
    EXPECT_EQ(rankFacets(tied), (QStringList { "club", "attack", "pass" }));
    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine.append(facetVocabulary()[i]);
    EXPECT_EQ(rankFacets({ entry("g", DefaultEntryKind::play, nine) }), nine.mid(0, 8));
}

} // namespace
} // namespace velmora
