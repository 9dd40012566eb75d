/*
 * Drives the activity selection screen inside a routed window, with taps, the skip button and a
 * clock that the tests move forward. A choice goes through three stages that the tests tell apart:
 * it waits for storage, is stored and recorded as an event, and then the screen leaves for "/",
 * after a pause for a card and at once for skip. Other tests cover failure, leaving early, and the
 * grid's layout, scrolling and fades.
 */
#include "presentation/screens/activity_selection_screen.h"

#include "routed_screen_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/analytics/analytics_service.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using routing::AppRouter;

class ActivitySelectionTest : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        // The base setup comes first, then this screen registers its route, so that
        // "/activity-selection" shows the real screen that `screen` casts to.
        setUpForOwnScreens();
        ActivitySelectionScreen::registerRoute();
        m_previousSink = setAnalyticsSink([this](const AnalyticsEvent& event) {
            // Keeps other events, such as screen views, out of the list, so the tests can compare
            // it as a whole.
            if (!event.name.startsWith(QStringLiteral("activity_")))
                return;
            // An event without properties is recorded by its bare name, "activity_skipped"; one
            // with properties gets their JSON after a space.
            const bool plain = !event.properties || event.properties->empty();
            events.append(event.name
                + (plain ? QString()
                         : QLatin1Char(' ') + QString::fromStdString(event.properties->dump())));
        });
    }
    void TearDown() override
    {
        // The window closes while the sink and the screen factories are still in place. The sink
        // captures this fixture and so is replaced before the base class cleans up.
        closeWindow();
        AppRouter::clearScreenFactoriesForTesting();
        setAnalyticsSink(m_previousSink);
        RoutedScreenTest::TearDown();
    }
    // Shows "/activity-selection"; storage opens when `withStorage`.
    void open(bool withStorage = true)
    {
        showAt(QStringLiteral("/activity-selection"), withStorage);
        ASSERT_NE(screen(), nullptr);
    }
    ActivitySelectionScreen* screen()
    {
        // Null once another page is on top, so after leaving, the tests look at `location`
        // instead.
        return dynamic_cast<ActivitySelectionScreen*>(router->navigator()->topPage());
    }
    // A press on the card of `activityId`, as the user's tap.
    void tap(const QString& activityId)
    {
        // The cards are areas of one grid widget and not widgets of their own, so the press goes
        // to the grid at the centre of the card's rectangle.
        ActivityGrid* grid = screen()->grid();
        const int index = int(grid->ids().indexOf(activityId));
        // A fatal check, because the index is used for the rectangle below.
        ASSERT_GE(index, 0) << activityId.toStdString();
        const QPointF at = QRectF(grid->cardRect(index)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        settle();
    }
    std::optional<QString> stored()
    {
        // Reads the value back from the repository and not from the screen, so it proves that the
        // choice was written. Storage must be open by then.
        return await(valueOf(storageRepositoryProvider)
                         ->metadata()
                         .getValue<QString>(QStringLiteral("selected_activity")));
    }

    QStringList events;

private:
    AnalyticsSink m_previousSink;
};

TEST_F(ActivitySelectionTest, ATapStoresTheActivityShowsItChosenAndLeavesAfterThePause)
{
    open();
    EXPECT_EQ(screen()->grid()->ids().first(), QStringLiteral("rugby"));
    EXPECT_EQ(
        screen()->grid()->count(), int(ActivityRegistry::instance().getAllActivities().size()));
    tap(QStringLiteral("soccer"));
    EXPECT_EQ(stored(), QStringLiteral("soccer"));
    EXPECT_EQ(screen()->selectedActivity(), QStringLiteral("soccer"));
    // The choice is already stored here, yet the screen stays busy until the pause is over.
    EXPECT_TRUE(screen()->isBusy());
    EXPECT_FALSE(screen()->skipButton()->isEnabled());
    EXPECT_EQ(
        events, QStringList { QStringLiteral("activity_selected {\"activity\":\"soccer\"}") });

    // During the pause further taps, and the skip button, do nothing.
    tap(QStringLiteral("tennis"));
    screen()->skipButton()->click();
    settle();
    // The pause is 300 ms: at 299 the screen is still there, and one more millisecond moves it to
    // "/".
    advance(299ms);
    EXPECT_EQ(location(), QStringLiteral("/activity-selection"));
    EXPECT_EQ(screen()->selectedActivity(), QStringLiteral("soccer"));
    advance(1ms);
    EXPECT_EQ(location(), QStringLiteral("/"));
    EXPECT_EQ(stored(), QStringLiteral("soccer"));
    // The ignored tap and skip have recorded nothing either.
    EXPECT_EQ(events.size(), 1);
}

TEST_F(ActivitySelectionTest, TheCardsScrollUnderFadesOfThePageBackground)
{
    open();
    auto* hint = findWidget<EdgeFadeScrollHint>(screen());
    ASSERT_NE(hint, nullptr);
    // The fades belong to the scroll area around the grid, so they stay at its edges while the
    // cards move.
    EXPECT_TRUE(hint->isAncestorOf(screen()->grid()));
    EXPECT_FALSE(hint->showsStart());
    EXPECT_TRUE(hint->showsEnd()) << "sixteen cards run past a 1280 x 800 window";
    hint->scrollable()->verticalScrollBar()->setValue(
        hint->scrollable()->verticalScrollBar()->maximum());
    // Gives the fades time to change over after the jump to the end.
    advance(200ms);
    EXPECT_TRUE(hint->showsStart());
    EXPECT_FALSE(hint->showsEnd());
}

// A card comes in the first time it is shown: the lower rows only once scrolled into view.
TEST_F(ActivitySelectionTest, EachCardComesInWhenFirstShown)
{
    open();
    // Lets the first row finish coming in, so that only cards not yet shown are left at 0.
    advance(320ms);
    ActivityGrid* grid = screen()->grid();
    const int last = grid->count() - 1;
    EXPECT_DOUBLE_EQ(grid->entrance(0), 1.0);
    EXPECT_DOUBLE_EQ(grid->entrance(last), 0.0) << "below the window: not yet shown";
    auto* hint = findWidget<EdgeFadeScrollHint>(screen());
    ASSERT_NE(hint, nullptr);
    hint->scrollable()->verticalScrollBar()->setValue(
        hint->scrollable()->verticalScrollBar()->maximum());
    // The grid has to notice the newly visible cards before time moves, since their entrance
    // starts from there.
    settle();
    // An entrance takes at most 320 ms: after 150 the card is about half in, and 150 + 170
    // completes it.
    advance(150ms);
    EXPECT_GT(grid->entrance(last), 0.3);
    EXPECT_LT(grid->entrance(last), 0.7);
    advance(170ms);
    EXPECT_DOUBLE_EQ(grid->entrance(last), 1.0);
}

// The grid is centred and at most 1400 wide, 24 from the sides of a narrower window.
TEST_F(ActivitySelectionTest, TheGridIsCentredAndAtMost1400Wide)
{
    open();
    for (const int width : { 1280, 1920 }) {
        SCOPED_TRACE(width);
        host->resize(width, 800);
        // The navigator is resized along with the host, as the host's size alone is not relied on
        // to reach it.
        router->navigator(host.get())->resize(width, 800);
        settle();
        ActivityGrid* grid = screen()->grid();
        const QRect placed(grid->mapTo(screen(), QPoint(0, 0)), grid->size());
        // At 1280 the sides decide, 1280 - 48 = 1232; at 1920 the limit does, as 1872 is more than
        // 1400.
        EXPECT_EQ(placed.width(), std::min(1400, width - 48));
        // QRect's centre is a whole number: a grid from 24 to 1255 gives 639 against 640, which
        // the tolerance of 1 allows.
        EXPECT_NEAR(placed.center().x(), screen()->width() / 2.0, 1.0);
    }
}

// The content fades in over 800 ms, eased out: the ground's cover runs from 1 to nothing.
TEST_F(ActivitySelectionTest, TheContentFadesInOver800Milliseconds)
{
    open();
    // The times add up: the checks fall at 0, 200, 600 and 1000 ms. The last is past the end, so
    // the cover must be exactly 0. The ranges leave room for the shape of the curve.
    const struct {
        std::chrono::milliseconds after;
        double low;
        double high;
    } steps[] = {
        { 0ms, 0.9, 1.0 },
        { 200ms, 0.3, 0.8 }, // eased out: past half lifted a quarter in
        { 400ms, 0.05, 0.4 },
        { 400ms, 0.0, 0.0 },
    };
    for (const auto& step : steps) {
        advance(step.after);
        EXPECT_GE(screen()->fadeCover(), step.low) << step.after.count();
        EXPECT_LE(screen()->fadeCover(), step.high) << step.after.count();
    }
    // The cover never takes a tap.
    tap(QStringLiteral("soccer"));
    EXPECT_EQ(stored(), QStringLiteral("soccer"));
}

TEST_F(ActivitySelectionTest, SkippingStoresRugbyAndLeavesWithoutThePause)
{
    open();
    screen()->skipButton()->click();
    // No time is advanced here, so a pause after skipping would leave the screen in place and fail
    // the next check.
    settle();
    EXPECT_EQ(location(), QStringLiteral("/"));
    EXPECT_EQ(stored(), QStringLiteral("rugby"));
    EXPECT_EQ(events, QStringList { QStringLiteral("activity_skipped") });
}

TEST_F(ActivitySelectionTest, AFailedChoiceShowsWhyAndFreesTheCards)
{
    struct Case {
        const char* what;
        bool skip;
        const char* snack;
    };
    const Case cases[] = {
        { "a card", false, "Failed to select activity: " },
        { "skip", true, "Failed to set default activity: " },
    };
    // The repository arrives at once but is null, so the choice fails without having to wait.
    overrideWith(storageRepositoryProvider.overrideWith(
        [](state::Ref&) { return Task<std::shared_ptr<StorageRepository>>::ready(nullptr); }));
    open(false);
    // Both rows use the same open screen, so the second also proves that the first failure has
    // released it.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        if (row.skip) {
            screen()->skipButton()->click();
            settle();
        } else {
            tap(QStringLiteral("handball"));
        }
        const SnackBar* snack = AppSnack::current(host.get());
        ASSERT_NE(snack, nullptr);
        // Only the beginning is compared, as the error's own text follows it. The two beginnings
        // differ, so a message left from the first row cannot pass for the second.
        EXPECT_TRUE(snack->text().startsWith(QString::fromLatin1(row.snack)))
            << snack->text().toStdString();
        EXPECT_EQ(location(), QStringLiteral("/activity-selection"));
        EXPECT_FALSE(screen()->isBusy());
        EXPECT_EQ(screen()->selectedActivity(), std::nullopt) << "no card stays highlighted";
        EXPECT_TRUE(screen()->skipButton()->isEnabled());
    }
    // A choice that was not stored is not recorded as an event.
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ActivitySelectionTest, LeavingBeforeTheChoiceIsStoredGoesNowhereAfterwards)
{
    for (const bool skip : { false, true }) {
        SCOPED_TRACE(skip ? "skip" : "a card");
        open(false);
        if (skip) {
            screen()->skipButton()->click();
            settle();
        } else {
            tap(QStringLiteral("basketball"));
        }
        ASSERT_TRUE(screen()->isBusy()) << "storage is not open yet: the choice waits";
        // Leaves while the choice is still waiting. Opening storage afterwards lets it finish with
        // its screen no longer on top.
        router->go(QStringLiteral("/settings"));
        settle();
        startUp();
        // Longer than the 300 ms pause, so a late move to "/" would have happened by now.
        advance(400ms);
        EXPECT_EQ(location(), QStringLiteral("/settings"));
        EXPECT_EQ(AppSnack::current(host.get()), nullptr);
        EXPECT_EQ(stored(), skip ? QStringLiteral("rugby") : QStringLiteral("basketball"))
            << "the choice itself is kept";
        // The second round needs storage closed and nothing stored, so the window and the
        // container of the first are dropped.
        closeWindow();
        dropContainer();
    }
}

} // namespace
} // namespace velmora::testing
