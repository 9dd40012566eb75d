#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "presentation/widgets/tutorial/branch_view_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include "tutorial_test_support.h"

namespace velmora {

using namespace std::chrono_literals;

namespace {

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
        screen.resize(1000, 700);
        for (const char* name : { "alt_branch_chip", "alt_branch_first_frame" }) {
            auto* w = new QWidget(&screen);
            w->setObjectName(QString::fromLatin1(name));
            w->setGeometry(name[11] == 'c' ? QRect(100, 400, 80, 30) : QRect(300, 450, 90, 60));
        }
        screen.show();
        layer = new TutorialLayer(container, &screen);
        layer->show();
    }
    void make(std::optional<QString> tutorial)
    {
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

    QWidget screen;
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
    advance(1000ms);
    EXPECT_FALSE(chip());
    EXPECT_FALSE(layer->floatingGuidance());
    EXPECT_FALSE(guidance->guidanceFloating());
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
    advance(399ms);
    EXPECT_FALSE(chip());
    advance(1ms);
    ASSERT_TRUE(chip());
    EXPECT_TRUE(layer->floatingGuidance());
    EXPECT_EQ(layer->spotlight(BranchViewGuidance::chipSlot)->geometry(), screen.rect());

    next(); // the user switched branch
    EXPECT_FALSE(chip());
    EXPECT_FALSE(frame());
    advance(99ms);
    EXPECT_FALSE(frame());
    advance(1ms);
    EXPECT_TRUE(frame());
    EXPECT_TRUE(layer->floatingGuidance());

    next(); // a frame of the branch was tapped
    EXPECT_FALSE(frame());
    EXPECT_TRUE(layer->floatingGuidance()) << "shown again beside the open view";
}

TEST_F(BranchViewGuidanceTest, ClosingEndsEveryPieceAtOnce)
{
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
