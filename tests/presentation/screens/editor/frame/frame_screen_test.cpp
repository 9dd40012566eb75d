/*
 * Drives the viewer framing flow through a live editor screen rather than through the composer
 * alone. The fixture puts the screen in a 1280 by 800 window, the tests run menu actions and
 * button clicks, and settleUi() lets the resulting work finish before layout and state are read.
 * The screen's flows are the meeting point: they hand out both the composer, which holds the
 * framing state, and its view, which is null once framing has been cancelled.
 */
#include "../editor_test_support.h"

#include "presentation/screens/editor/flows/editor_flows_binding.h"
#include "presentation/screens/editor/frame/frame_composer_view.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/widgets/field_editor/framing_overlays.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/widget_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class FrameScreenTest : public EditorTest {
protected:
    void show()
    {
        openLibrary();
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
        screen = new StrategyEditorScreen(container(), {}, nullptr);
        screen->setNavigation([](const QString&, const QString&) {});
        window->setCentralWidget(screen);
        window->show();
        settleUi();
    }
    void settleUi()
    {
        // Each of the eight rounds moves the scheduler on by 10 ms, 80 ms in all, so work queued
        // by an earlier round gets its turn in a later one.
        for (int i = 0; i < 8; ++i) {
            settle();
            scheduler().advance(std::chrono::milliseconds(10));
            QApplication::processEvents();
        }
    }
    void TearDown() override
    {
        // The window owns the screen as its central widget, so this destroys both and leaves the
        // screen pointer dangling. It comes before the base teardown, with a settle between for
        // work the destruction leaves queued.
        window.reset();
        settleUi();
        EditorTest::TearDown();
    }
    std::unique_ptr<QMainWindow> window;
    StrategyEditorScreen* screen = nullptr;
};

TEST_F(FrameScreenTest, TheMenuEntryMountsTheComposerWithItsRowAndCancelRemovesIt)
{
    show();
    screen->handleMenuAction(QStringLiteral("set_viewer_frame"));
    settleUi();
    FrameComposerView* view = screen->flows().composerView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "the field pans under the scrim";
    QWidget* row = view->actionRow();
    ASSERT_TRUE(row->isVisible());
    const QRect inWindow(row->mapTo(window.get(), QPoint()), row->size());
    EXPECT_TRUE(window->rect().contains(inWindow));
    // QRect::bottom() is the last row inside the box, one less than top plus height, hence the
    // extra 1. For the hint below, a bottom of 711 in an 800 high window gives 800 - 711 - 1 = 88.
    EXPECT_EQ(window->height() - inWindow.bottom() - 1, FrameComposerView::rowBottomGap);
    const QRectF frame = *screen->flows().composer().window();
    EXPECT_GE(frame.top(), 56.0) << "the window clears the app bar";
    // The hint floats 16 from the sides and 88 above the bottom, over the action row.
    SnackBar* hint = AppSnack::current(window.get());
    ASSERT_TRUE(hint);
    const QRect hintBox(hint->mapTo(window.get(), QPoint()), hint->size());
    EXPECT_EQ(hintBox.left(), 16);
    EXPECT_EQ(window->width() - hintBox.right() - 1, 16);
    EXPECT_EQ(window->height() - hintBox.bottom() - 1, 88);
    QAbstractButton* play = view->button(QStringLiteral("frame_play"));
    ASSERT_TRUE(play);
    for (const char* id :
        { "frame_play", "frame_rotate", "frame_fit", "frame_cancel", "frame_confirm" })
        EXPECT_TRUE(view->button(QString::fromLatin1(id))->isVisible()) << id;
    EXPECT_FALSE(play->isEnabled()) << "a play of one frame has nothing to preview";
    QAbstractButton* cancel = view->button(QStringLiteral("frame_cancel"));
    ASSERT_TRUE(cancel);
    cancel->click();
    settleUi();
    // The flows are asked afresh, since the view pointer taken earlier must not be used after the
    // composer has been removed.
    EXPECT_FALSE(screen->flows().composer().isFraming());
    EXPECT_FALSE(screen->flows().composerView());
}

TEST_F(FrameScreenTest, TheConfirmButtonTurnsARingWhileTheFrameIsSaved)
{
    show();
    screen->handleMenuAction(QStringLiteral("set_viewer_frame"));
    settleUi();
    FrameComposerView* view = screen->flows().composerView();
    ASSERT_TRUE(view);
    QAbstractButton* confirm = view->button(QStringLiteral("frame_confirm"));
    ASSERT_TRUE(confirm);
    // No ring and a hidden ring both pass here.
    EXPECT_FALSE(findWidget<BusyRing>(confirm) && findWidget<BusyRing>(confirm)->isVisible());
    confirm->click();
    // Read straight after the click with no settling between, because settling could let the save
    // finish and take the busy state with it.
    ASSERT_TRUE(screen->flows().composer().committingFrame());
    const QPointer<BusyRing> ring = findWidget<BusyRing>(confirm);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->diameter(), 18);
    EXPECT_EQ(ring->strokeWidth(), 2.0);
    EXPECT_TRUE(ring->isTurning()) << "a still arc tells nothing of the save going on";
    settleUi();
}

TEST_F(FrameScreenTest, EntriesWithoutTheirServiceAreOfferedDisabled)
{
    show();
    for (const ItemAction& entry : screen->overflowEntries()) {
        // An entry with an id other than these three and set_viewer_frame goes unchecked.
        const bool needsService = entry.id == QStringLiteral("share")
            || entry.id == QStringLiteral("export_video")
            || entry.id == QStringLiteral("publish_community");
        if (needsService) {
            EXPECT_FALSE(entry.enabled) << entry.id.toStdString();
        } else if (entry.id == QStringLiteral("set_viewer_frame")) {
            EXPECT_TRUE(entry.enabled);
        }
    }
}

} // namespace
} // namespace velmora::testing
