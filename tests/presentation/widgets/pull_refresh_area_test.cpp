#include "presentation/widgets/foundation/pull_refresh_area.h"

#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/pull_refresh_indicator.h"
#include "support/ring_pixels.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {

namespace {

// A wheel turned away from the user by `angle` eighths of a degree over `area`.
void turnUp(PullRefreshArea& area, int angle)
{
    const QPointF at(20, 20);
    QWheelEvent event(at, area.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.viewport(), &event);
    drainMicrotasks();
}

struct Pulled {
    int refreshes = 0;
    Completer<void> done;
    std::unique_ptr<PullRefreshArea> area;

    Pulled()
        : area(std::make_unique<PullRefreshArea>([this] {
            ++refreshes;
            done = Completer<void>();
            return done.task();
        }))
    {
        auto* rows = new QWidget;
        rows->setMinimumHeight(2000);
        area->setWidget(rows);
        area->resize(300, 400);
        area->show();
    }
};

TEST(PullRefreshArea, APullPastTheTopRefreshesOnceAndShowsTheStripUntilItEnds)
{
    Pulled pulled;
    turnUp(*pulled.area, 60);
    EXPECT_EQ(pulled.refreshes, 0) << "not far enough";
    turnUp(*pulled.area, 60);
    EXPECT_EQ(pulled.refreshes, 1);
    EXPECT_TRUE(pulled.area->isRefreshing());
    EXPECT_TRUE(pulled.area->indicator()->isVisible());
    turnUp(*pulled.area, 240);
    EXPECT_EQ(pulled.refreshes, 1) << "no second refresh while one runs";

    pulled.done.complete();
    drainMicrotasks();
    EXPECT_FALSE(pulled.area->isRefreshing());
    EXPECT_FALSE(pulled.area->indicator()->isVisible());
    turnUp(*pulled.area, 120);
    EXPECT_EQ(pulled.refreshes, 2);
    pulled.done.complete();
    drainMicrotasks();
}

TEST(PullRefreshArea, BelowTheTopTheWheelScrollsAndNothingRefreshes)
{
    Pulled pulled;
    pulled.area->verticalScrollBar()->setValue(500);
    turnUp(*pulled.area, 120);
    EXPECT_EQ(pulled.refreshes, 0);
    EXPECT_LT(pulled.area->verticalScrollBar()->value(), 500) << "the wheel scrolled up";

    // A refresh still running when the area goes ends without it.
    pulled.area->verticalScrollBar()->setValue(0);
    turnUp(*pulled.area, 120);
    ASSERT_EQ(pulled.refreshes, 1);
    pulled.area.reset();
    pulled.done.complete();
    drainMicrotasks();
}

// A press, moves downwards by `distance` in steps of 20 and a release, with the primary button,
// on `target` (inside the area's viewport).
void dragContentDown(QWidget& target, int distance)
{
    const QPointF at(20, 20);
    const auto send
        = [&](QEvent::Type type, QPointF to, Qt::MouseButton button, Qt::MouseButtons buttons) {
              QMouseEvent event(type, to, target.mapToGlobal(to), button, buttons, Qt::NoModifier);
              QApplication::sendEvent(&target, &event);
          };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int moved = 20; moved <= distance; moved += 20)
        send(QEvent::MouseMove, at + QPointF(0, moved), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPointF(0, distance), Qt::LeftButton, Qt::NoButton);
    drainMicrotasks();
}

void pressF5On(QWidget& target, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(&target, &press);
    drainMicrotasks();
}

// The area inside a window of its own, as a screen holds it, with a field beside it.
struct InWindow {
    QWidget window;
    Pulled pulled;
    QLineEdit* field = new QLineEdit(&window);

    InWindow()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        pulled.area->setParent(&window);
        column->addWidget(pulled.area.get());
        window.resize(300, 500);
        window.show();
    }
    ~InWindow()
    {
        if (!pulled.done.isCompleted())
            pulled.done.complete();
        drainMicrotasks();
        pulled.area.release(); // the window deletes it
    }
};

TEST(PullRefreshArea, ADragDownFromTheTopOrF5RefreshesAndAShortDragDoesNot)
{
    InWindow shown;
    PullRefreshArea& area = *shown.pulled.area;
    QWidget* content = area.widget();
    dragContentDown(*content, 60);
    EXPECT_EQ(shown.pulled.refreshes, 0) << "not far enough";
    dragContentDown(*content, 100);
    EXPECT_EQ(shown.pulled.refreshes, 1);
    EXPECT_TRUE(area.indicator()->isVisible());
    shown.pulled.done.complete();
    drainMicrotasks();

    // F5 from wherever the focus is, as long as nothing on the way takes it.
    pressF5On(*shown.field);
    EXPECT_EQ(shown.pulled.refreshes, 2);
    shown.pulled.done.complete();
    drainMicrotasks();
    pressF5On(*shown.field, true);
    EXPECT_EQ(shown.pulled.refreshes, 2) << "a held key refreshes once";

    // Below the top a drag is the content's own; a hidden view takes no F5.
    area.verticalScrollBar()->setValue(300);
    dragContentDown(*content, 200);
    EXPECT_EQ(shown.pulled.refreshes, 2);
    area.hide();
    pressF5On(shown.window);
    EXPECT_EQ(shown.pulled.refreshes, 2);
}

// A press at `from` dragged straight down by `by` pixels and let go, over the viewport.
void dragDown(PullRefreshArea& area, QPoint from, int by)
{
    QWidget* viewport = area.viewport();
    const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(
            type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + QPoint(0, by * step / 4), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(0, by), Qt::LeftButton, Qt::NoButton);
    drainMicrotasks();
}

TEST(PullRefreshArea, ADragDownFromTheTopRefreshesOnceAndAShortOneOrOneBelowTheTopDoesNot)
{
    Pulled pulled;
    dragDown(*pulled.area, QPoint(40, 20), 40);
    EXPECT_EQ(pulled.refreshes, 0) << "not far enough";
    dragDown(*pulled.area, QPoint(40, 20), 200);
    EXPECT_EQ(pulled.refreshes, 1) << "once for the whole drag";
    EXPECT_TRUE(pulled.area->indicator()->isVisible());
    pulled.done.complete();
    drainMicrotasks();

    pulled.area->verticalScrollBar()->setValue(300);
    dragDown(*pulled.area, QPoint(40, 20), 200);
    EXPECT_EQ(pulled.refreshes, 1) << "below the top a drag pulls nothing";
}

TEST(PullRefreshArea, F5RefreshesTheViewOnScreenButNotOneUnderAnotherPagesModalRoute)
{
    QWidget window;
    window.resize(400, 500);
    auto* column = new QVBoxLayout(&window);
    int refreshes = 0;
    auto* area = new PullRefreshArea([&refreshes] {
        ++refreshes;
        return Task<void>::ready();
    });
    column->addWidget(area);
    window.show();
    // The key as it reaches the widget with the focus (`at`), wherever that lies in the window.
    const auto pressF5 = [](QWidget* at) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(at, &press);
        drainMicrotasks();
    };
    pressF5(&window);
    EXPECT_EQ(refreshes, 1);
    pressF5(area->viewport());
    EXPECT_EQ(refreshes, 2);

    // The keys held by a modal route laid over the page.
    auto* barrier = new QWidget(&window);
    barrier->setObjectName(QStringLiteral("ModalBarrier"));
    barrier->setFocusPolicy(Qt::StrongFocus);
    barrier->setGeometry(window.rect());
    barrier->show();
    pressF5(barrier);
    EXPECT_EQ(refreshes, 2);
    delete barrier;
    pressF5(&window);
    EXPECT_EQ(refreshes, 3);
    // A page hidden under another one is not refreshed.
    area->hide();
    pressF5(&window);
    EXPECT_EQ(refreshes, 3);
}

// What a running pull shows, from its pixels: the tertiary ring of stroke 2.5 turning on a disc
// of the surface colour, in the light and dark themes; still when motion is reduced. The other
// caller, the community feed, is read in the community screens' tests.
TEST(PullRefreshArea, ARunningPullShowsTheTertiaryRingTurningOnASurfaceDisc)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scoped(scheduler);
    const AppTheme before = currentTheme();
    for (const bool dark : { false, true }) {
        for (const bool reduced : { false, true }) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (reduced ? " reduced" : ""));
            ThemePreferences preferences;
            preferences.reduceMotion = reduced;
            ThemeHost::instance().setTheme(
                dark ? AppTheme::getDarkTheme(preferences) : AppTheme::getLightTheme(preferences),
                false);
            const ColorScheme& scheme = currentTheme().scheme;
            Pulled pulled;
            // A ground unlike the disc, as a page would be.
            QPalette page;
            page.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
            page.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
            pulled.area->viewport()->setPalette(page);
            pulled.area->viewport()->setAutoFillBackground(true);
            turnUp(*pulled.area, 120);
            PullRefreshIndicator* indicator = pulled.area->indicator();
            ASSERT_TRUE(indicator->isVisible());
            const QRect at = indicator->geometry();
            EXPECT_EQ(at.left() + at.width() / 2, pulled.area->width() / 2);
            EXPECT_EQ(at.top() + PullRefreshIndicator::kMargin, PullRefreshIndicator::kTopGap);
            const auto drawn = [&] { return pulled.area->grab(at).toImage(); };
            const QImage first = drawn();
            const QPoint centre(at.width() / 2, at.height() / 2);
            const test::RingReading ring = test::readRing(first, centre,
                PullRefreshIndicator::kDiscDiameter / 2 - 3, scheme.tertiary, scheme.surface);
            EXPECT_GE(ring.raysCrossed, 2) << "three quarters of a circle";
            EXPECT_GE(ring.stroke, 2);
            EXPECT_LE(ring.stroke, 3);
            EXPECT_TRUE(ring.groundElsewhere) << "inside and around it the surface's disc";
            EXPECT_GT(test::colourDistance(first.pixelColor(centre.x(), 1), scheme.surface), 60)
                << "beyond the disc the page";
            scheduler.advance(std::chrono::milliseconds(250));
            scheduler.runFrame();
            EXPECT_EQ(drawn() == first, reduced) << "turning unless motion is reduced";
            pulled.done.complete();
            drainMicrotasks();
            EXPECT_FALSE(indicator->isVisible());
        }
    }
    ThemeHost::instance().setTheme(before, false);
}

} // namespace

} // namespace velmora
