/*
 * Checks the providers that turn the default content into a catalogue, facets, sport counts and
 * filtered entries. A fixed content service with five entries replaces the real one before the
 * container starts. The test changes the shared query step by step and reads the derived providers
 * after each change, so the order of the steps matters.
 */
#include "data/providers/provider_test_support.h"

#include "data/providers/activity_preference_provider.h"
#include "data/services/content/default_content_service.h"
#include "presentation/providers/library/library_providers.h"
#include "support/fixed_default_content.h"

namespace velmora::testing {
namespace {

// Two sports, one of them announced only.
class LibraryHolders : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        auto content = std::make_shared<FixedDefaultContent>();
        const auto add = [&](const char* id, const char* sport, DefaultEntryKind kind,
                             QStringList tags, bool placeholder = false) {
            content->add({ .id = QString::fromLatin1(id),
                             .activityId = QString::fromLatin1(sport),
                             .nameKey = QStringLiteral("defaults.none"),
                             .kind = kind,
                             .tags = std::move(tags),
                             .placeholder = placeholder },
                Strategy());
        };
        add("pass1", "soccer", DefaultEntryKind::drill, { "pass", "attack" });
        add("later", "soccer", DefaultEntryKind::drill, { "pass" }, true);
        add("law1", "soccer", DefaultEntryKind::rule, { "refereeing" });
        add("press", "soccer", DefaultEntryKind::play, { "defence", "pass" });
        add("soon", "tennis", DefaultEntryKind::play, {}, true);
        overrideWith(defaultContentServiceProvider.overrideWithValue(
            std::shared_ptr<DefaultContentService>(content)));
        startUp();
    }
    // The settled value, the holder kept watched for the rest of the test.
    template<typename P> auto watched(const P& provider)
    {
        // Held as shared_ptr<void>, so subscriptions fit one list whatever their type, and each is
        // still destroyed as its real type.
        m_kept.push_back(std::make_shared<decltype(container().listen(provider, [](auto&&...) {}))>(
            container().listen(provider, [](auto&&...) {})));
        return valueOf(provider);
    }
    std::vector<std::shared_ptr<void>> m_kept;
    QStringList ids(const std::vector<DefaultEntry>& entries)
    {
        QStringList out;
        for (const DefaultEntry& e : entries)
            out.append(e.id);
        return out;
    }
};

TEST_F(LibraryHolders, PlaceholdersStayOutOfTheCatalogueFacetsAndSportCounts)
{
    EXPECT_EQ(container().read(libraryActivityProvider), QStringLiteral("rugby"));
    // Keeps the query watched while its notifier is changed below.
    const auto query = container().listen(libraryQueryProvider, [](auto&&...) {});
    EXPECT_EQ(ids(watched(libraryCatalogueProvider(QStringLiteral("soccer")))),
        (QStringList { "pass1", "law1", "press" }));
    // Most used first, ties by alphabet: "pass" counts 2, from pass1 and press, and the other
    // three count 1. The placeholder "later" adds nothing.
    EXPECT_EQ(watched(libraryFacetsProvider(QStringLiteral("soccer"))),
        (QStringList { "pass", "attack", "defence", "refereeing" }));
    // The one tennis entry is a placeholder, so tennis gets no summary, and soccer counts 3 of its
    // 4 entries.
    EXPECT_EQ(watched(librarySportsProvider), (std::vector<SportSummary> { { "soccer", 3 } }));

    container().notifier(libraryQueryProvider)->setKind(DefaultEntryKind::drill);
    EXPECT_EQ(
        ids(watched(libraryEntriesProvider(QStringLiteral("soccer")))), QStringList { "pass1" });
    // The kind narrows the facets too. With pass1 alone left, both tags count 1 and the alphabet
    // puts "attack" first.
    EXPECT_EQ(watched(libraryFacetsProvider(QStringLiteral("soccer"))),
        (QStringList { "attack", "pass" }));
    // Without this the drill filter would stay and hide "press", which is a play.
    container().notifier(libraryQueryProvider)->clear();
    container().notifier(libraryQueryProvider)->toggleFacet(QStringLiteral("pass"));
    // The facet leaves pass1 and press; the search, trimmed and blind to case, then leaves press.
    container().notifier(libraryQueryProvider)->setSearch(QStringLiteral(" PRESS"));
    EXPECT_EQ(
        ids(watched(libraryEntriesProvider(QStringLiteral("soccer")))), QStringList { "press" });
    EXPECT_TRUE(watched(libraryEntriesProvider(QStringLiteral("tennis"))).empty());
}

} // namespace
} // namespace velmora::testing
