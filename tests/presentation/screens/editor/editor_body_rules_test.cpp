/*
 * Pins down the pure layout and gesture rules of the editor body with tables of inputs and
 * expected numbers. The functions take plain values such as window sizes, drag positions and
 * speeds, so no container or event loop is involved. PanelSizing is the one object here that keeps
 * state between calls: a drag is a run of update calls closed by end. The expected values sit on
 * or near the thresholds, so a changed limit or a flipped comparison shows up as a failing row.
 */
#include "presentation/screens/editor/editor_gestures.h"
#include "presentation/screens/editor/editor_types.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace velmora {
namespace {

using namespace EditorBodyRules;
using LMS = LateralMenuState;

// The expected heights fit 68 px per row plus 212 px: four rows give 4 * 68 + 212 = 484. The
// result is then held to 70 % of the window, and 250 wins when that cap is lower, as with a 300 px
// window where 70 % is 210.
TEST(EditorBodyRules, TheBranchSheetIsSixtyEightPerRowAndWithinItsBounds)
{
    struct Case {
        const char* name;
        const char* document; // none: no document
        std::optional<QString> preset;
        double windowHeight;
        int rows;
        double height;
    };
    // The preset leaves out branch c, and an unlisted branch adds no row: main and b are shown, a
    // is hidden, so preset p gives 2 rows and 2 * 68 + 212 = 348.
    const char* threeBranches = R"({"branches": {"a": {}, "b": {}, "c": {}},
        "visibilityPresets": {"p": {"branchVisibilityMap": {"main": true, "a": false, "b": true}}}})";
    const Case cases[] = {
        { "no document", nullptr, std::nullopt, 800, 1, 280 },
        { "no branches map", "{}", std::nullopt, 800, 1, 280 },
        { "three branches and main", threeBranches, std::nullopt, 800, 4, 484 },
        { "capped at 70 % of the window", threeBranches, std::nullopt, 600, 4, 420 },
        { "the preset's shown branches", threeBranches, QStringLiteral("p"), 800, 2, 348 },
        { "a preset the document lacks", threeBranches, QStringLiteral("q"), 800, 4, 484 },
        { "never under 250", "{}", std::nullopt, 800, 1, 280 },
        { "250 when 70 % is less", threeBranches, std::nullopt, 300, 4, 250 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Json> document
            = c.document ? std::optional(parseJson(c.document)) : std::nullopt;
        // A null pointer stands for a missing document and still yields one row, the same as a
        // document without a branches map.
        const int rows = branchSheetRows(document ? &*document : nullptr, c.preset);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(branchSheetTargetHeight(rows, c.windowHeight), c.height);
    }
    // Zero rows would come to 212 px, which is raised to the 250 px minimum.
    EXPECT_EQ(branchSheetTargetHeight(0, 800), 250) << "a preset that shows no branch";
}

TEST(EditorBodyRules, SwipesCountWhenLongOrFast)
{
    struct Case {
        double start, end, velocity;
        bool counts, positive;
    };
    // A swipe needs at least 5 px of travel, and then either more than 40 px or enough speed. The
    // rows put 50 below the speed limit and 101 above it. NaN compares false with any limit, so a
    // 30 px drag with that speed does not count.
    const Case cases[] = {
        { 0, 30, 50, false, true }, // short and slow
        { 0, 30, 150, true, true }, // short but fast
        { 0, 30, -150, true, true }, // the speed's sign does not pick the direction
        { 100, 96, 5000, false, false }, // under 5 px, however fast
        { 0, 45, 0, true, true }, // long at any speed
        { 0, 40, 0, false, true }, // 40 is not over 40
        { 50, 5, 0, true, false }, // leftwards / upwards
        { 0, 5, 101, true, true }, // exactly 5 px counts when fast
        { 0, 30, std::numeric_limits<double>::quiet_NaN(), false, true },
    };
    for (const Case& c : cases) {
        const SwipeDecision d = swipeDecision(c.start, c.end, c.velocity);
        EXPECT_EQ(d.counts, c.counts) << c.start << " -> " << c.end << " at " << c.velocity;
        // The direction is compared for swipes that count; in the other rows the expected value of
        // positive is not checked.
        if (d.counts) {
            EXPECT_EQ(d.positive, c.positive) << c.start << " -> " << c.end;
        }
    }
}

TEST(EditorBodyRules, RailStepsOneStateAtATime)
{
    struct Case {
        LMS current;
        bool right;
        LMS next;
    };
    // The rail moves along hidden, collapsed, expanded, and a swipe past either end leaves it
    // where it is.
    const Case cases[] = {
        { LMS::hidden, true, LMS::collapsed },
        { LMS::hidden, false, LMS::hidden },
        { LMS::collapsed, true, LMS::expanded },
        { LMS::collapsed, false, LMS::hidden },
        { LMS::expanded, true, LMS::expanded },
        { LMS::expanded, false, LMS::collapsed },
    };
    for (const Case& c : cases)
        EXPECT_EQ(railStateAfterSwipe(c.current, c.right), c.next)
            << int(c.current) << (c.right ? " right" : " left");
    // A toggle switches between collapsed and expanded, but from hidden it brings back the
    // collapsed rail, not the expanded one.
    EXPECT_EQ(railStateAfterToggle(LMS::collapsed), LMS::expanded);
    EXPECT_EQ(railStateAfterToggle(LMS::expanded), LMS::collapsed);
    EXPECT_EQ(railStateAfterToggle(LMS::hidden), LMS::collapsed);

    // Moves between collapsed and expanded have a condition name; moves into or out of hidden give
    // an empty string.
    EXPECT_EQ(railMovedCondition(LMS::collapsed, LMS::expanded), "menuExpanded");
    EXPECT_EQ(railMovedCondition(LMS::expanded, LMS::collapsed), "menuCollapsed");
    EXPECT_EQ(railMovedCondition(LMS::hidden, LMS::collapsed), "");
    EXPECT_EQ(railMovedCondition(LMS::collapsed, LMS::hidden), "");
}

TEST(EditorBodyRules, SizesFollowTheWindowClass)
{
    struct Case {
        QSizeF window;
        double timeline, expanded, collapsed;
    };
    // The diagonal picks the sizes, and the timeline and rail change at different points: at 1000
    // x 700, a diagonal of about 1221, the timeline has already grown to 100 while the rail still
    // has its smaller widths.
    const Case cases[] = {
        { { 700, 500 }, 90, 170, 56 }, // diagonal 860
        { { 1000, 700 }, 100, 170, 56 }, { { 1280, 800 }, 110, 200, 64 }, // diagonal 1509
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timelineHeightFor(c.window), c.timeline) << c.window.width();
        EXPECT_EQ(railWidthFor(LMS::expanded, c.window), c.expanded);
        EXPECT_EQ(railWidthFor(LMS::collapsed, c.window), c.collapsed);
        EXPECT_EQ(railWidthFor(LMS::hidden, c.window), 32);
        // The strip around the rail is wider than the rail except when expanded: 50 against 32
        // when hidden, and 16 px extra when collapsed, so 56 becomes 72.
        EXPECT_EQ(railStripWidthFor(LMS::hidden, c.window), 50);
        EXPECT_EQ(railStripWidthFor(LMS::collapsed, c.window), c.collapsed + 16);
        EXPECT_EQ(railStripWidthFor(LMS::expanded, c.window), c.expanded);
    }
}

TEST(EditorBodyRules, PanelDragPastTheMinimumClosesOnlyBeyond80Px)
{
    // From 300 px the handle moves right 150 px to the minimum, then the overshoot.
    struct Case {
        double overshoot, velocity;
        bool closes;
    };
    const Case cases[] = {
        { 100, 0, true }, { 60, 0, false }, { 80, 0, false },
        { 0, 700, true }, // a flick to the right
        { 0, -700, false }, // a flick to the left widens, never closes
    };
    for (const Case& c : cases) {
        PanelSizing panel;
        // Positive distances narrow the panel: 300 - 50 = 250, the minimum. The next update cannot
        // narrow it further, so its whole distance is collected as overshoot.
        panel.update(50, 1280);
        panel.update(c.overshoot, 1280);
        EXPECT_TRUE(panel.isResizing());
        EXPECT_EQ(panel.width(), 250);
        EXPECT_EQ(panel.overshoot(), c.overshoot);
        // The decision to close is returned by end, which also clears the drag. An overshoot of 80
        // keeps the panel, as the limit itself does not count.
        EXPECT_EQ(panel.end(c.velocity), c.closes) << c.overshoot << " at " << c.velocity;
        EXPECT_EQ(panel.width(), 250) << "a kept panel stays at its minimum";
        EXPECT_EQ(panel.overshoot(), 0);
        EXPECT_FALSE(panel.rawWidth());
        EXPECT_FALSE(panel.isResizing());
    }
    PanelSizing wide;
    // The raw width would be 300 + 500 = 800, held to 1280 / 2 = 640.
    wide.update(-500, 1280);
    EXPECT_EQ(wide.width(), 640) << "at most half the window";
}

TEST(EditorBodyRules, ANarrowedWindowShrinksTheOpenPanel)
{
    PanelSizing panel;
    panel.update(-120, 1400);
    ASSERT_EQ(panel.width(), 420);
    panel.end(0);
    // The panel was widened to 300 + 120 = 420. Half of 560 is 280, so it must shrink; at 1400
    // half is 700 and the last check finds nothing to adjust.
    EXPECT_EQ(panel.widthAfterWindowResize(true, 560), 280);
    EXPECT_FALSE(panel.widthAfterWindowResize(false, 560)) << "only an open panel";
    EXPECT_FALSE(panel.widthAfterWindowResize(true, 480)) << "half under 250: no adjustment";
    // Half of 480 is 240, below the minimum, so the width is held at 250, and the outer width adds
    // 16. With true as the first argument the outer width is a fixed 50.
    EXPECT_EQ(panel.outerWidth(false, 480), 266);
    EXPECT_EQ(panel.outerWidth(true, 480), 50);
    EXPECT_FALSE(panel.widthAfterWindowResize(true, 1400));
}

TEST(EditorBodyRules, ZoomStepsStayWithinTheLimits)
{
    // Zooming in multiplies by 1.2, so 4.5 would become 5.4 and is cut to 5.0. The results at a
    // limit are compared exactly, the computed ones with a floating-point tolerance.
    EXPECT_DOUBLE_EQ(zoomStep(1.0, true), 1.2);
    EXPECT_EQ(zoomStep(4.5, true), 5.0);
    EXPECT_EQ(zoomStep(0.2, false), 0.2);
    EXPECT_DOUBLE_EQ(zoomStep(1.2, false), 1.0);
}

TEST(EditorBodyRules, AQuarterTurnGoesToTheNextQuarter)
{
    const double d = std::numbers::pi / 180.0;
    struct Case {
        double degrees, next;
    };
    // The angle is first rounded to the nearest quarter, then 90 is added and the result wrapped
    // into 0 to 270. So 44 rounds to 0 and goes to 90, while 46 rounds to 90 and goes to 180; 316
    // rounds to a whole turn and goes to 90.
    const Case cases[] = {
        { 0, 90 },
        { 44, 90 },
        { 46, 180 },
        { 90, 180 },
        { 180, 270 },
        { 270, 0 },
        { 314, 0 },
        { 316, 90 },
        { 350, 90 },
        // A view turned to 270 held as -90, and angles past a whole turn.
        { -90, 0 },
        { 360 + 90, 180 },
        { -360, 90 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(quarterTurnDegrees(c.degrees * d), c.next) << c.degrees;
}

TEST(EditorBodyRules, RevealPansTheSelectionInsideWithAMargin)
{
    // A player near the right edge, with the panel's edge at x = 900 and the rail 200 wide.
    const QRectF visible(QPointF(200, 0), QPointF(900, 700));
    // The box reaches 26 px around the point, which gives 864 to 916 across. Its right edge has to
    // come to 900 - 24 = 876, hence the shift of -40.
    const auto near = selectionBox({ QPointF(890, 300) });
    ASSERT_TRUE(near);
    EXPECT_EQ(*near, QRectF(864, 274, 52, 52));
    EXPECT_EQ(revealShift(*near, visible), QPointF(900 - 24 - 916, 0));

    // Too narrow to hold both players: nothing pans.
    const auto both = selectionBox({ QPointF(210, 300), QPointF(1000, 300) });
    // The box would span 184 to 1026, 842 px, while the visible area is 700 px wide.
    EXPECT_EQ(revealShift(*both, visible), QPointF());
    // Inside already: nothing pans.
    EXPECT_EQ(revealShift(QRectF(400, 300, 52, 52), visible), QPointF());
    // Left of the rail and below the bottom: pans right and up.
    EXPECT_EQ(revealShift(QRectF(180, 680, 52, 52), visible), QPointF(44, -56));
    // A view barely wider than the selection: the margin is half the free width.
    const QRectF tight(QPointF(0, 0), QPointF(62, 500));
    // The free width is 62 - 52 = 10, so the margin drops from 24 to 5. The right edge moves from
    // 72 to 57, a shift of -15.
    EXPECT_EQ(revealShift(QRectF(20, 100, 52, 52), tight), QPointF(-15, 0));
    EXPECT_FALSE(selectionBox({}));
}

TEST(EditorBodyRules, ChromeAndExclusionRectangles)
{
    // The top inset is the 10 px margin plus 56 when the flag is set. The bottom adds 32 and the
    // bottom margin to the timeline height: 110 + 32 + 4 = 146.
    const EdgeInsets chrome = editorChrome(QMarginsF(0, 10, 0, 4), 200, true, 110);
    EXPECT_EQ(chrome, (EdgeInsets { 200, 66, 0, 146 }));
    EXPECT_EQ(editorChrome(QMarginsF(), 32, false, 90), (EdgeInsets { 32, 0, 0, 122 }));

    const QSizeF window(1280, 800);
    // The last argument scales the whole rectangle. Before scaling it runs from x = 980 to 1280
    // and from y = 76 to 674, which is 800 - 110 - 16.
    EXPECT_EQ(panelExclusionRect(window, 76, 110, true, 300, 2),
        QRectF(QPointF(1960, 152), QPointF(2560, 1348)));
    EXPECT_EQ(panelExclusionRect(window, 76, 110, false, 300, 1),
        QRectF(QPointF(1230, 76), QPointF(1280, 674)));
    // The rail's rectangle ends 10 px higher than the panel's, at 800 - 110 - 26 = 664.
    EXPECT_EQ(railExclusionRect(window, 76, 110, LMS::expanded, 1),
        QRectF(QPointF(0, 76), QPointF(200, 664)));
    EXPECT_EQ(railExclusionRect(QSizeF(800, 600), 20, 90, LMS::collapsed, 1).width(), 56);
    EXPECT_EQ(railExclusionRect(window, 20, 90, LMS::hidden, 1).width(), 50);
}

TEST(EditorBodyRules, CanvasAreaShowsLayersByMode)
{
    // This is the base for the table below, which copies it and changes the height and the mode
    // flags.
    CanvasAreaInputs editing;
    editing.size = QSizeF(1280, 724);
    editing.chromeTop = 76;
    editing.bottomInset = 136;
    editing.timelineHeight = 110;
    editing.railStripWidth = 200;
    editing.authoredFrame = true;
    const CanvasAreaLayout a = canvasAreaLayout(editing, 40);
    EXPECT_EQ(a.freeHeight, 724 - 76 - 136);
    EXPECT_TRUE(a.railStrip && a.zoomMenu && a.legend && a.timeline && a.outline);
    EXPECT_FALSE(a.composer || a.perspectiveCanvas);
    // The strip sits at the bottom, 724 - 110 = 614. The 40 px header starts 16 px above it, so
    // the two share 24 px.
    EXPECT_EQ(a.strip, QRectF(0, 614, 1280, 110));
    EXPECT_EQ(a.header, QRectF(0, 598, 1280, 40)) << "overlaps the strip's top 24 px";
    EXPECT_EQ(a.rail, QRectF(0, 76, 200, 512));
    EXPECT_EQ(a.legendTop, 84);

    struct Case {
        const char* name;
        double height;
        bool frame, fullscreen, perspective, viewpoint;
        bool rail, zoom, timeline, outline, composer, perspectiveCanvas;
    };
    // The rail needs at least 96 px of free height. Fullscreen drops the rail and outline but
    // keeps the timeline, frame mode leaves the composer alone, and the perspective canvas also
    // needs a viewpoint.
    const Case cases[] = {
        { "free height 95", 76 + 136 + 95, false, false, false, false, false, true, true, true,
            false, false },
        { "free height 96", 76 + 136 + 96, false, false, false, false, true, true, true, true,
            false, false },
        { "fullscreen", 724, false, true, false, false, false, true, true, false, false, false },
        { "frame mode", 724, true, false, false, false, false, false, false, false, true, false },
        { "3D without viewpoint", 724, false, false, true, false, false, false, true, false, false,
            false },
        { "3D with viewpoint", 724, false, false, true, true, false, false, true, false, false,
            true },
    };
    for (const Case& c : cases) {
        CanvasAreaInputs in = editing;
        in.size.setHeight(c.height);
        in.frameMode = c.frame;
        in.fullscreen = c.fullscreen;
        in.perspective = c.perspective;
        in.hasViewpoint = c.viewpoint;
        const CanvasAreaLayout l = canvasAreaLayout(in, 40);
        EXPECT_EQ(l.railStrip, c.rail) << c.name;
        EXPECT_EQ(l.zoomMenu, c.zoom) << c.name;
        // The legend has no column of its own, because it is shown exactly when the zoom menu is.
        EXPECT_EQ(l.legend, c.zoom) << c.name;
        EXPECT_EQ(l.timeline, c.timeline) << c.name;
        EXPECT_EQ(l.outline, c.outline) << c.name;
        EXPECT_EQ(l.composer, c.composer) << c.name;
        EXPECT_EQ(l.perspectiveCanvas, c.perspectiveCanvas) << c.name;
    }
}

} // namespace
} // namespace velmora
