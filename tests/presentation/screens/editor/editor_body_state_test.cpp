/*
 * Drives StrategyEditorState the way the editor screen would: open a play, report the canvas
 * ready, then send gestures and let frames and time pass. Results are read back from the
 * providers, the live document, the host's snacks and navigations, and the conditions passed to
 * checkAutoAdvance. Many effects are deferred to a frame or a timer, so the tests call settle or
 * advance between an action and its check, and some also check that nothing has happened too
 * early. Two fixtures share the base EditorTest: one records tutorial reports and claim marks, the
 * other supplies a tutorial entry with a two-step lesson.
 */
#include "frame/frame_test_support.h"

#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "domain/editor/editor_viewport.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/timeline_controller.h"

#include "core/platform/editor_ports.h"

#include <gtest/gtest.h>

#include <numbers>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The editor state with the tutorial's reports and the claim prompt recorded.
class EditorBodyStateTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, before the container is used to install the recording ports.
        EditorTest::SetUp();
        auto ports = std::make_shared<EditorPorts>();
        // Just the condition name is kept; the other two arguments are ignored, so these tests say
        // nothing about them.
        ports->checkAutoAdvance = [this](const QString& condition, const auto&, const auto&) {
            reports.append(condition);
        };
        container().notifier(editorPortsProvider)->setState(ports);
    }
    void setGuest(bool guest)
    {
        // Replaces the whole ports object, leaving any port not assigned here at its default.
        auto ports = std::make_shared<EditorBodyPorts>();
        ports->isGuest = [guest] { return guest; };
        ports->markClaimEligible = [this] { ++claimMarks; };
        container().notifier(editorBodyPortsProvider)->setState(ports);
    }
    // Opens a screen and takes it through the ready report. The reports are cleared last, so that
    // anything recorded while opening cannot be mistaken for the effect of the action under test.
    StrategyEditorState& openReady(StrategyEditorParameters parameters = {})
    {
        open(std::move(parameters));
        // The report carries the generation of the current load, read after open has started it.
        state->onFieldEditorReady(state->loadGeneration());
        settle();
        reports.clear();
        return *state;
    }
    std::shared_ptr<TransformManagerComponent> transform()
    {
        return container().read(transformManagerProvider);
    }

    QStringList reports;
    int claimMarks = 0;
};

TEST_F(EditorBodyStateTest, LateReadyReportsChangeNothing)
{
    open({});
    ASSERT_TRUE(state->isLoading());
    // The first half closes off the report by unmounting the host, the second by disposing the
    // state with the host mounted again, so each guard is tested without the other.
    host.mounted = false;
    state->onFieldEditorReady(state->loadGeneration());
    EXPECT_TRUE(state->isLoading()) << "a screen no longer shown ignores the report";
    host.mounted = true;
    state->dispose();
    state->onFieldEditorReady(state->loadGeneration());
    EXPECT_FALSE(state->fieldEditorReady()) << "a disposed screen ignores the report";
}

TEST_F(EditorBodyStateTest, TheVisibilityPresetIsAppliedOnceAfterTheFrame)
{
    Strategy play = playWith(QStringLiteral("strategy_preset"), QStringLiteral("Preset"), 2);
    const QString hiddenId = play.objects().begin()->first;
    VisibilityMap hide;
    // The preset hides a single object, the play's first, so its visibility tells whether the
    // preset has been applied.
    hide.set(hiddenId, false);
    VisibilityPresetMap presets;
    presets.set(QStringLiteral("attack"),
        VisibilityPreset({ .id = QStringLiteral("attack"),
            .name = QStringLiteral("Attack"),
            .visibilityMap = hide }));
    store(play.copyWith({ .visibilityPresets = presets }));
    const auto objectVisible = [&] {
        const Strategy now = Strategy::fromJson(*document());
        return now.objects().find(hiddenId)->isGloballyVisible();
    };

    StrategyEditorParameters p;
    p.strategyId = play.id();
    p.presetId = QStringLiteral("attack");
    open(p);
    state->onFieldEditorReady(state->loadGeneration());
    // The preset is already marked as applied during the report, while the document changes after
    // the frame.
    EXPECT_TRUE(state->presetApplied());
    EXPECT_TRUE(objectVisible()) << "applied after the frame, not during the report";
    settle();
    EXPECT_FALSE(objectVisible());
    EXPECT_EQ(Strategy::fromJson(*document()).activePresetId(), QStringLiteral("attack"));

    // A reload of the play and a second ready report leave the preset alone.
    StrategyLoadConfig again;
    again.mode = StrategyLoadMode::loadExisting;
    again.strategyId = play.id();
    store(play.copyWith({ .id = QStringLiteral("strategy_other"), .visibilityPresets = presets }));
    state->initializeStrategy(again).then([](const Task<void>&) {});
    // Waits in steps of 10 ms, at most 50 of them, so a load that never finishes cannot hang the
    // test.
    for (int i = 0; i < 50 && state->isLoading() && !state->fieldEditorReady(); ++i)
        advance(10);
    // Puts back the play with its object visible; applying the preset again would hide it, and the
    // last check would fail.
    live().updateStrategy(play.copyWith({ .visibilityPresets = presets }).toJson());
    state->onFieldEditorReady(state->loadGeneration());
    settle();
    EXPECT_TRUE(objectVisible()) << "a preset is applied at most once per screen";
}

TEST_F(EditorBodyStateTest, BackGestureWaitsWhileLoadingAndCancelsFraming)
{
    open({});
    ASSERT_TRUE(state->isLoading());
    state->handleBackGesture();
    ASSERT_EQ(host.snacks.size(), 1u);
    EXPECT_EQ(host.snacks[0].text, QStringLiteral("Loading... Please wait"));
    EXPECT_EQ(host.snacks[0].duration, 2000ms);
    // Waits longer than the snack's 2000 ms, so a navigation delayed until the message has gone
    // would also be noticed.
    advance(3000);
    EXPECT_TRUE(host.navigations.isEmpty()) << "stays on the screen";

    state->onFieldEditorReady(state->loadGeneration());
    settle();
    int cancels = 0;
    RecordingComposerHost composerHost;
    FrameComposer composer(container(), composerHost);
    state->setFrameComposer(&composer);
    // The share request carries a cancel callback, and the count shows that the back gesture ends
    // the session through it exactly once.
    composer.enterFrameMode(shareComposition({}, [&] { ++cancels; }));
    ASSERT_TRUE(state->isFrameMode()) << "frame mode is the composer's framing session";
    host.snacks.clear();
    state->handleBackGesture();
    settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(composer.isFraming());
    EXPECT_FALSE(state->isFrameMode());
    EXPECT_TRUE(host.snacks.empty());
    EXPECT_TRUE(host.navigations.isEmpty()) << "in frame mode it only cancels the framing";
    // The composer is a local that is destroyed before the fixture's state, so the state must let
    // go of the pointer here.
    state->setFrameComposer(nullptr);
}

TEST_F(EditorBodyStateTest, ChromeIsPublishedOncePerChangeAfterTheFrame)
{
    openReady();
    // The size is set before the listener is added, so that this change does not add to the count.
    container().notifier(currentEditorViewportProvider)->setSize(QSizeF(1280, 724));
    int notified = 0;
    auto subscription = container().listen(
        currentEditorViewportProvider, [&](const auto&, const auto&) { ++notified; });
    const EdgeInsets first { 200, 56, 0, 142 };
    state->publishChrome(first);
    EXPECT_EQ(notified, 0) << "sent after the frame";
    // Two calls with the same insets before the frame must end in one notification, not two.
    state->publishChrome(first);
    settle();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(container().read(currentEditorViewportProvider)->chrome, first);
    state->publishChrome(first);
    settle();
    EXPECT_EQ(notified, 1) << "unchanged insets publish nothing";
    // One differing side, the left one going from 200 to 64, is enough to publish again.
    state->publishChrome({ 64, 56, 0, 142 });
    settle();
    EXPECT_EQ(notified, 2);
    subscription.close();
}

TEST_F(EditorBodyStateTest, ZoomButtonsStepWithinLimitsAndReportChanges)
{
    openReady();
    transform()->setZoomLevel(4.5);
    // 4.5 * 1.2 would be 5.4, so the zoom stops at 5.0. The scale still changed, hence a report.
    state->zoomIn();
    EXPECT_EQ(transform()->state().scale, 5.0);
    EXPECT_EQ(reports, QStringList { QStringLiteral("viewportZoomed") });
    reports.clear();
    transform()->setZoomLevel(0.2);
    // The scale is already at the lower limit, so the step leaves it as it was.
    state->zoomOut();
    EXPECT_EQ(transform()->state().scale, 0.2);
    EXPECT_TRUE(reports.isEmpty()) << "no change, no report";

    // Locked: the zoom buttons still zoom, the quarter turn does nothing.
    transform()->setZoomLevel(1.0);
    // The lock is switched on after the scale is reset, and the next step from 1.0 gives 1.2,
    // showing that it does not hold back the buttons.
    state->toggleViewLock();
    ASSERT_TRUE(container().read(isViewLockedProvider));
    state->zoomIn();
    EXPECT_DOUBLE_EQ(transform()->state().scale, 1.2);
    state->rotateField90();
    EXPECT_EQ(transform()->state().rotationAngle, 0.0);
}

TEST_F(EditorBodyStateTest, QuarterTurnsOfTheView)
{
    openReady();
    const double d = std::numbers::pi / 180.0;
    // The view holds only the four allowed rotations; the others are in the rules' table.
    for (const auto& [from, to] : { std::pair { 0, 90 }, { 270, 0 }, { 90, 180 }, { 180, 270 } }) {
        // The rotation is set in degrees but read back from the state in radians, so the expected
        // value is converted and compared with a small tolerance.
        transform()->setRotation(from, false);
        state->rotateField90();
        EXPECT_NEAR(transform()->state().rotationAngle, to * d, 1e-4) << from;
    }
}

TEST_F(EditorBodyStateTest, RailSwipesMoveTheRailOneStep)
{
    openReady();
    auto rail = container().notifier(lateralMenuVisibilityProvider);
    rail->set(LateralMenuState::collapsed);
    struct Case {
        double distance, velocity;
        LateralMenuState after;
    };
    // A drag of 30 px moves the rail at speed 150 but not at 50; 4 px is too short at any speed,
    // and 45 px to the left needs no speed at all.
    const Case cases[] = {
        { 30, 50, LateralMenuState::collapsed },
        { 30, 150, LateralMenuState::expanded },
        { 4, 5000, LateralMenuState::collapsed },
        { -45, 0, LateralMenuState::hidden },
    };
    for (const Case& c : cases) {
        // Back to collapsed before each row, the one state from which a step in either direction
        // can be seen.
        rail->set(LateralMenuState::collapsed);
        state->railDragStart(100);
        state->railDragEnd(100 + c.distance, c.velocity);
        EXPECT_EQ(container().read(lateralMenuVisibilityProvider), c.after)
            << c.distance << " px at " << c.velocity;
    }
    rail->set(LateralMenuState::collapsed);
    state->railDragEnd(300, 1000);
    EXPECT_EQ(container().read(lateralMenuVisibilityProvider), LateralMenuState::collapsed)
        << "an end without a start is ignored";
    state->railDragStart(0);
    // Cancelling forgets the start, so the end that follows is ignored although 300 px would
    // otherwise be a long swipe.
    state->railDragCancel();
    state->railDragEnd(300, 1000);
    EXPECT_EQ(container().read(lateralMenuVisibilityProvider), LateralMenuState::collapsed);

    // The move is announced by hand here; its report is due after 300 ms, which the checks at 299
    // and 300 bracket. The earlier swipes set the rail's state but add no report of their own.
    state->onLateralMenuMoved(LateralMenuState::collapsed, LateralMenuState::expanded);
    advance(299);
    EXPECT_TRUE(reports.isEmpty());
    advance(1);
    EXPECT_EQ(reports, QStringList { QStringLiteral("menuExpanded") });
}

TEST_F(EditorBodyStateTest, AppBarSwipesOnlyToggleTowardsTheOtherState)
{
    // Positions grow downwards: from 10 to 60 is a swipe down, which shows the bar, and from 60 to
    // 10 is a swipe up, which hides it.
    openReady();
    state->appBarDragStart(10);
    state->appBarDragEnd(60, 0);
    EXPECT_EQ(state->appBarState(), AppBarState::shown) << "down on a shown bar";
    state->appBarDragStart(60);
    state->appBarDragEnd(10, 0);
    EXPECT_EQ(state->appBarState(), AppBarState::hidden);
    state->appBarDragStart(60);
    state->appBarDragEnd(10, 0);
    EXPECT_EQ(state->appBarState(), AppBarState::hidden) << "up on a hidden bar";
    state->appBarDragStart(10);
    state->appBarDragEnd(13, 900);
    EXPECT_EQ(state->appBarState(), AppBarState::hidden) << "under 5 px";
    state->appBarDragStart(10);
    // The 20 px drag is short, but at speed 200 it counts, and the hidden bar comes back.
    state->appBarDragEnd(30, 200);
    EXPECT_EQ(state->appBarState(), AppBarState::shown);
}

TEST_F(EditorBodyStateTest, PanelSwipesAndTheHandle)
{
    openReady();
    struct Case {
        double distance, velocity;
        PropertiesPanelState before, after;
    };
    using P = PropertiesPanelState;
    // Swiping left opens the panel and swiping right closes it. The speeds are positive even for
    // leftward drags, as the distance decides the direction.
    const Case cases[] = {
        { -30, 80, P::hidden, P::hidden },
        { -30, 120, P::hidden, P::expanded },
        { -45, 0, P::hidden, P::expanded },
        { -4, 900, P::hidden, P::hidden },
        { -45, 0, P::expanded, P::expanded }, // leftwards on an open panel
        { 45, 0, P::hidden, P::hidden }, // rightwards on a hidden panel
        { 45, 0, P::expanded, P::hidden },
    };
    for (const Case& c : cases) {
        // A row may leave the panel in the other state, so it is toggled to the wanted one before
        // the swipe starts.
        if (state->propertiesPanelState() != c.before)
            state->togglePropertiesPanel();
        state->panelSwipeStart(500);
        state->panelSwipeEnd(500 + c.distance, c.velocity);
        EXPECT_EQ(state->propertiesPanelState(), c.after) << c.distance << " at " << c.velocity;
    }

    // The handle dragged 50 px to the minimum and 100 px beyond, released slowly: closed.
    if (state->propertiesPanelState() != P::expanded)
        state->togglePropertiesPanel();
    state->panelResizeUpdate(50);
    state->panelResizeUpdate(100);
    EXPECT_EQ(state->panelSizing().overshoot(), 100);
    state->panelResizeEnd(0);
    EXPECT_EQ(state->propertiesPanelState(), P::hidden);
    // Reopening finds the width still at 250: closing by the handle keeps the minimum and does not
    // restore the width from before the drag.
    state->togglePropertiesPanel();
    ASSERT_EQ(state->panelSizing().width(), 250);
    // The panel is already at its minimum, so all 60 px are overshoot, below the 80 px that would
    // close it.
    state->panelResizeUpdate(60);
    state->panelResizeEnd(0);
    EXPECT_EQ(state->propertiesPanelState(), P::expanded) << "60 px past the minimum keeps it";
    EXPECT_EQ(state->panelSizing().width(), 250);
}

TEST_F(EditorBodyStateTest, OpeningThePanelReportsLaterClosingReportsNothing)
{
    openReady();
    state->togglePropertiesPanel();
    // The report is due 300 ms after opening, so nothing may arrive at 299.
    advance(299);
    EXPECT_TRUE(reports.isEmpty());
    advance(1);
    EXPECT_EQ(reports, QStringList { QStringLiteral("propertiesPanelOpened") });
    reports.clear();
    state->togglePropertiesPanel();
    // 400 ms is past the opening delay, so a late report from closing would have been recorded by
    // now.
    advance(400);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(EditorBodyStateTest, PanelMotionLasts320MsAfterTheLastChange)
{
    openReady();
    // The first call has no earlier state to compare with, so it cannot see a change.
    state->notePropertiesPanelMotion();
    EXPECT_FALSE(state->propertiesPanelInMotion()) << "the first note only remembers";
    state->togglePropertiesPanel();
    state->notePropertiesPanelMotion();
    EXPECT_TRUE(state->propertiesPanelInMotion());
    advance(200);
    state->togglePropertiesPanel();
    state->notePropertiesPanelMotion();
    // The second change came at 200 ms, so motion runs until 520. At 500 the 320 ms of the first
    // change are long over, yet the panel still counts as moving; 20 ms later it stops.
    advance(300);
    EXPECT_TRUE(state->propertiesPanelInMotion()) << "320 ms after the second change";
    advance(20);
    EXPECT_FALSE(state->propertiesPanelInMotion());
    state->notePropertiesPanelMotion();
    EXPECT_FALSE(state->propertiesPanelInMotion()) << "no change, no motion";
}

TEST_F(EditorBodyStateTest, AGuestsFirstPlaybackMarksTheClaimPrompt)
{
    struct Case {
        // A mark needs a guest and an ordinary screen; the third row is a guest too, so it is the
        // tutorial sandbox that holds the mark back.
        const char* name;
        bool guest;
        bool tutorial;
        int marks;
    };
    const Case cases[] = {
        { "guest", true, false, 1 },
        { "account", false, false, 0 },
        { "tutorial sandbox", true, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        claimMarks = 0;
        setGuest(c.guest);
        StrategyEditorParameters p;
        if (c.tutorial) {
            p.sandbox = true;
            p.tutorialId = QStringLiteral("basics");
        }
        // The state is built directly and never opened, so playback changes are handled here
        // without a loaded play. A new state for each row keeps earlier playback from affecting
        // the count.
        state = std::make_unique<StrategyEditorState>(container(), p, host);
        // The arguments are the old and the new playing state: the first call is a start, the
        // second no change, the third a stop. A guest's mark count of 1 shows that just the start
        // is counted.
        state->onPlaybackChanged(false, true);
        state->onPlaybackChanged(true, true);
        state->onPlaybackChanged(true, false);
        EXPECT_EQ(claimMarks, c.marks);
        state.reset();
        settle();
    }
}

// Two steps for any lesson.
class TwoStepLessons final : public TutorialCatalogue {
public:
    // The lesson id is ignored. Two steps are the fewest that let a test move on from index 0 and
    // still be inside the lesson.
    std::vector<TutorialStepDefinition> stepsOf(const QString&) const override
    {
        TutorialStepDefinition one;
        one.id = QStringLiteral("one");
        TutorialStepDefinition two;
        two.id = QStringLiteral("two");
        return { one, two };
    }
};

class EditorLessonStartTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The content service is replaced before any screen opens, so that the default id
        // lesson_basics resolves to this one-note tutorial entry.
        overrideWith(defaultContentServiceProvider.overrideWithValue(
            std::shared_ptr<DefaultContentService>(std::make_shared<OneEntryContent>(
                playWith(QStringLiteral("lesson_basics"), QStringLiteral("Basics"), 1),
                OneEntryContent::Kind::tutorial))));
        container()
            .notifier(tutorialCatalogueProvider)
            ->setState(std::make_shared<const TwoStepLessons>());
    }
    // Returns an empty optional when there is no guidance state, which is why callers test
    // lesson() before asking isActive().
    std::optional<TutorialGuidanceState> lesson()
    {
        return container().read(tutorialGuidanceProvider);
    }
};

TEST_F(EditorLessonStartTest, OnlyATutorialSandboxStartsItsLessonTwoFramesAfterTheReadyReport)
{
    struct Case {
        const char* name;
        std::optional<QString> tutorialId;
        bool starts;
    };
    const Case cases[] = {
        { "tutorial sandbox", QStringLiteral("basics"), true },
        { "plain sandbox", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends any lesson left by the previous row, which would otherwise look as if this screen
        // had started it.
        container().notifier(tutorialGuidanceProvider)->stop();
        StrategyEditorParameters p;
        p.sandbox = true;
        p.defaultId = QStringLiteral("lesson_basics");
        p.tutorialId = c.tutorialId;
        open(p);
        ASSERT_EQ(state->initializationState(), InitializationState::ready);
        EXPECT_FALSE(lesson() && lesson()->isActive()) << "not before the canvas is ready";
        state->onFieldEditorReady(state->loadGeneration());
        // Runs a single frame, unlike settle, to show that the lesson has not started yet at that
        // point.
        scheduler().runFrame();
        EXPECT_FALSE(lesson() && lesson()->isActive()) << "one frame is not enough";
        settle();
        ASSERT_EQ(lesson() && lesson()->isActive(), c.starts);
        if (c.starts) {
            EXPECT_EQ(lesson()->tutorialId, QStringLiteral("basics"));
            // A second ready report of the same lesson keeps its place.
            container().notifier(tutorialGuidanceProvider)->nextStep();
            // With the lesson at index 1, a restart by the second report would put it back to 0.
            state->onFieldEditorReady(state->loadGeneration());
            settle();
            EXPECT_EQ(lesson()->index, 1);
        }
        state.reset();
        settle();
    }
}

TEST_F(EditorLessonStartTest, LeavingATutorialScreenEndsItsLessonSoTheNextVisitStartsAfresh)
{
    StrategyEditorParameters p;
    p.sandbox = true;
    p.defaultId = QStringLiteral("lesson_basics");
    p.tutorialId = QStringLiteral("basics");
    // The second visit uses the same parameters in the same container, so progress kept from the
    // first would show.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        open(p);
        state->onFieldEditorReady(state->loadGeneration());
        settle();
        ASSERT_TRUE(lesson() && lesson()->isActive());
        EXPECT_EQ(lesson()->index, 0) << "the lesson begins at its first step";
        // Moves off the first step before leaving; otherwise index 0 on the next visit would not
        // prove a fresh start.
        container().notifier(tutorialGuidanceProvider)->nextStep();
        // Destroying the state stands for leaving the screen, and the lesson is checked once the
        // pending work has settled.
        state.reset();
        settle();
        EXPECT_FALSE(lesson() && lesson()->isActive());
    }
}
} // namespace
} // namespace velmora::testing
