/*
 * Checks how an entry of the default content is opened and saved: the route strings, the analytics
 * events and the stored copies. The path functions are tested without a fixture, while the other
 * tests run on LibraryScreenTest with a plain page widget shown on the library's route.
 * LibraryOpen swaps the analytics sink for a recorder in SetUp and puts the former one back in
 * TearDown. The last test rebuilds the container over storage that was not opened, so it swaps the
 * sink by itself.
 */
#include "library_fixture.h"

#include "core/analytics/analytics_service.h"
#include "data/services/content/default_content_service.h"
#include "presentation/helpers/library_open.h"

#include "domain/analytics/analytics_events.h"
#include "presentation/routing/route_location.h"
#include "support/fixed_default_content.h"

namespace velmora::testing {
namespace {

DefaultEntry entryOf(const char* id, const char* activity)
{
    return { .id = QString::fromUtf8(id), .activityId = QString::fromUtf8(activity) };
}

TEST(LibraryOpenPaths, IdsGoIntoTheRoutesAsURIComponents)
{
    EXPECT_EQ(sandboxPath(entryOf("basicAttack", "rugby")),
        QStringLiteral("/strategy-editor?sandbox=true&defaultId=basicAttack&activityId=rugby"));
    EXPECT_EQ(libraryPath(QStringLiteral("soccer"), LibraryDoor::home),
        QStringLiteral("/help?tab=library&activity=soccer&from=home"));
    EXPECT_EQ(libraryPath(QStringLiteral("soccer"), LibraryDoor::playbook),
        QStringLiteral("/help?tab=library&activity=soccer&from=playbook"));
    // An unescaped ampersand would end the value: "a&b" would read back as activity "a" plus a
    // stray key "b". Parsing the built path again shows that the value survives whole.
    const auto odd
        = routing::RouteLocation::parse(libraryPath(QStringLiteral("a&b"), LibraryDoor::home));
    EXPECT_EQ(odd.queryValue(QStringLiteral("activity")), QStringLiteral("a&b"));
    EXPECT_EQ(odd.queryValue(QStringLiteral("from")), QStringLiteral("home"));
    // This id holds text that looks like a second activityId. Unescaped, it would cut defaultId
    // down to "x" and bring in an activityId "y" beside the real "z".
    const auto sandbox = routing::RouteLocation::parse(sandboxPath(entryOf("x&activityId=y", "z")));
    EXPECT_EQ(sandbox.queryValue(QStringLiteral("defaultId")), QStringLiteral("x&activityId=y"));
    EXPECT_EQ(sandbox.queryValue(QStringLiteral("activityId")), QStringLiteral("z"));
    EXPECT_EQ(libraryDoorFromName(QStringLiteral("home")), LibraryDoor::home);
    // Door names match by exact case, so "Home" gives no door at all.
    EXPECT_EQ(libraryDoorFromName(QStringLiteral("Home")), std::nullopt);
}

class LibraryOpen : public LibraryScreenTest {
protected:
    void SetUp() override
    {
        LibraryScreenTest::SetUp();
        // setAnalyticsSink() hands back the sink it replaces, which TearDown needs.
        previous
            = setAnalyticsSink([this](const AnalyticsEvent& event) { events.push_back(event); });
        page = new QWidget;
        show(page, QStringLiteral("/strategy-browser"), QStringLiteral("library"));
        settle();
    }
    void TearDown() override
    {
        // The recorder captures this fixture, so it has to go before the fixture does; a later
        // event would otherwise be written into a destroyed vector.
        setAnalyticsSink(previous);
        LibraryScreenTest::TearDown();
    }
    DefaultEntry shipped(const QString& id)
    {
        const auto service = container().read(defaultContentServiceProvider);
        // The id must name an entry of the manifest, because the result of find() is dereferenced.
        // The entry is returned by value, so it outlives the temporary manifest.
        return *await(service->loadManifest()).find(id);
    }
    QStringList eventNames() const
    {
        QStringList names;
        for (const AnalyticsEvent& e : events)
            names.append(e.name);
        return names;
    }
    std::vector<AnalyticsEvent> events;
    AnalyticsSink previous;
    // A QPointer turns null by itself when the widget is deleted.
    QPointer<QWidget> page;
};

TEST_F(LibraryOpen, OpeningRecordsTheSurfaceAndPushesTheSandbox)
{
    const DefaultEntry entry = shipped(QStringLiteral("rondo"));
    for (const LibrarySurface surface :
        { LibrarySurface::library, LibrarySurface::playbook, LibrarySurface::home }) {
        // Each round starts with an empty list, so events[0] and the count of one belong to this
        // surface alone.
        events.clear();
        // The task is kept and not awaited: it finishes when the sandbox is popped, and that pop
        // comes further down in this same loop.
        const Task<void> opened = openDefaultEntry(*router, entry, surface);
        settle();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].name, QStringLiteral("library_item_opened"));
        EXPECT_EQ(eventNames().count(QStringLiteral("library_item_opened")), 1);
        EXPECT_EQ((*events[0].properties)["surface"], librarySurfaceName(surface).toStdString());
        EXPECT_EQ((*events[0].properties)["kind"], "drill");
        // The catalogue allows kind, activity and surface only: any other key and the
        // service drops the event.
        EXPECT_FALSE(events[0].properties->contains("outcome"));
        EXPECT_TRUE(analytics::isWellFormed(events[0]));
        EXPECT_EQ(router->navigator()->currentLocation(), sandboxPath(entry));
        EXPECT_FALSE(opened.isReady()) << "until the sandbox closes";
        router->navigator()->pop();
        settle();
        EXPECT_TRUE(opened.isReady());
    }
    EXPECT_TRUE(await(plays().getAllStrategies()).empty()) << "nothing enters the library";
}

TEST_F(LibraryOpen, SavingTwiceStoresTwoCopiesAndOpensTheLater)
{
    const DefaultEntry entry = shipped(QStringLiteral("basicAttack"));
    await(saveDefaultEntry(*router, page, entry));
    settle();
    const QString first = router->navigator()->currentLocation();
    // The first save left the navigator on the editor, so a new page is put on the library's route
    // before the second save.
    show(page = new QWidget, QStringLiteral("/strategy-browser"), QStringLiteral("library"));
    await(saveDefaultEntry(*router, page, entry));
    settle();
    const std::vector<Strategy> all = await(plays().getAllStrategies());
    ASSERT_EQ(all.size(), 2u);
    for (const Strategy& play : all) {
        EXPECT_EQ(play.metadata().json()["sourceDefaultId"], "basicAttack");
        EXPECT_EQ(play.name(), QStringLiteral("Basic Attack"));
        EXPECT_EQ(play.activityId(), QStringLiteral("rugby"));
    }
    EXPECT_NE(all[0].id(), all[1].id());
    // Copies are listed in the order they were saved, each pair ending in the id of the stored
    // play, so back() is the later one.
    const auto copies = container().read(defaultContentServiceProvider)->copies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(router->navigator()->currentLocation(),
        QStringLiteral("/strategy-editor?id=") + copies.back().second);
    EXPECT_NE(first, router->navigator()->currentLocation());
    EXPECT_EQ(eventNames().count(QStringLiteral("strategy_created")), 2);
    for (const AnalyticsEvent& e : events) {
        if (e.name == QStringLiteral("strategy_created")) {
            EXPECT_EQ((*e.properties)["source"], "default");
        }
    }
}

class LibraryOpenClosed : public LibraryScreenTest { };

TEST_F(LibraryOpenClosed, UninitialisedStorageFailsBeforeWritingAndSendsNothing)
{
    // The role's storage that was never opened.
    class Unopened final : public RoleAwareStorageRepository {
    public:
        explicit Unopened(BoxOpener opener)
            : m_opener(std::move(opener))
        {
        }
        // Hands out a repository that is constructed but not opened, which makes the first write
        // fail with NOT_INITIALIZED.
        Task<std::shared_ptr<StorageRepository>> build() override
        {
            co_return std::make_shared<StorageRepository>(m_opener, UserRole::coach);
        }

    private:
        BoxOpener m_opener;
    };
    // Taken down from the outside in: the navigator widget, the router built on the container,
    // then the container.
    delete window.takeCentralWidget();
    router.reset();
    dropContainer();
    const BoxOpener boxes = opener();
    // The override is set before startUp(), so the new container begins with the unopened storage.
    overrideWith(roleAwareStorageRepositoryProvider.overrideWith(
        [boxes] { return std::make_shared<Unopened>(boxes); }));
    startUp();
    router = std::make_unique<routing::AppRouter>(container());
    window.setCentralWidget(router->navigator(&window));
    std::vector<AnalyticsEvent> events;
    const AnalyticsSink previous
        = setAnalyticsSink([&events](const AnalyticsEvent& event) { events.push_back(event); });
    auto* page = new QWidget;
    show(page, QStringLiteral("/strategy-browser"), QStringLiteral("library"));
    const DefaultEntry entry
        = *await(container().read(defaultContentServiceProvider)->loadManifest())
               .find(QStringLiteral("basicAttack"));
    // The save stops at the failed write, ahead of the event, the list of copies and the
    // navigation; the checks below look at each of these.
    const StorageException error = awaitStorageError(saveDefaultEntry(*router, page, entry));
    // The recorder refers to a local vector, so the former sink must be back before this function
    // returns.
    setAnalyticsSink(previous);
    EXPECT_EQ(error.code(), QStringLiteral("NOT_INITIALIZED"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(container().read(defaultContentServiceProvider)->copies().empty());
    EXPECT_EQ(router->navigator()->currentLocation(), QStringLiteral("/strategy-browser"));
}

} // namespace
} // namespace velmora::testing
