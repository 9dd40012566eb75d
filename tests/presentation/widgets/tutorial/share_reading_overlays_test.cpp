/*
 * Exercises what is drawn over the editor while the share lesson's reading steps run: a spotlight
 * with a hole, a plain veil or nothing. The fixture puts named target widgets on a screen and
 * starts a guidance of four steps; startListener() then makes the overlays follow it. After a step
 * changes, the clock has to settle before the layer is inspected. The guidance panel floats above
 * what is shown and makes room for a dialog or for the comparison sheet.
 */
#include "presentation/widgets/tutorial/share_reading_overlays.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include "tutorial_test_support.h"

namespace velmora::testing {
namespace {

class ShareReadingOverlaysTest : public TutorialClockTest {
protected:
    ShareReadingOverlaysTest()
    {
        screen.resize(1000, 800);
        screen.show();
        layer = new TutorialLayer(container, &screen);
        layer->show();
        tab = add("live_access_tab", QRect(300, 200, 200, 40));
        info = add("share_mode_info", QRect(300, 260, 400, 80));
        overlays = std::make_unique<ShareReadingOverlays>(container, &screen, layer);
        TutorialStepDefinition s;
        std::vector<TutorialStepDefinition> steps;
        // The last id belongs to no overlay, so reaching it shows that both the spotlight and the
        // veil are taken away.
        for (const char* id : { "discover_live_access", "compare_share_modes",
                 "explore_share_dialog", "elsewhere" }) {
            s.id = QString::fromLatin1(id);
            steps.push_back(s);
        }
        // Runs before any test calls startListener(), so the overlays have to pick up a step that
        // is already under way and not just later changes.
        guidance()->startGuidance(QStringLiteral("share_publish"), steps);
    }
    QWidget* add(const char* name, QRect geometry)
    {
        auto* w = new QWidget(&screen);
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(geometry);
        w->show();
        return w;
    }
    std::shared_ptr<TutorialGuidance> guidance()
    {
        return container.notifier(tutorialGuidanceProvider);
    }
    // The spotlight and the plain veil use separate slots of the layer, which lets a test tell
    // which of the two is shown.
    QWidget* spot() const { return layer->spotlight(ShareReadingOverlays::spotlightSlot); }
    QWidget* dim() const { return layer->spotlight(ShareReadingOverlays::dimSlot); }

    QWidget screen;
    TutorialLayer* layer = nullptr;
    QWidget* tab = nullptr;
    QWidget* info = nullptr;
    std::unique_ptr<ShareReadingOverlays> overlays;
};

TEST_F(ShareReadingOverlaysTest, EachStepGetsItsSpotlightVeilOrNothing)
{
    overlays->startListener();
    settle();
    ASSERT_TRUE(spot());
    EXPECT_EQ(overlays->spotlightStep(), QStringLiteral("discover_live_access"));
    EXPECT_TRUE(layer->floatingGuidance()) << "the guidance lies above the spotlight";

    guidance()->nextStep();
    settle();
    EXPECT_EQ(overlays->spotlightStep(), QStringLiteral("compare_share_modes"));
    // A QPointer turns null when its widget is destroyed, so the comparison below fails if the
    // spotlight is rebuilt, even at the same address.
    QPointer<QWidget> modes = spot();
    ASSERT_TRUE(modes);
    guidance()->checkAutoAdvance(AutoAdvanceCondition::objectCreated, {}, QStringLiteral("p"));
    settle();
    EXPECT_EQ(spot(), modes.data()) << "a repeated state for the step keeps the spotlight";

    guidance()->nextStep();
    settle();
    EXPECT_FALSE(spot());
    EXPECT_TRUE(dim());

    guidance()->nextStep();
    settle();
    EXPECT_FALSE(spot());
    EXPECT_FALSE(dim());

    overlays->close();
    EXPECT_FALSE(layer->floatingGuidance());
}

TEST_F(ShareReadingOverlaysTest, TheLiveAccessSpotlightCoversTheTabsRightHalf)
{
    overlays->startListener();
    settle();
    ASSERT_TRUE(spot());
    QImage picture(spot()->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    spot()->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // The tab spans x 300 to 500, so its right half begins at 400: 450 lies in the hole and 330
    // does not. 502 is past the tab's edge but within the 4 px of growth, which end at 504. The
    // picture is read in screen coordinates, so the veil has to start at the screen's origin.
    EXPECT_EQ(qAlpha(picture.pixel(450, 220)), 0) << "the right half is open";
    EXPECT_GT(qAlpha(picture.pixel(330, 220)), 0) << "the left half stays dimmed";
    EXPECT_EQ(qAlpha(picture.pixel(502, 220)), 0) << "grown by 4";
}

// The share dialog is a window of its own above the editor: the veil and the hole stand over it
// too, so the live-access tab is lit above the dialog and the rest of it is veiled.
TEST_F(ShareReadingOverlaysTest, TheVeilAndTheHoleStandAboveTheShareDialog)
{
    // Leaves the dialog's widget of the same name as the one visible target.
    tab->hide();
    QWidget dialog;
    dialog.setWindowFlag(Qt::Dialog);
    dialog.resize(600, 400);
    dialog.setAutoFillBackground(true);
    // Placed 460 px from the screen's left edge, so that a panel of at least 240 px still fits
    // beside it.
    dialog.move(screen.mapToGlobal(QPoint(460, 100)));
    dialog.show();
    auto* dialogTab = new QWidget(&dialog);
    dialogTab->setObjectName(QStringLiteral("live_access_tab"));
    dialogTab->setGeometry(100, 100, 200, 40);
    dialogTab->setAutoFillBackground(true);
    dialogTab->show();
    settle();
    overlays->startListener();
    settle();
    ASSERT_TRUE(spot());
    QWidget* over = layer->windowSpotlight(ShareReadingOverlays::spotlightSlot);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->parentWidget(), &dialog);
    EXPECT_EQ(over->geometry(), dialog.rect());
    // childAt() passes over widgets that are transparent for mouse events, so getting the tab here
    // means that a click would reach it through the veil.
    EXPECT_EQ(dialog.childAt(250, 120), dialogTab) << "the veil lets the pointer through";
    const QImage drawn = dialog.grab().toImage();
    // The same dialog without its veil serves as the reference, so no colour has to be assumed.
    // The tab spans x 100 to 300: 250 lies in its right half, 130 in its left. The veil is shown
    // again for the checks that follow.
    const QImage bare = [&] {
        over->hide();
        const QImage image = dialog.grab().toImage();
        over->show();
        return image;
    }();
    EXPECT_EQ(drawn.pixel(250, 120), bare.pixel(250, 120)) << "the tab's right half is lit";
    EXPECT_NE(drawn.pixel(130, 120), bare.pixel(130, 120)) << "its left half is veiled";
    EXPECT_NE(drawn.pixel(500, 350), bare.pixel(500, 350)) << "so is the rest of the dialog";
    // The guidance, in the screen's window under the dialog, ends where the dialog begins.
    QPointer<TutorialGuidancePanel> floating = layer->floatingGuidance();
    ASSERT_TRUE(floating);
    const int dialogLeft = layer->mapFromGlobal(dialog.mapToGlobal(QPoint(0, 0))).x();
    EXPECT_LT(floating->geometry().right(), dialogLeft) << floating->geometry().right();
    EXPECT_GE(floating->width(), 240) << "still readable";

    // Two steps on is explore_share_dialog, the step with a veil and no hole.
    guidance()->nextStep();
    guidance()->nextStep();
    settle();
    EXPECT_FALSE(layer->windowSpotlight(ShareReadingOverlays::spotlightSlot));
    EXPECT_TRUE(layer->windowSpotlight(ShareReadingOverlays::dimSlot)) << "the plain veil too";
    overlays->close();
    settle();
    EXPECT_FALSE(layer->windowSpotlight(ShareReadingOverlays::dimSlot));
}

TEST_F(ShareReadingOverlaysTest, ReadingTheComparisonSheetMovesTheGuidanceOutOfItsBand)
{
    add("share_mode_comparison", QRect(0, 500, 1000, 252));
    // Moves to compare_share_modes before the listener starts, so the spotlight on the comparison
    // is the first thing shown.
    guidance()->nextStep();
    overlays->startListener();
    settle();
    ASSERT_TRUE(spot());
    guidance()->dismissHighlight(); // the user opened the sheet
    settle();
    settle();
    EXPECT_FALSE(spot());
    EXPECT_FALSE(dim());
    EXPECT_EQ(overlays->spotlightStep(), ShareReadingOverlays::readingSheetStep);
    // The sheet widget ends at 752, but the band reported runs on to the screen's bottom edge: 800
    // - 500 = 300.
    EXPECT_EQ(overlays->comparisonSheetRect(), QRect(0, 500, 1000, 300));
    QPointer<TutorialGuidancePanel> floating = layer->floatingGuidance();
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->isVisible());
    // QRect::bottom() is the last row inside, hence the + 1. The panel must end at 484 or above,
    // 16 px clear of the sheet.
    EXPECT_LE(floating->geometry().bottom() + 1, 500 - 16);
    guidance()->checkAutoAdvance(AutoAdvanceCondition::objectCreated, {}, QStringLiteral("p"));
    settle();
    EXPECT_EQ(layer->floatingGuidance(), floating.data()) << "a second notice changes nothing";
}

TEST_F(ShareReadingOverlaysTest, MissingTargetsAndDismissalShowNothing)
{
    tab->hide();
    overlays->startListener();
    settle();
    EXPECT_FALSE(spot());
    // A hidden target counts as missing: the step is not recorded as lit, and no veil without a
    // hole is shown in its place.
    EXPECT_FALSE(overlays->spotlightStep());
    tab->show();
    guidance()->nextStep();
    guidance()->nextStep();
    settle();
    ASSERT_TRUE(dim());
    guidance()->dismiss();
    settle();
    EXPECT_FALSE(spot());
    EXPECT_FALSE(dim());
}

} // namespace
} // namespace velmora::testing
