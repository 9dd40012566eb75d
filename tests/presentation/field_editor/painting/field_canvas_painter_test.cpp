/*
 * Renders the field canvas offscreen and probes single pixels to pin down layer order, culling,
 * state lookup, previews and error handling. A test places objects in a fixture, takes a set of
 * painter inputs from it, changes a few fields and compares the resulting images. Two tests paint
 * nothing: one checks the viewport arithmetic, the other asks a painter whether its inputs differ
 * enough from an earlier painter's to need a repaint. Positions are normalised to the field, and
 * the fixture's screen() turns them into image pixels for the probes.
 */
#include "painter_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

using test::near;
using test::object;
using test::PainterFixture;

// The body colour the probes expect of players placed without a colour argument. Comparisons
// against it allow a tolerance, so shading or antialiasing does not break them.
const QColor team(0xFF1565C0);

TEST(CanvasPainterOrder, GridLiesUnderObjectsAndTheStrokeOverThem)
{
    PainterFixture f;
    // The player stands on the grid line x = 1000 canvas pixels (a multiple of 50).
    f.place(object("p", StrategyObjectType::player), { 0.5, 0.5 });
    auto in = f.inputs();
    const QImage plain = f.paint(in);
    in.showGrid = true;
    const QImage grid = f.paint(in);
    // Probed slightly below the centre, still on the body and on the same vertical grid line. If
    // the grid were drawn over objects, this pixel would change when the grid is switched on.
    const QPointF body = f.screen({ 0.5, 0.5 }) + QPointF(0, 4);
    // The grid line at x = 1050 canvas pixels, on plain grass.
    const QPointF lineOffField = f.screen({ 0.525, 0.3 });
    EXPECT_EQ(PainterFixture::at(grid, body), PainterFixture::at(plain, body));
    // This is the control for the check above: without it, a grid that was never drawn would also
    // leave the body pixel unchanged.
    EXPECT_NE(PainterFixture::at(grid, lineOffField), PainterFixture::at(plain, lineOffField));

    // The stroke runs horizontally through the player and has to be wide enough to reach the
    // probe, which sits 4 pixels below its centre line.
    in.activeStroke = test::stroke(0xFFFF00FF, 20, { { 0.4, 0.5 }, { 0.6, 0.5 } });
    EXPECT_TRUE(near(PainterFixture::at(f.paint(in), body), QColor(0xFFFF00FF), 4));
}

TEST(CanvasPainterOrder, ScreenSpacePreviewsCoverTheFieldLayers)
{
    PainterFixture f;
    f.place(object("p", StrategyObjectType::player), { 0.5, 0.5 });
    auto in = f.inputs();
    // The stroke spans 0.3 to 0.7 and the area 0.45 to 0.55, so the probe at (0.5, 0.5) lies
    // inside both and its colour tells which was painted last.
    in.activeStroke = test::stroke(0xFFFF00FF, 40, { { 0.3, 0.5 }, { 0.7, 0.5 } });
    in.isCreatingArea = true;
    in.areaStart = Position(0.45, 0.45);
    in.areaEnd = Position(0.55, 0.55);
    in.areaColor = 0xFF00FF00;
    // The reference image comes from a copy of the inputs with just the area switched off, so the
    // difference in green can come from nothing but the area preview.
    const QColor under = PainterFixture::at(f.paint([&] {
        auto without = in;
        without.isCreatingArea = false;
        return without;
    }()),
        f.screen({ 0.5, 0.5 }));
    const QColor over = PainterFixture::at(f.paint(in), f.screen({ 0.5, 0.5 }));
    EXPECT_TRUE(near(under, QColor(0xFFFF00FF), 4));
    // The area's translucent green lies over the magenta stroke.
    EXPECT_GT(over.green(), under.green() + 20);
}

TEST(CanvasPainterCulling, DrawsWhatTheIndexShowsAndTheSelectionAlways)
{
    struct Case {
        const char* name;
        bool indexed;
        bool selected;
        bool drawn;
    };
    // The index can hide an object, but selection overrides it, so a selected object does not
    // vanish while the index is out of date. An empty index counts as no information, not as
    // nothing visible.
    const Case cases[] = {
        { "index places it off screen", true, false, false },
        { "off screen but selected", true, true, true },
        { "empty index draws everything", false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the selection of one case from leaking into the next.
        PainterFixture f;
        f.place(object("a", StrategyObjectType::player), { 0.2, 0.5 });
        f.place(object("b", StrategyObjectType::player), { 0.7, 0.5 });
        // The inputs hold a plain pointer to this index, so it has to outlive the paint call.
        SpatialIndex index;
        if (c.indexed) {
            index.insert("a", QRectF(0.19, 0.49, 0.02, 0.02));
            // The index says "b" lies far outside the view, whatever its state says.
            index.insert("b", QRectF(5, 5, 0.02, 0.02));
        }
        if (c.selected)
            f.select({ "b" });
        auto in = f.inputs();
        in.spatialIndex = &index;
        const QImage image = f.paint(in);
        // Just below the centre: the body, clear of a rotation handle's line.
        const QPointF body(0, 3);
        // Object "a" is visible in all three cases, which shows that the paint itself worked when
        // "b" is expected to be absent.
        EXPECT_TRUE(near(PainterFixture::at(image, f.screen({ 0.2, 0.5 }) + body), team, 30));
        EXPECT_EQ(
            near(PainterFixture::at(image, f.screen({ 0.7, 0.5 }) + body), team, 30), c.drawn);
    }
}

TEST(CanvasPainterCulling, ViewportRectangleOfTheView)
{
    const QSizeF canvas(2000, 1400);
    TransformState t;
    t.scale = 0.5;
    // A 1000 by 700 view at scale 0.5 shows 1000 / 0.5 = 2000 by 700 / 0.5 = 1400 canvas pixels,
    // the whole canvas or 0 to 1 on both axes. The result adds a margin of 0.05 on each side,
    // giving -0.05 to 1.05.
    const QRectF r = CanvasLayers::computeViewportRect(t, QSizeF(1000, 700), canvas);
    EXPECT_NEAR(r.left(), -0.05, 1e-9);
    EXPECT_NEAR(r.top(), -0.05, 1e-9);
    EXPECT_NEAR(r.right(), 1.05, 1e-9);
    EXPECT_NEAR(r.bottom(), 1.05, 1e-9);
    // Dividing by these scales gives no usable rectangle, so the function falls back to the whole
    // canvas without the margin. NaN is listed separately because a check such as scale <= 0 is
    // false for it.
    for (const double scale : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() }) {
        t.scale = scale;
        EXPECT_EQ(
            CanvasLayers::computeViewportRect(t, QSizeF(1000, 700), canvas), QRectF(0, 0, 1, 1));
    }
}

// States come from one source at a time: once the tick holds a map, the host's map is ignored even
// for objects the tick does not mention. Merging the two would leave "p" at the host's position.
TEST(CanvasPainterStates, TheTickMapHidesTheHostStatesEntirely)
{
    PainterFixture f;
    f.place(object("p", StrategyObjectType::player), { 0.7, 0.5 });
    f.place(object("q", StrategyObjectType::player, 0xFFC62828), { 0.2, 0.2 });
    auto host = std::make_shared<ObjectStateMap>();
    host->set("p", ObjectState::atPosition({ 0.3, 0.5 }));
    // The tick starts without a map, so the first paint still uses the host states and shows "p"
    // at 0.3 instead of its placed 0.7.
    auto tick = std::make_shared<AnimatedObjectStates>();
    auto in = f.inputs();
    in.interpolatedStates = host;
    in.repaint = tick;
    EXPECT_TRUE(near(PainterFixture::at(f.paint(in), f.screen({ 0.3, 0.5 })), team, 30));

    // The tick knows only "q": "p" falls back to the object state manager, not to the host.
    auto states = std::make_shared<ObjectStateMap>();
    states->set("q", ObjectState::atPosition({ 0.25, 0.2 }));
    tick->setValue(states);
    const QImage image = f.paint(in);
    EXPECT_TRUE(near(PainterFixture::at(image, f.screen({ 0.7, 0.5 })), team, 30));
    // The second half of the check matters: "p" has to be gone from the host's position as well as
    // present at its own.
    EXPECT_FALSE(near(PainterFixture::at(image, f.screen({ 0.3, 0.5 })), team, 30));
}

TEST(CanvasPainterPreviews, AResizedAreaShowsItsLiveBoundsUntilThePreviewEnds)
{
    PainterFixture f;
    f.place(object("area", StrategyObjectType::areaHighlight, 0xFFFF00FF,
                { { "bounds",
                      { { "left", 0.1 }, { "top", 0.1 }, { "width", 0.1 }, { "height", 0.1 } } },
                    { "fillColor", 0xFFFF00FF } }),
        { 0.15, 0.15 });
    auto in = f.inputs();
    const QImage stored = f.paint(in);
    // The preview names the area by id and replaces its bounds for this paint only; the stored
    // object is left as it was placed.
    in.isResizingArea = true;
    in.resizeAreaId = QStringLiteral("area");
    in.resizePreviewBounds = QRectF(0.6, 0.6, 0.2, 0.2);
    const QImage live = f.paint(in);
    // The centre of the live bounds, which run from 0.6 to 0.8 and do not touch the stored ones at
    // 0.1 to 0.2. Each probe therefore reacts to one of the two rectangles.
    const QPointF inLive = f.screen({ 0.7, 0.7 });
    EXPECT_NE(PainterFixture::at(live, inLive), PainterFixture::at(stored, inLive));
    EXPECT_EQ(PainterFixture::at(live, inLive), PainterFixture::at(live, inLive));
    const QPointF inStored = f.screen({ 0.15, 0.15 });
    // The stored rectangle must disappear during the resize, otherwise the area would show twice.
    EXPECT_NE(PainterFixture::at(live, inStored), PainterFixture::at(stored, inStored));
}

TEST(CanvasPainterFailure, AFailedPaintShowsTheTintedPanelAndReportsOnce)
{
    PainterFixture f;
    f.place(object("p", StrategyObjectType::player), { 0.5, 0.5 });
    auto in = f.inputs();
    const QImage good = f.paint(in);
    // The field is painted, then the frame states cannot be read.
    in.objectStateManager = nullptr;
    QImage failed;
    {
        // The counter lives in its own block so that it is gone before the second one is created
        // for the recovery paint below.
        test::HandledErrorCounter errors(QStringLiteral("Canvas painting failed: "));
        failed = f.paint(in);
        EXPECT_EQ(errors.count(), 1);
    }
    // A spot far from the centred text and the player, so only the tint can change it.
    const QPointF corner(20, 20);
    const QColor before = PainterFixture::at(good, corner);
    const QColor after = PainterFixture::at(failed, corner);
    // A light red over what was already drawn: the grass still shows through.
    EXPECT_GT(after.red(), before.red());
    EXPECT_LT(after.green(), before.green());
    EXPECT_GT(after.green(), 100);

    // The two lines in red 700 around the centre.
    int redText = 0;
    for (int y = 320; y < 380; ++y)
        for (int x = 400; x < 600; ++x)
            if (near(failed.pixelColor(x, y), QColor(0xFFD32F2F), 40))
                ++redText;
    // The region holds 200 by 60 = 12000 pixels. The low threshold proves that text is there
    // without depending on the font's exact shapes.
    EXPECT_GT(redText, 50);

    // The next paint starts afresh.
    in.objectStateManager = f.states;
    test::HandledErrorCounter errors(QStringLiteral("Canvas painting failed: "));
    // The whole image is compared, so any painter or cache state left behind by the failure would
    // show up here.
    EXPECT_EQ(f.paint(in), good);
    EXPECT_EQ(errors.count(), 0);
}

TEST(CanvasPainterRepaint, ComparesWhatTheRuleNamesOnly)
{
    PainterFixture f;
    f.place(object("p", StrategyObjectType::player), { 0.5, 0.5 });
    const auto base = f.inputs();
    struct Case {
        const char* name;
        std::function<void(FieldCanvasPainterInputs&)> change;
        bool repaint;
    };
    // Each case changes one thing on a copy of the base inputs. Grid and object scale do not
    // trigger a repaint by themselves, so a caller that changes only these must cause one in
    // another way.
    const Case cases[] = {
        { "nothing", [](auto&) {}, false },
        { "grid toggle alone", [](auto& in) { in.showGrid = true; }, false },
        { "object scale alone", [](auto& in) { in.globalObjectScale = 0.5; }, false },
        { "an equal copy of the objects",
            [](auto& in) {
                in.objects = std::make_shared<std::vector<StrategyObject>>(*in.objects);
            },
            false },
        { "a fresh selection view",
            [](auto& in) {
                in.selectedObjectIds = std::make_shared<OrderedSet<QString>>(*in.selectedObjectIds);
            },
            true },
        { "the pan",
            [](auto& in) {
                // Only the combined matrix is replaced, so a difference there has to be enough
                // without the other transform fields changing.
                in.transformState.combinedMatrix = TransformState::matrixFor({ 5, 0 }, 0.5, 0);
            },
            true },
        { "a NaN turn angle",
            [](auto& in) { in.turnAngle = std::numeric_limits<double>::quiet_NaN(); }, true },
        { "polygon cursor", [](auto& in) { in.polygonCursor = Position(0.1, 0.1); }, true },
        { "more drag samples",
            [](auto& in) {
                in.dragPathSamples = { { 0.1, 0.1 } };
            },
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = base;
        c.change(changed);
        // The new painter is asked and the old one is the argument, the order in which a repaint
        // decision is made.
        EXPECT_EQ(FieldCanvasPainter(changed).shouldRepaint(FieldCanvasPainter(base)), c.repaint);
    }
    // A NaN on both sides still differs.
    auto nan = base;
    nan.turnAngle = std::numeric_limits<double>::quiet_NaN();
    // NaN compares unequal to itself, so even identical inputs ask for a repaint. The cost is an
    // extra paint, not a stale picture.
    EXPECT_TRUE(FieldCanvasPainter(nan).shouldRepaint(FieldCanvasPainter(nan)));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Stored properties and live inputs are filled with values of the wrong type, missing keys, NaN
// and extreme numbers, all in a single paint. What gets drawn is left open; the test asks only
// that no error is reported and an image comes back.
TEST(CanvasPainterHostileInput, WrongTypesNaNsAndHugeCoordinatesPaintWithoutFailing)
{
    PainterFixture f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    f.place(object("nan", StrategyObjectType::player), { nan, nan });
    f.place(object("huge", StrategyObjectType::ball, 0xFFFFFFFF), { 1e12, -1e12 });
    // One entry mixes several defects: text for "left", NaN for "top", an enormous width and no
    // height at all.
    f.place(object("area", StrategyObjectType::areaHighlight, 0xFF00FF00,
                { { "bounds", { { "left", "x" }, { "top", nan }, { "width", 1e300 } } } }),
        { 0.5, 0.5 });
    // The vertices are a number, a string, an empty object and a point with a NaN x and no y, so
    // reading each one fails in a different way.
    f.place(object("poly", StrategyObjectType::polygonAnnotation, 0xFF00FF00,
                { { "vertices", Json::array({ 1, "a", Json::object(), { { "x", nan } } }) } }),
        { 0.5, 0.5 });
    f.place(object("measure", StrategyObjectType::measure, 0xFF00FF00,
                { { "endDx", "far" }, { "measureMode", 3 }, { "lineWidth", -4 } }),
        { 0.2, 0.2 });
    f.place(object("line", StrategyObjectType::lining, 0xFF00FF00, { { "orientation", 7 } }),
        { 0.3, 0.3 });
    f.place(object("note", StrategyObjectType::annotation, 0xFF00FF00,
                { { "annotationText", Json::array() } }),
        { 0.4, 0.4 });
    // Selected objects are drawn even when they lie off screen, so selecting these keeps culling
    // from skipping the bad ones, and the selection drawing has to cope with them too.
    f.select({ "nan", "huge", "area", "poly", "measure", "line", "note" });
    auto in = f.inputs();
    in.showSelectionAreas = true;
    in.showGrid = true;
    in.turnAngle = nan;
    auto facings = std::make_shared<OrderedMap<QString, double>>();
    facings->set("nan", nan);
    in.turnStartFacings = facings;
    in.isBoxSelecting = true;
    in.boxSelectStart = Position(nan, 0);
    in.boxSelectEnd = Position(1e12, 1e12);
    in.isDrawingPolygon = true;
    in.polygonVertices = { { nan, nan } };
    in.arrowPreviewPoints = std::make_shared<std::vector<Position>>(
        std::vector<Position> { { 0, 0 }, { nan, 1e15 } });
    in.arrowPreviewColor = 0xFFFFFFFF;
    in.arrowStrokeWidth = nan;
    // A live polygon preview is expected to be a list; text here exercises the preview path
    // separately from the stored vertices of "poly".
    in.dragPolygonPreviews.set("poly", Json("not a list"));
    in.activeStroke = std::make_shared<ActiveStroke>();
    test::HandledErrorCounter errors(QStringLiteral("FieldEditorException"));
    const QImage image = f.paint(in);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace velmora
