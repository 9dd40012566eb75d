/*
 * Exercises the helpers that screens use to leave, to wait and to open tutorials, mostly on a real
 * router driven by a virtual clock. Pushes, loads and entrances finish only when settle(),
 * drainMicrotasks() or an advance of the clock lets them, so a test can look at the state in
 * between. Content, role and provider results are supplied by the tests, partly through completers
 * that hold a load open until the right moment.
 */
#include "core/state/future_provider.h"
#include "data/services/content/default_content_service.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/router_fixture.h"
#include "presentation/services/tutorial_completion.h"

#include <nlohmann/json.hpp>

namespace velmora {

using namespace routing;
using namespace std::chrono_literals;

namespace {

// Serves a manifest made from `entries`, at once or, with `held` set, through the completer's
// task. In the held case `entries` is not used: the test passes the manifest when it completes the
// task.
class Tutorials final : public DefaultContentService {
public:
    std::vector<DefaultEntry> entries;
    // When set, the manifest arrives only when the test completes it.
    std::optional<Completer<DefaultManifest>> held;
    Task<DefaultManifest> loadManifest() override
    {
        DefaultManifest manifest;
        manifest.tutorials = entries;
        if (held)
            return held->task();
        return Task<DefaultManifest>::ready(std::move(manifest));
    }
};

DefaultEntry tutorialEntry(const QString& id, const QString& tutorial, bool placeholder)
{
    DefaultEntry entry;
    entry.id = id;
    entry.tutorialId = tutorial;
    entry.placeholder = placeholder;
    return entry;
}

class NavigationHelpersTest : public RouterTest {
protected:
    QStringList stack() const { return router->navigator()->routeNames(); }
};

// Each row leaves /settings. With a page pushed on top, leaving pops it and passes the result
// back; otherwise an explicit fallback wins over the home that the role decides.
TEST_F(NavigationHelpersTest, LeaveScreenPopsElseFallsBackElseGoesHomeByRole)
{
    struct Row {
        const char* label;
        bool pushed;
        std::optional<UserRole> role;
        bool roleLoading;
        std::optional<QString> fallback;
        QString expected;
    };
    const Row rows[] = {
        { "pushed", true, UserRole::coach, false, std::nullopt, QStringLiteral("/settings") },
        { "coach", false, UserRole::coach, false, std::nullopt, QStringLiteral("/coach") },
        { "player", false, UserRole::player, false, std::nullopt, QStringLiteral("/player") },
        { "no role", false, std::nullopt, false, std::nullopt, QStringLiteral("/") },
        { "loading", false, std::nullopt, true, std::nullopt, QStringLiteral("/init") },
        { "fallback", false, UserRole::coach, false, QStringLiteral("/team"),
            QStringLiteral("/team") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row gets a fresh router and container inside one test, so no stack or role carries
        // over from the row before.
        TearDown();
        SetUp();
        shared->role = row.role;
        shared->roleLoading = row.roleLoading;
        AppRouter& shown = start(QStringLiteral("/settings"));
        // Starts as a completed task, which only the pushed row replaces with the task its push
        // returns.
        Task<std::any> pushed = Task<std::any>::ready(std::any());
        if (row.pushed)
            pushed = shown.push(QStringLiteral("/help"));
        settle();
        leaveScreen(
            shown, row.fallback, row.pushed ? std::any(QStringLiteral("done")) : std::any());
        settle();
        EXPECT_EQ(shown.currentLocation(), row.expected);
        // Leaving by fallback or role replaces the page instead of stacking on it, so one page
        // remains in all the rows.
        EXPECT_EQ(router->navigator()->depth(), 1);
        if (row.pushed) {
            ASSERT_TRUE(pushed.hasValue());
            // The value given to leaveScreen() is what the push's task completes with.
            EXPECT_EQ(std::any_cast<QString>(pushed.result()), QStringLiteral("done"));
        }
        // A role load left waiting would hold the container's holders for ever.
        if (row.roleLoading) {
            shared->pending.complete(std::optional<UserRole>());
            settle();
        }
    }
}

// Pops the deleted item's pages from the top for as long as they match, and goes to the fallback
// when no other page is left below.
TEST_F(NavigationHelpersTest, LeaveDeletedLeavesEveryPageOfTheDeletedItem)
{
    AppRouter& shown = start(QStringLiteral("/training-plans"));
    shown.push(QStringLiteral("/training-plans/p1"));
    settle();
    leaveDeleted(shown, QStringLiteral("/training-plans/p1"), QStringLiteral("/training-plans"));
    settle();
    EXPECT_EQ(stack(), QStringList { QStringLiteral("training-plans") }) << "popped once";

    // The same plan twice on the stack: both go.
    shown.push(QStringLiteral("/training-plans/p1"));
    shown.push(QStringLiteral("/training-plans/p1"));
    settle();
    leaveDeleted(shown, QStringLiteral("/training-plans/p1"), QStringLiteral("/training-plans"));
    settle();
    EXPECT_EQ(stack(), QStringList { QStringLiteral("training-plans") });

    // The only page: to the fallback; a plan whose id only begins the same stays.
    shown.go(QStringLiteral("/training-plans/p1"));
    settle();
    leaveDeleted(shown, QStringLiteral("/training-plans/p1"), QStringLiteral("/training-plans"));
    settle();
    EXPECT_EQ(shown.currentLocation(), QStringLiteral("/training-plans"));
    // "/training-plans/p1" is also how "/training-plans/p10" begins. The p10 page must survive, so
    // the match may not be a bare text prefix.
    shown.push(QStringLiteral("/training-plans/p10"));
    shown.push(QStringLiteral("/training-plans/p1"));
    settle();
    leaveDeleted(shown, QStringLiteral("/training-plans/p1"), QStringLiteral("/training-plans"));
    settle();
    EXPECT_EQ(shown.currentLocation(), QStringLiteral("/training-plans/p10"));
}

TEST_F(NavigationHelpersTest, RouteSettledAnswersAfterTheCallByEntrance)
{
    AppRouter& shown = start(QStringLiteral("/coach"));
    // Lets the start page's entrance end, so the first question is about a page already at rest.
    scheduler.advance(300ms);
    QWidget* inside = new QWidget(router->navigator()->topPage());
    Task<bool> settledPage = routeSettled(inside);
    EXPECT_FALSE(settledPage.isReady()) << "answered after the call has returned";
    drainMicrotasks();
    ASSERT_TRUE(settledPage.hasValue());
    EXPECT_TRUE(settledPage.result());

    // A page still entering answers once the entrance ends.
    shown.push(QStringLiteral("/help"));
    // Asked right after the push, with the entrance still running: no answer after 100 ms, but one
    // after 300 ms in all.
    Task<bool> entering = routeSettled(router->navigator()->topPage());
    scheduler.advance(100ms);
    drainMicrotasks();
    EXPECT_FALSE(entering.isReady());
    scheduler.advance(200ms);
    drainMicrotasks();
    ASSERT_TRUE(entering.hasValue());
    EXPECT_TRUE(entering.result());

    // A dialog closed before its entrance ends answers false.
    auto* content = new QWidget;
    auto* button = new QWidget(content);
    shown.showModal(Navigator::ModalKind::dialog, QStringLiteral("dialog"), content)
        .then([](const Task<std::any>&) {});
    // Asks from a widget inside the dialog, so the route has to be found through its parents.
    // Popping after 50 ms cuts the entrance short, and false tells the waiting caller that the
    // route is gone.
    Task<bool> dialog = routeSettled(button);
    scheduler.advance(50ms);
    shown.pop();
    drainMicrotasks();
    ASSERT_TRUE(dialog.hasValue());
    EXPECT_FALSE(dialog.result());

    // Outside any route: true.
    QWidget loose;
    Task<bool> outside = routeSettled(&loose);
    drainMicrotasks();
    ASSERT_TRUE(outside.hasValue());
    EXPECT_TRUE(outside.result());
}

// Gains one completer per build, so back() is the latest build's. The vector holds a copy, and
// completing that copy completes the task the build awaits.
std::vector<Completer<QString>> g_builds;
const state::FutureProvider<QString> slowValueProvider { state::Lifetime::kept,
    [](state::Ref&) -> Task<QString> {
        const Task<QString> pending = [] {
            Completer<QString> completer;
            g_builds.push_back(completer);
            return completer.task();
        }();
        co_return co_await pending;
    } };

// Walks one provider through a first value, a refresh and a failed refresh. readSettled() must
// wait through both refreshes, although the old value is available meanwhile.
TEST(ReadSettled, SkipsLoadingAndRefreshesAndPassesErrorsOn)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    // The list is global, so builds left by an earlier run are dropped before back() is used.
    g_builds.clear();
    state::ProviderContainer container;
    auto keep = container.listen(slowValueProvider, [](const auto&, const auto&) {});
    g_builds.back().complete(QStringLiteral("old"));
    drainMicrotasks();
    container.invalidate(slowValueProvider);
    drainMicrotasks();
    // Confirms that the second build is running and "old" is still carried; otherwise the wait
    // checked below would prove nothing.
    ASSERT_TRUE(container.read(slowValueProvider).isRefreshing());
    Task<QString> fresh = readSettled(container, slowValueProvider);
    drainMicrotasks();
    EXPECT_FALSE(fresh.isReady()) << "a refresh carrying the old value is still loading";
    // back() is now the second build's completer; the first one was already completed with "old".
    g_builds.back().complete(QStringLiteral("new"));
    drainMicrotasks();
    ASSERT_TRUE(fresh.hasValue());
    EXPECT_EQ(fresh.result(), QStringLiteral("new"));

    Task<QString> settledAlready = readSettled(container, slowValueProvider);
    drainMicrotasks();
    ASSERT_TRUE(settledAlready.hasValue());
    EXPECT_EQ(settledAlready.result(), QStringLiteral("new"));

    container.invalidate(slowValueProvider);
    drainMicrotasks();
    Task<QString> failed = readSettled(container, slowValueProvider);
    // The error reaches the waiting task although a good value, "new", came before it.
    g_builds.back().completeError(std::runtime_error("storage"));
    drainMicrotasks();
    ASSERT_TRUE(failed.hasError());
    EXPECT_THROW(failed.result(), std::runtime_error);
    keep.close();
    g_builds.clear();
}

TEST_F(NavigationHelpersTest, OpenTutorialRecordsAndOpensTheEntryOrTheTutorialsTab)
{
    auto content = std::make_shared<Tutorials>();
    // t1 has only a placeholder, while t2 has a placeholder followed by the real entry e2b. Taking
    // simply the first match would pick e2.
    content->entries = { tutorialEntry(QStringLiteral("ph"), QStringLiteral("t1"), true),
        tutorialEntry(QStringLiteral("e2"), QStringLiteral("t2"), true),
        tutorialEntry(QStringLiteral("e2b"), QStringLiteral("t2"), false) };
    extraOverrides.push_back(defaultContentServiceProvider.overrideWithValue(
        std::shared_ptr<DefaultContentService>(content)));
    QStringList opened;
    const AnalyticsSink previous = setAnalyticsSink([&](const AnalyticsEvent& event) {
        if (event.name == QStringLiteral("tutorial_open"))
            opened.append(QString::fromStdString(event.properties->dump()));
    });
    AppRouter& shown = start(QStringLiteral("/coach"));

    // This id has no entry in the manifest and still opens a screen of its own, the strategy
    // browser, and is recorded as completed.
    openTutorial(shown, top(), QStringLiteral("import_strategy"), TutorialSurface::card);
    settle();
    EXPECT_EQ(shown.currentLocation(), QStringLiteral("/strategy-browser"));
    EXPECT_TRUE(container->notifier(tutorialCompletionProvider)
                    ->isCompleted(QStringLiteral("import_strategy")));

    // Only placeholders: the tutorials tab.
    openTutorial(shown, top(), QStringLiteral("t1"), TutorialSurface::hero);
    settle();
    EXPECT_EQ(shown.currentLocation(), QStringLiteral("/help?tab=tutorial"));

    // The first real entry, on the default activity when none is selected.
    openTutorial(shown, top(), QStringLiteral("t2"), TutorialSurface::discover);
    settle();
    EXPECT_EQ(shown.currentLocation(),
        QStringLiteral(
            "/strategy-editor?sandbox=true&defaultId=e2b&activityId=rugby&tutorialId=t2"));

    // The context goes before the entry arrives: nothing opens.
    const int depth = router->navigator()->depth();
    // The context is deleted while the manifest is still held back, then the manifest arrives with
    // a usable t2 entry. Completing it before the delete would open the editor and miss the case.
    auto* context = new QWidget(top());
    content->held.emplace();
    openTutorial(shown, context, QStringLiteral("t2"), TutorialSurface::nudge);
    delete context;
    DefaultManifest manifest;
    manifest.tutorials = content->entries;
    content->held->complete(std::move(manifest));
    settle();
    EXPECT_EQ(router->navigator()->depth(), depth);

    // The last event belongs to the call whose context went away: a tutorial is reported when it
    // is asked for, even if no screen opens.
    EXPECT_EQ(opened,
        QStringList({ QStringLiteral("{\"tutorial\":\"import_strategy\",\"surface\":\"card\"}"),
            QStringLiteral("{\"tutorial\":\"t1\",\"surface\":\"hero\"}"),
            QStringLiteral("{\"tutorial\":\"t2\",\"surface\":\"discover\"}"),
            QStringLiteral("{\"tutorial\":\"t2\",\"surface\":\"nudge\"}") }));
    setAnalyticsSink(previous);
}

// Listens under the route name of /coach. Pushing help covers that page and popping uncovers it;
// after the subscription is reset, a second push is no longer heard.
TEST_F(NavigationHelpersTest, TourObserverTellsASubscribedRouteWhenItIsCoveredAndUncovered)
{
    AppRouter& shown = start(QStringLiteral("/coach"));
    QStringList heard;
    Subscription subscription = tourRouteObserver().subscribe(QStringLiteral("coach-welcome"),
        { [&] { heard.append(QStringLiteral("covered")); },
            [&] { heard.append(QStringLiteral("uncovered")); } });
    shown.push(QStringLiteral("/help"));
    settle();
    shown.pop();
    settle();
    subscription.reset();
    shown.push(QStringLiteral("/help"));
    settle();
    EXPECT_EQ(heard, QStringList({ QStringLiteral("covered"), QStringLiteral("uncovered") }));
}

} // namespace

} // namespace velmora
