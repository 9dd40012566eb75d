/*
 * Checks when screen views, shown messages and tour steps turn into analytics events, and above
 * all when they must not. Events are caught by a callback or by the global sink, flattened to text
 * and compared as whole lists, so an extra, lost or misplaced event fails a test. The messages
 * depend on frames, which a virtual scheduler runs on demand.
 */
#include "presentation/analytics/tour_analytics.h"
#include "presentation/analytics/track_on_show.h"
#include "presentation/routing/analytics_route_observer.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "domain/analytics/analytics_events.h"

#include <QLabel>

#include <gtest/gtest.h>

#include "support/qstring_print.h"

namespace velmora {
namespace {

// Joins name and properties with one space, as in: screen_view {"screen":"home"}. Property order
// is part of the compared text.
QString textOf(const AnalyticsEvent& event)
{
    return event.name + QLatin1Char(' ') + toQString(dumpJson(event.props()));
}

TEST(AnalyticsRouteObserverTest, ReportsEachNamedPageOncePerChange)
{
    QStringList seen;
    const QSet<QString> routes { "home", "settings", "editor" };
    routing::AnalyticsRouteObserver observer(
        [&](const QString& name) { return routes.contains(name); },
        [&](const QString& screen) { seen.append(screen); });
    observer.didPush("home", {}, true);
    // The same name again is no change of screen, so "home" is reported once for these two pushes.
    observer.didPush("home", "home", true);
    observer.didPush("settings", "home", true);
    // A pop reports the page that shows again, which is the second "home" in the expected list.
    observer.didPop("settings", "home", true);
    // Paths, parametrised locations, unnamed routes, unknown names and modal routes are no
    // screens.
    for (const char* name : { "/settings", "editor?id=1", "team:join", "", "unknown" })
        observer.didPush(QString::fromLatin1(name), "home", true);
    // "editor" is a known name, so only the false flag of a modal route keeps it out here; the
    // next push, with true, reports it.
    observer.didPush("editor", "home", false);
    observer.didPush("editor", "home", true);
    EXPECT_EQ(seen, (QStringList { "home", "settings", "home", "editor" }));
    EXPECT_EQ(routing::AnalyticsRouteObserver::screenNameOf("a/b"), std::nullopt);
    EXPECT_EQ(routing::AnalyticsRouteObserver::screenNameOf("home"), QStringLiteral("home"));
}

TEST(AnalyticsRouteObserverTest, WithoutACallbackItTracksAScreenView)
{
    std::vector<QString> seen;
    auto previous = setAnalyticsSink([&](const AnalyticsEvent& e) { seen.push_back(textOf(e)); });
    routing::AnalyticsRouteObserver observer([](const QString&) { return true; });
    observer.didPush("home", {}, true);
    // The sink refers to the local list, so the previous one goes back before this test returns.
    setAnalyticsSink(previous);
    EXPECT_EQ(seen, std::vector<QString> { "screen_view {\"screen\":\"home\"}" });
}

class TrackOnShowTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    // Declared after the scheduler it installs, so it is destroyed first and the scheduler
    // outlives its time as the current one.
    ScopedCurrentScheduler installed { scheduler };
    std::vector<QString> seen;
    int shown = 0;
    TrackOnShow::Report report = [this](const AnalyticsEvent& e) { seen.push_back(textOf(e)); };

    AnalyticsEvent card(const char* slug)
    {
        return analytics::AppMessageShown(
            QString::fromLatin1(slug), QStringLiteral("notice"), QStringLiteral("card"));
    }
};

TEST_F(TrackOnShowTest, ReportsAfterTheFirstFrameAndAgainOnlyForANewKey)
{
    auto* label = new QLabel("news");
    TrackOnShow wrapper(
        card("m1"), label, "m1", [this] { ++shown; }, report);
    EXPECT_EQ(wrapper.child(), label);
    EXPECT_TRUE(seen.empty());
    scheduler.runFrame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(shown, 1);
    // The event is passed anew but the key is still "m1", so the next frame adds neither a report
    // nor a call of the shown callback.
    wrapper.update(card("m1"), "m1");
    scheduler.runFrame();
    EXPECT_EQ(seen.size(), 1u);
    wrapper.update(card("m2"), "m2");
    scheduler.runFrame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(),
        "app_message_shown {\"slug\":\"m2\",\"kind\":\"notice\",\"surface\":\"card\"}");
    EXPECT_EQ(shown, 2);
}

TEST_F(TrackOnShowTest, AWrapperGoneBeforeItsFrameReportsNothing)
{
    {
        // The inner scope destroys the wrapper while its report still waits for a frame; the frame
        // run afterwards must find nothing to do.
        TrackOnShow wrapper(
            card("m1"), new QLabel("news"), "m1", [this] { ++shown; }, report);
    }
    scheduler.runFrame();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(shown, 0);
}

TEST(TourAnalyticsTest, StartStepsAndOneEndPerRun)
{
    std::vector<QString> seen;
    TourAnalytics tour(analytics::TourId::discoverTip,
        [&](const AnalyticsEvent& e) { seen.push_back(textOf(e)); });
    tour.step(0);
    tour.step(1);
    tour.ended(true, 1);
    // The first ended() closed the run, so this one is dropped. The step(0) that follows opens a
    // second run with its own tour_started.
    tour.ended(false, 1);
    tour.step(0);
    tour.ended(false, 0);
    EXPECT_EQ(seen,
        (std::vector<QString> { "tour_started {\"tour\":\"discover_tip\"}",
            "tour_step_view {\"tour\":\"discover_tip\",\"index\":0}",
            "tour_step_view {\"tour\":\"discover_tip\",\"index\":1}",
            "tour_ended {\"tour\":\"discover_tip\",\"outcome\":\"finished\",\"index\":1}",
            "tour_started {\"tour\":\"discover_tip\"}",
            "tour_step_view {\"tour\":\"discover_tip\",\"index\":0}",
            "tour_ended {\"tour\":\"discover_tip\",\"outcome\":\"dismissed\",\"index\":0}" }));
}

} // namespace
} // namespace velmora
