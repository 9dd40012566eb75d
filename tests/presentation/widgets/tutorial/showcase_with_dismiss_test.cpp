/*
 * Exercises the guided tour: which stop is shown, what its bubble, pill and highlight offer, how
 * taps and drags on the veil act, and what is reported to analytics. A test marks widgets as
 * stops, gives their keys to a host and calls start(). The host then runs the stop, or keeps it
 * pending while the page scrolls, another route covers the page or the stop's tab is hidden. A
 * virtual scheduler supplies time and frames, so a test must drain microtasks and advance it
 * before it looks at the result. Reported events are collected as text and compared by name and
 * stop index.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/analytics/tour_analytics.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/themed_showcase.h"
#include "presentation/widgets/tutorial/tour_overlay.h"

#include "core/json.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Sends the event to `target` itself, without Qt's search for the widget under the pointer, so a
// test can press a card that lies beneath the overlay. `buttons` is the state after the event:
// left on a press, none on a release.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
        Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A screen of 400 x 600 whose page scrolls a column of cards 300 x 100; the cards are the stops
// "a" to "d" at the heights given.
class TourHostTest : public ::testing::Test {
public:
    void SetUp() override
    {
        screen.resize(400, 600);
        scroll = new QScrollArea(&screen);
        scroll->setGeometry(0, 0, 400, 600);
        scroll->setFrameShape(QFrame::NoFrame);
        column = new QWidget;
        // Far taller than the 600 px viewport, so the scroll bar's range reaches well past the 235
        // that the tests scroll to.
        column->resize(380, 2400);
        scroll->setWidget(column);
    }

    // Makes one card and one stop for each entry of `tops`, at most four because there are four
    // keys. `base` carries the settings a test wants to vary, such as the click callback; key,
    // title, description and showPrevious are overwritten here. The screen is shown last, when the
    // stops and the host exist.
    void build(std::vector<int> tops, ThemedShowcase::Settings base = {})
    {
        const QStringList keys { "a", "b", "c", "d" };
        for (size_t i = 0; i < tops.size(); ++i) {
            auto* card = new QLabel(keys[int(i)], column);
            card->setGeometry(20, tops[i], 300, 100);
            ThemedShowcase::Settings settings = base;
            settings.showcaseKey = keys[int(i)];
            settings.title = QStringLiteral("Title ") + keys[int(i)];
            settings.description = QStringLiteral("Text");
            settings.showPrevious = true;
            // The pointer is not kept: a test that wants to replace the stops gets them back
            // through stopsBelow(column).
            new ThemedShowcase(card, settings);
            cards.push_back(card);
        }
        ShowcaseWithDismiss::Config config;
        // Cut to the cards really built, so the host is given no key without a widget.
        config.keys = keys.mid(0, int(tops.size()));
        config.onTourEnd = [this] { ++ends; };
        config.analytics = std::make_shared<TourAnalytics>(
            analytics::TourId::welcome, [this](const AnalyticsEvent& e) {
                // Makes lines such as "tour_ended 3 finished": the name, then the index and the
                // outcome where the event has them.
                QString line = e.name;
                if (e.props().contains("index"))
                    line += u' ' + QString::number(e.props()["index"].get<int>());
                if (e.props().contains("outcome"))
                    line += u' ' + QString::fromStdString(e.props()["outcome"].get<std::string>());
                events.append(line);
            });
        host = new ShowcaseWithDismiss(&screen, std::move(config));
        screen.show();
        settle();
    }
    // Microtasks go first, so that what they schedule is in place before time moves. The second
    // frame runs work that the first one asked for, and the last drain takes what the frames
    // queued. The default of 20 ms is far short of the 300 ms scroll, so tests that wait for
    // scrolling pass a longer time.
    void settle(std::chrono::milliseconds by = 20ms)
    {
        drainMicrotasks();
        scheduler.advance(by);
        scheduler.runFrame();
        scheduler.runFrame();
        drainMicrotasks();
    }
    TourOverlay* overlay() const { return host->overlay(); }
    // Also gives "none" when there is no floating widget at all, since qobject_cast turns null
    // into null.
    QString pillText() const
    {
        auto* pill = qobject_cast<QPushButton*>(overlay()->floatingWidget());
        return pill ? pill->text() : QStringLiteral("none");
    }
    // A button that exists but is hidden counts as absent. Visibility is asked relative to the
    // bubble, so the answer does not depend on whether the bubble itself is on screen.
    QPushButton* bubbleButton(const char* name) const
    {
        auto* button = overlay()->bubble()->findChild<QPushButton*>(QString::fromLatin1(name));
        return button && button->isVisibleTo(overlay()->bubble()) ? button : nullptr;
    }
    void tap(QPoint at)
    {
        mouse(overlay(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(overlay(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        settle();
    }
    int scrolled() const { return scroll->verticalScrollBar()->value(); }

    // The order matters: the scheduler is made current before the screen and its widgets are
    // built, and it outlives them, because members are destroyed in reverse.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget screen;
    QScrollArea* scroll = nullptr;
    QWidget* column = nullptr;
    std::vector<QWidget*> cards;
    ShowcaseWithDismiss* host = nullptr;
    QStringList events;
    int ends = 0;
};

TEST(TourPill, PlacementFollowsTheStopsPosition)
{
    using A = DismissButtonPosition::Alignment;
    // The expected values read as top, right and bottom distance, with nullopt for the edge not
    // used. The 24 passed in adds to the top distance alone: 16 + 24 = 40, while the bottom stays
    // at 96. Positions on the right keep their own margins, such as the 12 of the second case. For
    // those on the left the margins of 30 are ignored and the pill goes to the opposite corner:
    // topLeft gives bottom right, bottomLeft gives top right.
    struct Case {
        std::optional<DismissButtonPosition> position;
        PillPlacement expected;
    } cases[] = {
        { std::nullopt, { 16 + 24, 16, std::nullopt } },
        { DismissButtonPosition { A::topRight, QMargins(0, 16, 12, 0) },
            { 16 + 24, 12, std::nullopt } },
        { DismissButtonPosition { A::bottomRight, QMargins(0, 0, 16, 96) },
            { std::nullopt, 16, 96 } },
        { DismissButtonPosition { A::topLeft, QMargins(30, 30, 30, 30) },
            { std::nullopt, 16, 96 } },
        { DismissButtonPosition { A::bottomLeft, QMargins(30, 30, 30, 30) },
            { 16 + 24, 16, std::nullopt } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pillPlacementFor(c.position, 24), c.expected);
}

TEST_F(TourHostTest, FourStopsShowDismissThenFinishAndReportTheOutcome)
{
    // The last card ends at 480, inside the 600 px viewport, so no stop needs scrolling and each
    // next() leads straight to a shown stop.
    build({ 20, 140, 260, 380 });
    host->start({ "a", "b", "c", "d" });
    settle();
    ASSERT_TRUE(host->isRunning());
    for (int stop = 0; stop < 3; ++stop) {
        EXPECT_EQ(host->currentStop(), stop);
        EXPECT_EQ(pillText(), QStringLiteral("Dismiss")) << stop;
        EXPECT_EQ(bubbleButton("tourNext")->text(), QStringLiteral("Next"));
        host->next();
        settle();
    }
    EXPECT_EQ(pillText(), QStringLiteral("Finish"));
    EXPECT_EQ(bubbleButton("tourNext")->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(bubbleButton("tourPrevious"));
    // The pill ends the tour at any stop, but at the last one the outcome is "finished"; leaving
    // at the second stop further down counts as "dismissed".
    qobject_cast<QPushButton*>(overlay()->floatingWidget())->click();
    settle();
    EXPECT_FALSE(host->isRunning());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(events.back(), QStringLiteral("tour_ended 3 finished"));

    // Left at the second stop; the first stop of a run from 0 offers no Previous.
    host->start({ "a", "b", "c", "d" });
    settle();
    EXPECT_FALSE(bubbleButton("tourPrevious"));
    bubbleButton("tourNext")->click();
    settle();
    EXPECT_EQ(host->currentStop(), 1);
    // Checked without settling: the event and the onTourEnd callback must both have come by the
    // time leaveTour() returns.
    host->leaveTour();
    EXPECT_EQ(events.back(), QStringLiteral("tour_ended 1 dismissed"));
    EXPECT_EQ(ends, 2);

    // A run of one stop has no pill, and its explicit keys make it the last stop.
    host->start({ "c" });
    settle();
    EXPECT_EQ(pillText(), QStringLiteral("none"));
    EXPECT_EQ(bubbleButton("tourNext")->text(), QStringLiteral("Finish"));
}

TEST_F(TourHostTest, AHalfHiddenStopIsScrolledIntoViewThenShownAndCanStepBack)
{
    build({ 20, 140, 260, 560 }); // "d" runs 40 px past the viewport
    host->start({ "a", "b", "c", "d" });
    settle();
    host->next();
    host->next();
    settle();
    host->next();
    // Drains microtasks but leaves the clock alone, which makes the moment between hiding the stop
    // and scrolling the page observable.
    drainMicrotasks();
    EXPECT_FALSE(host->isRunning()) << "hidden while the page scrolls";
    EXPECT_EQ(host->pendingIndex(), 3);
    settle(150ms);
    EXPECT_GT(scrolled(), 0);
    EXPECT_LT(scrolled(), 40) << "half-way through the 300 ms scroll";
    settle(700ms);
    // The page moves just far enough for the card's lower edge, 560 + 100 = 660, to meet the
    // bottom of the viewport. With a viewport of 600 that is a scroll of 60.
    EXPECT_EQ(scrolled(), 660 - scroll->viewport()->height());
    ASSERT_TRUE(host->isRunning());
    EXPECT_EQ(host->currentStop(), 3);
    EXPECT_DOUBLE_EQ(host->visibleFraction("d"), 1.0);
    // Hiding the stop for the scroll and starting again at it must not add a second view event.
    EXPECT_EQ(events.filter(QStringLiteral("tour_step_view 3")).size(), 1);

    // The sequence now begins at "d": its Previous steps back to a sequence from "c".
    ASSERT_TRUE(host->scope().onStepBack());
    bubbleButton("tourPrevious")->click();
    settle();
    EXPECT_TRUE(host->isRunning());
    // base() is the index at which the running sequence begins, and currentStop() still counts
    // from the first of all keys, so both are 2 for "c".
    EXPECT_EQ(host->base(), 2);
    EXPECT_EQ(host->currentStop(), 2);
}

TEST_F(TourHostTest, AHostClosedWhileScrollingLeavesNothingRunning)
{
    build({ 20, 140, 260, 560 });
    host->start({ "d" });
    settle();
    // Together with the settle before it, at most 120 of the scroll's 300 ms have gone by, so the
    // host is deleted in mid-scroll.
    settle(100ms);
    ASSERT_TRUE(host->isScrolling());
    delete host;
    host = nullptr;
    const int at = scrolled();
    // Long enough for the rest of the scroll to finish if anything were still driving it.
    settle(700ms);
    EXPECT_EQ(scrolled(), at) << "the scroll stops with its host";
}

TEST_F(TourHostTest, AStopScrolledAwayHidesAndComesBackOnceReported)
{
    build({ 20, 140, 260, 380 });
    host->start({ "a", "b" });
    settle();
    host->next();
    settle();
    ASSERT_EQ(host->currentStop(), 1);
    // Taken while the stop is shown, so that the final check can demand that hiding it and
    // bringing it back adds no view event.
    const int shownAt = events.filter(QStringLiteral("tour_step_view 1")).size();

    // "b" spans 140..240: at 235 only 5 px (5 %) remain.
    scroll->verticalScrollBar()->setValue(235);
    settle();
    EXPECT_FALSE(host->isRunning());
    EXPECT_EQ(host->pendingIndex(), 1);
    // 30 % visible is not enough, 60 % is.
    scroll->verticalScrollBar()->setValue(210);
    settle();
    EXPECT_FALSE(host->isRunning());
    // Back in view it is scrolled fully into view first.
    scroll->verticalScrollBar()->setValue(180);
    settle();
    settle(700ms);
    EXPECT_TRUE(host->isRunning());
    // The card's top edge at 140 now meets the top of the viewport. The page goes back from 180 by
    // just the 40 px that were cut off.
    EXPECT_EQ(scrolled(), 140);
    EXPECT_EQ(host->currentStop(), 1);
    EXPECT_EQ(events.filter(QStringLiteral("tour_step_view 1")).size(), shownAt);
}

TEST_F(TourHostTest, VerticalDragsOnTheVeilScrollThePageWhileTapsMoveOn)
{
    build({ 20, 140, 260, 380 });
    host->start({ "a", "b" });
    settle();
    // The veil covers the scroll area and receives the pointer in its place, so it has to pass
    // drags on for the page to move.
    ASSERT_TRUE(overlay()->catchesDrags());
    const QPoint from(200, 500);
    mouse(overlay(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Six moves of 10 px make 60, and the page must follow by exactly that: nothing is lost while
    // the drag is recognised, and no fling adds to it.
    for (int dy = 10; dy <= 60; dy += 10) {
        scheduler.advance(200ms); // slowly: no fling
        mouse(overlay(), QEvent::MouseMove, from - QPoint(0, dy), Qt::LeftButton);
    }
    mouse(overlay(), QEvent::MouseButtonRelease, from - QPoint(0, 60), Qt::NoButton);
    settle();
    EXPECT_EQ(scrolled(), 60);
    EXPECT_EQ(host->currentStop(), 0) << "a drag is no tap";
    // A point on the veil to the right of the cards, which end at x 320, so the tap misses the
    // highlight and moves on to the next stop.
    tap(QPoint(380, 580));
    EXPECT_EQ(host->currentStop(), 1);
}

TEST_F(TourHostTest, TapsOnTheHighlightFollowTheStopsSettings)
{
    int clicks = 0;
    // `stopAfter` is 0 in all three cases: unlike a tap on the veil, one on the highlight does not
    // move to the next stop. In the last case the tour ends, yet the index stays readable.
    struct Case {
        const char* name;
        bool withClick;
        bool disposeOnTap;
        bool runningAfter;
        int stopAfter;
        int clicksAfter;
    } cases[] = {
        { "blocked by default", false, false, true, 0, 0 },
        { "the callback alone keeps the stop", true, false, true, 0, 1 },
        { "dispose on tap dismisses first", true, true, false, 0, 1 },
    };
    ThemedShowcase::Settings base;
    base.onTargetClick = [&clicks] { ++clicks; };
    build({ 20, 140 });
    for (const Case& c : cases) {
        clicks = 0;
        // The stops left by build() or by the previous case go first, so that no two stops carry
        // the same key when the new ones are made.
        for (ThemedShowcase* stop : ThemedShowcase::stopsBelow(column))
            delete stop;
        for (size_t i = 0; i < cards.size(); ++i) {
            ThemedShowcase::Settings settings = base;
            settings.showcaseKey = i == 0 ? QStringLiteral("a") : QStringLiteral("b");
            // `base` carries the callback, so the case without one has to clear it in its copy.
            if (!c.withClick)
                settings.onTargetClick = {};
            settings.disposeOnTap = c.disposeOnTap;
            new ThemedShowcase(cards[i], settings);
        }
        host->start({ "a", "b" });
        settle();
        ASSERT_TRUE(overlay()->highlight()) << c.name;
        // A click cursor over a highlight that takes taps, none over a blocked one or beside.
        mouse(overlay(), QEvent::MouseMove, overlay()->highlight()->center(), Qt::NoButton);
        EXPECT_EQ(overlay()->testAttribute(Qt::WA_SetCursor), c.withClick) << c.name;
        if (c.withClick) {
            EXPECT_EQ(overlay()->cursor().shape(), Qt::PointingHandCursor) << c.name;
        }
        mouse(overlay(), QEvent::MouseMove, QPoint(395, 595), Qt::NoButton);
        EXPECT_FALSE(overlay()->testAttribute(Qt::WA_SetCursor)) << c.name;
        tap(overlay()->highlight()->center());
        EXPECT_EQ(host->isRunning(), c.runningAfter) << c.name;
        EXPECT_EQ(host->currentStop(), c.stopAfter) << c.name;
        EXPECT_EQ(clicks, c.clicksAfter) << c.name;
        // Called even where the tap has already ended the tour, so each case starts from a tour
        // that is over.
        host->leaveTour();
        settle();
    }

    // With dispose on tap, a tap on the bubble's body ends the sequence too; without, it does
    // nothing.
    for (const bool dispose : { false, true }) {
        for (ThemedShowcase* stop : ThemedShowcase::stopsBelow(column))
            delete stop;
        ThemedShowcase::Settings settings = base;
        settings.showcaseKey = QStringLiteral("a");
        settings.disposeOnTap = dispose;
        new ThemedShowcase(cards[0], settings);
        host->start({ "a" });
        settle();
        ASSERT_TRUE(host->isRunning());
        ASSERT_GT(overlay()->bubble()->height(), 0);
        // 8 px in from the bubble's corner, to hit its body and not one of its buttons. The height
        // check before it makes sure that the bubble has been laid out and the point lies within
        // it.
        tap(overlay()->bubble()->geometry().topLeft() + QPoint(8, 8));
        EXPECT_EQ(host->isRunning(), !dispose) << dispose;
        host->leaveTour();
        settle();
    }
}

// A card that reaching for leaves the tour: a press on it or on any widget below it, also one
// added later, ends a running tour as dismissed; a press elsewhere does not.
TEST_F(TourHostTest, APointerDownOnAWatchedCardLeavesTheTour)
{
    build({ 20, 200 });
    // Exists before the card is watched, while `later` and `deeper` come after, so both ways for a
    // widget to get below the card are covered.
    auto* before = new QPushButton(QStringLiteral("inside"), cards[1]);
    ShowcaseWithDismiss::endOnPointerDown(cards[1]);
    // `deeper` is already a child of `later` when that joins the card, so the watch has to take in
    // the whole subtree that arrives and not just its top widget.
    auto* later = new QWidget;
    auto* deeper = new QPushButton(QStringLiteral("deeper"), later);
    later->setParent(cards[1]);
    later->show();
    const std::pair<QWidget*, bool> presses[]
        = { { cards[0], false }, { before, true }, { deeper, true }, { cards[1], true } };
    for (const auto& [pressed, leaves] : presses) {
        host->start({ "a", "b" });
        settle();
        ASSERT_TRUE(host->isRunning());
        // Reset once the tour runs again, so that endings from earlier rounds, including the
        // leaveTour() that closes a round, are not counted here.
        ends = 0;
        // Goes to the widget directly, although the tour's overlay lies above the page while a
        // stop is shown.
        mouse(pressed, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
        mouse(pressed, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::NoButton);
        settle();
        EXPECT_EQ(host->isRunning(), !leaves) << pressed->objectName().toStdString();
        EXPECT_EQ(ends, leaves ? 1 : 0);
        if (leaves) {
            EXPECT_EQ(events.back(), QStringLiteral("tour_ended 0 dismissed"));
        }
        host->leaveTour();
        settle();
    }
}

// A dialog over the tour's page: the stop waits under it and comes back when it closes, reported
// once; a tour started under a dialog waits for it too.
TEST(TourUnderADialog, AStopWaitsWhileAnotherRouteCoversItsPage)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler current(scheduler);
    routing::Navigator navigator;
    // Registered before go(), so the observer sees the page's own route arrive as well as the
    // dialogs that later cover it.
    navigator.addObserver(&tourRouteObserver());
    navigator.resize(400, 600);
    auto* page = new QWidget;
    navigator.go(QStringLiteral("/library"), QStringLiteral("library"), page);
    auto* card = new QLabel(QStringLiteral("a"), page);
    card->setGeometry(20, 20, 300, 100);
    ThemedShowcase::Settings settings;
    settings.showcaseKey = QStringLiteral("a");
    settings.title = QStringLiteral("Title");
    settings.description = QStringLiteral("Text");
    new ThemedShowcase(card, settings);
    QStringList events;
    ShowcaseWithDismiss::Config config;
    config.keys = { QStringLiteral("a") };
    config.analytics = std::make_shared<TourAnalytics>(
        analytics::TourId::welcome, [&events](const AnalyticsEvent& e) { events.append(e.name); });
    auto* host = new ShowcaseWithDismiss(page, std::move(config));
    navigator.show();
    // Forty rounds of 20 ms make 800 ms. Going in small steps gives animations their frames on the
    // way, which one long jump would not.
    const auto settle = [&scheduler] {
        for (int i = 0; i < 40; ++i) {
            drainMicrotasks();
            scheduler.advance(20ms);
            scheduler.runFrame();
        }
        drainMicrotasks();
    };
    settle();

    const auto openDialog = [&navigator] {
        auto* dialog = new QLabel(QStringLiteral("dialog"));
        dialog->resize(200, 100);
        return navigator.showModal(
            routing::Navigator::ModalKind::dialog, QStringLiteral("import"), dialog, false);
    };
    host->start({ QStringLiteral("a") });
    settle();
    ASSERT_TRUE(host->isRunning());
    // Events are kept by name alone here, so the number of views before the dialog opens is the
    // mark that the number after it closes is held against.
    const qsizetype viewsBefore = events.count(QStringLiteral("tour_step_view"));

    Task<std::any> first = openDialog();
    settle();
    EXPECT_FALSE(host->isRunning());
    EXPECT_FALSE(host->overlay()->isVisible());
    // The stop is kept as pending and not ended: that is what lets it return after the pop without
    // another start().
    EXPECT_EQ(host->pendingIndex(), 0);
    navigator.pop();
    settle();
    EXPECT_TRUE(host->isRunning());
    EXPECT_EQ(host->currentStop(), 0);
    EXPECT_EQ(events.count(QStringLiteral("tour_step_view")), viewsBefore) << "reported once";

    host->leaveTour();
    settle();
    Task<std::any> second = openDialog();
    settle();
    // The page is already covered, so the stop goes straight to pending. It must appear once the
    // dialog is popped, with no further call from the test.
    host->start({ QStringLiteral("a") });
    settle();
    EXPECT_FALSE(host->isRunning()) << "started under the dialog";
    EXPECT_EQ(host->pendingIndex(), 0);
    navigator.pop();
    settle();
    EXPECT_TRUE(host->isRunning());
}

// A screen with stop "a" above two tabs: "b" on the first, "c" on the second. A stop whose
// control is on the tab not shown waits for that tab instead of being passed over or shown
// over the other tab without a highlight.
struct TabsScreen {
    // A plain struct and not a fixture, so a loop can build a fresh screen for each case. The bar
    // with "a" lies outside the stacked widget and is visible on both tabs.
    TabsScreen()
    {
        screen.resize(400, 600);
        auto* bar = new QLabel(QStringLiteral("a"), &screen);
        bar->setGeometry(0, 0, 400, 60);
        tabs = new QStackedWidget(&screen);
        tabs->setGeometry(0, 60, 400, 540);
        for (const char* key : { "b", "c" }) {
            auto* page = new QWidget;
            auto* card = new QLabel(QString::fromLatin1(key), page);
            card->setGeometry(20, 20, 300, 100);
            tabs->addWidget(page);
            mark(card, QString::fromLatin1(key));
        }
        mark(bar, QStringLiteral("a"));
    }
    void mark(QWidget* control, const QString& key)
    {
        ThemedShowcase::Settings settings;
        settings.showcaseKey = key;
        settings.title = QStringLiteral("Title ") + key;
        settings.description = QStringLiteral("Text");
        new ThemedShowcase(control, settings);
    }
    // Chooses the tab before the host exists, so the tour meets its first stop with that tab
    // showing. Meant for one call per object, since each call creates another host on the same
    // screen.
    void start(const QStringList& keys, int tab)
    {
        tabs->setCurrentIndex(tab);
        ShowcaseWithDismiss::Config config;
        config.keys = keys;
        config.analytics = std::make_shared<TourAnalytics>(
            analytics::TourId::browser, [this](const AnalyticsEvent& e) {
                // The outcome is left out, so the end of a tour at the first stop reads
                // "tour_ended 0" here.
                if (e.props().contains("index"))
                    events.append(e.name + u' ' + QString::number(e.props()["index"].get<int>()));
            });
        host = new ShowcaseWithDismiss(&screen, std::move(config));
        screen.show();
        settle();
        host->start(keys);
        settle();
    }
    void settle()
    {
        // Four rounds of 20 ms make 80 ms, with a frame in each for the change of tab to take
        // effect.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.advance(20ms);
            scheduler.runFrame();
        }
        drainMicrotasks();
    }
    qsizetype views(int index) const
    {
        return events.count(QStringLiteral("tour_step_view ") + QString::number(index));
    }

    // As in the fixture above, the scheduler has to be current before the widgets are built and to
    // outlive them.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget screen;
    QStackedWidget* tabs = nullptr;
    ShowcaseWithDismiss* host = nullptr;
    QStringList events;
};

TEST(TourOverTabs, AStopOnAHiddenTabWaitsUntilItsTabShows)
{
    struct Case {
        const char* name;
        QStringList keys;
        int nexts; // bubble Nexts before the waiting stop is reached
        int waitingStop;
    };
    // Each case starts on the second tab, which shows "c", so "b" is the stop that has to wait, be
    // it first, last or in the middle. In the last case the tour must wait at "b" and not skip
    // ahead to the visible "c".
    const Case cases[] = {
        { "the first stop", { "b", "a" }, 0, 0 },
        { "a later stop reached by Next", { "a", "b" }, 1, 1 },
        { "a stop between two shown ones", { "a", "b", "c" }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabsScreen t;
        t.start(c.keys, 1);
        for (int i = 0; i < c.nexts; ++i) {
            t.host->next();
            t.settle();
        }
        EXPECT_FALSE(t.host->isRunning());
        EXPECT_FALSE(t.host->overlay()->isVisible()) << "no bubble over the other tab";
        EXPECT_EQ(t.host->pendingIndex(), c.waitingStop);
        // The view is reported when the stop appears, not when the tour arrives at it: the count
        // is 0 here and 1 after the tab changes.
        EXPECT_EQ(t.views(c.waitingStop), 0);
        EXPECT_DOUBLE_EQ(t.host->visibleFraction(c.keys[c.waitingStop]), 0.0);

        // Showing the tab is enough; the test makes no further call to the host.
        t.tabs->setCurrentIndex(0);
        t.settle();
        EXPECT_TRUE(t.host->isRunning());
        EXPECT_EQ(t.host->currentStop(), c.waitingStop);
        EXPECT_EQ(t.host->overlay()->currentKey(), c.keys[c.waitingStop]);
        EXPECT_TRUE(t.host->overlay()->highlight().has_value());
        EXPECT_EQ(t.views(c.waitingStop), 1);
        t.host->leaveTour();
        t.settle();
    }
}

TEST(TourOverTabs, AShownStopHidesWithItsTabAndReturnsReportedOnce)
{
    TabsScreen t;
    t.start({ "b", "a" }, 0);
    ASSERT_TRUE(t.host->isRunning());
    ASSERT_EQ(t.views(0), 1);
    // "a" would still be visible on the other tab, but the tour holds on to "b" and does not move
    // on to it.
    t.tabs->setCurrentIndex(1);
    t.settle();
    EXPECT_FALSE(t.host->isRunning());
    EXPECT_EQ(t.host->pendingIndex(), 0);
    t.tabs->setCurrentIndex(0);
    t.settle();
    EXPECT_TRUE(t.host->isRunning());
    EXPECT_EQ(t.host->currentStop(), 0);
    EXPECT_EQ(t.views(0), 1);
    // Leaving while it waits still ends the tour at that stop.
    t.tabs->setCurrentIndex(1);
    t.settle();
    t.host->leaveTour();
    EXPECT_EQ(t.events.back(), QStringLiteral("tour_ended 0"));
}

TEST(ThemedShowcaseLook, ShapeOutlinePaddingAndLabels)
{
    QWidget control;
    control.resize(100, 40);
    ThemedShowcase::Settings settings;
    settings.showcaseKey = QStringLiteral("x");
    const ThemedShowcase plain(&control, settings);

    AppTheme light = AppTheme::getLightTheme();
    // Both themes get the same veil, so a difference between the two results comes from the theme
    // itself: no padding in the light one, 4 px on each side in the dark one.
    light.tutorialVeil = TutorialVeil { QColor(0, 0, 0, 150), QColor(Qt::yellow) };
    AppTheme dark = AppTheme::getDarkTheme();
    dark.tutorialVeil = light.tutorialVeil;

    const ResolvedStop lit = plain.resolve(light, nullptr);
    EXPECT_EQ(lit.shape, (TourHighlightShape { TourHighlightShape::Kind::roundedRectangle, 12 }));
    EXPECT_EQ(lit.outline, QColor(Qt::yellow));
    EXPECT_EQ(lit.padding, QMargins());
    EXPECT_EQ(lit.nextLabel, QStringLiteral("Next")) << "outside a scope no stop is the last";
    EXPECT_TRUE(lit.blockTarget);
    EXPECT_EQ(plain.resolve(dark, nullptr).padding, QMargins(4, 4, 4, 4));

    // resolveShape() returns the shape together with its outline. A circle keeps the outline
    // colour it was given, whereas a plain rectangle gets none.
    const auto circle = ThemedShowcase::resolveShape(
        TourHighlightShape { TourHighlightShape::Kind::circle }, QColor(Qt::yellow));
    EXPECT_EQ(circle.first.kind, TourHighlightShape::Kind::circle);
    EXPECT_EQ(circle.second, QColor(Qt::yellow));
    const auto square = ThemedShowcase::resolveShape(
        TourHighlightShape { TourHighlightShape::Kind::rectangle }, QColor(Qt::yellow));
    EXPECT_FALSE(square.second) << "a plain rectangle is used as it is";

    // Padding set on the stop takes the place of the dark theme's 4 px and is not added to it.
    settings.targetPadding = QMargins(2, 2, 2, 2);
    const ThemedShowcase padded(&control, settings);
    EXPECT_EQ(padded.resolve(dark, nullptr).padding, QMargins(2, 2, 2, 2));
}

// The bubble's buttons are fully rounded at every text size: the corner's arc meets the middle of
// each side, so a point just off the pill's arc, into the corner, shows the ground.
TEST_F(TourHostTest, TheBubblesButtonsAreFullyRoundedAtEveryTextSize)
{
    for (const double size : { 14.0, 21.0, 28.0 }) {
        // A copy, so the changed text size stays within this round and does not reach the current
        // theme.
        AppTheme theme = currentTheme();
        theme.texts.labelLarge.size = size;
        for (const bool filled : { true, false }) {
            QWidget ground;
            ground.setAutoFillBackground(true);
            QPalette palette = ground.palette();
            // A colour that the button is not expected to paint, so a pixel that still has it was
            // left uncovered.
            palette.setColor(QPalette::Window, Qt::magenta);
            ground.setPalette(palette);
            QPushButton* button = ThemedShowcase::action(theme, QStringLiteral("Next"),
                filled ? ThemedShowcase::ActionKind::next : ThemedShowcase::ActionKind::previous,
                filled);
            // Handing the button to `ground` also gives up its ownership, so it is deleted at the
            // end of each round.
            button->setParent(&ground);
            button->resize(button->sizeHint());
            ground.resize(button->size());
            const QImage drawn = ground.grab().toImage();
            const double r = button->height() / 2.0;
            // On the corner's diagonal, 2 px further out than a half-height arc.
            const int off = int(std::floor(r - r / std::sqrt(2.0) - 2));
            // Below a height of about 21 px the offset falls under 1 and the sample would say
            // nothing about the corner.
            ASSERT_GE(off, 1) << size;
            EXPECT_EQ(drawn.pixelColor(off, off), QColor(Qt::magenta))
                << size << (filled ? " filled" : " outlined");
            // Makes sure that the button is drawn at all; on an empty ground the corner check
            // alone would pass.
            EXPECT_NE(
                drawn.pixelColor(button->width() / 2, button->height() / 2), QColor(Qt::magenta))
                << size;
        }
    }
}

} // namespace

} // namespace velmora
