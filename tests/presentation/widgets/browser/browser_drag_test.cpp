/*
 * Drives the drag parts of the browser with synthetic mouse and touch events. A drag source
 * decides when a press becomes a drag, the static controller then holds the dragged id and the
 * image, and the drop area under the pointer is told of the hover and the drop. Long presses and
 * auto-scroll run on a virtual clock, so time passes only when a test advances it. The controller
 * and the pointer routes are shared by the whole process, so the fixtures end what they began and
 * check that no route is left.
 */
#include "presentation/widgets/browser/parts/browser_drag.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "support/mouse_input.h"
#include "support/touch_screens.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using namespace std::chrono_literals;

const QPointingDevice* touchScreen()
{
    static const QPointingDevice* const device
        = test::newTouchScreen(QStringLiteral("test touch"), 77);
    return device;
}

// Takes the place in global coordinates and works out the local one for the receiving widget. The
// event is sent, not posted, so it has been handled when the call returns. The id tells fingers
// apart.
void touch(QWidget* to, QEvent::Type type, QEventPoint::State state, QPoint global, int id = 0)
{
    QEventPoint point(id, state, QPointF(to->mapFromGlobal(global)), QPointF(global));
    QTouchEvent event(type, touchScreen(), Qt::NoModifier, { point });
    QApplication::sendEvent(to, &event);
}

// A card that counts the releases (taps) it receives.
class Card : public QWidget {
public:
    using QWidget::QWidget;
    int taps = 0;

protected:
    // Counts a release even without a press before it, so a count of 0 after a drag shows that the
    // release never reached the card.
    void mouseReleaseEvent(QMouseEvent*) override { ++taps; }
};

// The source, the accepting and the refusing widget stand side by side in one window. The
// callbacks add to shared logs, so a test can read both the order of hovers and which area took
// the drop.
class BrowserDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        source = new Card(&window);
        source->setGeometry(10, 10, 100, 100);
        accepting = new QWidget(&window);
        accepting->setGeometry(200, 10, 100, 100);
        refusing = new QWidget(&window);
        refusing->setGeometry(400, 10, 100, 100);
        auto* inner = new QWidget(accepting); // hits on a child find the area of its parent
        inner->setGeometry(10, 10, 30, 30);
        new BrowserDropArea(accepting,
            { .accepts = [](const QString&) { return true; },
                .onHover = [this](bool on) { hoverLog += on ? "+A" : "-A"; },
                .onDrop = [this](const QString& id) { dropped += "A:" + id; } });
        new BrowserDropArea(refusing,
            { .accepts = [](const QString&) { return false; },
                .onHover = [this](bool on) { hoverLog += on ? "+R" : "-R"; },
                .onDrop = [this](const QString& id) { dropped += "R:" + id; } });
        new BrowserDragSource(source,
            { .itemId = "play1",
                .makeImage =
                    [] {
                        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
                        image.fill(Qt::red);
                        return BrowserDragImage { image, QPoint(20, 10) };
                    },
                .onStarted = [this](QWidget*) { ++started; },
                .onEnded = [this] { ++ended; } });
        window.show();
    }
    // The drag lives in static state and would reach into the next test, so it is cancelled here
    // while the widgets still exist. Queued work runs before the routes are counted.
    void TearDown() override
    {
        BrowserDragController::cancel();
        drainMicrotasks();
        EXPECT_EQ(BrowserPointerRoutes::count(), 0);
    }

    // Members are destroyed in reverse order, so the window and its children go while this
    // scheduler is still the current one.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget window;
    Card* source = nullptr;
    QWidget* accepting = nullptr;
    QWidget* refusing = nullptr;
    std::string hoverLog;
    QString dropped;
    int started = 0;
    int ended = 0;
};

// An image laid over its source starts on the source's place, wherever the pointer took hold
// of it, and then keeps that hold.
TEST_F(BrowserDrag, AnImageOverItsSourceStartsOnTheSourcesPlace)
{
    auto* card = new Card(&window);
    card->setGeometry(10, 200, 120, 140);
    card->show();
    new BrowserDragSource(card,
        { .itemId = "play2",
            .makeImage =
                [] {
                    QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::blue);
                    // With the last field true, the hot spot is the image's offset from its source
                    // and not the pointer's hold on it.
                    return BrowserDragImage { image, QPoint(0, 10), true };
                },
            .onStarted = {},
            .onEnded = {} });
    const QPoint from = card->mapToGlobal(QPoint(100, 120));
    test::mouse(card, QEvent::MouseButtonPress, from, Qt::LeftButton);
    test::mouse(card, QEvent::MouseMove, from + QPoint(3, 0), Qt::LeftButton);
    ASSERT_TRUE(BrowserDragController::imageWidget());
    EXPECT_EQ(BrowserDragController::imageWidget()->geometry().topLeft(),
        card->geometry().topLeft() - QPoint(0, 10))
        << "over the card at first";
    // The hold is taken where the drag began, at 3 px, so a pointer at 53, 20 has moved the image
    // by 50, 20: from 10, 190 to 60, 210.
    test::mouse(card, QEvent::MouseMove, from + QPoint(53, 20), Qt::LeftButton);
    EXPECT_EQ(BrowserDragController::imageWidget()->geometry().topLeft(),
        card->geometry().topLeft() - QPoint(0, 10) + QPoint(50, 20));
    test::mouse(card, QEvent::MouseButtonRelease, from + QPoint(53, 20), Qt::NoButton);
}

TEST_F(BrowserDrag, MouseDragStartsOnMoveAndDropsOnTheAcceptingTarget)
{
    const QPoint from = test::centre(source);
    test::mouse(source, QEvent::MouseButtonPress, from, Qt::LeftButton);
    EXPECT_FALSE(BrowserDragController::isDragging()) << "a press alone is no drag";
    test::mouse(source, QEvent::MouseMove, from + QPoint(3, 0), Qt::LeftButton);
    ASSERT_TRUE(BrowserDragController::isDragging());
    EXPECT_EQ(BrowserDragController::draggedId(), QStringLiteral("play1"));
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(BrowserDragController::imageWidget());
    EXPECT_TRUE(source->graphicsEffect()) << "the card stays behind, faded";

    // The pointer is grabbed by the card: every move and the release go to it.
    test::mouse(source, QEvent::MouseMove, test::centre(refusing), Qt::LeftButton);
    EXPECT_EQ(hoverLog, "") << "a refused hover is not shown";
    const QPoint overAccepting = accepting->mapToGlobal(QPoint(20, 20)); // on its child
    test::mouse(source, QEvent::MouseMove, overAccepting, Qt::LeftButton);
    EXPECT_EQ(hoverLog, "+A");
    // The pointer is at 220, 30 in the window, less the hot spot 20, 10, so the image's corner is
    // at 200, 20.
    EXPECT_EQ(BrowserDragController::imageWidget()->geometry().topLeft(),
        window.mapFromGlobal(overAccepting) - QPoint(20, 10))
        << "the image follows the pointer by its hot spot";
    test::mouse(source, QEvent::MouseButtonRelease, overAccepting, Qt::NoButton);

    EXPECT_EQ(dropped, QStringLiteral("A:play1"));
    EXPECT_EQ(hoverLog, "+A-A");
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(BrowserDragController::isDragging());
    EXPECT_FALSE(source->graphicsEffect());
    EXPECT_EQ(source->taps, 0) << "the release that drops is no tap on the card";

    // The finished drag must leave nothing behind that would swallow the release of the next plain
    // click.
    test::mouse(source, QEvent::MouseButtonPress, from, Qt::LeftButton);
    test::mouse(source, QEvent::MouseButtonRelease, from, Qt::NoButton);
    EXPECT_EQ(source->taps, 1) << "a click without a move still taps";
    EXPECT_EQ(started, 1);
}

TEST_F(BrowserDrag, ReleaseOverARefusingTargetOrNothingDropsNothing)
{
    // The first point lies on an area that refuses, the second on bare window. Both drags still
    // report their end, so start and end stay paired even without a drop.
    for (QPoint at : { test::centre(refusing), window.mapToGlobal(QPoint(300, 300)) }) {
        test::mouse(source, QEvent::MouseButtonPress, test::centre(source), Qt::LeftButton);
        test::mouse(source, QEvent::MouseMove, at, Qt::LeftButton);
        test::mouse(source, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    EXPECT_EQ(dropped, QString());
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ended, 2);
}

TEST_F(BrowserDrag, TouchDragNeedsALongPress)
{
    const QPoint from = test::centre(source);
    touch(source, QEvent::TouchBegin, QEventPoint::Pressed, from);
    scheduler.advance(299ms);
    EXPECT_FALSE(BrowserDragController::isDragging());
    touch(source, QEvent::TouchEnd, QEventPoint::Released, from);
    // Together with the 299 ms before, this passes the 300 ms of the long press, which shows that
    // the release stopped the wait.
    scheduler.advance(10ms);
    EXPECT_FALSE(BrowserDragController::isDragging()) << "a short press is a tap";

    touch(source, QEvent::TouchBegin, QEventPoint::Pressed, from);
    // Moving 40 px while the press is still waiting gives up the drag, and 400 ms of holding
    // afterwards do not bring it back.
    touch(source, QEvent::TouchUpdate, QEventPoint::Updated, from + QPoint(40, 0));
    scheduler.advance(400ms);
    EXPECT_FALSE(BrowserDragController::isDragging()) << "a touch that travels scrolls";
    touch(source, QEvent::TouchEnd, QEventPoint::Released, from + QPoint(40, 0));

    touch(source, QEvent::TouchBegin, QEventPoint::Pressed, from);
    // Exactly 300 ms is enough, with no move: unlike the mouse, a touch starts the drag by time
    // alone.
    scheduler.advance(300ms);
    ASSERT_TRUE(BrowserDragController::isDragging());
    // The mouse moving elsewhere does not steer a touch drag.
    test::mouse(&window, QEvent::MouseMove, test::centre(accepting), Qt::NoButton);
    EXPECT_EQ(hoverLog, "");
    touch(source, QEvent::TouchUpdate, QEventPoint::Updated, test::centre(accepting));
    EXPECT_EQ(hoverLog, "+A");
    touch(source, QEvent::TouchEnd, QEventPoint::Released, test::centre(accepting));
    EXPECT_EQ(dropped, QStringLiteral("A:play1"));
    EXPECT_EQ(ended, 1);
}

TEST_F(BrowserDrag, CancelledTouchEndsTheDragWithoutADrop)
{
    touch(source, QEvent::TouchBegin, QEventPoint::Pressed, test::centre(source));
    scheduler.advance(300ms);
    touch(source, QEvent::TouchUpdate, QEventPoint::Updated, test::centre(accepting));
    // The cancel comes while the accepting area is hovered, so the hover has to be taken back
    // although nothing is dropped.
    touch(source, QEvent::TouchCancel, QEventPoint::Released, test::centre(accepting));
    EXPECT_EQ(dropped, QString());
    EXPECT_EQ(hoverLog, "+A-A");
    EXPECT_EQ(ended, 1);
}

TEST(BrowserDragImageCount, BadgeOnlyForMoreThanOne)
{
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const BrowserDragImage plain { image, QPoint(5, 5) };
    const BrowserDragImage one = browserDragFeedbackWithCount(plain, 1, Qt::blue, Qt::white);
    EXPECT_EQ(one.image, image);
    EXPECT_EQ(one.hotSpot, QPoint(5, 5));

    const BrowserDragImage twelve = browserDragFeedbackWithCount(plain, 12, Qt::blue, Qt::white);
    // The badge is a circle 28 across that hangs 10 out to the right and 10 above the image: 60 by
    // 40 becomes 70 by 50. The image moves down by 10 and the hot spot with it, from 5, 5 to 5,
    // 15, so the pointer keeps its hold on the same pixel.
    ASSERT_EQ(twelve.image.size(), QSize(70, 50)) << "the badge reaches 10 past the corner";
    EXPECT_EQ(twelve.hotSpot, QPoint(5, 15));
    EXPECT_EQ(twelve.image.pixelColor(2, 12), QColor(Qt::white)) << "the image itself";
    EXPECT_EQ(twelve.image.pixelColor(2, 2).alpha(), 0) << "not clipped: transparent around";
    // The circle spans x 42..70, y 0..28: its left rim is accent, its centre carries the digits.
    EXPECT_EQ(twelve.image.pixelColor(45, 14), QColor(Qt::blue));
    // The shape of the digits depends on the font, so one pixel other than the accent in the
    // middle of the badge is enough.
    bool digits = false;
    for (int x = 50; x < 62; ++x)
        digits = digits || twelve.image.pixelColor(x, 14) != QColor(Qt::blue);
    EXPECT_TRUE(digits);
}

// A list 3000 high in an area of 400, scrolled to 1000 so that it can move both ways. The dragged
// widget at 1200 is then 200 below the top edge. The scroller is the last member and so is
// destroyed before the area it scrolls.
class AutoScroll : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(300, 400);
        auto* content = new QWidget;
        content->setFixedSize(280, 3000);
        dragged = new QWidget(content);
        dragged->setGeometry(0, 1200, 100, 100);
        area.setWidget(content);
        area.show();
        bar().setValue(1000);
    }
    void TearDown() override
    {
        scroll.stopDragAutoScroll();
        EXPECT_EQ(BrowserPointerRoutes::count(), 0);
    }
    QScrollBar& bar() { return *area.verticalScrollBar(); }
    QPoint at(int viewportY) { return area.viewport()->mapToGlobal(QPoint(100, viewportY)); }
    void moveTo(int viewportY)
    {
        test::mouse(area.viewport(), QEvent::MouseMove, at(viewportY), Qt::LeftButton);
    }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QScrollArea area;
    QWidget* dragged = nullptr;
    BrowserDragAutoScroll scroll;
};

TEST_F(AutoScroll, ScrollsWhileNearAnEdgeAndStopsAwayFromIt)
{
    scroll.startDragAutoScroll(dragged);
    ASSERT_TRUE(scroll.isRunning());
    moveTo(10);
    scheduler.advance(160ms);
    const int afterSome = bar().value();
    EXPECT_LT(afterSome, 1000) << "10 px below the top edge the probe reaches past it";
    scheduler.advance(20s);
    EXPECT_EQ(bar().value(), 0) << "up to the start of the list";

    // The pointer still rests at the edge, but no time passes before it is moved away, so the bar
    // stays at 1000.
    bar().setValue(1000);
    moveTo(200); // more than 80 from both edges
    scheduler.advance(1s);
    EXPECT_EQ(bar().value(), 1000);
    moveTo(area.viewport()->height() - 5);
    scheduler.advance(160ms);
    EXPECT_GT(bar().value(), 1000) << "near the bottom it scrolls down";
    moveTo(60); // in the top zone, but the probe stays inside the list: no scroll
    const int held = bar().value();
    scheduler.advance(1s);
    EXPECT_EQ(bar().value(), held);
}

TEST_F(AutoScroll, LiftStopsAtOnceAndOtherPointersDoNotSteer)
{
    scroll.startDragAutoScroll(dragged);
    moveTo(10);
    scheduler.advance(32ms);
    // Another pointer moves and lifts: ignored.
    touch(area.viewport(), QEvent::TouchBegin, QEventPoint::Pressed, at(200), 3);
    // If these touches were followed, the move to 210 would stop the scrolling and the lift would
    // end the run.
    touch(area.viewport(), QEvent::TouchUpdate, QEventPoint::Updated, at(210), 3);
    touch(area.viewport(), QEvent::TouchEnd, QEventPoint::Released, at(210), 3);
    ASSERT_TRUE(scroll.isRunning());
    const int before = bar().value();
    scheduler.advance(32ms);
    EXPECT_LT(bar().value(), before) << "still steered by the mouse at the edge";

    // The lift must work within the event itself; the second that follows shows that no step is
    // left on the clock.
    test::mouse(area.viewport(), QEvent::MouseButtonRelease, at(10), Qt::NoButton);
    EXPECT_FALSE(scroll.isRunning());
    const int lifted = bar().value();
    scheduler.advance(1s);
    EXPECT_EQ(bar().value(), lifted);
}

TEST_F(AutoScroll, NoScrollAreaNoAutoScroll)
{
    QWidget loose;
    scroll.startDragAutoScroll(&loose);
    EXPECT_FALSE(scroll.isRunning());
    EXPECT_EQ(BrowserPointerRoutes::count(), 0);
}

// The reset is never given a widget: it hears the lift through the pointer routes, here over a
// widget it does not know. Arming twice adds one route, a lift removes it and calls back once, and
// a disarm removes it without a call.
TEST(BrowserDragReleaseResetTest, AnyLiftDisarmsAndReportsOnce)
{
    QWidget somewhere;
    somewhere.resize(100, 100);
    somewhere.show();
    int released = 0;
    BrowserDragReleaseReset reset([&released] { ++released; });
    reset.arm();
    reset.arm();
    EXPECT_EQ(BrowserPointerRoutes::count(), 1);
    test::mouse(&somewhere, QEvent::MouseMove, test::centre(&somewhere), Qt::LeftButton);
    EXPECT_EQ(released, 0);
    test::mouse(&somewhere, QEvent::MouseButtonRelease, test::centre(&somewhere), Qt::NoButton);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(reset.isArmed());
    test::mouse(&somewhere, QEvent::MouseButtonRelease, test::centre(&somewhere), Qt::NoButton);
    EXPECT_EQ(released, 1);

    reset.arm();
    reset.disarm();
    test::mouse(&somewhere, QEvent::MouseButtonRelease, test::centre(&somewhere), Qt::NoButton);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(BrowserPointerRoutes::count(), 0);
}

} // namespace
} // namespace velmora
