#include "presentation/widgets/foundation/pull_refresh_area.h"

#include "core/async/microtask_queue.h"
#include "core/async/task.h"

#include <QApplication>
#include <QFrame>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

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

} // namespace
