#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A window of 1000 x 800 with a navigator on virtual time.
class AppSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1000, 800);
        navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        page = new QWidget;
        navigator->go(QStringLiteral("/"), QStringLiteral("home"), page);
        window.show();
        settle();
    }
    void TearDown() override
    {
        delete window.takeCentralWidget();
        drainMicrotasks();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        scheduler.advance(400ms);
        QApplication::processEvents();
        drainMicrotasks();
    }
    AppSheetFrame* frame() const { return findWidget<AppSheetFrame>(&window); }
    // A drag of the handle by `dy` (down is positive), pressed at the handle's middle.
    void dragHandle(AppSheetFrame* sheet, double dy)
    {
        const QPointF at(sheet->width() / 2.0, 12);
        const QPointF global = sheet->mapToGlobal(at);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &press);
        for (int step = 1; step <= 4; ++step) {
            const QPointF to = global + QPointF(0, dy * step / 4);
            QMouseEvent move(QEvent::MouseMove, sheet->mapFromGlobal(to), to, Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sheet, &move);
            if (!frame())
                return;
        }
        const QPointF end = global + QPointF(0, dy);
        QMouseEvent release(QEvent::MouseButtonRelease, sheet->mapFromGlobal(end), end,
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &release);
        settle();
    }
    // A column of `rows` rows 48 high.
    static QWidget* tallContent(int rows)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < rows; ++i) {
            auto* row = new QWidget(content);
            row->setFixedHeight(48);
            column->addWidget(row);
        }
        return content;
    }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QMainWindow window;
    routing::Navigator* navigator = nullptr;
    QWidget* page = nullptr;
};

// A sheet with sizes opens at its first and is dragged between the least and the most (here the
// conflict list's 70 %, 50 % and 95 % of 800); only a drag well below the least dismisses it.
TEST_F(AppSheetTest, ASheetWithSizesIsDraggedBetweenThemAndDismissedOnlyBelow)
{
    const Task<std::any> shown = showAppSheet(page, tallContent(3),
        AppSheetLook { .sizes = AppSheetSizes { .initial = 0.7, .min = 0.5, .max = 0.95 } });
    settle();
    AppSheetFrame* sheet = frame();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->height(), 560);
    EXPECT_EQ(sheet->geometry().bottom(), navigator->height() - 1);
    const struct {
        double dy;
        int height;
    } drags[] = { { -400, 760 }, { 160, 600 }, { 150, 450 }, { 100, 400 } };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.dy);
        dragHandle(sheet, drag.dy);
        ASSERT_FALSE(shown.isReady()) << "not dismissed";
        EXPECT_EQ(sheet->height(), drag.height);
        EXPECT_EQ(sheet->geometry().bottom(), navigator->height() - 1) << "it keeps to the bottom";
    }
    dragHandle(sheet, 300);
    drainMicrotasks();
    ASSERT_TRUE(shown.isReady()) << "dragged well below the least, it goes";
    EXPECT_FALSE(shown.result().has_value());
}

// A sheet without sizes is as high as its content, at most the whole window; taller content
// scrolls to its end; a drag down the handle dismisses it.
TEST_F(AppSheetTest, ContentTallerThanTheSheetScrolls)
{
    for (const int rows : { 4, 30 }) {
        SCOPED_TRACE(rows);
        const Task<std::any> shown = showAppSheet(page, tallContent(rows));
        settle();
        AppSheetFrame* sheet = frame();
        ASSERT_NE(sheet, nullptr);
        auto* scroll = sheet->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_LE(sheet->height(), 800);
        if (rows == 4) {
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            EXPECT_LT(sheet->height(), 400) << "sized to its content";
        } else {
            EXPECT_EQ(sheet->height(), 800);
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
            QWidget* last = sheet->content()->layout()->itemAt(rows - 1)->widget();
            scroll->ensureWidgetVisible(last, 0, 0);
            EXPECT_TRUE(scroll->viewport()->rect().contains(
                QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size())));
        }
        dragHandle(sheet, 400);
        drainMicrotasks();
        ASSERT_TRUE(shown.isReady());
        settle();
    }
}

// The field a sheet focuses as it opens keeps the keys; the look's corner radius is drawn.
TEST_F(AppSheetTest, TheSheetKeepsTheFocusItsContentGaveAndDrawsItsCorners)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* first = new QLineEdit(content);
    auto* wanted = new QLineEdit(content);
    column->addWidget(first);
    column->addWidget(wanted);
    wanted->setFocus();
    const Task<std::any> shown
        = showAppSheet(page, content, AppSheetLook { .background = Qt::white, .cornerRadius = 28 });
    settle();
    EXPECT_TRUE(wanted->hasFocus()) << "the field the content chose, not its first";
    AppSheetFrame* sheet = frame();
    ASSERT_NE(sheet, nullptr);
    QImage image(sheet->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    sheet->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect panel = sheet->panelRect();
    // Inside a 16 corner the sheet is filled; inside a 28 corner it is not yet.
    EXPECT_EQ(image.pixelColor(panel.topLeft() + QPoint(6, 6)), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(panel.topLeft() + QPoint(28, 28)), QColor(Qt::white));
    navigator->pop();
    drainMicrotasks();
}

} // namespace
} // namespace velmora
