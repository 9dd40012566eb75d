/*
 * Follows a link from its raw text to the screen it opens. DeeplinkManager parses and queues links
 * in static state, DeepLinkDispatcher takes them from the queue and turns each into a location,
 * and a navigator opens it or hands its secret to the screen already shown. Secrets travel through
 * LinkSecretVault, so they stay out of the route. The first tests use a recording navigator, the
 * last ones a real router. As queue and vault outlive a test, the fixtures reset what they use.
 */
#include "core/links/deeplink_manager.h"
#include "core/platform/app_link_source.h"
#include "presentation/routing/router_fixture.h"
#include "presentation/services/deep_link_dispatcher.h"

#include <nlohmann/json.hpp>

namespace velmora {

using namespace routing;

namespace {

// Records what the dispatcher opens; its location is set by the test.
class FakeNavigator final : public LinkNavigator {
public:
    QString shown = QStringLiteral("/coach");
    QStringList opened;
    QStringList raws;
    QString location() const override { return shown; }
    void open(const QString& location, const QString& raw) override
    {
        opened.append(location);
        raws.append(raw);
        // Opening moves the fake to the new location, so the next link of the same dispatch is
        // compared with the screen just opened.
        shown = location;
    }
    // The secret is recorded whether or not the screen takes it; takesSecrets decides only the
    // answer the dispatcher gets.
    bool handToShown(const QString& secret) override
    {
        handed.append(secret);
        return takesSecrets;
    }
    bool takesSecrets = false;
    QStringList handed;
};

// Yields a start link or throws on request, and keeps the listener so that a test can deliver
// later links by calling it.
class FakeSource final : public AppLinkSource {
public:
    std::optional<QString> start;
    bool failing = false;
    int listens = 0;
    LinkListener later;
    std::optional<QString> initialLink() override
    {
        if (failing)
            throw std::runtime_error("no source");
        return start;
    }
    Subscription listen(LinkListener onLink, ErrorListener) override
    {
        ++listens;
        later = std::move(onLink);
        // Cancelling clears `later` whichever listen() call set it. A manager that listened again
        // before cancelling its old subscription would therefore end up with no listener.
        return Subscription([this] { later = nullptr; });
    }
};

class DeepLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Queue and vault are shared by the whole process, so links or secrets from an earlier
        // test would otherwise count in this one.
        DeeplinkManager::resetForTesting();
        LinkSecretVault::instance().clearForTesting();
        dispatcher.setNavigator(navigator);
    }
    void TearDown() override
    {
        DeeplinkManager::resetForTesting();
        LinkSecretVault::instance().clearForTesting();
        // Runs leftover microtasks while the fixture's members still exist, so none of them
        // reaches into the next test.
        drainMicrotasks();
    }

    // Declared before the dispatcher, whose callback appends to it, so the list is destroyed after
    // the dispatcher.
    QStringList types;
    DeepLinkDispatcher dispatcher { [this](const QString& type) { types.append(type); } };
    std::shared_ptr<FakeNavigator> navigator = std::make_shared<FakeNavigator>();
};

QString profile(int n)
{
    return QStringLiteral("velmora://u/user%1").arg(n);
}

// Nine links go into a queue that holds eight: user1, the oldest, is dropped, and user2 to user9
// open in the order they came.
TEST_F(DeepLinkTest, QueueKeepsTheNewestEightAndOpensThemInOrderAfterInit)
{
    navigator->shown = QStringLiteral("/init");
    // The dispatcher is started and its microtasks run, so only the /init location holds the links
    // back.
    dispatcher.start();
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(DeeplinkManager::enqueue(profile(n)));
    drainMicrotasks();
    EXPECT_TRUE(navigator->opened.isEmpty()) << "nothing opens while /init shows";
    EXPECT_EQ(DeeplinkManager::pendingCount(), 8);
    EXPECT_EQ(DeeplinkManager::peekPending()->raw, profile(2));

    navigator->shown = QStringLiteral("/coach");
    EXPECT_TRUE(dispatcher.dispatchPending());
    QStringList expected;
    for (int n = 2; n <= 9; ++n)
        expected.append(QStringLiteral("/community/profile/user%1").arg(n));
    EXPECT_EQ(navigator->opened, expected);
    EXPECT_EQ(types, QStringList(8, QStringLiteral("community-profile")));
    EXPECT_EQ(DeeplinkManager::pendingCount(), 0);
    EXPECT_FALSE(dispatcher.dispatchPending()) << "an empty queue opens nothing";
}

// The auth links are well-formed yet refused, since they lead to no screen. Spaces around a link
// do not matter, and an empty string is refused like any other text that is no link.
TEST_F(DeepLinkTest, EnqueueTakesOnlyLinksThatOpenAScreen)
{
    struct Row {
        QString text;
        bool queued;
    };
    const Row rows[] = {
        { QStringLiteral("velmora://c/post1"), true },
        { QStringLiteral("  velmora://u/user1 "), true },
        { QStringLiteral("velmora://open?data=QUJD"), true },
        { QStringLiteral("velmora://s/share1#key"), true },
        { QStringLiteral("velmora://join?t=team1#tok"), true },
        { QStringLiteral("velmora://auth/callback?code=1"), false },
        { QStringLiteral("velmora://auth/reset-password"), false },
        { QStringLiteral("velmora://nowhere"), false },
        { QStringLiteral("not a link"), false },
        { QString(), false },
    };
    int queued = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(DeeplinkManager::enqueue(row.text), row.queued) << row.text.toStdString();
        queued += row.queued ? 1 : 0;
    }
    // Refused rows leave no trace in the queue: its size equals the number of rows expected to be
    // taken.
    EXPECT_EQ(DeeplinkManager::pendingCount(), queued);
}

// Two initialize() calls see the same start link but queue it once, while each of them listens
// anew. A source that throws still gives a completed task without an error.
TEST_F(DeepLinkTest, StartLinkIsQueuedOncePerTextAndSourceFailuresAreSwallowed)
{
    auto source = std::make_shared<FakeSource>();
    source->start = QStringLiteral("velmora://c/post1");
    DeeplinkManager::setSource(source);
    EXPECT_TRUE(DeeplinkManager::initialize().isReady());
    EXPECT_TRUE(DeeplinkManager::initialize().isReady());
    EXPECT_EQ(DeeplinkManager::pendingCount(), 1);
    EXPECT_EQ(source->listens, 2);
    ASSERT_TRUE(source->later) << "the second call replaced the first subscription";
    // Links that arrive while the app runs enter the same queue as the start link, which raises
    // the count from 1 to 2.
    source->later(QStringLiteral("velmora://u/user1"));
    EXPECT_EQ(DeeplinkManager::pendingCount(), 2);

    source->failing = true;
    const Task<void> failed = DeeplinkManager::initialize();
    EXPECT_TRUE(failed.isReady());
    EXPECT_FALSE(failed.hasError());
    // The failed start neither adds a link nor loses the two already waiting.
    EXPECT_EQ(DeeplinkManager::pendingCount(), 2);
}

// Auth links go to the callback and are not queued, the post link is queued, and the unknown link,
// the flag and the plain text go nowhere.
TEST_F(DeepLinkTest, ForwardedArgumentsSplitIntoSessionRestoreAndQueue)
{
    QStringList restored;
    handleForwardedArgs(
        { QStringLiteral("  velmora://c/post1  "), QStringLiteral("velmora://auth/callback?code=9"),
            QStringLiteral("velmora://auth/reset-password"), QStringLiteral("velmora://unknown"),
            QStringLiteral("--flag"), QStringLiteral("x y") },
        [&](const QUrl& uri) { restored.append(uri.toString()); });
    EXPECT_EQ(restored,
        QStringList({ QStringLiteral("velmora://auth/callback?code=9"),
            QStringLiteral("velmora://auth/reset-password") }));
    ASSERT_EQ(DeeplinkManager::pendingCount(), 1);
    EXPECT_EQ(DeeplinkManager::peekPending()->raw, QStringLiteral("  velmora://c/post1  "))
        << "queued as it was received";
    EXPECT_EQ(DeeplinkManager::peekPending()->link.postId(), QStringLiteral("post1"));
}

// A link to the shown location is taken off the queue without opening anything, so the dispatch
// answers false and reports no type.
TEST_F(DeepLinkTest, LinksWhereTheUserAlreadyIsAreDroppedWithoutAnEvent)
{
    navigator->shown = QStringLiteral("/community/post/post1");
    DeeplinkManager::enqueue(QStringLiteral("velmora://c/post1"));
    EXPECT_FALSE(dispatcher.dispatchPending());
    EXPECT_TRUE(types.isEmpty());
    EXPECT_EQ(DeeplinkManager::pendingCount(), 0);

    // Play data: the whole raw link travels as the extra; a second one on the import screen is
    // where the user already is.
    navigator->shown = QStringLiteral("/coach");
    const QString first = QStringLiteral("velmora://open?data=QUJD");
    // Both links lead to /deeplink-import. The first opens it and thereby changes the shown
    // location, so the second is dropped although its data differs: one location, one raw link and
    // one type are recorded.
    DeeplinkManager::enqueue(first);
    DeeplinkManager::enqueue(QStringLiteral("velmora://open?data=REVG"));
    EXPECT_TRUE(dispatcher.dispatchPending());
    EXPECT_EQ(navigator->opened, QStringList { QStringLiteral("/deeplink-import") });
    EXPECT_EQ(navigator->raws, QStringList { first });
    EXPECT_EQ(types, QStringList { QStringLiteral("strategy-data") });
}

TEST_F(DeepLinkTest, ANewSecretForTheShownLocationGoesToItsScreenAndCountsAsOpened)
{
    // The shown location is the link's route without its fragment, so both count as the same place
    // and only the secret "newer" is left to deliver.
    navigator->shown = QStringLiteral("/join?t=team1");
    DeeplinkManager::enqueue(QStringLiteral("velmora://join?t=team1#newer"));
    EXPECT_FALSE(dispatcher.dispatchPending()) << "a screen that keeps its own opens nothing";
    EXPECT_EQ(navigator->handed, QStringList { QStringLiteral("newer") });
    EXPECT_TRUE(types.isEmpty());

    navigator->takesSecrets = true;
    DeeplinkManager::enqueue(QStringLiteral("velmora://join?t=team1#newest"));
    // A link to another location follows in the same dispatch, which shows that handing over a
    // secret does not stop the rest of the queue.
    DeeplinkManager::enqueue(QStringLiteral("velmora://c/post1"));
    EXPECT_TRUE(dispatcher.dispatchPending());
    EXPECT_EQ(navigator->handed.last(), QStringLiteral("newest"));
    EXPECT_EQ(navigator->opened, QStringList { QStringLiteral("/community/post/post1") })
        << "the join location is not pushed again";
    // A secret that was taken counts as an opened link, so "team-join" is reported although no
    // location was opened for it.
    EXPECT_EQ(
        types, QStringList({ QStringLiteral("team-join"), QStringLiteral("community-post") }));
    EXPECT_EQ(LinkSecretVault::instance().readKey(QStringLiteral("/join?t=team1")), std::nullopt)
        << "the screen keeps the token itself";

    // A link to the shown location without a secret has nothing to hand over.
    navigator->handed.clear();
    // The post link opened above made this the shown location, so the same link again is simply
    // dropped.
    DeeplinkManager::enqueue(QStringLiteral("velmora://c/post1"));
    EXPECT_FALSE(dispatcher.dispatchPending());
    EXPECT_TRUE(navigator->handed.isEmpty());
}

// Without a navigator the link has to stay queued, so that it can still open once one is set.
TEST_F(DeepLinkTest, WithoutNavigatorNothingIsTaken)
{
    DeepLinkDispatcher detached;
    DeeplinkManager::enqueue(QStringLiteral("velmora://c/post1"));
    EXPECT_FALSE(detached.dispatchPending());
    EXPECT_EQ(DeeplinkManager::pendingCount(), 1);
}

TEST_F(DeepLinkTest, NotificationsDispatchAfterTheCurrentStepUntilStopped)
{
    // Starting twice must not open a link twice: the single link below is expected once in the
    // opened list.
    dispatcher.start();
    dispatcher.start(); // once
    DeeplinkManager::enqueue(QStringLiteral("velmora://c/post1"));
    EXPECT_TRUE(navigator->opened.isEmpty()) << "not inside enqueue";
    drainMicrotasks();
    EXPECT_EQ(navigator->opened, QStringList { QStringLiteral("/community/post/post1") });
    dispatcher.stop();
    // After stop() the queue still accepts links but nobody dispatches them, so post2 stays
    // pending and only post1 was opened.
    DeeplinkManager::enqueue(QStringLiteral("velmora://c/post2"));
    drainMicrotasks();
    EXPECT_EQ(navigator->opened.size(), 1);
    EXPECT_EQ(DeeplinkManager::pendingCount(), 1);
}

// locationFor() gives the location with its secret as the fragment; routeFor() cuts the fragment
// off and stores the secret in the vault under the remaining route. Ids are percent-encoded, so
// "t&x=1" becomes t%26x%3D1 and cannot add a query parameter. Auth and unknown links have a type
// but neither location nor route. An empty share key leaves the "#" in the route and puts nothing
// in the vault.
TEST(DeepLinkLocations, SecretsGoToTheVaultAndIdsStayOneSegment)
{
    LinkSecretVault::instance().clearForTesting();
    struct Row {
        AppLink link;
        std::optional<QString> location;
        std::optional<QString> route;
        QString type;
    };
    const Row rows[] = {
        { AppLink::communityProfile(QStringLiteral("u1")), QStringLiteral("/community/profile/u1"),
            QStringLiteral("/community/profile/u1"), QStringLiteral("community-profile") },
        { AppLink::communityPost(QStringLiteral("a/b?c#d&e%f g")),
            QStringLiteral("/community/post/a%2Fb%3Fc%23d%26e%25f%20g"),
            QStringLiteral("/community/post/a%2Fb%3Fc%23d%26e%25f%20g"),
            QStringLiteral("community-post") },
        { AppLink::strategyData(QStringLiteral("QUJD")), QStringLiteral("/deeplink-import"),
            QStringLiteral("/deeplink-import"), QStringLiteral("strategy-data") },
        { AppLink::cloudShare(QStringLiteral("sh1"), QStringLiteral("a+b/c=")),
            QStringLiteral("/s/sh1#a+b/c="), QStringLiteral("/s/sh1"),
            QStringLiteral("cloud-share") },
        { AppLink::cloudShare(QStringLiteral("sh2"), QString()), QStringLiteral("/s/sh2#"),
            QStringLiteral("/s/sh2#"), QStringLiteral("cloud-share") },
        { AppLink::teamJoin(QStringLiteral("t&x=1"), QStringLiteral("tok")),
            QStringLiteral("/join?t=t%26x%3D1#tok"), QStringLiteral("/join?t=t%26x%3D1"),
            QStringLiteral("team-join") },
        { AppLink::authCallback(QStringLiteral("velmora://auth")), std::nullopt, std::nullopt,
            QStringLiteral("auth-callback") },
        { AppLink::passwordReset(QStringLiteral("velmora://auth/reset-password")), std::nullopt,
            std::nullopt, QStringLiteral("password-reset") },
        { AppLink::unknown(QStringLiteral("velmora://x")), std::nullopt, std::nullopt,
            QStringLiteral("unknown") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type.toStdString());
        EXPECT_EQ(DeepLinkDispatcher::locationFor(row.link), row.location);
        // This call also fills the vault, which the checks after the loop read.
        EXPECT_EQ(DeepLinkDispatcher::routeFor(row.link), row.route);
        EXPECT_EQ(DeepLinkDispatcher::typeText(row.link.kind()), row.type);
    }
    auto& vault = LinkSecretVault::instance();
    EXPECT_EQ(vault.takeKey(QStringLiteral("/s/sh1")), QStringLiteral("a+b/c="));
    // The entry is found under the encoded route, exactly as routeFor() returned it, not under the
    // plain team id.
    EXPECT_EQ(vault.takeKey(QStringLiteral("/join?t=t%26x%3D1")), QStringLiteral("tok"));
    EXPECT_EQ(vault.takeKey(QStringLiteral("/s/sh2")), std::nullopt) << "no key, no entry";
    EXPECT_TRUE(DeepLinkDispatcher::isLandingPath(QStringLiteral("/join")));
    EXPECT_FALSE(DeepLinkDispatcher::isLandingPath(QStringLiteral("/coach")));
}

// Runs the same queue against a real router. The queue is reset after the base set-up and before
// the base tear-down, so no link is pending when the router goes.
class DeepLinkRouterTest : public RouterTest {
protected:
    void SetUp() override
    {
        RouterTest::SetUp();
        DeeplinkManager::resetForTesting();
    }
    void TearDown() override
    {
        DeeplinkManager::resetForTesting();
        RouterTest::TearDown();
    }
    // Reads the label named "routeArguments" on the top page, which must exist there. It lists one
    // argument per line, so a test sees what the route really passed to its screen.
    QString topArguments()
    {
        return top()->findChild<QLabel*>(QStringLiteral("routeArguments"))->text();
    }
};

TEST_F(DeepLinkRouterTest, OpenedLinksReachTheirScreensWithSecretsAndIds)
{
    AppRouter& shown = start(QStringLiteral("/coach"));
    QStringList types;
    DeepLinkDispatcher dispatcher([&](const QString& type) { types.append(type); });
    dispatcher.setNavigator(std::make_shared<RouterLinkNavigator>(shown));

    // The token has to reach the page as inviteToken while the current location shows only
    // /join?t=team1.
    DeeplinkManager::enqueue(QStringLiteral("velmora://join?t=team1#tok"));
    EXPECT_TRUE(dispatcher.dispatchPending());
    settle();
    EXPECT_EQ(shown.currentLocation(), QStringLiteral("/join?t=team1"));
    EXPECT_EQ(topArguments(), QStringLiteral("teamId: \"team1\"\ninviteToken: \"tok\""));

    // A share link without a fragment still opens its screen, with an empty linkKey.
    DeeplinkManager::enqueue(QStringLiteral("velmora://s/share9"));
    EXPECT_TRUE(dispatcher.dispatchPending());
    settle();
    EXPECT_EQ(shown.currentLocation(), QStringLiteral("/s/share9"));
    EXPECT_EQ(topArguments(), QStringLiteral("shareId: \"share9\"\nlinkKey: \"\""));

    // Outside ids holding the characters that would split a location stay one value.
    const QString ids[] = { QStringLiteral("a/b"), QStringLiteral("a?b=c"), QStringLiteral("a#b"),
        QStringLiteral("a&b"), QStringLiteral("100%"), QStringLiteral("a b"),
        QStringLiteral("ü日本") };
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const QString raw = QStringLiteral("velmora://c/") + encodeComponent(id);
        ASSERT_TRUE(DeeplinkManager::enqueue(raw));
        // Checks the parsed id first, so a failure further down points at the location or the
        // route and not at the link's parsing. The id "a/b", for instance, travels as a%2Fb in the
        // location and must reach the page as a/b again.
        ASSERT_EQ(DeeplinkManager::peekPending()->link.postId(), id);
        EXPECT_TRUE(dispatcher.dispatchPending());
        settle();
        EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("community-post"));
        EXPECT_EQ(topArguments(), QStringLiteral("postId: \"") + id + QLatin1Char('"'));
        EXPECT_FALSE(shown.currentLocation().contains(QLatin1Char('#')));
    }
    EXPECT_EQ(types.first(), QStringLiteral("team-join"));
    // The start page is still at the bottom of the stack: links are pushed on top of it and do not
    // replace it.
    EXPECT_EQ(router->navigator()->routeNames().first(), QStringLiteral("coach-welcome"));
}

// Takes the dispatcher from the provider, so the event comes from its own wiring and not from a
// callback passed by the test.
TEST_F(DeepLinkRouterTest, DispatcherHolderReportsEachOpenedLink)
{
    AppRouter& shown = start(QStringLiteral("/coach"));
    QStringList received;
    const AnalyticsSink previous = setAnalyticsSink([&](const AnalyticsEvent& event) {
        if (event.name == QStringLiteral("deep_link_received"))
            received.append(QString::fromStdString(event.properties->dump()));
    });
    const auto dispatcher = container->read(deepLinkDispatcherProvider);
    dispatcher->setNavigator(std::make_shared<RouterLinkNavigator>(shown));
    dispatcher->start();
    DeeplinkManager::enqueue(QStringLiteral("velmora://u/user7"));
    settle();
    EXPECT_EQ(received, QStringList { QStringLiteral("{\"link_type\":\"community-profile\"}") })
        << "the type only, never the link";
    EXPECT_EQ(shown.currentLocation(), QStringLiteral("/community/profile/user7"));
    // The navigator was built on this test's router, so the dispatcher lets go of it while that
    // router still exists.
    dispatcher->setNavigator(nullptr);
    setAnalyticsSink(previous);
}

} // namespace

} // namespace velmora
