/*
 * Checks the canvas layers in two ways: by calling their geometry helpers directly, and by
 * painting a field into an image and looking at chosen pixels. The pixel tests usually paint a
 * baseline first, change one input and paint again, so that a difference at a probe point can be
 * put down to that input. Probe points assume the fixture's field of 1000 by 700 screen pixels,
 * where (0.5, 0.5) lies at (500, 350). Inputs take the selection as it stands when they are built,
 * so a later selection needs new inputs or an explicit assignment.
 */
#include "painter_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using test::near;
using test::object;
using test::PainterFixture;

// The blue that the selection marks are searched for. handlePixels spells out the same value, so
// the two have to change together.
const QColor selection(0xFF29B6F6);

// Counts the pixels of the area that match the colour within the tolerance. QRect's bottom and
// right are the last row and column inside it, hence the <= in both loops. The area must lie
// inside the image, as nothing clips it here.
int countNear(const QImage& image, const QRect& area, const QColor& color, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance))
                ++n;
    return n;
}

TEST(CanvasArrowHead, LengthAndAngleFollowTheStrokeWidth)
{
    struct Case {
        double width;
        double length;
        double halfAngle;
    };
    for (const Case c : { Case { 2, 16, 0.54 }, Case { 10, 24, 0.3 }, Case { 6, 24, 0.42 } }) {
        const auto head
            = CanvasLayers::ArrowHead::forScreenPoints({ { 0, 0 }, { 100, 0 } }, c.width);
        EXPECT_DOUBLE_EQ(head.length, c.length) << c.width;
        EXPECT_NEAR(head.halfAngle, c.halfAngle, 1e-12) << c.width;
        // The shaft runs along +x, so the tip is at (100, 0) and the wings lie behind it. For
        // width 2 the left one is at about (100 - 13.7, 8.2). Left has the positive y, which
        // points down on the screen.
        EXPECT_NEAR(head.left.x(), 100 - c.length * std::cos(c.halfAngle), 1e-9);
        EXPECT_NEAR(head.left.y(), c.length * std::sin(c.halfAngle), 1e-9);
        EXPECT_NEAR(head.right.y(), -c.length * std::sin(c.halfAngle), 1e-9);
    }
}

TEST(CanvasArrowHead, AimsFromTheLastPointAtLeast24PixelsBack)
{
    // Two points 10 px apart: none is 24 px away, the first one aims.
    auto head = CanvasLayers::ArrowHead::forScreenPoints({ { 0, 0 }, { 10, 0 } }, 2);
    EXPECT_EQ(head.base, QPointF(0, 0));
    // A curve whose last samples hook within 24 px of the tip.
    head = CanvasLayers::ArrowHead::forScreenPoints(
        { { 0, 0 }, { 50, 0 }, { 80, 0 }, { 90, 10 }, { 95, 5 }, { 100, 0 } }, 2);
    // Seen from the tip, the last three samples before it are about 7, 14 and 20 px away and are
    // passed over. The next one, 50 px back, sets the direction, so the hook at the end does not
    // twist the head.
    EXPECT_EQ(head.base, QPointF(50, 0));
    // Exactly 24 px counts.
    head = CanvasLayers::ArrowHead::forScreenPoints(
        { { 0, 0 }, { 76, 0 }, { 90, 0 }, { 100, 0 } }, 2);
    EXPECT_EQ(head.base, QPointF(76, 0));
}

TEST(CanvasArrowPreview, NeedsTwoPointsAndItsColour)
{
    PainterFixture f;
    auto in = f.inputs();
    // The painting without a preview is the baseline for each case.
    const QImage field = f.paint(in);
    // The midpoint of the line from 0.4 to 0.6. The case with a single point leaves it untouched.
    const QPointF mid = f.screen({ 0.5, 0.5 });
    struct Case {
        std::vector<Position> points;
        bool colour;
        bool drawn;
    };
    const Case cases[] = {
        { { { 0.4, 0.5 } }, true, false },
        { { { 0.4, 0.5 }, { 0.6, 0.5 } }, true, true },
        { { { 0.4, 0.5 }, { 0.6, 0.5 } }, false, false },
    };
    for (const Case& c : cases) {
        in.arrowPreviewPoints = std::make_shared<std::vector<Position>>(c.points);
        // A missing colour suppresses the preview even with two points; no default colour steps
        // in.
        in.arrowPreviewColor = c.colour ? std::optional<int64_t>(0xFFFF00FF) : std::nullopt;
        in.arrowStrokeWidth = 6;
        EXPECT_EQ(PainterFixture::at(f.paint(in), mid) != PainterFixture::at(field, mid), c.drawn)
            << c.points.size() << c.colour;
    }
}

TEST(CanvasArrowPreview, KeepsItsScreenWidthUnderZoomWhileTheStrokeGrows)
{
    PainterFixture f;
    // Paints a horizontal line at the given zoom, as an arrow preview or as an active stroke, and
    // returns its thickness in pixels. Both have width 8 and the same end points, so the results
    // differ only through how each kind treats the zoom.
    auto widthAt = [&](double zoom, bool arrow) {
        auto in = f.inputs();
        in.transformState.scale = zoom;
        if (arrow) {
            in.arrowPreviewPoints = std::make_shared<std::vector<Position>>(
                std::vector<Position> { { 0.3, 0.5 }, { 0.7, 0.5 } });
            in.arrowPreviewColor = 0xFFFF00FF;
            in.arrowStrokeWidth = 8;
        } else {
            in.activeStroke = test::stroke(0xFFFF00FF, 8, { { 0.3, 0.5 }, { 0.7, 0.5 } });
        }
        const QImage image = f.paint(in);
        int n = 0;
        // Walks down column 500 and counts clearly magenta pixels. Antialiased edge pixels may
        // fall on either side of these thresholds.
        for (int y = 300; y < 400; ++y)
            if (image.pixelColor(500, y).red() > 150 && image.pixelColor(500, y).blue() > 150
                && image.pixelColor(500, y).green() < 100)
                ++n;
        return n;
    };
    EXPECT_EQ(widthAt(0.5, true), widthAt(1.0, true));
    // The stroke belongs to the field and doubles with the zoom. The allowance of 2 covers blended
    // pixels at its two edges.
    EXPECT_NEAR(widthAt(1.0, false), 2 * widthAt(0.5, false), 2);
}

TEST(CanvasSelectionBox, LabelOnlyWhenWiderThan100AndTallerThan50)
{
    struct Case {
        double width;
        double height;
        bool label;
    };
    // The first row is wide enough but too low, the last tall enough but too narrow: both
    // conditions have to hold together.
    for (const Case c :
        { Case { 150, 40, false }, Case { 150, 60, true }, Case { 90, 90, false } }) {
        PainterFixture f;
        auto in = f.inputs();
        in.isBoxSelecting = true;
        in.boxSelectStart = Position(0.4, 0.4);
        // The sizes are in screen pixels and are divided by the field's 1000 by 700 to become
        // field coordinates: a width of 150 becomes 0.15.
        in.boxSelectEnd = Position(0.4 + c.width / 1000, 0.4 + c.height / 700);
        const QImage image = f.paint(in);
        const QPoint center
            = f.screen(*in.boxSelectStart).toPoint() + QPoint(int(c.width / 2), int(c.height / 2));
        // A label has to show both a near-white ground and blue ink around the box's centre.
        // Asking for both keeps a pale fill or a stray blue pixel from passing as a label.
        const int bright
            = countNear(image, QRect(center - QPoint(30, 6), QSize(60, 12)), QColor(Qt::white), 60);
        const int ink = countNear(
            image, QRect(center - QPoint(40, 8), QSize(80, 16)), QColor(0xFF1976D2), 40);
        EXPECT_EQ(bright > 100 && ink > 5, c.label) << c.width << "x" << c.height;
    }
    // Without its second corner no box is drawn at all.
    PainterFixture f;
    auto in = f.inputs();
    const QImage field = f.paint(in);
    in.isBoxSelecting = true;
    in.boxSelectStart = Position(0.4, 0.4);
    // Whole images are compared, so not even a single stray pixel may come from the half-finished
    // box.
    EXPECT_EQ(f.paint(in), field);
}

// Two cones side by side, painted with the first selected and with both.
struct TwoConesPainted {
    QImage single;
    QImage group;
};

// The cones sit at (300, 350) and (600, 350) on the screen. Inputs are built again after the
// second select, otherwise the second image would still show the first selection.
TwoConesPainted paintTwoCones()
{
    PainterFixture f;
    f.place(object("a", StrategyObjectType::cone, 0xFFFF9800), { 0.3, 0.5 });
    f.place(object("b", StrategyObjectType::cone, 0xFFFF9800), { 0.6, 0.5 });
    f.select({ "a" });
    TwoConesPainted painted;
    painted.single = f.paint(f.inputs());
    f.select({ "a", "b" });
    painted.group = f.paint(f.inputs());
    return painted;
}

TEST(CanvasSelectionIndicators, SingleHasGlowAndSquaresGroupHasDashedOutline)
{
    const auto [single, group] = paintTwoCones();
    // Single: the handle square on top of the ring, at (0, -R).
    const QRect aboveA(QPoint(280, 300), QPoint(320, 345));
    EXPECT_GT(countNear(single, aboveA, selection, 25), 10);
    // Group: the dashed outline passes between the two cones, above both rings.
    const QRect betweenAbove(QPoint(400, 280), QPoint(500, 340));
    // The single selection is the control: the region has none of this blue until the group
    // outline is drawn, so the count below cannot come from the cones' own rings.
    EXPECT_EQ(countNear(single, betweenAbove, selection, 25), 0);
    EXPECT_GT(countNear(group, betweenAbove, selection, 25), 10);
}

// The group outline's dashes are 8 screen pixels with gaps of 5: they end flat, so neither grows
// into the gaps.
TEST(CanvasGroupOutline, DashesOfEightWithGapsOfFive)
{
    // Comparing with the single selection leaves the group's additions, and the outline's upper
    // edge is then found by searching instead of being computed from its radius.
    const auto [single, group] = paintTwoCones();
    // The outline's upper edge: the row between the cones that the group changes most.
    int row = -1;
    int most = 0;
    for (int y = 280; y <= 340; ++y) {
        int changed = 0;
        for (int x = 400; x <= 500; ++x)
            changed += group.pixelColor(x, y) != single.pixelColor(x, y);
        if (changed > most) {
            most = changed;
            row = y;
        }
    }
    // Stops here if no row changed, because row would still be -1 and not a valid row for the
    // pixel reads below.
    ASSERT_GE(row, 0);
    int longestDash = 0;
    int longestGap = 0;
    int dash = 0;
    int gap = 0;
    // Each pixel extends either the dash or the gap and resets the other. A run cut off by the
    // ends of the window only comes out shorter, so it cannot raise a maximum, and the 101 pixels
    // hold seven whole cycles of 8 + 5.
    for (int x = 400; x <= 500; ++x) {
        const bool drawn = near(group.pixelColor(x, row), selection, 60);
        dash = drawn ? dash + 1 : 0;
        gap = drawn ? 0 : gap + 1;
        longestDash = std::max(longestDash, dash);
        longestGap = std::max(longestGap, gap);
    }
    // One pixel of play either way allows for blended ends. Caps reaching past the dash ends would
    // lengthen the dashes and narrow the gaps beyond these limits.
    EXPECT_GE(longestDash, 7);
    EXPECT_LE(longestDash, 9);
    EXPECT_GE(longestGap, 4);
    EXPECT_LE(longestGap, 6);
}

TEST(CanvasSelectionIndicators, NothingForUnknownIdsOrObjectsWithoutState)
{
    PainterFixture f;
    // Pushed straight into the object list instead of going through place, so the object exists
    // without a state. The id "missing" belongs to no object at all.
    f.objects.push_back(object("ghost", StrategyObjectType::player));
    const QImage plain = f.paint(f.inputs());
    f.select({ "ghost", "missing" });
    EXPECT_EQ(f.paint(f.inputs()), plain);
}

TEST(CanvasGroupOutline, EnclosesEverySquareGrownBy10)
{
    // No circles give no geometry, rather than an empty rectangle.
    EXPECT_FALSE(CanvasLayers::GroupSelectionGeometry::fromCircles({}));
    // The squares around the circles span x 80 to 330 and y 50 to 180; grown by 10 on each side
    // that is 70 to 340 and 40 to 190. The circle of radius 0 still counts as a point: its y of 50
    // sets the upper edge.
    const auto group = CanvasLayers::GroupSelectionGeometry::fromCircles(
        { { QPointF(100, 100), 20 }, { QPointF(300, 150), 30 }, { QPointF(200, 50), 0 } });
    ASSERT_TRUE(group);
    EXPECT_EQ(group->bounds, QRectF(QPointF(70, 40), QPointF(340, 190)));
    EXPECT_EQ(group->center(), QPointF(205, 115));
}

TEST(CanvasPolygonPreview, EdgesRubberBandAndClosingHint)
{
    struct Case {
        const char* name;
        std::vector<Position> vertices;
        Position cursor;
        bool finishing;
        QPointF probe; // screen point
        bool painted;
    };
    // Vertices on the screen at (300, 300), (500, 300), (500, 500).
    const Position a { 0.3, 300.0 / 700 }, b { 0.5, 300.0 / 700 }, c { 0.5, 500.0 / 700 };
    // The probe (400, 400) lies on the diagonal between (300, 300) and (500, 500), where the
    // closing edge or the band back to the first vertex runs. The probe (300, 288) lies 12 px
    // above the first vertex, clear of the edges, so only the hint can reach it. The last two rows
    // put the cursor 29.9 and 30.1 px from that vertex.
    const Case cases[] = {
        { "one vertex: no edge, a band to the cursor", { a }, b, false, { 400, 300 }, true },
        { "two vertices: the band back to the first", { a, b }, c, false, { 400, 400 }, true },
        { "two vertices, finishing: no closing edge", { a, b }, b, true, { 400, 400 }, false },
        { "three, finishing: closing edge", { a, b, c }, c, true, { 400, 400 }, true },
        { "hint within 30 px", { a, b, c }, { 0.3 + 29.9 / 1000, 300.0 / 700 }, false, { 300, 288 },
            true },
        { "no hint from 30 px on", { a, b, c }, { 0.3 + 30.1 / 1000, 300.0 / 700 }, false,
            { 300, 288 }, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PainterFixture f;
        auto in = f.inputs();
        in.polygonColor = 0xFFFF00FF;
        // Painted with the colour already set but the polygon not yet started, so what changes
        // later comes from the preview.
        const QImage field = f.paint(in);
        in.isDrawingPolygon = true;
        in.polygonVertices = k.vertices;
        in.polygonCursor = k.cursor;
        in.isFinishingPolygon = k.finishing;
        const QImage image = f.paint(in);
        // A 3 by 3 square absorbs rounding of a line's position; one changed pixel in it is
        // enough.
        const QRect around(k.probe.toPoint() - QPoint(1, 1), QSize(3, 3));
        bool changed = false;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                changed |= image.pixel(x, y) != field.pixel(x, y);
        EXPECT_EQ(changed, k.painted);
    }
}

TEST(CanvasAreaPreview, CoincidentCornersLeaveOnlyTheDots)
{
    PainterFixture f;
    auto in = f.inputs();
    in.areaColor = 0xFFFF00FF;
    const QImage field = f.paint(in);
    in.isCreatingArea = true;
    // Both corners fall on the same point, so the area has neither width nor height. The dot is
    // expected at (500, 350), while 20 px to the right the field must look as before.
    in.areaStart = in.areaEnd = Position(0.5, 0.5);
    const QImage image = f.paint(in);
    EXPECT_TRUE(near(PainterFixture::at(image, { 500, 350 }), QColor(0xFFFF00FF), 30));
    EXPECT_EQ(PainterFixture::at(image, { 520, 350 }), PainterFixture::at(field, { 520, 350 }));
}

// The corner dots are drawn in the drawing colour as it is, a translucent one included.
TEST(CanvasAreaPreview, CornerDotsKeepTheColoursOwnAlpha)
{
    // Both colours are the same magenta, once opaque and once with an alpha of 0x80. The explicit
    // int64_t gives the list a single element type.
    for (const int64_t colour : { int64_t { 0xFFFF00FF }, int64_t { 0x80FF00FF } }) {
        SCOPED_TRACE(QString::number(colour, 16).toStdString());
        PainterFixture f;
        auto in = f.inputs();
        in.areaColor = colour;
        const QImage field = f.paint(in);
        in.isCreatingArea = true;
        in.areaStart = Position(0.3, 0.3);
        in.areaEnd = Position(0.6, 0.6);
        const QImage image = f.paint(in);
        // The corner itself lies outside the rounded outline: only the dot covers it.
        const QPointF corner = f.screen({ 0.3, 0.3 });
        // The colour under the dot comes from the baseline at the same pixel, so the expected
        // blend does not depend on what the field looks like there.
        const QColor ground = PainterFixture::at(field, corner);
        // The top byte is the alpha: 0x80 is 128, and 128 / 255 gives about 0.50.
        const double alpha = double((colour >> 24) & 0xFF) / 255;
        // Magenta over the ground: red and blue are full and add alpha to their share of the
        // ground, while green is zero and adds nothing. A dot forced to be opaque would miss this
        // value in the second case.
        const QColor expected = QColor::fromRgbF(float(ground.redF() * (1 - alpha) + alpha),
            float(ground.greenF() * (1 - alpha)), float(ground.blueF() * (1 - alpha) + alpha));
        EXPECT_TRUE(near(PainterFixture::at(image, corner), expected, 12))
            << PainterFixture::at(image, corner).name().toStdString() << " against "
            << expected.name().toStdString();
    }
}

TEST(CanvasProximity, FadeRunsOverTheCaptureDistance)
{
    struct Case {
        std::optional<double> distance;
        double scale;
        double fade;
    };
    // The fade is the distance over 3 times the scale, held at 1 from there on: 1.5 / 3 = 0.5, and
    // 0.15 / (3 * 0.1) = 0.5 as well. An unknown distance counts as fully faded, like a far one.
    const Case cases[] = { { 0.0, 1.0, 0.0 }, { 1.5, 1.0, 0.5 }, { 3.0, 1.0, 1.0 },
        { 4.0, 1.0, 1.0 }, { 0.15, 0.1, 0.5 }, { std::nullopt, 1.0, 1.0 } };
    for (const Case& c : cases)
        EXPECT_NEAR(CanvasLayers::proximityFade(c.distance, c.scale), c.fade, 1e-12)
            << c.distance.value_or(-1) << " at " << c.scale;
}

TEST(CanvasProximity, ACloseCandidateShowsItsTargetDiscAFarOneNothing)
{
    PainterFixture f;
    f.place(object("ball", StrategyObjectType::ball, 0xFFFFFFFF), { 0.3, 0.5 });
    f.place(object("near", StrategyObjectType::player), { 0.5, 0.3 });
    f.place(object("far", StrategyObjectType::player), { 0.5, 0.7 });
    auto in = f.inputs();
    // Taken before candidates are set, so the players' bodies are in both images and only the
    // proximity marks can differ.
    const QImage plain = f.paint(in);
    auto candidates = std::make_shared<OrderedMap<QString, OrderedSet<QString>>>();
    candidates->set("ball", OrderedSet<QString> { "near", "far" });
    auto distances = std::make_shared<OrderedMap<QString, double>>();
    // Both players are candidates of the ball, and the distance alone separates them: 0.3 gives a
    // fade of 0.1, while 3.0 gives a full fade and leaves nothing to see.
    distances->set("near", 0.3);
    distances->set("far", 3.0);
    in.proximityCandidates = candidates;
    in.proximityDistances = distances;
    const QImage image = f.paint(in);
    // 24 canvas pixels from the player: inside the orange disc of radius 30, outside the body.
    const QPointF offset(12, 0);
    EXPECT_NE(PainterFixture::at(image, f.screen({ 0.5, 0.3 }) + offset),
        PainterFixture::at(plain, f.screen({ 0.5, 0.3 }) + offset));
    EXPECT_EQ(PainterFixture::at(image, f.screen({ 0.5, 0.7 }) + offset),
        PainterFixture::at(plain, f.screen({ 0.5, 0.7 }) + offset));
}

// The line from the ball to a candidate is dashed: its dashes end flat, so the gaps between them
// stay open at every width the fade gives it.
TEST(CanvasProximity, TheLineToACandidateKeepsItsGaps)
{
    // These give fades of 0, 0.5 and about 0.97, so the line is checked at its strongest, in the
    // middle and shortly before it vanishes.
    for (const double distance : { 0.0, 1.5, 2.9 }) {
        SCOPED_TRACE(distance);
        PainterFixture f;
        f.place(object("ball", StrategyObjectType::ball, 0xFFFFFFFF), { 0.3, 0.5 });
        f.place(object("near", StrategyObjectType::player), { 0.5, 0.5 });
        auto in = f.inputs();
        const QImage plain = f.paint(in);
        auto candidates = std::make_shared<OrderedMap<QString, OrderedSet<QString>>>();
        candidates->set("ball", OrderedSet<QString> { "near" });
        auto distances = std::make_shared<OrderedMap<QString, double>>();
        distances->set("near", distance);
        in.proximityCandidates = candidates;
        in.proximityDistances = distances;
        const QImage image = f.paint(in);
        // A pixel equal to the baseline is open, a changed one is drawn. Both counts are needed: a
        // missing line would fail the first and a solid one the second. The 121 pixels looked at
        // span several dashes.
        int drawn = 0;
        int open = 0;
        // Along the line, clear of the ball and of the player's disc and capture ring.
        for (int x = 320; x <= 440; ++x) {
            const QPointF at(x, 350);
            (PainterFixture::at(image, at) == PainterFixture::at(plain, at) ? open : drawn) += 1;
        }
        EXPECT_GT(drawn, 40);
        EXPECT_GT(open, 10) << "the gaps between the dashes";
    }
}

// Builds a keyframe from pairs of id and state, with no magnetism links unless they are passed in.
FrameData layerFrameWith(int number, std::initializer_list<std::pair<QString, ObjectState>> states,
    MagnetismLinkMap links = {})
{
    ObjectStateMap map;
    for (const auto& [id, state] : states)
        map.set(id, state);
    return FrameData(FrameData::Fields { .id = QString::number(number),
        .frameNumber = number,
        .objectStates = map,
        .magnetismLinks = links });
}

// An id is reported when something is selected, playback is stopped and the current index is a
// keyframe with another one before it. With two frames only index 1 qualifies: 0 has no
// predecessor and 2 lies past the end.
TEST(CanvasPathIds, OverlaySegmentsOnlyBetweenTwoKeyframesWithASelection)
{
    FieldCanvasPainterInputs in;
    auto frames = std::make_shared<std::vector<FrameData>>();
    frames->push_back(layerFrameWith(0, {}));
    frames->push_back(layerFrameWith(1, {}));
    in.frames = frames;
    auto selected = std::make_shared<OrderedSet<QString>>(OrderedSet<QString> { "p" });
    struct Case {
        int frame;
        bool selected;
        TimelinePlaybackState playback;
        bool skips;
    };
    const Case cases[] = { { 1, true, TimelinePlaybackState::stopped, true },
        { 0, true, TimelinePlaybackState::stopped, false },
        { 2, true, TimelinePlaybackState::stopped, false },
        { 1, false, TimelinePlaybackState::stopped, false },
        { 1, true, TimelinePlaybackState::playing, false } };
    for (const Case& c : cases) {
        in.currentFrameIndex = c.frame;
        // No selection is passed as a null pointer here, not as an empty set.
        in.selectedObjectIds = c.selected ? selected : nullptr;
        in.playbackState = c.playback;
        EXPECT_EQ(CanvasLayers::computeSkipLastSegmentIds(in).contains("p"), c.skips) << c.frame;
    }
    // With neither a selection nor highlighted ids there is no set of path objects at all.
    // Playback highlights alone are enough to produce one.
    in.selectedObjectIds = nullptr;
    EXPECT_FALSE(CanvasLayers::computePathObjectIds(in));
    in.playbackHighlightIds = OrderedSet<QString> { "h" };
    EXPECT_EQ(*CanvasLayers::computePathObjectIds(in), QSet<QString> { "h" });
}

TEST(CanvasLiveDrag, VirtualFrameGivesTheCapturedPathWhereItBelongs)
{
    test::FreshEditorComponents fresh;
    // Every object in the frame starts with this same path, so a missing or replaced path in the
    // result comes from the rules under test.
    const Trajectory stored({ { 0.1, 0.1 }, { 0.2, 0.3 } });
    const ObjectState withPath
        = ObjectState::atPosition({ 0.5, 0.5 }).copyWith({ .trajectoryIn = stored });
    // The dragged player's live state: moved, with the frame's incoming path.
    auto manager = std::make_shared<ObjectStateManagerComponent>();
    // The live position is 0.6 where the frame stores 0.5, so the position found in the result
    // tells which of the two was used.
    manager->setObjectState("p", withPath.copyWith({ .position = Position(0.6, 0.6) }));
    MagnetismLinkMap links;
    // One link has the dragged object as its player, the other as its ball. The first must survive
    // and the second must go, since a link to x would tie the object to something other than the
    // drag.
    links.set("ball", MagnetismLink(MagnetismLink::Fields { .ballId = "ball", .playerId = "p" }));
    links.set("p", MagnetismLink(MagnetismLink::Fields { .ballId = "p", .playerId = "x" }));
    auto frames
        = std::make_shared<std::vector<FrameData>>(std::vector<FrameData> { layerFrameWith(0, {}),
            layerFrameWith(1,
                { { "p", withPath }, { "ball", withPath }, { "line", withPath },
                    { "other", withPath } },
                links) });
    FieldCanvasPainterInputs in;
    in.frames = frames;
    in.currentFrameIndex = 1;
    in.objectStateManager = manager;
    in.objects = std::make_shared<std::vector<StrategyObject>>(std::vector<StrategyObject> {
        object("p", StrategyObjectType::player), object("ball", StrategyObjectType::ball),
        object("line", StrategyObjectType::lining), object("other", StrategyObjectType::cone) });
    // The object "other" is left out of the selection on purpose, to show that the drag does not
    // touch it.
    in.selectedObjectIds
        = std::make_shared<OrderedSet<QString>>(OrderedSet<QString> { "p", "ball", "line" });
    // The samples apply to the object named by dragPathObjectId, here the same one that is being
    // dragged.
    in.draggedObjectId = QStringLiteral("p");
    in.dragPathObjectId = QStringLiteral("p");
    in.dragPathSamples = { { 0.5, 0.5 }, { 0.55, 0.58 }, { 0.6, 0.6 } };

    // The frame is built from the inputs alone; nothing has to be painted for it.
    FrameData v = CanvasLayers::buildLiveDragVirtualFrame(in);
    EXPECT_EQ(v.id(), "live-drag-virtual");
    EXPECT_EQ(v.frameNumber(), 1);
    const ObjectStateMap& s = v.objectStates();
    // The live state of the manager, with the captured polyline.
    EXPECT_EQ(s.find("p")->position(), Position(0.6, 0.6));
    EXPECT_EQ(s.find("p")->trajectoryIn(), Trajectory(in.dragPathSamples));
    // A linked ball other than the dragged object follows its player: no own path.
    EXPECT_FALSE(s.find("ball")->trajectoryIn());
    // A lining never carries a curve; an unselected object keeps its own.
    EXPECT_EQ(s.find("line")->trajectoryIn(), stored);
    EXPECT_EQ(s.find("other")->trajectoryIn(), stored);
    // The dragged object's own link entry is left out.
    EXPECT_FALSE(v.magnetismLinks().contains("p"));
    EXPECT_TRUE(v.magnetismLinks().contains("ball"));

    // Endpoint editing keeps every stored path; too few samples capture nothing.
    in.isEndpointEditMode = true;
    // The three samples are still set at this point, yet the stored path wins: in this mode the
    // captured motion is ignored.
    EXPECT_EQ(CanvasLayers::buildLiveDragVirtualFrame(in).objectStates().find("p")->trajectoryIn(),
        stored);
    in.isEndpointEditMode = false;
    // One sample makes no line. The stored path does not come back in its place either: the
    // dragged object ends up with no incoming path.
    in.dragPathSamples = { { 0.5, 0.5 } };
    EXPECT_FALSE(
        CanvasLayers::buildLiveDragVirtualFrame(in).objectStates().find("p")->trajectoryIn());
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Selection-coloured pixels in a band right of the object: where the rotation handle of an
// object facing along +x lies.
int handlePixels(const QImage& image, QPointF center)
{
    // The band runs from 14 to 43 px right of the centre and from 4 px above to 4 below.
    const QRect band(center.toPoint() + QPoint(14, -4), QSize(30, 9));
    return countNear(image, band, QColor(0xFF29B6F6), 30);
}

// Each row selects some objects and looks for handle-blue pixels beside each of the three, so a
// handle on the wrong object fails as surely as a missing one.
TEST(CanvasRotationHandle, OnlyTheTurnLeadAndOnlyForPlayersOrBalls)
{
    struct Case {
        const char* name;
        std::initializer_list<QString> selected;
        bool onPlayerA;
        bool onPlayerB;
        bool onCone;
    };
    // Two rows name the expected lead last: the cone comes before b and b comes before a. The
    // order of selection must not decide who gets the handle. The players lie at y 0.25 and 0.75
    // on the same x, both 0.25 from their centroid at 0.5.
    const Case cases[] = {
        { "one player", { "a" }, true, false, false },
        { "cones alone", { "cone" }, false, false, false },
        { "a player and a cone", { "cone", "b" }, false, true, false },
        // Equal distances to the centroid: the smaller id leads.
        { "two players", { "b", "a" }, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PainterFixture f;
        f.place(object("a", StrategyObjectType::player), { 0.3, 0.25 });
        f.place(object("b", StrategyObjectType::player), { 0.3, 0.75 });
        f.place(object("cone", StrategyObjectType::cone, 0xFFFF9800), { 0.7, 0.5 });
        f.select(c.selected);
        const QImage image = f.paint(f.inputs());
        // More than 20 matching pixels out of the band's 270 are asked for, so a few blended
        // pixels of the selection ring do not count as a handle.
        EXPECT_EQ(handlePixels(image, f.screen({ 0.3, 0.25 })) > 20, c.onPlayerA);
        EXPECT_EQ(handlePixels(image, f.screen({ 0.3, 0.75 })) > 20, c.onPlayerB);
        EXPECT_EQ(handlePixels(image, f.screen({ 0.7, 0.5 })) > 20, c.onCone);
    }
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Pixels that differ between the two images in a small square around `at`.
int changedAround(const QImage& a, const QImage& b, QPointF at)
{
    // Looks at 7 by 7 pixels and compares them exactly, without tolerance. The point must lie at
    // least 3 px inside both images.
    int n = 0;
    for (int y = int(at.y()) - 3; y <= int(at.y()) + 3; ++y)
        for (int x = int(at.x()) - 3; x <= int(at.x()) + 3; ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(CanvasTrajectoryOverlay, AuthoredPathOfTheSelectionIntoTheCurrentKeyframe)
{
    struct Case {
        const char* name;
        Position earlier;
        int frame;
        bool drawn;
    };
    // The last row has the same movement as the first and differs only in the index, so it shows
    // that a keyframe without a predecessor gets no overlay.
    const Case cases[] = {
        { "moved since the previous keyframe", { 0.2, 0.5 }, 1, true },
        { "did not move, no incoming path", { 0.6, 0.5 }, 1, false },
        { "first keyframe: no overlay", { 0.2, 0.5 }, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PainterFixture f;
        f.place(object("p", StrategyObjectType::player), { 0.6, 0.5 });
        ObjectStateMap before;
        before.set("p", ObjectState::atPosition(c.earlier));
        ObjectStateMap now;
        now.set("p", ObjectState::atPosition({ 0.6, 0.5 }));
        auto in = f.inputs();
        // The two keyframes carry no authored path; the way in follows from the two positions
        // alone. In the second row they coincide, which leaves nothing to draw.
        in.frames = std::make_shared<std::vector<FrameData>>(std::vector<FrameData> {
            FrameData({ .id = "0", .frameNumber = 0, .objectStates = before }),
            FrameData({ .id = "1", .frameNumber = 1, .objectStates = now }) });
        in.currentFrameIndex = c.frame;
        // Painted before the selection, so the second image also gains the selection marks. These
        // sit around the player at x 600, far from the probe at x 400.
        const QImage plain = f.paint(in);
        f.select({ "p" });
        // The inputs were built before the select call, so the new selection has to be handed over
        // by hand.
        in.selectedObjectIds = f.selection;
        const QImage image = f.paint(in);
        // Half-way along the way in, far from the player's own indicators.
        const QPointF mid = f.screen({ 0.4, 0.5 });
        EXPECT_EQ(changedAround(image, plain, mid) > 3, c.drawn);
    }
}

// Two separate links lie at different heights, so each can be probed without the other. The rows
// select a player end, a ball end, both kinds at once and a player on neither link.
TEST(CanvasMagnetismLinks, DrawnWhenEitherEndIsSelected)
{
    struct Case {
        const char* name;
        std::initializer_list<QString> selected;
        bool first;
        bool second;
    };
    const Case cases[] = {
        { "the first link's player", { "p1" }, true, false },
        { "the second link's ball", { "b2" }, false, true },
        { "one end of each", { "p1", "b2" }, true, true },
        { "an object on no link", { "p3" }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PainterFixture f;
        f.place(object("b1", StrategyObjectType::ball), { 0.2, 0.3 });
        f.place(object("p1", StrategyObjectType::player), { 0.4, 0.3 });
        f.place(object("b2", StrategyObjectType::ball), { 0.2, 0.7 });
        f.place(object("p2", StrategyObjectType::player), { 0.4, 0.7 });
        f.place(object("p3", StrategyObjectType::player), { 0.8, 0.5 });
        f.select(c.selected);
        auto in = f.inputs();
        // The selection is already in place here, unlike in the overlay test above, so its marks
        // appear in both images and the links are the sole difference.
        const QImage plain = f.paint(in);
        // The offset of -0.2 is the ball's x minus the player's, 0.2 - 0.4, and agrees with where
        // the objects were placed.
        in.linkVisualizations = std::make_shared<const std::vector<LinkVisualizationData>>(
            std::vector<LinkVisualizationData> {
                { MagnetismLink::possession("b1", "p1", { -0.2, 0 }) },
                { MagnetismLink::possession("b2", "p2", { -0.2, 0 }) } });
        const QImage image = f.paint(in);
        // Half-way along each link, clear of both ends' own marks.
        EXPECT_EQ(changedAround(image, plain, f.screen({ 0.3, 0.3 })) > 3, c.first);
        EXPECT_EQ(changedAround(image, plain, f.screen({ 0.3, 0.7 })) > 3, c.second);
    }
}

// The grid's lines stop at the field canvas's edges. A field whose size is no multiple of the
// spacing has no line along its right and lower edges, so a line drawn past its end point would
// show on the run-off there.
TEST(CanvasGrid, LinesStopAtTheFieldsEdges)
{
    // Both rendering modes are checked, because Qt decides differently in each which pixels at a
    // line's end are covered.
    for (const bool antialiased : { true, false }) {
        SCOPED_TRACE(antialiased);
        QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
        // On a transparent ground any alpha above 0 means that the grid painted there.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            // The shift leaves 20 pixels free on each side of the 120 by 60 grid, so a line that
            // runs too far lands on the image and can be seen.
            painter.translate(20, 20);
            CanvasLayers::renderGrid(painter, QSizeF(120, 60));
        }
        // Lines at x 0, 50, 100 from y 0 to 60 and at y 0, 50 from x 0 to 120, all shifted by 20.
        EXPECT_GT(image.pixelColor(139, 20).alpha(), 0) << "the last pixel of a row line";
        EXPECT_EQ(image.pixelColor(140, 20).alpha(), 0) << "past the right edge";
        // The column line at x 50 stands at 70 after the shift, and its last pixel is 20 + 60 - 1
        // = 79.
        EXPECT_GT(image.pixelColor(70, 79).alpha(), 0) << "the last pixel of a column line";
        EXPECT_EQ(image.pixelColor(70, 80).alpha(), 0) << "past the lower edge";
    }
}

} // namespace
} // namespace velmora
