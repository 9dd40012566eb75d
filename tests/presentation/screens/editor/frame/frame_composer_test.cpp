/*
 * Checks the geometry behind framing a piece of the field, then the whole life of frame mode as
 * the composer runs it. The first three tests call FrameView's static functions with plain
 * numbers. The rest open a play through the FramingTest fixture, enter frame mode, move the view
 * through transform(), and then cancel or confirm. Confirming, fitting and clearing return tasks,
 * so settle() has to come between starting one and reading its outcome. Outcomes are read from the
 * recorded hand-offs and cancels, the fake host's counters and flags, and the play's metadata.
 */
#include "frame_test_support.h"

#include "presentation/field_editor/tool_settings.h"

#include "domain/document/live_document.h"

#include <gtest/gtest.h>

#include <numbers>

namespace velmora::testing {
namespace {

constexpr double kPi = std::numbers::pi;

// The angle first snaps to the nearest of 0, 90, 180 and 270, and the step is taken from there. So
// 44 snaps to 0 and goes to 90, while 45 already snaps to 90 and goes to 180. Halfway angles snap
// upwards, and 315 snaps to a full turn, which counts as 0, giving 90.
TEST(FrameViewTest, QuarterTurnGoesOneStopClockwiseFromTheNearestStop)
{
    struct Case {
        double degrees;
        double target;
    };
    for (const Case c : { Case { 0, 90 }, Case { 44, 90 }, Case { 45, 180 }, Case { 134.9, 180 },
             Case { 135, 270 }, Case { 224, 270 }, Case { 225, 0 }, Case { 300, 0 },
             Case { 315, 90 }, Case { 359, 90 } })
        EXPECT_EQ(FrameView::nextQuarterStop(c.degrees), c.target) << c.degrees;
}

// Negative angles and angles beyond a full turn must land on the same stop as their equivalent
// within one turn. For example, pi/2 + 4 pi is 810 degrees, and dropping two full turns leaves 90.
// Both -pi/4 and 7 pi/4 mean 315 degrees, which snaps up to a full turn and so reads 0.
TEST(FrameViewTest, StopDegreesReduceAnyWritingOfAnAngle)
{
    struct Case {
        double radians;
        double degrees;
    };
    // -pi/2 is how a stored frame turned 270 degrees reads back: it must stay 270, not 0.
    for (const Case c : { Case { -kPi / 2, 270 }, Case { 3 * kPi / 2, 270 }, Case { kPi, 180 },
             Case { -kPi, 180 }, Case { 2 * kPi, 0 }, Case { -kPi / 4, 0 }, Case { 7 * kPi / 4, 0 },
             Case { kPi / 2 + 4 * kPi, 90 } })
        EXPECT_NEAR(FrameView::stopDegrees(c.radians), c.degrees, 1e-9) << c.radians;
}

// The extent is the upright bounding box of the turned rectangle. A quarter turn swaps 40 x 10
// into 10 x 40, and a 10 x 10 square at 45 degrees spans 10 cos 45 + 10 sin 45, about 14.14.
TEST(FrameViewTest, ExtentOnScreenAndPanAfterTurn)
{
    const QSizeF turned = FrameView::extentOnScreen(QRectF(0, 0, 40, 10), kPi / 2);
    EXPECT_NEAR(turned.width(), 10, 1e-9);
    EXPECT_NEAR(turned.height(), 40, 1e-9);
    const QSizeF diagonal = FrameView::extentOnScreen(QRectF(0, 0, 10, 10), kPi / 4);
    EXPECT_NEAR(diagonal.width(), 10 * std::sqrt(2.0), 1e-9);
    // Pivot 100 px right of the view centre, pan zero, a quarter turn: the pan swings the field
    // about the pivot.
    const QPointF pan = FrameView::panAfterTurn({ 500, 350 }, { 0, 0 }, { 600, 350 }, kPi / 2);
    EXPECT_NEAR(pan.x(), 100, 1e-9);
    EXPECT_NEAR(pan.y(), -100, 1e-9);
}

// A second enterFrameMode while framing is ignored as a whole: the hint, the window and the single
// snack all stay those of the first call.
TEST_F(FramingTest, EnteringTwiceKeepsTheFirstComposition)
{
    openPlay(playWith(QStringLiteral("strategy_twice"), QStringLiteral("Twice"), 2));
    composer->enterFrameMode(composition(QStringLiteral("first")));
    const QRectF window = *composer->window();
    FrameComposition second = composition(QStringLiteral("second"));
    // The different aspect ratio gives the window comparison its force, since accepting this
    // composition would be expected to change the window's shape.
    second.aspectRatio = 2.0;
    composer->enterFrameMode(second);
    EXPECT_EQ(composer->composition()->hint, QStringLiteral("first"));
    EXPECT_EQ(*composer->window(), window);
    EXPECT_EQ(composerHost.snacks, QStringList({ QStringLiteral("first") }));
    EXPECT_EQ(container().read(currentToolProvider), QStringLiteral("select"));
}

// Entering switches perspective and fullscreen off and selects the select tool. Perspective and
// the earlier tool return however frame mode ends, but fullscreen returns only when the user
// cancels.
TEST_F(FramingTest, PerspectiveComesBackOnBothEndsAndFullscreenOnlyOnCancel)
{
    struct Case {
        bool confirm;
        bool perspectiveAfter;
        bool fullscreenAfter;
    };
    for (const Case c : { Case { true, true, false }, Case { false, true, true } }) {
        SCOPED_TRACE(c.confirm ? "confirm" : "cancel");
        // The play is opened on the first pass only, so both passes share one composer and its
        // recorded results. The counts below still expect 1, because one pass confirms and the
        // other cancels.
        if (!composer)
            openPlay(playWith(QStringLiteral("strategy_modes"), QStringLiteral("Modes"), 2));
        // Set again on each pass, because the confirm pass leaves fullscreen off and the cancel
        // pass needs it on to show that it comes back.
        composerHost.perspective = true;
        composerHost.fullscreen = true;
        container().notifier(currentToolProvider)->setTool(QStringLiteral("draw"));
        composer->enterFrameMode(composition());
        EXPECT_FALSE(composerHost.perspective);
        EXPECT_FALSE(composerHost.fullscreen);
        EXPECT_EQ(container().read(currentToolProvider), QStringLiteral("select"));
        if (c.confirm) {
            const Task<void> done = composer->continueFrameMode();
            settle();
            EXPECT_EQ(composed.size(), 1u);
        } else {
            composer->cancelFrameMode();
            EXPECT_EQ(cancels, 1);
        }
        EXPECT_FALSE(composer->isFraming());
        EXPECT_EQ(composerHost.perspective, c.perspectiveAfter);
        EXPECT_EQ(composerHost.fullscreen, c.fullscreenAfter);
        EXPECT_EQ(container().read(currentToolProvider), QStringLiteral("draw"));
    }
}

// The same zoom and pan are applied in both halves, so the only difference between them is how
// frame mode ends.
TEST_F(FramingTest, CancelRestoresTheViewAndConfirmKeepsTheFramedOne)
{
    openPlay(playWith(QStringLiteral("strategy_view"), QStringLiteral("View"), 2));
    transform()->setZoomLevel(1.5);
    transform()->setPanOffset({ 30, -20 });
    // Taken before entering, so it is the user's own view that cancelling has to bring back, not
    // whatever view frame mode started with.
    const TransformState before = transform()->state();

    composer->enterFrameMode(composition());
    transform()->setZoomLevel(2.5);
    transform()->setPanOffset({ -80, 40 });
    composer->cancelFrameMode();
    EXPECT_EQ(transform()->state(), before);
    EXPECT_EQ(composerHost.viewportChanges, 1) << "the restored view is reported for saving";
    EXPECT_FALSE(metadata().contains("viewer_frame_width")) << "cancel writes nothing";

    composer->enterFrameMode(composition());
    transform()->setZoomLevel(2.5);
    transform()->setPanOffset({ -80, 40 });
    // Captured while still framing, then compared with the frame handed on, so confirming must
    // pass along exactly what the window showed.
    const ViewerFrame expected = framed();
    const TransformState framedView = transform()->state();
    const Task<void> done = composer->continueFrameMode();
    settle();
    ASSERT_EQ(composed.size(), 1u);
    EXPECT_EQ(transform()->state(), framedView);
    EXPECT_EQ(composed[0].frame, expected);
    EXPECT_TRUE(composed[0].strategy.metadata().json().contains("viewer_frame_width"))
        << "the play handed on is the saved one, frame included";
    for (const char* key : { "viewer_frame_center_x", "viewer_frame_center_y", "viewer_frame_width",
             "viewer_frame_height", "viewer_frame_rotation" })
        EXPECT_TRUE(metadata().contains(key)) << key;
}

// Each turn pivots on the window's centre rather than the view's, so the pan has to be corrected
// along with the angle.
TEST_F(FramingTest, TurningKeepsTheFieldPointUnderTheWindowCentre)
{
    openPlay(playWith(QStringLiteral("strategy_turn"), QStringLiteral("Turn"), 2));
    FrameComposition offCentre = composition();
    offCentre.aspectRatio = 0.5; // a narrow window: its centre is not the view's when panned
    composer->enterFrameMode(offCentre);
    transform()->setZoomLevel(1.2);
    transform()->setPanOffset({ 60, 25 });
    // Read once before the loop, so every turn is held against the starting point and drift adding
    // up over the four turns would show. The last turn completes the circle and must read 0 again.
    const QPointF centre = framed().center();
    for (const double expected : { 90.0, 180.0, 270.0, 0.0 }) {
        composer->rotateAboutWindow();
        EXPECT_NEAR(FrameView::stopDegrees(transform()->state().rotationAngle), expected, 1e-3);
        // The stops are the decimals 1.5708, 3.14159 and 4.71239: a few ten-thousandths of a
        // pixel off a true quarter turn.
        EXPECT_NEAR(framed().center().x(), centre.x(), 1e-3);
        EXPECT_NEAR(framed().center().y(), centre.y(), 1e-3);
    }
}

// Without objects there is nothing to fit around, so fitPlay asks the host to fit the field and
// leaves the transform alone. With objects the composer sets the view itself and the host is not
// asked.
TEST_F(FramingTest, FitFramesThePlayOrTheWholeFieldWithoutObjects)
{
    openPlay(playWith(QStringLiteral("strategy_empty"), QStringLiteral("Empty"), 0));
    composer->enterFrameMode(composition());
    const TransformState before = transform()->state();
    const Task<void> fit = composer->fitPlay();
    settle();
    EXPECT_EQ(composerHost.fieldFits, 1);
    EXPECT_EQ(transform()->state(), before);

    // The composer is dropped before the fixture's state, and both go before another play is
    // opened in the same test.
    composer.reset();
    state.reset();
    settle();
    openPlay(playWith(QStringLiteral("strategy_full"), QStringLiteral("Full"), 3));
    composerHost.fieldFits = 0;
    composer->enterFrameMode(composition());
    // Starting from a strong zoom means the objects have to be brought into the window by the fit
    // rather than happening to be there already.
    transform()->setZoomLevel(4.0);
    const Task<void> fitted = composer->fitPlay();
    settle();
    EXPECT_EQ(composerHost.fieldFits, 0);
    const ViewerFrame frame = framed();
    const Strategy play = *stored(QStringLiteral("strategy_full"));
    const QSizeF base = composer->baseFieldSize();
    for (const auto& [id, object] : play.objects()) {
        // This local is the object's state in the play's first frame and hides the fixture member
        // of the same name, which was reset above.
        const ObjectState* state = play.frames().front().objectStates().find(id);
        ASSERT_TRUE(state) << id.toStdString();
        // Positions are stored as fractions of the field, so they are scaled by the base size to
        // share units with the frame. With a base width of 1000, an x of 0.25 would be 250.
        const QPointF p(
            state->position().x() * base.width(), state->position().y() * base.height());
        // Comparing x and y separately works because the view is not turned in this test; for a
        // turned frame the offsets would first have to be rotated into its axes.
        EXPECT_LE(std::abs(p.x() - frame.center().x()), frame.extent().width() / 2);
        EXPECT_LE(std::abs(p.y() - frame.center().y()), frame.extent().height() / 2);
    }
}

// When the viewport changes size, zoom and pan must be recomputed so the window still covers the
// same rectangle in field coordinates.
TEST_F(FramingTest, ResizingKeepsTheFramedPieceOfTheField)
{
    openPlay(playWith(QStringLiteral("strategy_resize"), QStringLiteral("Resize"), 2));
    composer->enterFrameMode(composition());
    transform()->setZoomLevel(1.8);
    transform()->setPanOffset({ -40, 35 });
    const ViewerFrame before = framed();
    container().notifier(currentEditorViewportProvider)->setSize(QSizeF(1400, 900));
    settle();
    // Shows that the new size has reached the composer; otherwise an unchanged frame below would
    // prove nothing.
    EXPECT_EQ(*composer->composeCanvasSize(), QSizeF(1400, 900));
    const ViewerFrame after = framed();
    EXPECT_NEAR(after.center().x(), before.center().x(), 1e-6);
    EXPECT_NEAR(after.center().y(), before.center().y(), 1e-6);
    EXPECT_NEAR(after.extent().width(), before.extent().width(), 1e-6);
    EXPECT_NEAR(after.extent().height(), before.extent().height(), 1e-6);
}

// The frame is put into the metadata before the save is known to work, so a failure must put back
// what was there. With an earlier frame that means its old values; without one it means the keys
// are absent again.
TEST_F(FramingTest, AFailedSaveRestoresTheAuthoredFrameAndStaysInFrameMode)
{
    for (const bool authored : { true, false }) {
        SCOPED_TRACE(authored ? "with an authored frame" : "without one");
        composer.reset();
        state.reset();
        failSaves = false;
        settle();
        openPlay(playWith(authored ? QStringLiteral("strategy_fa") : QStringLiteral("strategy_fn"),
            QStringLiteral("Fail"), 2));
        const QSizeF base = composer->baseFieldSize();
        const auto live = container().notifier(currentStrategyProvider);
        if (authored)
            live->setViewerFrame(ViewerFrame(QPointF(base.width() / 2, base.height() / 2),
                QSizeF(base.width() / 3, base.height() / 2), 0.0)
                                     .toAuthoredMetadata(base));
        const Json before = metadata();
        // Confirms that the two passes really start differently, one with frame keys and one
        // without.
        ASSERT_EQ(before.contains("viewer_frame_width"), authored);

        composer->enterFrameMode(composition());
        // Moves the view away from the authored frame, so values left over from the failed attempt
        // would differ from the ones expected back.
        transform()->setZoomLevel(2.2);
        transform()->setPanOffset({ 90, -60 });
        failSaves = true;
        const Task<void> done = composer->continueFrameMode();
        settle();
        EXPECT_TRUE(composer->isFraming());
        EXPECT_FALSE(composer->committingFrame());
        EXPECT_TRUE(composed.empty());
        EXPECT_EQ(composerHost.snacks.back(),
            QStringLiteral("The frame could not be saved. Try again, or cancel."));
        for (const char* key : { "viewer_frame_center_x", "viewer_frame_center_y",
                 "viewer_frame_width", "viewer_frame_height", "viewer_frame_rotation" }) {
            EXPECT_EQ(metadata().contains(key), authored) << key;
            if (authored) {
                EXPECT_EQ(metadata()[key], before[key]) << key;
            }
        }
        failSaves = false;
        const Task<void> retry = composer->continueFrameMode();
        settle();
        EXPECT_FALSE(composer->isFraming()) << "a retry after the failure goes through";
        EXPECT_EQ(composed.size(), 1u);
        // The next pass expects nothing handed on after its own failed save, so this pass's result
        // must not linger.
        composed.clear();
    }
}

// A document the reader cannot take is no play: the share flows then say no play is loaded
// rather than showing the reader's error.
TEST_F(FramingTest, ADocumentThatCannotBeReadBackIsNoPlay)
{
    openPlay(playWith(QStringLiteral("strategy_unreadable"), QStringLiteral("Unreadable"), 2));
    // Reading the intact play first ties the later empty result to the erased objects entry and
    // not to the setup.
    Task<std::optional<Strategy>> readable = composer->strategyAsShown();
    settle();
    ASSERT_TRUE(readable.isReady() && !readable.hasError());
    EXPECT_TRUE(readable.result().has_value());
    container().notifier(currentStrategyProvider)->documentMap()->erase("objects");
    Task<std::optional<Strategy>> unreadable = composer->strategyAsShown();
    settle();
    ASSERT_TRUE(unreadable.isReady());
    ASSERT_FALSE(unreadable.hasError()) << "not the reader's error";
    EXPECT_FALSE(unreadable.result().has_value());
}

// A stored angle of -pi/2 and a view angle of 4.71239 are the same turn written two ways, and a
// confirm without any change must write back the same frame.
TEST_F(FramingTest, AFrameTurned270DegreesRoundTrips)
{
    openPlay(playWith(QStringLiteral("strategy_270"), QStringLiteral("Turned"), 2));
    const QSizeF base = composer->baseFieldSize();
    // The width is the height times the reference aspect, giving the authored frame the viewer
    // layout's own proportions.
    const ViewerFrame authored(QPointF(base.width() * 0.55, base.height() * 0.45),
        QSizeF(base.height() * 0.8 * LinkViewerLayout::referenceAspect, base.height() * 0.8),
        -kPi / 2);
    container()
        .notifier(currentStrategyProvider)
        ->setViewerFrame(authored.toAuthoredMetadata(base));
    const Json before = metadata();
    // Within this tolerance only the value rounded to six decimals passes, since the full -pi/2 is
    // about 3e-7 away.
    ASSERT_NEAR(before["viewer_frame_rotation"].get<double>(), -1.570796, 1e-9);

    // Unlike the notifier's method of the same name, which writes metadata, this one opens frame
    // mode on the frame already stored.
    composer->setViewerFrame();
    ASSERT_TRUE(composer->isFraming());
    EXPECT_NEAR(transform()->state().rotationAngle, 4.71239, 1e-5)
        << "the view shows the frame turned, not snapped to 0";
    const Task<void> done = composer->continueFrameMode();
    settle();
    EXPECT_EQ(composerHost.snacks.back(),
        QStringLiteral("Viewer frame set: recipients open the play here."));
    for (const char* key : { "viewer_frame_center_x", "viewer_frame_center_y", "viewer_frame_width",
             "viewer_frame_height", "viewer_frame_rotation" })
        EXPECT_NEAR(metadata()[key].get<double>(), before[key].get<double>(), 2e-6) << key;
}

TEST_F(FramingTest, ClearingTheViewerFrameDropsItsFiveKeysAndConfirms)
{
    openPlay(playWith(QStringLiteral("strategy_clear"), QStringLiteral("Clear"), 2));
    const QSizeF base = composer->baseFieldSize();
    container()
        .notifier(currentStrategyProvider)
        ->setViewerFrame(ViewerFrame(QPointF(base.width() / 2, base.height() / 2), base / 2, 0.0)
                             .toAuthoredMetadata(base));
    ASSERT_TRUE(composer->authoredFrame());
    // Earlier steps may already have saved, so the count is compared with this starting value
    // rather than with zero.
    const int savesBefore = saves;
    const Task<void> cleared = composer->clearViewerFrame();
    settle();
    EXPECT_FALSE(composer->authoredFrame());
    EXPECT_GT(saves, savesBefore) << "the document is saved at once";
    EXPECT_EQ(composerHost.snacks.back(),
        QStringLiteral("Viewer frame cleared: recipients follow your editor view."));
    // Looks at the stored play and not the live document, so the removal must have reached
    // storage.
    const std::optional<Strategy> saved = stored(QStringLiteral("strategy_clear"));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->metadata().json().contains("viewer_frame_center_x"));
}

TEST_F(FramingTest, NothingHappensAfterTheScreenIsGone)
{
    openPlay(playWith(QStringLiteral("strategy_gone"), QStringLiteral("Gone"), 2));
    composer->enterFrameMode(composition());
    // The host goes away after frame mode has begun but before the confirm, so continueFrameMode
    // has to notice this itself and not hand on a result.
    composerHost.mounted = false;
    const Task<void> done = composer->continueFrameMode();
    settle();
    EXPECT_TRUE(composed.empty()) << "nothing is handed on from a closed screen";
}

} // namespace
} // namespace velmora::testing
