/*
 * Tests the data side of the browser: filtering and sorting, clearing folders that no longer
 * exist, the selection, and the choices kept in storage. The first three work on plain values:
 * lists are built from short rows and most results are compared as one string of ids. The stored
 * choices need a provider container, and all but one of their tests call startUp before they touch
 * storage. Setting a choice only queues the write, so the tests drain the microtasks before they
 * read it back.
 */
#include "activities/core/activity_registry.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/browser_filter.h"
#include "presentation/widgets/browser/browser_selection.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/provider_test_support.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using Resolution = BrowserItemResolution;

// Minutes after a fixed start, so a larger number is a later time. The widening to 64 bits comes
// before the product, which would overflow a 32-bit int from n = 35,792 on.
DateTime minute(int n)
{
    return DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + int64_t(n) * 60'000);
}

// One item in short form; trailing fields can be left out. A null name decides more than the name:
// it makes the item pending and drops its activity.
struct Row {
    const char* id;
    const char* name; // null: unresolved (pending)
    const char* activity = "soccer";
    int modified = 0;
    int created = 0;
    const char* folder = nullptr;
};

// The two times and the folder are kept for an unresolved row too, so such items can still be
// sorted by date and lose a missing folder. The texts are read as UTF-8 for names such as Élan.
BrowserItem browserItem(const Row& row)
{
    BrowserItem::Fields f;
    f.id = QString::fromUtf8(row.id);
    if (row.name)
        f.name = QString::fromUtf8(row.name);
    f.activityId = row.name ? QString::fromUtf8(row.activity) : QString();
    if (row.folder)
        f.folderId = QString::fromUtf8(row.folder);
    f.modifiedAt = minute(row.modified);
    f.createdAt = minute(row.created);
    f.resolution = row.name ? Resolution::resolved : Resolution::pending;
    return BrowserItem(std::move(f));
}

BrowserItemList list(std::initializer_list<Row> rows)
{
    std::vector<BrowserItem> items;
    for (const Row& row : rows)
        items.push_back(browserItem(row));
    return BrowserItemList(std::move(items));
}

QString ids(const BrowserItemList& items)
{
    QStringList out;
    for (const BrowserItem& i : items)
        out.append(i.id());
    return out.join(QLatin1Char(' '));
}

// Ids go in as listed, and the order shows when the set is written to storage: tennis, rugby is
// stored in that order.
BrowserIdSet set(std::initializer_list<const char*> ids)
{
    BrowserIdSet out;
    for (const char* id : ids)
        out.insert(QString::fromUtf8(id));
    return out;
}

TEST(BrowserFilterSort, FiltersAndOrders)
{
    const BrowserItemList library = list({
        { "a", "Bravo", "soccer", 5, 1 },
        { "b", "alpha", "rugby", 3, 4 },
        { "c", nullptr, "", 1, 9 },
        { "d", "Charlie Kick", "soccer", 9, 2 },
        { "e", nullptr, "", 7, 0 },
        { "f", "ALPHA", "tennis", 3, 4 },
        { "g", "Élan", "soccer", 2, 3 },
    });
    struct Case {
        const char* what;
        // An empty set of activities filters nothing, as an empty query does.
        BrowserIdSet activities;
        const char* query;
        BrowserSortOption sort;
        const char* expected;
    };
    // By modified time the values are d 9, e 7, a 5, b 3, f 3, g 2, c 1; b and f tie and keep
    // their library order. By name, alpha and ALPHA are equal and É comes after the plain letters.
    // The unresolved e and c have no name to compare, so they follow by modified time, e with 7
    // before c with 1, and neither query nor activity removes them.
    const Case cases[] = {
        { "newest modified first; ties keep their order", {}, "", BrowserSortOption::dateModified,
            "d e a b f g c" },
        { "newest created first", {}, "", BrowserSortOption::dateCreated, "c b f g d a e" },
        { "by name ignoring case, unresolved last newest first, equal names keep order", {}, "",
            BrowserSortOption::name, "b f a d g e c" },
        { "a query of spaces is no query", {}, "   ", BrowserSortOption::name, "b f a d g e c" },
        { "trimmed, lower-cased substring; unresolved stay", {}, "  ALP ", BrowserSortOption::name,
            "b f e c" },
        { "a substring inside a word", {}, "kick", BrowserSortOption::dateModified, "d e c" },
        { "no accent folding", {}, "elan", BrowserSortOption::name, "e c" },
        { "lower-casing reaches accented letters", {}, "élan", BrowserSortOption::name, "g e c" },
        { "activities filter resolved items only", set({ "soccer", "tennis" }), "",
            BrowserSortOption::dateModified, "d e a f g c" },
        { "query and activities together", set({ "rugby" }), "a", BrowserSortOption::name,
            "b e c" },
        { "an activity nobody has leaves the unresolved", set({ "theater" }), "",
            BrowserSortOption::dateModified, "e c" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(browserFilterSort(library, c.activities, QString::fromUtf8(c.query), c.sort)),
            QString::fromLatin1(c.expected));
    }
}

TEST(BrowserFilterSort, EqualItemsKeepTheirOrderInALongList)
{
    // Enough equal keys that an unstable sort would shuffle them.
    std::vector<BrowserItem> built;
    QStringList expected;
    // Modified times are i % 3, so the order by date is 2, 5, 8 and so on, then 1, 4, 7, then 0,
    // 3, 6. By name, same and SAME are all equal, and the input order must stand although the
    // times differ: for named items the date breaks no tie.
    for (int i = 0; i < 300; ++i) {
        // The row holds only a pointer, so this buffer must outlive the call that copies it into
        // the item.
        const QByteArray id = QByteArray::number(i);
        built.push_back(
            browserItem({ id.constData(), i % 2 ? "same" : "SAME", "soccer", i % 3, 0 }));
    }
    const BrowserItemList items(std::move(built));
    for (int group = 2; group >= 0; --group)
        for (int i = 0; i < 300; ++i)
            if (i % 3 == group)
                expected.append(QString::number(i));
    EXPECT_EQ(ids(browserFilterSort(items, {}, {}, BrowserSortOption::dateModified)),
        expected.join(QLatin1Char(' ')));
    QStringList inOrder;
    for (int i = 0; i < 300; ++i)
        inOrder.append(QString::number(i));
    EXPECT_EQ(ids(browserFilterSort(items, {}, {}, BrowserSortOption::name)),
        inOrder.join(QLatin1Char(' ')));
}

TEST(BrowserReconcileFolders, ClearsOnlyDanglingReferences)
{
    const std::vector<BrowserFolder> folders = { { .id = "f1", .name = "One" },
        { .id = "f2", .name = "Two", .parentId = QStringLiteral("f1") } };

    const BrowserItemList intact = list(
        { { "a", "A", "soccer", 0, 0, "f1" }, { "b", "B" }, { "c", "C", "soccer", 0, 0, "f2" } });
    // The comparison is by identity, not by equal content: with nothing to clear, the input itself
    // comes back. Folder f2 counts as present although it is nested in f1.
    EXPECT_TRUE(browserReconcileFolders(intact, folders).isSameAs(intact)) << "the very same list";
    const BrowserItemList sorted = browserFilterSort(intact, {}, {}, BrowserSortOption::name);
    EXPECT_TRUE(browserReconcileFolders(sorted, folders).isSameAs(sorted));

    const BrowserItemList stale = list({ { "a", "A", "soccer", 0, 0, "f1" },
        { "b", "B", "soccer", 0, 0, "gone" }, { "c", nullptr, "", 0, 0, "gone" } });
    const BrowserItemList reconciled = browserReconcileFolders(stale, folders);
    ASSERT_FALSE(reconciled.isSameAs(stale));
    ASSERT_EQ(ids(reconciled), QStringLiteral("a b c"));
    EXPECT_TRUE(reconciled[0].isSameAs(stale[0])) << "untouched items are not copied";
    // Both lose the folder and nothing else checked here, the pending c just as the named b.
    for (std::size_t at : { 1, 2 }) {
        const BrowserItem& moved = reconciled[at];
        EXPECT_FALSE(moved.folderId());
        EXPECT_FALSE(moved.hasFolder());
        EXPECT_EQ(moved.name(), stale[at].name());
        EXPECT_EQ(moved.modifiedAt(), stale[at].modifiedAt());
        EXPECT_EQ(moved.resolution(), stale[at].resolution());
    }
    EXPECT_EQ(stale[1].folderId(), QStringLiteral("gone")) << "the input is not changed";
    EXPECT_EQ(ids(browserReconcileFolders(stale, {})), QStringLiteral("a b c"));
    // Reconciled items go through a later filter and reconcile as the root items they are.
    const BrowserItemList again = browserFilterSort(reconciled, {}, {}, BrowserSortOption::name);
    EXPECT_EQ(ids(again), QStringLiteral("a b c"));
    EXPECT_FALSE(again[1].folderId());
    EXPECT_TRUE(browserReconcileFolders(again, folders).isSameAs(again));
}

// Folder ids are compared exactly (case included), each item on its own however many share a
// folder, and wherever a sort or filter has put it.
TEST(BrowserReconcileFolders, ClearsEveryItemOfAMissingFolderWhereverItStands)
{
    const std::vector<BrowserFolder> folders = { { .id = "f1", .name = "One" } };
    // Item b points to F1, which is not f1, so it is cleared along with c, e and g of the missing
    // folder, while a and d stay. Item f never had a folder.
    const BrowserItemList items = list({ { "a", "A", "soccer", 5, 0, "f1" },
        { "b", "B", "soccer", 9, 0, "F1" }, { "c", "C", "soccer", 1, 0, "gone" },
        { "d", "D", "rugby", 7, 0, "f1" }, { "e", "E", "soccer", 3, 0, "gone" },
        { "f", "F", "soccer", 8, 0, nullptr }, { "g", nullptr, "", 6, 0, "gone" } });
    struct Case {
        const char* label;
        BrowserItemList input;
        const char* order;
        const char* cleared; // the ids whose folder is gone after the reconcile
    };
    BrowserIdSet soccer;
    soccer.insert(QStringLiteral("soccer"));
    const Case cases[] = {
        { "stored order", items, "a b c d e f g", "b c e g" },
        { "newest first", browserFilterSort(items, {}, {}, BrowserSortOption::dateModified),
            "b f d g a e c", "b c e g" },
        { "filtered", browserFilterSort(items, soccer, {}, BrowserSortOption::name), "a b c e f g",
            "b c e g" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const BrowserItemList reconciled = browserReconcileFolders(c.input, folders);
        ASSERT_EQ(ids(reconciled), QString::fromUtf8(c.order));
        QStringList cleared;
        for (const BrowserItem& item : reconciled) {
            // This one has no folder from the start, so it is kept out of the list of cleared ids.
            if (item.id() == QStringLiteral("f")) {
                EXPECT_FALSE(item.hasFolder());
            } else if (!item.hasFolder()) {
                cleared.append(item.id());
            } else {
                EXPECT_EQ(item.folderId(), QStringLiteral("f1")) << item.id().toStdString();
            }
        }
        // The ids were gathered in the order of the list, which differs from case to case; sorted,
        // they compare with one fixed text.
        cleared.sort();
        EXPECT_EQ(cleared.join(QLatin1Char(' ')), QString::fromUtf8(c.cleared));
    }
    // Every folder there: the very same list, sorted or not.
    const std::vector<BrowserFolder> all = { { .id = "f1" }, { .id = "F1" }, { .id = "gone" } };
    EXPECT_TRUE(browserReconcileFolders(items, all).isSameAs(items));
    EXPECT_TRUE(browserReconcileFolders(cases[1].input, all).isSameAs(cases[1].input));
}

// Toggling returns a new selection and leaves the old one as it was, which lets one value serve
// several expectations below. The order of selecting is kept: c, a, b without a is c, b, and a
// selected again comes last.
TEST(BrowserSelection, BatchesAndCarriedItems)
{
    const BrowserSelection none;
    EXPECT_FALSE(none.isActive());
    EXPECT_EQ(none.batchFor("a").elements(), std::vector<QString> { "a" });
    EXPECT_FALSE(none.isCarriedBy("a", QStringLiteral("a")));

    const BrowserSelection selected = none.toggle("c").toggle("a").toggle("b");
    EXPECT_EQ(selected.length(), 3);
    EXPECT_EQ(selected.batchFor("a").elements(), (std::vector<QString> { "c", "a", "b" }))
        << "the whole selection in the order it was made";
    EXPECT_EQ(selected.batchFor("d").elements(), std::vector<QString> { "d" })
        << "an unselected item goes alone";
    EXPECT_EQ(selected.toggle("a").batchFor("c").elements(), (std::vector<QString> { "c", "b" }));
    EXPECT_EQ(selected.toggle("a").toggle("a").batchFor("c").elements(),
        (std::vector<QString> { "c", "b", "a" }))
        << "selected again goes to the end";
    EXPECT_EQ(selected.toggle("a").toggle("b").toggle("c"), BrowserSelection());
    EXPECT_TRUE(selected.contains("b"));
    EXPECT_FALSE(none.contains("b")) << "values are not changed by toggling";

    // An item is carried when it and the dragged one are both selected and are not the same; the
    // dragged item itself does not count as carried.
    struct Carried {
        const char* item;
        std::optional<QString> dragged;
        bool expected;
    };
    const BrowserSelection two = none.toggle("a").toggle("b");
    const Carried cases[] = {
        { "b", QStringLiteral("a"), true }, { "a", QStringLiteral("a"), false }, // itself
        { "c", QStringLiteral("a"), false }, // not selected
        { "a", QStringLiteral("c"), false }, // the dragged one is not selected
        { "a", std::nullopt, false }, // no drag
    };
    for (const Carried& c : cases)
        EXPECT_EQ(two.isCarriedBy(c.item, c.dragged), c.expected)
            << c.item << " by " << c.dragged.value_or("-").toStdString();
}

TEST(BrowserChoices, StoredNames)
{
    struct Case {
        std::optional<QString> stored;
        BrowserSortOption sort;
        BrowserViewMode view;
    };
    // Each text is given to both readers, so name yields a sort option and, being no view, the
    // default grid. Names match by exact case, and an absent, empty or unknown one gives the
    // default: dateModified and grid.
    const Case cases[] = {
        { std::nullopt, BrowserSortOption::dateModified, BrowserViewMode::grid },
        { "name", BrowserSortOption::name, BrowserViewMode::grid },
        { "dateCreated", BrowserSortOption::dateCreated, BrowserViewMode::grid },
        { "dateModified", BrowserSortOption::dateModified, BrowserViewMode::grid },
        { "list", BrowserSortOption::dateModified, BrowserViewMode::list },
        { "List", BrowserSortOption::dateModified, BrowserViewMode::grid },
        { "Name", BrowserSortOption::dateModified, BrowserViewMode::grid },
        { "", BrowserSortOption::dateModified, BrowserViewMode::grid },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<absent>").toStdString());
        EXPECT_EQ(browserSortOptionFromName(c.stored), c.sort);
        EXPECT_EQ(browserViewModeFromName(c.stored), c.view);
    }
    // Writing and reading have to agree on the names; a mismatch would turn a stored choice into
    // the default without an error.
    for (auto option : { BrowserSortOption::name, BrowserSortOption::dateModified,
             BrowserSortOption::dateCreated })
        EXPECT_EQ(browserSortOptionFromName(browserSortOptionName(option)), option);
}

class StoredBrowserChoices : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        // Other suites of this executable may have registered the sports already.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    // Looked up on each call, since a test may drop its container and start another, which would
    // leave a kept reference stale.
    BoxMetadataRepository& metadata() { return valueOf(storageRepositoryProvider)->metadata(); }
    void store(const char* key, const char* value)
    {
        await(metadata().setValue(QString::fromLatin1(key), QString::fromUtf8(value)));
    }
    std::optional<QString> stored(const char* key)
    {
        return await(metadata().getValue<QString>(QString::fromLatin1(key)));
    }
    std::shared_ptr<StrategyBrowserActivityFilter> filter()
    {
        return container().notifier(strategyBrowserActivityFilterProvider);
    }
};

TEST_F(StoredBrowserChoices, ActivityFilterReadsEachStoredForm)
{
    struct Case {
        const char* stored; // null: absent
        const char* chosenActivity; // null: none chosen
        BrowserIdSet expected;
    };
    // A stored filter, even one that is empty or cannot be parsed, keeps the chosen activity out
    // of it: [] gives the empty set and not rugby. A bare name counts as a set of one. Only an
    // absent filter falls back to the chosen activity, and with none chosen it is empty.
    const Case cases[] = {
        { "__ALL__", "rugby", {} },
        { "[]", "rugby", {} },
        { "[\"soccer\", ", "rugby", {} },
        { "soccer", "rugby", set({ "soccer" }) },
        { "[\"tennis\",\"soccer\"]", nullptr, set({ "tennis", "soccer" }) },
        { nullptr, "rugby", set({ "rugby" }) },
        { nullptr, nullptr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "<absent>");
        // The filter loads once in its life, so each case needs a new container.
        startUp();
        // Each case sets or removes both keys, so that a value from the case before cannot decide
        // the result.
        if (c.stored)
            store(activity_preference_keys::strategyBrowserActivityFilter, c.stored);
        else
            await(metadata().removeValue(
                QString::fromLatin1(activity_preference_keys::strategyBrowserActivityFilter)));
        if (c.chosenActivity)
            store(activity_preference_keys::selectedActivity, c.chosenActivity);
        else
            await(metadata().removeValue(
                QString::fromLatin1(activity_preference_keys::selectedActivity)));
        await(filter()->initialize());
        EXPECT_EQ(filter()->state(), c.expected);
        dropContainer();
    }
}

TEST_F(StoredBrowserChoices, FilterLoadsOnceAndStoresAsAList)
{
    startUp();
    store(activity_preference_keys::strategyBrowserActivityFilter, "soccer");
    await(filter()->initialize());
    filter()->setFilter(set({ "tennis", "rugby" }));
    EXPECT_EQ(filter()->state(), set({ "tennis", "rugby" })) << "published before the write";
    // The call returns before the write; draining runs it, and only then is the text in storage.
    drainMicrotasks();
    EXPECT_EQ(stored(activity_preference_keys::strategyBrowserActivityFilter),
        QStringLiteral("[\"tennis\",\"rugby\"]"));
    await(filter()->initialize());
    EXPECT_EQ(filter()->state(), set({ "tennis", "rugby" })) << "a second initialize loads nothing";

    // The empty filter is stored as [] instead of being removed: an absent key would bring back
    // the chosen activity at the next load.
    filter()->setFilter({});
    drainMicrotasks();
    EXPECT_EQ(
        stored(activity_preference_keys::strategyBrowserActivityFilter), QStringLiteral("[]"));
}

TEST_F(StoredBrowserChoices, UnopenedStorageIsNeitherShownNorFatal)
{
    // Application initialisation never completes: every read and write fails inside.
    filter()->setFilter(set({ "tennis" }));
    // The filter was set before this load began, so the failed load has to leave it alone.
    const Task<void> load = filter()->initialize();
    scheduler().advance(std::chrono::seconds(1));
    drainMicrotasks();
    EXPECT_EQ(filter()->state(), set({ "tennis" }));
    // No expectation follows this write: the test passes if its failure stays inside.
    storeBrowserSortOption(container(), BrowserSortOption::name);
    drainMicrotasks();
}

TEST_F(StoredBrowserChoices, SortAndViewRoundTrip)
{
    startUp();
    EXPECT_EQ(await(loadBrowserSortOption(container())), BrowserSortOption::dateModified);
    EXPECT_EQ(await(loadBrowserViewMode(container())), BrowserViewMode::grid);
    // A name that no sort option has reads as the default, just as an absent one did above.
    store(browser_choice_keys::sortOption, "size");
    EXPECT_EQ(await(loadBrowserSortOption(container())), BrowserSortOption::dateModified);
    storeBrowserSortOption(container(), BrowserSortOption::name);
    storeBrowserViewMode(container(), BrowserViewMode::list);
    // Both writes are still queued; once drained, they can be read as raw text and then through
    // the loaders.
    drainMicrotasks();
    EXPECT_EQ(stored(browser_choice_keys::sortOption), QStringLiteral("name"));
    EXPECT_EQ(stored(browser_choice_keys::viewMode), QStringLiteral("list"));
    EXPECT_EQ(await(loadBrowserSortOption(container())), BrowserSortOption::name);
    EXPECT_EQ(await(loadBrowserViewMode(container())), BrowserViewMode::list);
}

} // namespace
} // namespace velmora::testing
