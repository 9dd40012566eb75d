/*
 * Drives BranchViewGuidance against a real branch view and tutorial layer, and checks when its
 * spotlights and its floating panel come and go. The fixture builds a five-frame play with one
 * branch and stacks the view and the layer on one screen widget. Each test then makes the
 * guidance, starts a list of steps and toggles the view, in that order. Time passes only as the
 * tests advance it, so a delay can be pinned to the millisecond, and the painted veil is checked
 * by its pixels.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/provider_container.h"
#include "domain/document/live_document.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/tutorial/branch_view_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "tutorial_test_support.h"

namespace velmora {

using namespace std::chrono_literals;

namespace {

// The id also serves as the title and no target key is set. The steps therefore differ by id and
// auto-advance alone, which is what the guidance tells them apart by.
TutorialStepDefinition step(const char* id, std::optional<AutoAdvanceCondition> advance = {})
{
    TutorialStepDefinition s;
    s.id = QString::fromLatin1(id);
    s.title = s.id;
    s.autoAdvance = advance;
    return s;
}

class BranchViewGuidanceTest : public velmora::testing::TutorialClockTest {
protected:
    BranchViewGuidanceTest()
    {
        // The order matters: the frames are in the store before the branches are synced from it,
        // and the fork comes after the sync. The layer is created after the view, so as the later
        // sibling it is stacked above it. It also needs its own show(), because a child added to a
        // visible parent stays hidden until shown.
        screen.resize(1000, 700);
        // A play of five frames with one branch forked at the third: the open branch view
        // paints the alternative branch's chip and its first own frame.
        const auto store = container.read(frameStoreProvider);
        for (int i = 0; i < 5; ++i)
            store->addFrame(QStringLiteral("main"));
        container.notifier(currentStrategyProvider)
            ->updateStrategy(parseJson(R"({"id": "s", "name": "n"})"), true);
        const auto controller = container.notifier(timelineControllerProvider);
        run(controller->syncBranchesFromStore());
        // The index counts from 0, so 2 is the third of the five frames.
        run(controller->createBranchAtFrame(QStringLiteral("Alt"), 2));
        view = new TimelineBranchView(container, {}, &screen);
        view->setGeometry(0, 280, 1000, 420);
        screen.show();
        layer = new TutorialLayer(container, &screen);
        layer->show();
    }
    void run(const Task<void>& task)
    {
        // Gives the task at most 20 rounds of 50 ms, one second of test time, and stops as soon as
        // it is ready. A task that never finishes fails the assertion below instead of hanging the
        // test.
        for (int i = 0; i < 20 && !task.isReady(); ++i)
            advance(50ms);
        ASSERT_TRUE(task.isReady() && !task.hasError());
    }
    // Whether the spotlight of `slot` leaves the screen's pixel `at` unveiled.
    bool litAt(const QString& slot, QPoint at) const
    {
        // A slot without a spotlight counts as unlit, so a true result also proves that the veil
        // exists.
        QWidget* veil = layer->spotlight(slot);
        if (!veil)
            return false;
        // The veil is rendered onto a transparent picture without its window background. A pixel
        // that still has alpha 0 is therefore one the veil left unpainted, which is the hole.
        QImage picture(veil->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        veil->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return qAlpha(picture.pixel(veil->mapFrom(&screen, at))) == 0;
    }
    // The view's part of `key`, in the screen's pixels.
    QRect part(const QString& key) const
    {
        // The view gives the rectangle in its own coordinates, and only the corner needs mapping
        // since the size stays the same. A part the view does not have comes back empty, so a test
        // should assert that it is not empty before it uses the centre.
        const QRect rect = view->tutorialTargetRect(key).value_or(QRect());
        return QRect(view->mapTo(&screen, rect.topLeft()), rect.size());
    }
    void make(std::optional<QString> tutorial)
    {
        // A second call replaces the earlier guidance, and the new one is built before the old one
        // is destroyed. The callback notes each reported opening and closing in order.
        guidance = std::make_unique<BranchViewGuidance>(container, &screen, layer,
            std::move(tutorial), [this](bool open) { recorded.push_back(open); });
    }
    void start(std::vector<TutorialStepDefinition> steps)
    {
        container.notifier(tutorialGuidanceProvider)
            ->startGuidance(QStringLiteral("advanced_views"), std::move(steps));
        settle();
    }
    void next()
    {
        container.notifier(tutorialGuidanceProvider)->nextStep();
        settle();
    }
    QString stepId() { return container.read(tutorialGuidanceProvider)->current()->id; }
    bool chip() const { return layer->spotlight(BranchViewGuidance::chipSlot); }
    bool frame() const { return layer->spotlight(BranchViewGuidance::frameSlot); }

    // Declared before the guidance and so destroyed after it: the view and the layer, children of
    // this widget, are still alive while the guidance goes.
    QWidget screen;
    TimelineBranchView* view = nullptr;
    TutorialLayer* layer = nullptr;
    std::unique_ptr<BranchViewGuidance> guidance;
    std::vector<bool> recorded;
};

TEST_F(BranchViewGuidanceTest, OutsideTheLessonOnlyOpensClosesAndReportsTheClosing)
{
    make(std::nullopt);
    start({ step("explore_branches"), step("close", AutoAdvanceCondition::branchViewClosed),
        step("after") });
    guidance->toggleBranchView(true);
    // Well past the 400 ms after which a lesson's chip would be lit, so a missing spotlight is not
    // merely one that is still to come.
    advance(1000ms);
    EXPECT_FALSE(chip());
    EXPECT_FALSE(layer->floatingGuidance());
    EXPECT_FALSE(guidance->guidanceFloating());
    // Moves on to the step that waits for the view to close. The toggle below then has to carry
    // the lesson to "after" by itself.
    next();
    guidance->toggleBranchView(false);
    settle();
    EXPECT_EQ(stepId(), QStringLiteral("after")) << "the closing advanced the waiting step";
    EXPECT_EQ(recorded, (std::vector<bool> { true, false }));
}

TEST_F(BranchViewGuidanceTest, ChipThenFirstFrameAreSpotlightedInTheirSteps)
{
    make(QStringLiteral("advanced_views"));
    start({ step("explore_branches"), step("switch_branch_frame"), step("close_branches_first") });
    guidance->toggleBranchView(true);
    EXPECT_TRUE(guidance->guidanceFloating());
    // With the 1 ms further down this pins the delay at 400 ms after the opening: nothing at 399,
    // lit at 400.
    advance(399ms);
    EXPECT_FALSE(chip());
    advance(1ms);
    ASSERT_TRUE(chip());
    EXPECT_TRUE(layer->floatingGuidance());
    EXPECT_EQ(layer->spotlight(BranchViewGuidance::chipSlot)->geometry(), screen.rect());
    // The hole lies round the chip the view paints, 6 px wider on every side.
    const QRect chipPart = part(TimelineBranchView::altBranchChipKey);
    ASSERT_FALSE(chipPart.isEmpty());
    EXPECT_TRUE(litAt(BranchViewGuidance::chipSlot, chipPart.center()));
    // Measured from the chip's left edge: 5 px out is still within the 6 px margin and lit, 8 px
    // out is beyond it and veiled.
    const QPoint leftMiddle(chipPart.left(), chipPart.center().y());
    EXPECT_TRUE(litAt(BranchViewGuidance::chipSlot, leftMiddle - QPoint(5, 0)));
    EXPECT_FALSE(litAt(BranchViewGuidance::chipSlot, leftMiddle - QPoint(8, 0)));
    EXPECT_FALSE(litAt(BranchViewGuidance::chipSlot, QPoint(10, 10)));

    next(); // the user switched branch
    EXPECT_FALSE(chip());
    EXPECT_FALSE(frame());
    // The same pinning for the frame, whose spotlight comes 100 ms after the step changes: nothing
    // at 99, lit at 100.
    advance(99ms);
    EXPECT_FALSE(frame());
    advance(1ms);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(layer->floatingGuidance());
    const QRect framePart = part(TimelineBranchView::altBranchFirstFrameKey);
    EXPECT_TRUE(litAt(BranchViewGuidance::frameSlot, framePart.center()));
    EXPECT_FALSE(litAt(BranchViewGuidance::frameSlot, chipPart.center()));

    next(); // a frame of the branch was tapped
    EXPECT_FALSE(frame());
    EXPECT_TRUE(layer->floatingGuidance()) << "shown again beside the open view";
}

TEST_F(BranchViewGuidanceTest, AChipOutOfViewIsScrolledInBeforeItsSpotlight)
{
    // Narrowed from 1000 to 240 px so that the chip lies beyond the right edge and has to be
    // scrolled to.
    view->setGeometry(0, 280, 240, 420);
    make(QStringLiteral("advanced_views"));
    start({ step("explore_branches"), step("after") });
    QScrollBar* bar = view->scroller()->horizontalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_GT(part(TimelineBranchView::altBranchChipKey).right(), view->width())
        << "the chip starts out of view";
    guidance->toggleBranchView(true);
    advance(400ms);
    EXPECT_FALSE(chip()) << "not before the scroll has ended";
    advance(300ms);
    advance(20ms);
    EXPECT_GT(bar->value(), 0);
    // Read again after the scroll, because the chip's place on the screen has moved with the
    // content.
    const QRect chipPart = part(TimelineBranchView::altBranchChipKey);
    const QRect shown(view->scroller()->viewport()->mapTo(&screen, QPoint(0, 0)),
        view->scroller()->viewport()->size());
    EXPECT_TRUE(shown.contains(chipPart.center()));
    ASSERT_TRUE(chip());
    EXPECT_TRUE(litAt(BranchViewGuidance::chipSlot, chipPart.center()));
}

TEST_F(BranchViewGuidanceTest, ClosingEndsEveryPieceAtOnce)
{
    // The two times lie on either side of the 400 ms delay: at 300 ms the spotlight is still
    // pending, at 500 ms it is up.
    struct Case {
        const char* name;
        std::chrono::milliseconds openFor;
    } cases[] = { { "before the spotlight", 300ms }, { "during the spotlight", 500ms } };
    for (const Case& c : cases) {
        make(QStringLiteral("advanced_views"));
        start({ step("explore_branches"), step("after") });
        guidance->toggleBranchView(true);
        advance(c.openFor);
        guidance->toggleBranchView(false);
        // Checked with no time passed since the closing, so the pieces must go within the toggle
        // itself. The later 1000 ms would reveal a timer left running.
        EXPECT_FALSE(chip()) << c.name;
        EXPECT_FALSE(layer->floatingGuidance()) << c.name;
        EXPECT_FALSE(guidance->guidanceFloating()) << c.name;
        advance(1000ms);
        EXPECT_FALSE(chip()) << c.name << ": nothing comes later";
    }
}

TEST_F(BranchViewGuidanceTest, TheSameStepDoesNotPlaceTheGuidanceAgain)
{
    make(QStringLiteral("advanced_views"));
    start({ step("open_branches"), step("close_branches_first") });
    guidance->toggleBranchView(true);
    advance(400ms);
    // A QPointer turns null when its panel is deleted, so a panel rebuilt by hiding and restoring
    // the highlight would not compare equal to it. A new step, in contrast, must bring a different
    // panel.
    QPointer<TutorialGuidancePanel> first = layer->floatingGuidance();
    ASSERT_TRUE(first);
    container.notifier(tutorialGuidanceProvider)->dismissHighlight();
    container.notifier(tutorialGuidanceProvider)->restoreHighlight();
    settle();
    EXPECT_EQ(layer->floatingGuidance(), first.data());
    next();
    EXPECT_TRUE(layer->floatingGuidance());
    EXPECT_NE(layer->floatingGuidance(), first.data());
}

} // namespace

} // namespace velmora
