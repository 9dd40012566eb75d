/*
 * Drives a TutorialLayer in a shown 800 by 600 window and checks its veil, its guidance cards and
 * how it moves from step to step. A test places named widgets, mounts the layer with host
 * callbacks and starts a lesson; after that it changes state through the guidance notifier, the
 * layer or the widgets. The layer reacts to state held in the provider container, so results are
 * read after settle(), advance() or single frames have let the change through. Expected rectangles
 * follow from the window size and the values the host callbacks return. One test needs neither
 * window nor layer and drives the guidance notifier alone.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tutorial_test_support.h"

namespace velmora {

using namespace std::chrono_literals;

namespace {

// The id doubles as the title, which is enough because the tests tell steps apart by id or index.
// Tests that look at the panels or at advancing, not at a highlight, pass a null QString as the
// target.
TutorialStepDefinition layerStep(const QString& id, const QString& target,
    TutorialLayoutScope scope = TutorialLayoutScope::all,
    std::optional<AutoAdvanceCondition> advance = std::nullopt)
{
    TutorialStepDefinition s;
    s.id = id;
    s.title = id;
    s.text = QStringLiteral("Do the thing");
    s.targetWidgetKey = target;
    s.layoutScope = scope;
    s.autoAdvance = advance;
    return s;
}

// Owns the window and the layer under test. Positions written as 600 minus something in the tests
// count up from the bottom of this window, so changing its size changes most expected values.
class TutorialLayerTest : public velmora::testing::TutorialClockTest {
protected:
    TutorialLayerTest()
    {
        screen.resize(800, 600);
        // A child widget reports isVisible() only while its ancestors are visible too, so the
        // visibility checks need the window itself to be shown.
        screen.show();
    }
    // This body runs before the members and the base class are destroyed, so the layer goes while
    // the window and the container it was built with still exist. Deleting a child widget also
    // takes it out of its parent's list, so the window does not delete it a second time. A test
    // that never mounts leaves a null pointer, which delete accepts.
    ~TutorialLayerTest() override { delete layer; }

    // The object name is the key a step's targetWidgetKey is matched with. The geometry is in the
    // parent's coordinates: the window's by default, the scrolled content's when that is passed.
    // The parent owns the button.
    QWidget* target(const QString& name, QRect geometry, QWidget* parent = nullptr)
    {
        auto* button = new QToolButton(parent ? parent : &screen);
        button->setObjectName(name);
        button->setGeometry(geometry);
        // Qt leaves a child hidden when it is added to a parent that is already shown, and a
        // hidden widget does not count as laid out for the highlight.
        button->show();
        return button;
    }
    // Fills in only the callbacks the test left empty, so a test can override one value and keep
    // the other. With a rail of 170 and a timeline of 100, a resting panel has its left edge at
    // 170 + 12 = 182 and its bottom at 600 - 100 - 32 = 468, the 600 - 132 the tests expect.
    void mount(TutorialLayerHost host = {})
    {
        if (!host.railWidth)
            host.railWidth = [] { return 170; };
        if (!host.timelineHeight)
            host.timelineHeight = [] { return 100; };
        layer = new TutorialLayer(container, &screen, std::move(host));
        layer->show();
        settle();
    }
    // Needs no layer of its own, but the tests mount first so that the layer sees the lesson
    // begin. Settling here lets callers check the first step right away.
    void start(std::vector<TutorialStepDefinition> steps)
    {
        guidance()->startGuidance(QStringLiteral("basics"), std::move(steps));
        settle();
    }
    std::shared_ptr<TutorialGuidance> guidance()
    {
        return container.notifier(tutorialGuidanceProvider);
    }
    // Dereferences the lesson state, which is empty when no lesson runs, so call it only after
    // start() with at least one step.
    int stepIndex() { return container.read(tutorialGuidanceProvider)->index; }

    QWidget screen;
    // Set by mount(), which does not delete an earlier layer; a test that mounts twice must delete
    // the first one itself.
    TutorialLayer* layer = nullptr;
};

// Widths 599 and 600 are the two sides of the narrow limit: at 599 the narrow key wins, at 600 the
// normal one. The lesson is not restarted between them, so the layer must look its target up again
// on a resize.
TEST_F(TutorialLayerTest, SpotlightsTheTargetTheWindowWidthNames)
{
    target(QStringLiteral("overflow_menu"), QRect(500, 10, 40, 40));
    target(QStringLiteral("undo_button"), QRect(100, 10, 40, 40));
    mount();
    auto s = layerStep(QStringLiteral("menu"), QStringLiteral("overflow_menu"));
    s.narrowTargetWidgetKey = QStringLiteral("undo_button");
    start({ s });
    struct Case {
        int width;
        QRect hole;
    } cases[] = { { 599, QRect(100, 10, 40, 40) }, { 600, QRect(500, 10, 40, 40) } };
    for (const Case& c : cases) {
        screen.resize(c.width, 600);
        settle();
        EXPECT_EQ(layer->spotlightTarget(), c.hole) << c.width;
        // With this attribute mouse events pass through the veil to the widgets under it, so the
        // highlighted control can still be used.
        EXPECT_TRUE(layer->veil()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

// No widget here is named timeline_full; the key stands for the union of the two that are. The
// strip is inset by 20 px on both sides, so the full width of 800 comes from the header, and the
// height is 40 + 120 = 160.
TEST_F(TutorialLayerTest, TimelineFullCoversHeaderAndStrip)
{
    target(QStringLiteral("TimelineHeaderWidget"), QRect(0, 440, 800, 40));
    target(QStringLiteral("timeline"), QRect(20, 480, 760, 120));
    mount();
    start({ layerStep(QStringLiteral("tl"), QStringLiteral("timeline_full")) });
    EXPECT_EQ(layer->spotlightTarget(), QRect(0, 440, 800, 160));
}

// The window is narrow before the lesson starts, so the wide-only step at index 0 is passed over
// during start() itself.
TEST_F(TutorialLayerTest, StepsOutsideTheirLayoutAreSkippedAtOnce)
{
    target(QStringLiteral("undo_button"), QRect(100, 10, 40, 40));
    screen.resize(599, 600);
    mount();
    start({ layerStep(QStringLiteral("wide"), QStringLiteral("undo_button"),
                TutorialLayoutScope::wideOnly),
        layerStep(QStringLiteral("any"), QStringLiteral("undo_button")),
        layerStep(QStringLiteral("narrow"), QStringLiteral("undo_button"),
            TutorialLayoutScope::narrowOnly) });
    EXPECT_EQ(stepIndex(), 1) << "the wide-only step is skipped on a narrow window";
    // Gives a late skip time to happen, so the check after it proves that the step stays and was
    // not merely read too early.
    advance(1000ms);
    EXPECT_EQ(stepIndex(), 1) << "an all step never is";
    guidance()->nextStep();
    settle();
    EXPECT_EQ(stepIndex(), 2) << "a narrow-only step stays on a narrow window";
}

// Goes through the reasons for having no veil: no lesson, a hidden highlight, a target that no
// widget matches, and a dismissed lesson. The missing target leaves the panel showing, while
// dismiss() takes the panel away as well.
TEST_F(TutorialLayerTest, NoVeilWithoutAnActiveHighlightedStep)
{
    target(QStringLiteral("undo_button"), QRect(100, 10, 40, 40));
    mount();
    EXPECT_FALSE(layer->spotlightTarget());
    start({ layerStep(QStringLiteral("a"), QStringLiteral("undo_button")),
        layerStep(QStringLiteral("b"), QStringLiteral("not_laid_out")) });
    // Proves that this step does get a veil; without it the empty results below would also hold
    // for a layer that never draws one.
    ASSERT_TRUE(layer->spotlightTarget());
    guidance()->dismissHighlight();
    settle();
    EXPECT_FALSE(layer->spotlightTarget()) << "hidden highlight";
    guidance()->restoreHighlight();
    settle();
    EXPECT_TRUE(layer->spotlightTarget());
    guidance()->nextStep();
    settle();
    EXPECT_FALSE(layer->spotlightTarget()) << "a target that is not laid out";
    EXPECT_TRUE(layer->guidancePanel()->isVisible()) << "the guidance text still shows";
    guidance()->dismiss();
    settle();
    EXPECT_FALSE(layer->spotlightTarget());
    EXPECT_FALSE(layer->guidancePanel()->isVisible());
}

// The target spans 800 to 840 in content 1000 px high, seen through an area at most 100 px high.
// It is wholly in view only once the bar stands at 840 - 100 = 740 or more, hence the lower bound
// checked below.
TEST_F(TutorialLayerTest, ClippedTargetIsScrolledInBeforeItsVeilAndRevealedAgainOnlyOnce)
{
    auto* area = new QScrollArea(&screen);
    area->setGeometry(100, 100, 200, 100);
    // Made without a parent because setWidget() hands its ownership to the scroll area. It is
    // sized by hand, as a scroll area keeps its widget's size by default.
    auto* content = new QWidget;
    content->resize(180, 1000);
    target(QStringLiteral("layers_tab"), QRect(0, 800, 100, 40), content);
    area->setWidget(content);
    area->show();
    mount();
    start({ layerStep(QStringLiteral("layers"), QStringLiteral("layers_tab")) });
    EXPECT_TRUE(layer->isRevealing());
    EXPECT_FALSE(layer->spotlightTarget()) << "no veil while it scrolls";
    advance(600ms);
    EXPECT_FALSE(layer->isRevealing());
    QScrollBar* bar = area->verticalScrollBar();
    // Kept as the reference for the second reveal, which must come back to exactly this position.
    const int revealed = bar->value();
    EXPECT_GE(revealed, 740);
    ASSERT_TRUE(layer->spotlightTarget());
    EXPECT_EQ(layer->spotlightTarget()->height(), 40) << "the whole target in view";
    EXPECT_EQ(layer->watchedId(), QStringLiteral("layers_tab"));

    // A later layout clips it again within 2 s: brought back once...
    bar->setValue(0);
    advance(200ms);
    advance(600ms);
    EXPECT_TRUE(layer->wasReRevealed());
    EXPECT_EQ(bar->value(), revealed);
    // ...and not a third time.
    bar->setValue(0);
    // The clock has been advanced by only 600 + 200 + 600 = 1400 ms since the lesson started, so
    // it is the earlier repeat, not the end of the 2 s, that keeps the bar at 0.
    advance(1000ms);
    EXPECT_EQ(bar->value(), 0);
}

// The first target ends at y 50, far above the panel, which therefore rests. The second spans 420
// to 460 and would be covered by a panel whose bottom is at 468.
TEST_F(TutorialLayerTest, DockedPanelLeavesItsSlotOnlyForTheWatchedTarget)
{
    target(QStringLiteral("undo_button"), QRect(100, 10, 40, 40));
    target(QStringLiteral("add_frame"), QRect(200, 420, 60, 40));
    mount();
    start({ layerStep(QStringLiteral("top"), QStringLiteral("undo_button")),
        layerStep(QStringLiteral("low"), QStringLiteral("add_frame")) });
    const QRect rested = layer->guidancePanel()->geometry();
    EXPECT_EQ(rested.left(), 182);
    EXPECT_EQ(rested.width(), 338);
    // QRect::bottom() is y + height - 1, so the edge is computed as y + height here and as
    // bottom() + 1 in other tests.
    EXPECT_EQ(rested.y() + rested.height(), 600 - 132) << "the resting bottom above the timeline";
    guidance()->nextStep();
    settle();
    // 124 px below the target (600 - 460 - 16) is too little: the panel goes above it.
    const QRect moved = layer->guidancePanel()->geometry();
    EXPECT_EQ(moved.y() + moved.height(), 420 - 16);
    // A panel squeezed to nothing or pushed out of the window would still have the right bottom
    // edge, so its height and its top are checked too.
    EXPECT_LE(moved.top(), moved.bottom());
    EXPECT_GE(moved.top(), 0);
}

// The resting panel stands on its bottom edge: a taller card grows upwards at once, over nothing
// below it, and only a new resting place is moved to over 300 ms.
TEST_F(TutorialLayerTest, ARestingPanelThatGrowsKeepsItsBottomAboveTheTimeline)
{
    // The callback captures this by reference, so assigning to it later changes what the layer is
    // told the next time it asks.
    int timeline = 100;
    TutorialLayerHost host;
    host.timelineHeight = [&timeline] { return timeline; };
    mount(std::move(host));
    auto tall = layerStep(QStringLiteral("tall"), QString());
    tall.text = QStringLiteral("Do the thing. ").repeated(30);
    start({ layerStep(QStringLiteral("short"), QString()), tall });
    const auto bottom = [this] {
        const QRect panel = layer->guidancePanel()->geometry();
        return panel.y() + panel.height();
    };
    const int shortHeight = layer->guidancePanel()->height();
    ASSERT_EQ(bottom(), 600 - 132);

    guidance()->nextStep();
    // Steps frame by frame instead of settling, because a panel that first grew downwards and was
    // then corrected would pass a check made only at the end. In each round the microtasks run
    // before the frame, and Qt's own events come last.
    for (int frame = 0; frame < 4; ++frame) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        EXPECT_EQ(bottom(), 600 - 132) << "frame " << frame;
    }
    settle();
    EXPECT_GT(layer->guidancePanel()->height(), shortHeight) << "the fixture needs a taller card";
    EXPECT_EQ(bottom(), 600 - 132);

    // A taller timeline moves the resting place: the panel slides there.
    timeline = 150;
    // Changing the local variable notifies nobody. Hiding and restoring the highlight makes the
    // layer place its panel again and leaves the lesson as it was.
    guidance()->dismissHighlight();
    guidance()->restoreHighlight();
    drainMicrotasks();
    scheduler.runFrame();
    QApplication::processEvents();
    // Half of the 300 ms slide: the bottom must lie strictly between the old place, 468, and the
    // new one, 600 - 150 - 32 = 418. A panel that jumped, or had not begun to move, fails one of
    // the two checks.
    advance(150ms);
    EXPECT_LT(bottom(), 600 - 132);
    EXPECT_GT(bottom(), 600 - 182);
    advance(400ms);
    EXPECT_EQ(bottom(), 600 - 182);
}

// Follows the floating panel from request to removal. While it shows, the docked panel is hidden,
// so the guidance is not on screen twice.
TEST_F(TutorialLayerTest, FloatingGuidanceNextToTheRailAndItsVisibility)
{
    mount();
    auto s = layerStep(QStringLiteral("a"), QString());
    start({ s });
    layer->showFloatingGuidance();
    layer->showFloatingGuidance(); // a second call while pending does nothing
    EXPECT_FALSE(layer->floatingGuidance()) << "placed after the current frame";
    settle();
    TutorialGuidancePanel* floating = layer->floatingGuidance();
    ASSERT_TRUE(floating);
    // One docked panel and one floating panel; a second floating one would mean that the repeated
    // request was not ignored.
    EXPECT_EQ(findWidgets<TutorialGuidancePanel>(&screen).size(), 2);
    EXPECT_EQ(floating->geometry().left(), 182);
    EXPECT_EQ(floating->geometry().width(), 338);
    EXPECT_EQ(floating->geometry().bottom() + 1, 600 - 132);
    EXPECT_FALSE(layer->guidancePanel()->isVisible()) << "the docked guidance gives way";

    guidance()->dismissHighlight();
    settle();
    EXPECT_FALSE(floating->isVisible()) << "a hidden highlight hides it";
    // The highlight is restored before the lesson is dismissed, so the panel hidden afterwards is
    // due to the dismissal and not to the hidden highlight checked just before.
    guidance()->restoreHighlight();
    guidance()->dismiss();
    settle();
    EXPECT_EQ(layer->floatingGuidance(), floating) << "dismissed: kept, but empty";
    EXPECT_FALSE(floating->isVisible());
    layer->removeFloatingGuidance();
    EXPECT_FALSE(layer->floatingGuidance());
    // Removing when there is nothing left to remove must do no harm.
    layer->removeFloatingGuidance();
}

// The rail, the timeline and the window height are read once, when the floating guidance is
// made; only the rectangle to keep clear of is asked again at each placement.
TEST_F(TutorialLayerTest, FloatingGuidanceKeepsItsPlacementValuesAndAsksOnlyTheClearRectAgain)
{
    int rail = 170;
    int timeline = 100;
    // Empty at first, meaning there is nothing to keep clear of, so the panel takes its resting
    // place.
    std::optional<QRect> clear;
    TutorialLayerHost host;
    host.railWidth = [&] { return rail; };
    host.timelineHeight = [&] { return timeline; };
    mount(std::move(host));
    start({ layerStep(QStringLiteral("a"), QString()), layerStep(QStringLiteral("b"), QString()) });
    TutorialFloatingOptions options;
    options.keepClearOf = [&] { return clear; };
    layer->showFloatingGuidance(options);
    settle();
    TutorialGuidancePanel* floating = layer->floatingGuidance();
    ASSERT_TRUE(floating);
    const QRect rested = floating->geometry();
    EXPECT_EQ(rested.left(), 182);
    EXPECT_EQ(rested.bottom() + 1, 600 - 132);

    // If these were read again, the panel would move to left 260 + 12 = 272 and bottom 600 - 200 -
    // 32 = 368. The step change below forces a new placement, so unchanged geometry shows that the
    // first values were kept.
    rail = 260;
    timeline = 200;
    guidance()->nextStep();
    settle();
    EXPECT_EQ(floating->geometry().left(), rested.left());
    EXPECT_EQ(floating->geometry().width(), rested.width());
    EXPECT_EQ(floating->geometry().bottom(), rested.bottom()) << "the resting bottom as made";

    // A target low in the window: the panel stands 16 px above it.
    clear = QRect(0, 450, 800, 150);
    // The new rectangle takes effect only at the next placement, which going back one step brings
    // about. The bottom then lies at 450 - 16 = 434 instead of 468.
    guidance()->previousStep();
    settle();
    EXPECT_EQ(floating->geometry().bottom() + 1, 450 - 16);
    EXPECT_EQ(floating->geometry().left(), rested.left());
}

// Opening the sheet swaps the docked panel for a floating one and hides the highlight; closing it
// undoes all three. The test shows or hides the sheet widget itself and then reports it through
// onTempoSheet(), which does not do that for it.
TEST_F(TutorialLayerTest, TempoSheetTakesTheGuidanceOutOfItsWay)
{
    target(QStringLiteral("add_frame"), QRect(200, 520, 60, 40));
    auto* sheet = new QWidget(&screen);
    sheet->setObjectName(QStringLiteral("tempo_sheet"));
    sheet->setGeometry(0, 400, 800, 200);
    sheet->hide();
    mount();
    start({ layerStep(QStringLiteral("tempo"), QStringLiteral("add_frame")) });
    ASSERT_TRUE(layer->guidancePanel()->isVisible());

    sheet->show();
    layer->onTempoSheet(true);
    settle();
    EXPECT_TRUE(layer->dockedGuidanceHidden());
    EXPECT_FALSE(layer->guidancePanel()->isVisible());
    EXPECT_TRUE(container.read(tutorialGuidanceProvider)->hideHighlight);
    EXPECT_FALSE(layer->spotlightTarget());
    ASSERT_TRUE(layer->floatingGuidance());
    EXPECT_TRUE(layer->floatingGuidance()->isVisible()) << "shown although the highlight hides";
    // The sheet's rectangle is extended upwards by 48 px: the top goes from 400 to 352 and the
    // height from 200 to 248. The floating panel keeps 16 px above that, so its bottom is at 336
    // at the lowest.
    EXPECT_EQ(layer->tempoSheetRect(), QRect(0, 352, 800, 248));
    EXPECT_LE(layer->floatingGuidance()->geometry().bottom() + 1, 352 - 16);

    sheet->hide();
    layer->onTempoSheet(false);
    settle();
    EXPECT_FALSE(layer->dockedGuidanceHidden());
    EXPECT_TRUE(layer->guidancePanel()->isVisible());
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->hideHighlight);
    EXPECT_FALSE(layer->floatingGuidance());
    EXPECT_TRUE(layer->spotlightTarget());
}

// These spotlights are kept by name, apart from the lesson step, and are given widgets instead of
// keys. Hidden widgets are left out and the union of the rest grows by 6 px on each side: 100,
// 300, 200, 80 becomes 94, 294, 212, 92 when both show.
TEST_F(TutorialLayerTest, NamedSpotlightsCoverTheLaidOutTargetsAndGoBelowTheFloatingPanel)
{
    QWidget* publish = target(QStringLiteral("publish"), QRect(100, 300, 200, 40));
    QWidget* team = target(QStringLiteral("team"), QRect(100, 340, 200, 40));
    team->hide();
    mount();
    start({ layerStep(QStringLiteral("a"), QString()) });
    layer->showFloatingGuidance();
    settle();
    EXPECT_EQ(
        layer->showSpotlight(QStringLiteral("other"), { publish, team }), QRect(94, 294, 212, 52))
        << "only the laid-out item, grown by 6";
    team->show();
    EXPECT_EQ(
        layer->showSpotlight(QStringLiteral("other"), { publish, team }), QRect(94, 294, 212, 92));
    QWidget* spot = layer->spotlight(QStringLiteral("other"));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->parentWidget(), layer);
    // The guidance cards take clicks, so they sit beside the layer, directly above it.
    const QWidgetList order = screen.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(order.indexOf(layer->guidancePanel()), order.indexOf(layer) + 1);
    EXPECT_EQ(order.indexOf(layer->floatingGuidance()), order.indexOf(layer) + 2);
    team->hide();
    publish->hide();
    // With no target showing there is no rectangle to return, and no spotlight is kept under that
    // name either.
    EXPECT_FALSE(layer->showSpotlight(QStringLiteral("none"), { publish, team }));
    EXPECT_FALSE(layer->spotlight(QStringLiteral("none")));
    layer->removeSpotlight(QStringLiteral("other"));
    layer->removeSpotlight(QStringLiteral("other"));
    EXPECT_FALSE(layer->spotlight(QStringLiteral("other")));
}

// The test never calls checkAutoAdvance(); changing the tool in its own provider must reach the
// lesson through the mounted layer. For a tool the expected value has to match, so "ball" leaves
// the step alone.
TEST_F(TutorialLayerTest, WatchedEditorStateAdvancesTheStep)
{
    mount();
    auto pick = layerStep(QStringLiteral("pick"), QString(), TutorialLayoutScope::all,
        AutoAdvanceCondition::toolSelected);
    pick.expectedValue = QStringLiteral("player");
    start({ pick, layerStep(QStringLiteral("next"), QString()) });
    container.notifier(currentToolProvider)->setTool(QStringLiteral("ball"));
    settle();
    EXPECT_EQ(stepIndex(), 0) << "another tool";
    container.notifier(currentToolProvider)->setTool(QStringLiteral("player"));
    settle();
    EXPECT_EQ(stepIndex(), 1);
}

TEST_F(TutorialLayerTest, StageLiftMovesTheFieldOnceAndGivesUpWithoutLayout)
{
    auto* canvas = new QWidget(&screen);
    canvas->setObjectName(QStringLiteral("field_canvas"));
    canvas->setGeometry(0, 0, 800, 600);
    canvas->show();
    std::vector<double> lifts;
    // Empty stands for a canvas that cannot yet map its objects to points. The callback reads it
    // on each call, so filling it in later makes the next attempt succeed.
    std::optional<std::vector<QPointF>> points;
    TutorialLayerHost host;
    host.objectCanvasPoints = [&] { return points; };
    host.liftStage = [&](double by) { lifts.push_back(by); };
    mount(std::move(host));
    start({ layerStep(QStringLiteral("a"), QString()) });
    layer->liftStageClearOfGuidance();
    // The layer waits for a usable projection for 20 frames; 25 rounds outlast that, so no attempt
    // is pending when the points appear.
    for (int i = 0; i < 25; ++i)
        settle();
    EXPECT_FALSE(layer->stageLifted()) << "no usable projection: gave up after 20 frames";

    const int panelTop = layer->guidancePanel()->geometry().top();
    // The canvas starts at the window's origin, so canvas and window coordinates agree. The lower
    // point lies exactly on the panel's top edge: the overlap is 0, and the lift of 46 is purely
    // the gap wanted above the panel.
    points = std::vector<QPointF> { { 10, 200 }, { 10, double(panelTop) } };
    layer->liftStageClearOfGuidance();
    // Checked without settling: once points are available the lift happens within the call. Having
    // given up earlier does not prevent it, but a lift that was made does prevent another.
    EXPECT_TRUE(layer->stageLifted());
    EXPECT_EQ(lifts, std::vector<double> { 46.0 });
    layer->liftStageClearOfGuidance();
    EXPECT_EQ(lifts.size(), 1u) << "at most once";
}

// A report moves the lesson on only if it is of the kind the current step waits for and meets its
// expected value, if it has one. For added frames that value is a minimum: with "2" expected, 1 is
// refused and 3 accepted.
TEST(TutorialGuidanceHolder, AdvancesOnItsConditionAndValueOnly)
{
    state::ProviderContainer container;
    auto guidance = container.notifier(tutorialGuidanceProvider);
    // A lesson without steps leaves no state at all, so readers must test the state before using
    // it.
    guidance->startGuidance(QStringLiteral("empty"), {});
    EXPECT_FALSE(container.read(tutorialGuidanceProvider));
    auto frames = layerStep(QStringLiteral("frames"), QString(), TutorialLayoutScope::all,
        AutoAdvanceCondition::frameAdded);
    frames.expectedValue = QStringLiteral("2");
    auto create = layerStep(QStringLiteral("create"), QString(), TutorialLayoutScope::all,
        AutoAdvanceCondition::objectCreated);
    guidance->startGuidance(QStringLiteral("t"), { frames, create });
    guidance->checkAutoAdvance(AutoAdvanceCondition::frameAdded, QStringLiteral("1"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 0) << "below the least count";
    // The wrong kind of report for the current step, so the index stays, yet the object's id is
    // recorded for later use.
    guidance->checkAutoAdvance(AutoAdvanceCondition::objectCreated, {}, QStringLiteral("p1"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 0);
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->lastCreatedObjectId, QStringLiteral("p1"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->lastSelectedObjectId, QStringLiteral("p1"))
        << "a new object is the selected one";
    guidance->checkAutoAdvance(AutoAdvanceCondition::frameAdded, QStringLiteral("3"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 1) << "the value is a least count";
    guidance->checkAutoAdvance(AutoAdvanceCondition::objectCreated, {}, QStringLiteral("p2"));
    // Completing the lesson does not push the index past the last step: it stays at 1, and
    // current() still returns a step to show.
    const auto done = container.read(tutorialGuidanceProvider);
    EXPECT_TRUE(done->isCompleted());
    ASSERT_TRUE(done->current()) << "a completed lesson stays on its last step";
    EXPECT_EQ(done->current()->id, QStringLiteral("create"));
    guidance->nextStep();
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 1) << "no step past the end";
}

} // namespace

// Which preparation runs depends on whether the viewport was restored, and each lesson gets one.
// The size of the lift is ignored here; the callbacks only record which of them ran and how often.
TEST_F(TutorialLayerTest, AStartedLessonPreparesTheStageOnceAfter300ms)
{
    struct Case {
        const char* name;
        bool restored;
        const char* prepared;
    };
    const Case cases[] = {
        { "a fresh view is fitted to the field", false, "fit" },
        { "a view restored from the play is lifted clear of the panel", true, "lift" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a new layer, because the host callbacks are handed over when it is
        // built. The pointer is cleared so that the fixture's destructor cannot delete the same
        // layer twice, and stopping the lesson makes the next start() a new one.
        delete layer;
        layer = nullptr;
        guidance()->stop();
        settle();
        std::vector<std::string> prepared;
        target(QStringLiteral("field_canvas"), { 0, 0, 800, 500 });
        TutorialLayerHost host;
        host.viewportRestored = [&] { return c.restored; };
        host.fitField = [&] { prepared.push_back("fit"); };
        host.objectCanvasPoints = [] { return std::vector<QPointF> { { 400, 450 } }; };
        host.liftStage = [&](double) { prepared.push_back("lift"); };
        mount(std::move(host));
        start({ layerStep(QStringLiteral("one"), QStringLiteral("field_canvas")),
            layerStep(QStringLiteral("two"), QStringLiteral("field_canvas")) });
        // Stops 50 ms short of the delay, and the next advance ends 50 ms beyond it, so a
        // preparation that comes too early or too late is caught.
        advance(TutorialLayer::stagePreparationDelay - 50ms);
        EXPECT_TRUE(prepared.empty());
        advance(100ms);
        EXPECT_EQ(prepared, std::vector<std::string> { c.prepared });
        // Later steps of the same lesson leave the stage alone.
        guidance()->nextStep();
        // Longer than the 300 ms delay, so a second preparation set off by the step change would
        // have been recorded by now.
        advance(500ms);
        EXPECT_EQ(prepared.size(), 1u);
    }
}

} // namespace velmora
