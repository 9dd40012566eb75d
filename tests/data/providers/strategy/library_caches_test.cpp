/*
 * Checks how the library's cached lists of plays, templates and folders are loaded from storage
 * and then kept current by sync events. A table test calls the event function directly; the others
 * run the providers over the document fixture's storage, store plays, emit events on the
 * container's stream and read the lists back. A cache lives only while something listens to it, so
 * tests that depend on entries held in memory keep a listener of their own. The clean-up of
 * scanned plays is remembered per process, and the fixture resets it for each test.
 */
#include "document_test_support.h"

#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_group_repository.h"

namespace velmora::testing {
namespace {

// Derives the metadata from a whole play, so the fields are the ones fromStrategy would give a
// stored play and not a hand-made subset.
StrategyMetadata entry(const char* id, const char* name = "Entry")
{
    return StrategyMetadata::fromStrategy(
        play(QString::fromLatin1(id), QString::fromLatin1(name), at("2024-01-01")));
}

// Keeps the order of the list, so comparing the result checks positions as well as membership.
QStringList idsOf(const MetadataList& list)
{
    QStringList ids;
    for (const StrategyMetadata& e : list)
        ids << e.id();
    return ids;
}

// The cases share one starting list, a and b, seen in the role "coach". An event that changes
// nothing must give no list at all, not an equal copy, so a caller can tell that there is nothing
// to publish.
TEST(ApplySyncEvent, EventTable)
{
    const MetadataList list { entry("a"), entry("b") };
    const SyncItemEvent added { SyncItemEventType::added, SyncEntityType::strategy,
        QStringLiteral("b"), entry("b", "New name") };
    struct Case {
        const char* name;
        SyncItemEvent event;
        std::optional<QStringList> ids; // none: no change
        // Compared only when the resulting list holds b. The cases without a change leave it
        // empty, and the loop moves on before reading it.
        const char* nameOfB;
    };
    SyncItemEvent appended = added;
    appended.id = QStringLiteral("c");
    appended.metadata = entry("c");
    SyncItemEvent noMetadata = added;
    noMetadata.metadata.reset();
    SyncItemEvent otherRole = added;
    // The call below passes "coach", so an event marked "player" must be ignored although its id
    // and metadata would otherwise replace b. The other events set no role and do apply.
    otherRole.userRole = QStringLiteral("player");
    const SyncItemEvent deleted { SyncItemEventType::deleted, SyncEntityType::strategy,
        QStringLiteral("a"), std::nullopt };
    SyncItemEvent deletedUnknown = deleted;
    deletedUnknown.id = QStringLiteral("zz");
    const Case cases[] = {
        { "added, listed: replaced in place", added, QStringList { "a", "b" }, "New name" },
        { "added, new: appended", appended, QStringList { "a", "b", "c" }, "Entry" },
        { "added without metadata", noMetadata, std::nullopt, "" },
        { "other role's library", otherRole, std::nullopt, "" },
        { "deleted", deleted, QStringList { "b" }, "Entry" },
        { "deleted, not listed", deletedUnknown, std::nullopt, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto next = applySyncEvent(list, c.event, QStringLiteral("coach"));
        // Fatal on a mismatch, because the lines after it dereference both optionals once next is
        // known to be set.
        ASSERT_EQ(next.has_value(), c.ids.has_value());
        if (!next)
            continue;
        EXPECT_EQ(idsOf(*next), *c.ids);
        for (const StrategyMetadata& e : *next) {
            if (e.id() == QStringLiteral("b")) {
                EXPECT_EQ(e.name(), QString::fromLatin1(c.nameOfB));
            }
        }
    }
}

class LibraryCachesTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Without this, an earlier test in the same process could have used up the single clean-up
        // pass, and the scanned play would stay in the list. It has to happen before a cache is
        // built.
        StrategiesMetadataCache::resetQrCleanupForTesting();
        start();
    }
    void put(const Strategy& s) { await(repository()->strategies().createStrategy(s)); }
    void emit(const SyncItemEvent& event) { container().read(syncItemEventsProvider)->add(event); }
    // Waits for an auto-disposed holder's value while watching it, so that it lives through
    // its load.
    template<typename P> auto watchedValueOf(const P& provider)
    {
        // Released when the function returns. Unless the test holds a listener too, the provider
        // may then be disposed, and the next call may load the list again.
        const auto keep = container().listen(provider, [](const auto&, const auto&) {});
        return valueOf(provider);
    }
    MetadataList plays() { return watchedValueOf(strategiesMetadataCacheProvider); }
};

TEST_F(LibraryCachesTest, EventsWhileLoadingAreAppliedAfterTheLoad)
{
    put(play(QStringLiteral("strategy_a"), QStringLiteral("A"), at("2024-01-01")));
    auto keep
        = container().listen(strategiesMetadataCacheProvider, [](const auto&, const auto&) {});
    // Makes sure that the events below really arrive during the load; with a finished load the
    // test would take the other path and prove nothing about waiting events.
    ASSERT_TRUE(container().read(strategiesMetadataCacheProvider).isLoading());
    SyncItemEvent synced { SyncItemEventType::added, SyncEntityType::strategy,
        QStringLiteral("strategy_s"), entry("strategy_s", "Synced") };
    emit(synced);
    SyncItemEvent templ = synced;
    // Its metadata is still that of a valid entry, so the entity type is what has to keep it out
    // of the list.
    templ.entityType = SyncEntityType::templateItem;
    templ.id = QStringLiteral("template_t");
    emit(templ); // not this cache's kind
    EXPECT_EQ(idsOf(plays()), (QStringList { "strategy_a", "strategy_s" }));

    // Once loaded, events change the held list at once.
    emit({ SyncItemEventType::deleted, SyncEntityType::strategy, QStringLiteral("strategy_a"),
        std::nullopt });
    EXPECT_EQ(idsOf(container().read(strategiesMetadataCacheProvider).value().value()),
        (QStringList { "strategy_s" }));

    // strategy_s came from an event and was never put in storage, so the new group id can only
    // come from a change to the held list.
    container()
        .notifier(strategiesMetadataCacheProvider)
        ->moveToGroup(QStringLiteral("strategy_s"), QStringLiteral("folder_1"));
    EXPECT_EQ(container().read(strategiesMetadataCacheProvider).value()->at(0).groupId(),
        QStringLiteral("folder_1"));
    // An empty group id here means "take it out of its folder", not "leave the folder as it is".
    container()
        .notifier(strategiesMetadataCacheProvider)
        ->moveToGroup(QStringLiteral("strategy_s"), std::nullopt);
    EXPECT_FALSE(container().read(strategiesMetadataCacheProvider).value()->at(0).groupId());
}

TEST_F(LibraryCachesTest, ScannedPlaysGoToTheTrashOncePerProcess)
{
    put(play(QStringLiteral("strategy_a"), QStringLiteral("A"), at("2024-01-01")));
    put(play(QStringLiteral("qr_1"), QStringLiteral("Scanned"), at("2024-01-02")));
    EXPECT_EQ(idsOf(plays()), (QStringList { "strategy_a" }));
    const auto trashed = await(repository()->strategies().getTrashedStrategies());
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(trashed[0].id(), QStringLiteral("qr_1"));

    // A later build in the same process leaves new scans alone.
    put(play(QStringLiteral("qr_2"), QStringLiteral("Scanned"), at("2024-01-03")));
    // The clean-up pass was used up by the first build, so qr_2 remains listed although qr_1,
    // stored the same way, was moved to the trash.
    container().notifier(syncRevisionProvider)->setState(1);
    const QStringList later = idsOf(plays());
    EXPECT_TRUE(later.contains(QStringLiteral("qr_2")));
}

TEST_F(LibraryCachesTest, TemplatesFoldersAndDerivedValues)
{
    Strategy imported = play(QStringLiteral("strategy_c"), QStringLiteral("C"), at("2024-01-01"));
    // The post id lies in the play's own metadata map, from which the set of saved posts is
    // gathered; no separate record of saved posts is written here.
    imported = imported.copyWith(
        { .metadata = JsonMap(parseJson(R"({"community_post_id": "post_7"})")) });
    put(imported);
    put(play(QStringLiteral("template_1"), QStringLiteral("T"), at("2024-01-01")));
    EXPECT_EQ(
        idsOf(watchedValueOf(templatesMetadataCacheProvider)), (QStringList { "template_1" }));
    EXPECT_EQ(watchedValueOf(savedCommunityPostsProvider), (std::set<QString> { "post_7" }));
    // No folder was created, so both folder caches must finish loading with an empty result and
    // not stay pending or fail.
    EXPECT_TRUE(watchedValueOf(strategyGroupsCacheProvider).empty());
    EXPECT_TRUE(watchedValueOf(templateGroupsCacheProvider).empty());
    EXPECT_EQ(
        valueOf(strategyThumbnailCacheProvider({ QStringLiteral("strategy_c"), 1 })), std::nullopt)
        << "no thumbnail service";
}

// The number counts plays and not distinct videos: the copies made below all carry the video id
// "abc" and still count one by one.
TEST_F(LibraryCachesTest, OnlyLivePlaysCountAsHavingALinkedVideo)
{
    const Strategy withVideo
        = play(QStringLiteral("strategy_v"), QStringLiteral("V"), at("2024-01-01"))
              .copyWith({ .videoReference = VideoReference({ .url = QStringLiteral("https://v/1"),
                              .videoId = QStringLiteral("abc") }) });
    put(withVideo);
    put(withVideo.copyWith({ .id = QStringLiteral("strategy_w") }));
    put(play(QStringLiteral("strategy_plain"), QStringLiteral("P"), at("2024-01-01")));
    // Holds the cache for the whole test. The entries that arrive by event exist only in its
    // memory, and a fresh load from storage would lose them.
    auto keep
        = container().listen(strategiesMetadataCacheProvider, [](const auto&, const auto&) {});
    ASSERT_EQ(plays().size(), 3u);

    // Entries the sync engine hands over: one trashed, one a template's, one live.
    const StrategyMetadata entryWithVideo = StrategyMetadata::fromStrategy(withVideo);
    const auto arrive = [&](const char* id, std::optional<DateTime> deletedAt) {
        StrategyMetadata entry = entryWithVideo.copyWith({ .id = QString::fromLatin1(id) });
        if (deletedAt)
            entry = entry.copyWith({ .deletedAt = *deletedAt });
        emit(
            { SyncItemEventType::added, SyncEntityType::strategy, QString::fromLatin1(id), entry });
    };
    arrive("strategy_trashed", at("2024-02-01"));
    // Sent with the strategy entity type, so the list accepts it; only its id shows that it
    // belongs to a template, and the count has to leave it out by that.
    arrive("template_t", std::nullopt);
    arrive("strategy_x", std::nullopt);
    // Three stored plays and three arrivals make six. Of these strategy_v, strategy_w and
    // strategy_x count; strategy_plain has no video, strategy_trashed has a deletion date and
    // template_t is a template's.
    ASSERT_EQ(plays().size(), 6u);
    EXPECT_EQ(watchedValueOf(linkedVideoCountProvider), 3);
}

} // namespace
} // namespace velmora::testing
