/*
 * Checks that the rectangle PaintedReach::ofObject() declares for drawings, texts, zones,
 * polygons, linings and measures holds what is painted for them. Tables of ShapeCase describe the
 * objects; shapeContextFor(), objectOf() and an ObjectState turn a case and a view into the inputs
 * that the reach and the painting share. A test then paints the object on an image, finds the
 * touched pixels and compares them with the reach mapped through the same view. Some tests ask for
 * containment alone, others also limit how far the reach may lie outside the paint. A result
 * without a value means that no bound can be given, while a null rectangle means that nothing is
 * painted.
 */
#include "presentation/painters/paint_reach_fixture.h"
#include "presentation/painters/sample_plays.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QPainter>

#include <numbers>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Type = StrategyObjectType;

// An aggregate filled by position in the tables below, so the order of its fields matters: a field
// added anywhere but at the end would shift the values of the cases that spell out the later ones.
struct ShapeCase {
    const char* name;
    Type type;
    Json properties;
    // Leaving this out gives the middle of the field, but an explicit {} in a table gives a
    // default-constructed Position instead. The tables pass {} for shapes whose coordinates stand
    // in their properties, just to get on to the slack.
    Position position = Position(0.5, 0.5);
    // How many device pixels the reach may lie beyond the painted pixels on any side, for the
    // cases that are checked for tightness (0: not checked).
    int slack = 0;
    // And as many canvas units more, where the reach is deliberately wider than what is painted.
    double wider = 0;
    // Linings span the field: a smaller one keeps them on the test image at every zoom.
    QSizeF canvas = QSizeF(900, 600);
    int64_t color = 0xFF1565C0;
};

// Tight enough: a pixel of the layer cache's rounding, one of antialiasing and one of slack
// for a pen's round cap seen at a sub-pixel phase.
constexpr int tight = 3;

// Builds the array of x and y objects that "points" and "vertices" take, in the order of the list,
// which is the order the path follows.
Json points(std::initializer_list<std::pair<double, double>> list)
{
    // Starting from an array keeps an empty list an array rather than leaving it a null value.
    Json out = Json::array();
    for (const auto& [x, y] : list)
        out.push_back(Json { { "x", x }, { "y", y } });
    return out;
}

// Width and height are passed on as given and may be negative: box(0.6, 0.6, -0.2, -0.15)
// describes the area from 0.4 to 0.6 across and from 0.45 to 0.6 down, drawn from its far corner.
Json box(double left, double top, double width, double height)
{
    return Json { { "left", left }, { "top", top }, { "width", width }, { "height", height } };
}

// Twelve combining acute accents pile up above the "a" and twelve combining dots below the "b", so
// that one line of text overflows its line height in both directions.
const QString stacked = QStringLiteral("a") + QString(12, QChar(0x0301)) + QStringLiteral("b")
    + QString(12, QChar(0x0323));

// Cases that end with tight are also measured by ReachesAreTight; those that stop earlier keep a
// slack of 0 and are checked for containment alone, such as the hairline and the cosmetic pen.
std::vector<ShapeCase> drawings()
{
    // Turns sharply at both inner points, so a smooth curve through it swings out past the points
    // themselves: a reach taken from the points alone would be too small.
    const Json zigzag = points({ { 0.40, 0.45 }, { 0.48, 0.60 }, { 0.55, 0.42 }, { 0.62, 0.58 } });
    return {
        { "straight line", Type::drawing,
            { { "drawingType", "freehand" },
                { "points", points({ { 0.4, 0.45 }, { 0.6, 0.55 } }) } },
            {}, tight },
        { "freehand polyline", Type::drawing, { { "points", zigzag }, { "strokeWidth", 6 } }, {},
            tight },
        { "smooth curve overshooting its points", Type::drawing,
            { { "points", zigzag }, { "pathKind", "catmullRom" }, { "strokeWidth", 4 } }, {},
            tight },
        { "smooth curve of two points is straight", Type::drawing,
            { { "points", points({ { 0.45, 0.5 }, { 0.55, 0.52 } }) },
                { "pathKind", "catmullRom" } },
            {}, tight },
        { "unknown path kind is straight", Type::drawing,
            { { "points", zigzag }, { "pathKind", "bezier" }, { "strokeWidth", 3 } }, {}, tight },
        { "straight arrow", Type::drawing,
            { { "drawingType", "arrow" }, { "points", points({ { 0.4, 0.5 }, { 0.6, 0.5 } }) },
                { "strokeWidth", 3 } },
            {}, tight },
        { "arrow pointing back up", Type::drawing,
            { { "drawingType", "arrow" },
                { "points", points({ { 0.45, 0.6 }, { 0.52, 0.55 }, { 0.5, 0.4 } }) },
                { "strokeWidth", 2 } },
            {}, tight },
        { "smooth arrow", Type::drawing,
            { { "drawingType", "arrow" }, { "points", zigzag }, { "pathKind", "catmullRom" },
                { "strokeWidth", 8 } },
            {}, tight },
        { "wide arrow with the longest head", Type::drawing,
            { { "drawingType", "arrow" }, { "points", points({ { 0.5, 0.5 }, { 0.55, 0.47 } }) },
                { "strokeWidth", 14 } },
            {}, tight },
        { "arrow of one point has no head", Type::drawing,
            { { "drawingType", "arrow" }, { "points", points({ { 0.5, 0.5 } }) },
                { "strokeWidth", 10 } } },
        { "hairline", Type::drawing, { { "points", zigzag }, { "strokeWidth", 0.3 } } },
        { "cosmetic pen", Type::drawing,
            { { "drawingType", "arrow" }, { "points", zigzag }, { "strokeWidth", 0 } } },
        { "no points", Type::drawing, { { "points", Json::array() } } },
    };
}

// Annotations are the cases that use the wider field, since their reach goes beyond the last
// visible pixel by design.
std::vector<ShapeCase> texts()
{
    // The plate's soft shadow is held as far as its blur's kernel reaches (3 sigmas, 4.5) and
    // its image's margin (1): its faint tail rounds to nothing some 2 units before, at a
    // distance that depends on the shadow's colour.
    const double tail = 2;
    // With tight and tail, a side may lie 3 + 2 * 1 = 5 device pixels out at zoom 1 and 3 + 2 *
    // 2.5 = 8 at zoom 2.5, because the tail is in canvas units and grows with the zoom.
    return {
        { "one line", Type::annotation, { { "annotationText", "Press high" } }, { 0.45, 0.5 },
            tight, tail },
        { "several lines", Type::annotation,
            { { "annotationText", "Hold the line\nthen break\nwide" } }, { 0.45, 0.5 }, tight,
            tail },
        { "wrapped at the width", Type::annotation,
            { { "annotationText",
                "Switch play to the far side as soon as the wing drifts infield" } },
            { 0.4, 0.45 }, tight, tail },
        { "long word broken anywhere", Type::annotation,
            { { "annotationText", "Counterpressingoverloadrotationtransitionshapehighblock" } },
            { 0.4, 0.45 }, tight, tail },
        { "empty text keeps its plate", Type::annotation, { { "annotationText", "" } } },
        { "light ink on a dark plate", Type::annotation, { { "annotationText", "Ångström Éj" } },
            { 0.5, 0.5 }, 0, 0, QSizeF(900, 600), 0xFFFFEB3B },
        { "stacked marks", Type::annotation, { { "annotationText", stacked.toStdString() } } },
    };
}

// Covers areas and polygons together, as both take a fill pattern, an outline width and a label.
// Several cases make the label larger than the shape, where the label and not the outline decides
// the reach.
std::vector<ShapeCase> zones()
{
    // In the last case the second vertex has no y, which leaves three complete ones, (0.4, 0.4),
    // (0.6, 0.45) and (0.5, 0.6), just enough for a polygon.
    return {
        { "area with label", Type::areaHighlight,
            { { "bounds", box(0.4, 0.4, 0.2, 0.25) }, { "labelText", "Zone A" } }, {}, tight },
        { "area crosshatched", Type::areaHighlight,
            { { "bounds", box(0.42, 0.4, 0.15, 0.2) }, { "fillPattern", "crosshatch" },
                { "strokeWidth", 5 } },
            {}, tight },
        { "area without pattern, thick outline", Type::areaHighlight,
            { { "bounds", box(0.45, 0.45, 0.1, 0.1) }, { "fillPattern", "none" },
                { "strokeWidth", 9 } },
            {}, tight },
        { "area drawn backwards", Type::areaHighlight,
            { { "bounds", box(0.6, 0.6, -0.2, -0.15) }, { "labelText", "Back" } }, {}, tight },
        { "narrow tall area, label against its height", Type::areaHighlight,
            { { "bounds", box(0.48, 0.35, 0.04, 0.3) }, { "labelText", "Channel run" } } },
        { "tiny area, label larger than it", Type::areaHighlight,
            { { "bounds", box(0.5, 0.5, 0.01, 0.01) }, { "labelText", "Very long label" } } },
        { "blank label draws none", Type::areaHighlight,
            { { "bounds", box(0.45, 0.45, 0.1, 0.1) }, { "labelText", "   " } }, {}, tight },
        { "default bounds", Type::areaHighlight, { { "bounds", Json::object() } } },
        { "outline of no width", Type::areaHighlight,
            { { "bounds", box(0.45, 0.45, 0.1, 0.1) }, { "strokeWidth", 0 } } },
        { "triangle with label", Type::polygonAnnotation,
            { { "vertices", points({ { 0.4, 0.6 }, { 0.5, 0.38 }, { 0.62, 0.6 } }) },
                { "labelText", "Press" }, { "strokeWidth", 4 } },
            {}, tight },
        { "concave polygon crosshatched", Type::polygonAnnotation,
            { { "vertices",
                  points({ { 0.4, 0.4 }, { 0.6, 0.42 }, { 0.5, 0.5 }, { 0.61, 0.6 },
                      { 0.41, 0.58 } }) },
                { "fillPattern", "crosshatch" }, { "strokeWidth", 3 } },
            {}, tight },
        { "polygon skips vertices without numbers", Type::polygonAnnotation,
            { { "vertices",
                  Json::array({ Json { { "x", 0.4 }, { "y", 0.4 } }, Json { { "x", 0.9 } },
                      Json { { "x", 0.6 }, { "y", 0.45 } },
                      Json { { "x", 0.5 }, { "y", 0.6 } } }) },
                { "labelText", "Gap" } } },
    };
}

// Linings take the small canvas and measures the usual one. The measures come long and short
// because the label of a short one can reach further than its line.
std::vector<ShapeCase> lines()
{
    // At zoom 2.5 this field is 750 by 500 device pixels, which fits the test images even after a
    // quarter turn, while a field 900 wide would take 2250 pixels and be cut off.
    const QSizeF field(300, 200);
    return {
        { "horizontal lining", Type::lining, { { "lineWidth", 3 } }, { 0.4, 0.5 }, tight, 0,
            field },
        { "vertical lining", Type::lining, { { "orientation", "vertical" }, { "lineWidth", 3 } },
            { 0.5, 0.35 }, tight, 0, field },
        { "labelled lining", Type::lining,
            { { "labelText", "Offside line" }, { "lineStyle", "dashed" } }, { 0.3, 0.5 }, tight, 0,
            field },
        { "labelled vertical lining", Type::lining,
            { { "orientation", "vertical" }, { "labelText", "Halfway" }, { "lineStyle", "dotted" },
                { "lineWidth", 5 } },
            { 0.5, 0.6 }, 0, 0, field },
        { "lining label of spaces", Type::lining, { { "labelText", " " } }, { 0.5, 0.5 }, 0, 0,
            field },
        { "hairline lining", Type::lining, { { "lineWidth", 0 } }, { 0.55, 0.5 }, 0, 0, field },
        { "long segment", Type::measure, { { "endDx", 0.2 }, { "endDy", 0.1 }, { "lineWidth", 3 } },
            { 0.4, 0.45 }, tight },
        { "short segment under its label", Type::measure, { { "endDx", 0.01 } }, { 0.5, 0.5 } },
        { "labelled dashed segment", Type::measure,
            { { "endDx", -0.15 }, { "endDy", 0.2 }, { "labelText", "Sprint" },
                { "lineStyle", "dashed" } },
            { 0.55, 0.4 }, tight },
        { "segment of no length", Type::measure, Json::object(), { 0.5, 0.5 } },
        { "long radius", Type::measure,
            { { "measureMode", "radius" }, { "endDx", 0.12 }, { "endDy", -0.05 },
                { "lineWidth", 4 } },
            { 0.5, 0.5 }, tight },
        { "short radius", Type::measure,
            { { "measureMode", "radius" }, { "endDx", 0.0004 }, { "labelText", "Tight" } },
            { 0.5, 0.5 } },
        { "dotted radius", Type::measure,
            { { "measureMode", "radius" }, { "endDy", 0.1 }, { "lineStyle", "dotted" } },
            { 0.5, 0.45 } },
    };
}

// Properties from shares: of the wrong kind, or absurd.
std::vector<ShapeCase> hostile()
{
    // Each value goes to every key, so it is wrong for some and plausible for others: "text" is a
    // usable label but no width, and -7.5 is a number but no list of points.
    const Json wrongs[] = { Json("text"), Json(true), Json::array({ 1, "x", nullptr }),
        Json::object({ { "x", "y" } }), Json(nullptr), Json(-7.5), Json(0) };
    // The keys of all six types together. A property that one of these painters starts to read has
    // to be added here to be covered by the wrong values.
    const char* keys[] = { "points", "strokeWidth", "drawingType", "pathKind", "annotationText",
        "bounds", "fillPattern", "strokeColor", "labelText", "vertices", "orientation", "lineStyle",
        "lineWidth", "endDx", "endDy", "measureMode" };
    std::vector<ShapeCase> out;
    // Six types times seven values make 42 cases of the same name. The test that runs them adds
    // the type's number to its trace to tell them apart.
    for (const Type type : { Type::drawing, Type::annotation, Type::areaHighlight,
             Type::polygonAnnotation, Type::lining, Type::measure })
        for (const Json& wrong : wrongs) {
            Json props = Json::object();
            for (const char* key : keys)
                props[key] = wrong;
            out.push_back({ "every property wrong", type, props });
        }
    // The remaining cases have values of the right kind but absurd size or sign, so they get past
    // any check of the kind and test the arithmetic instead.
    out.push_back({ "negative stroke turns the arrow head back", Type::drawing,
        { { "drawingType", "arrow" }, { "points", points({ { 0.45, 0.5 }, { 0.55, 0.5 } }) },
            { "strokeWidth", -9 } } });
    out.push_back({ "negative outline", Type::areaHighlight,
        { { "bounds", box(0.45, 0.45, 0.1, 0.1) }, { "strokeWidth", -6 } } });
    out.push_back({ "negative line width", Type::measure,
        { { "measureMode", "radius" }, { "endDx", 0.05 }, { "lineWidth", -4 } } });
    out.push_back({ "far away drawing", Type::drawing,
        { { "points", points({ { 0.5, 0.5 }, { 1e9, -1e9 } }) } } });
    // Spans from -1e6 to 1e6 both ways, so the whole test image lies inside the zone and its
    // outline is far off.
    out.push_back({ "huge zone", Type::areaHighlight,
        { { "bounds", box(-1e6, -1e6, 2e6, 2e6) }, { "labelText", "All" } } });
    return out;
}

using ViewCase = test::ReachView;

PaintReachContext shapeContextFor(const ViewCase& v, QSizeF canvas = QSizeF(900, 600))
{
    PaintReachContext context;
    context.activityId = QStringLiteral("none");
    context.canvasSize = canvas;
    context.configuration
        = FieldConfiguration(FieldConfiguration::Fields { .length = 100, .width = 70 });
    context.objectScale = v.objectScale;
    context.viewRotation = v.viewRotation;
    context.zoom = v.zoom;
    return context;
}

StrategyObject objectOf(const ShapeCase& c)
{
    return test::sampleObject(QString::fromUtf8(c.name), c.type, c.color, c.properties);
}

// States at one place that differ in all a shape does not paint from (turn, visibility, scale,
// flight): the reach must not depend on them either.
std::vector<ObjectState> statesAt(Position p)
{
    return { ObjectState(ObjectState::Fields { .position = p }),
        ObjectState(ObjectState::Fields { .position = p,
            .rotation = 2.3,
            .isVisible = false,
            .scale = 3,
            .customProperties = JsonMap(Json { { "inAir", true }, { "inAirProgress", 0.6 } }) }) };
}

// Where the reach's centre lands, off whole pixels.
QPointF centreOf(const PaintReachContext& context, const StrategyObject& object,
    const ObjectState& state, int step)
{
    // A missing or null reach has no useful centre, so the view then falls back to the middle of
    // the usual 900 by 600 canvas.
    const std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
    const QPointF centre = reach && !reach->isNull() ? reach->center() : QPointF(450, 300);
    const double phase[] = { 0.0, 0.37, 0.71, 0.13 };
    // Dividing by the zoom makes the shift a fraction of a device pixel whatever the zoom: at zoom
    // 2.5, 0.37 becomes 0.148 canvas units, which is 0.37 pixels on the image. The zoom must
    // therefore not be 0. Taking y from the next entry gives x and y different phases, as in step
    // 3 with 0.13 and 0.0.
    return centre + QPointF(phase[step % 4], phase[(step + 1) % 4]) / context.zoom;
}

// Linings and their end labels run right across the field.
QSize imageFor(const ShapeCase& c)
{
    // The square gives a lining as much room when it stands upright, by orientation or by the turn
    // of the view, as when it lies flat.
    return c.type == Type::lining ? QSize(1400, 1400) : QSize(1400, 1000);
}

// Paints every case under each of the fixture's views in both states of statesAt(), and leaves the
// comparison of paint and reach to the fixture.
void expectHeldUnderEveryView(const std::vector<ShapeCase>& cases)
{
    // Counts on across cases and views so that the sub-pixel phase keeps changing. With two states
    // per view, the plain state alternates between steps 0 and 2 of the cycle and the altered one
    // between 1 and 3.
    int step = 0;
    for (const ShapeCase& c : cases)
        for (const ViewCase& v : test::reachViews()) {
            const PaintReachContext context = shapeContextFor(v, c.canvas);
            const StrategyObject object = objectOf(c);
            for (const ObjectState& state : statesAt(c.position)) {
                SCOPED_TRACE(testing::Message()
                    << c.name << " zoom " << v.zoom << " rotation " << v.viewRotation << " scale "
                    << v.objectScale << " visible " << state.isVisible());
                // An EXPECT rather than an ASSERT lets the other views and cases run after a
                // failure, and the trace above names the one that failed.
                EXPECT_TRUE(test::paintStaysWithinReach(
                    context, object, state, centreOf(context, object, state, step++), imageFor(c)));
            }
        }
}

TEST(PaintedReachShapes, DrawingsStayWithinTheirReach)
{
    expectHeldUnderEveryView(drawings());
}

TEST(PaintedReachShapes, TextsStayWithinTheirReach)
{
    expectHeldUnderEveryView(texts());
}

TEST(PaintedReachShapes, ZonesAndPolygonsStayWithinTheirReach)
{
    expectHeldUnderEveryView(zones());
}

TEST(PaintedReachShapes, LiningsAndMeasuresStayWithinTheirReach)
{
    expectHeldUnderEveryView(lines());
}

// The pixels touched when the layer cache cannot keep the paint: at partial opacity every
// drawing is drawn directly, and nothing clips it to the bounds its painter gives the cache.
QRect paintedDirectly(const PaintReachContext& context, const StrategyObject& object,
    const ObjectState& state, const QTransform& view, QSize size)
{
    // The format keeps alpha in each 32-bit pixel, which the scan below reads. A new QImage holds
    // arbitrary memory, so it must be filled with transparency before anything is painted.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        painter.setTransform(view);
        // Just below 1 is enough to leave the cached path and hardly thins the paint: a full alpha
        // of 255 becomes about 254.7.
        painter.setOpacity(0.999);
        ObjectStateMap states;
        states.set(object.id(), state);
        StrategyRenderer::renderObject(context.activityId, context.sizeMultiplier, painter,
            context.canvasSize, context.configuration, object, context.objectScale,
            context.viewRotation, context.zoom, states, nullptr);
    }
    // Starts null, and uniting a null rectangle with a pixel gives that pixel, so the result stays
    // null when nothing was painted. Its right() and bottom() are the last touched column and row,
    // not the edge beyond them.
    QRect touched;
    for (int y = 0; y < image.height(); ++y) {
        // Rows are fetched one by one through constScanLine(), which respects the image's row
        // stride and does not detach its data.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 0)
                touched |= QRect(x, y, 1, 1);
    }
    return touched;
}

// Marks stacked on a letter reach far above and below its line: the reach holds them where no
// cache clips them.
TEST(PaintedReachShapes, GlyphsBeyondTheirLinesStayWithinTheReachWhenDrawnDirectly)
{
    const std::string marks = stacked.toStdString();
    const ShapeCase cases[] = {
        { "text", Type::annotation, { { "annotationText", marks } } },
        { "zone label", Type::areaHighlight,
            { { "bounds", box(0.4, 0.4, 0.2, 0.2) }, { "labelText", marks } } },
        { "polygon label", Type::polygonAnnotation,
            { { "vertices", points({ { 0.4, 0.6 }, { 0.5, 0.4 }, { 0.6, 0.6 } }) },
                { "labelText", marks } } },
        { "lining labels", Type::lining, { { "labelText", marks } }, { 0.5, 0.5 }, 0, 0,
            QSizeF(300, 200) },
        { "measure label", Type::measure, { { "endDx", 0.1 }, { "labelText", marks } } },
        { "smooth arrow", Type::drawing,
            { { "drawingType", "arrow" }, { "pathKind", "catmullRom" },
                { "points", points({ { 0.45, 0.5 }, { 0.5, 0.4 }, { 0.55, 0.55 } }) },
                { "strokeWidth", 7 } } },
    };
    const QSize size(1400, 1400);
    int step = 0;
    for (const ShapeCase& c : cases)
        for (const ViewCase& v : { ViewCase { 1, 0, 1 }, ViewCase { 2.5, 0.7, 1.6 },
                 ViewCase { 0.5, std::numbers::pi / 2, 1 } }) {
            SCOPED_TRACE(testing::Message() << c.name << " zoom " << v.zoom);
            const PaintReachContext context = shapeContextFor(v, c.canvas);
            const StrategyObject object = objectOf(c);
            const ObjectState state(ObjectState::Fields { .position = c.position });
            const std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
            // Has to stop the test here, because the reach is dereferenced below.
            ASSERT_TRUE(reach.has_value());
            const QTransform view
                = test::reachView(context, centreOf(context, object, state, step++), size);
            const QRect painted = paintedDirectly(context, object, state, view, size);
            ASSERT_FALSE(painted.isNull());
            // The paint must leave a border of one pixel free on all sides, columns and rows 1 to
            // 1398 of 1400. Paint touching the border might go on outside the image, and the
            // comparison below would then miss what sticks out.
            ASSERT_TRUE(QRect(QPoint(1, 1), size - QSize(2, 2)).contains(painted));
            // Under the view turned by 0.7 this is the upright box around the turned reach, so the
            // check is looser there than in the other two views.
            const QRectF device = view.mapRect(*reach);
            EXPECT_LE(device.left(), painted.left());
            EXPECT_LE(device.top(), painted.top());
            // The + 1 turns the last touched column into the edge of its pixel: column 700 covers
            // 700 to 701, so the reach must extend to at least 701.
            EXPECT_GE(device.right(), painted.right() + 1);
            EXPECT_GE(device.bottom(), painted.bottom() + 1);
        }
}

// Texts are measured once per layout: a text laid out anew (another width to wrap at, another
// length, another language) is measured anew.
TEST(PaintedReachShapes, ReachesFollowEveryInputOfTheirTexts)
{
    const ShapeCase text { "wrapping text", Type::annotation,
        { { "annotationText", "Switch play to the far side as soon as the wing drifts" } } };
    const ShapeCase zone { "zone label", Type::areaHighlight,
        { { "bounds", box(0.45, 0.3, 0.1, 0.4) }, { "labelText", "Half space run" } } };
    const ShapeCase shortMeasure { "measure", Type::measure,
        { { "endDx", 0.01 }, { "labelText", "Run" } } };
    // Copied so that the two measures differ in their length alone and share label, colour and
    // position: a layout remembered by the text only would serve both.
    ShapeCase longMeasure = shortMeasure;
    longMeasure.properties["endDx"] = 0.3;
    // Holds the default locale as it was. The default is shared by the whole process, so it is put
    // back at the end for the tests that follow; an ASSERT added in between would return early and
    // skip that.
    const QLocale before;
    for (const QLocale& locale : { QLocale::c(), QLocale(QLocale::Arabic, QLocale::Egypt) }) {
        QLocale::setDefault(locale);
        // The width goes down and then up, and the second locale starts at 900 again after 1400,
        // so a measurement kept from the round before would be either too large or too small.
        for (const double width : { 900.0, 400.0, 1400.0 })
            for (const ShapeCase* c :
                std::vector<const ShapeCase*> { &text, &zone, &shortMeasure, &longMeasure }) {
                SCOPED_TRACE(testing::Message()
                    << c->name << " canvas " << width << " " << locale.name().toStdString());
                const PaintReachContext context = shapeContextFor({ 1, 0, 1 }, QSizeF(width, 600));
                const StrategyObject object = objectOf(*c);
                const ObjectState state(ObjectState::Fields { .position = c->position });
                // Checks that the reach is large enough; the four comparisons below check that it
                // is not too large. A stale measurement can fail either way.
                EXPECT_TRUE(test::paintStaysWithinReach(
                    context, object, state, centreOf(context, object, state, 0)));
                // Held tightly, so that a reach measured for another layout would show.
                const QTransform view = test::reachView(
                    context, centreOf(context, object, state, 0), QSize(1400, 1000));
                const QRect painted
                    = test::paintedPixels(context, object, state, view, QSize(1400, 1000));
                const QRectF device = view.mapRect(*PaintedReach::ofObject(context, object, state));
                // The view has zoom 1, so the 2 canvas units that texts() allows for the plate's
                // shadow are 2 device pixels here: 5 in all for the annotation and 3 for the
                // others.
                const double slack = c == &text ? tight + 2 : tight;
                EXPECT_LE(painted.left() - device.left(), slack);
                EXPECT_LE(painted.top() - device.top(), slack);
                EXPECT_LE(device.right() - (painted.right() + 1), slack);
                EXPECT_LE(device.bottom() - (painted.bottom() + 1), slack);
            }
    }
    QLocale::setDefault(before);
}

// Hostile values may paint far beyond the test image: whatever lands on it must be held, and
// a reach is declared whenever the paint is bounded. Views turned more than once round, zoomed
// far out, or at the object scale's ends count too.
TEST(PaintedReachShapes, PropertiesFromSharesStayWithinTheirReach)
{
    // Smaller than the other images, since the paint need not fit on it: only the part that lands
    // here is compared.
    const QSize size(900, 700);
    std::vector<ShapeCase> cases = hostile();
    // The ordinary cases join in because the views below are themselves unusual.
    for (const auto& group : { texts(), zones(), lines() })
        cases.insert(cases.end(), group.begin(), group.end());
    for (const ShapeCase& c : cases)
        for (const ViewCase& v : { ViewCase { 1, 0, 1 }, ViewCase { 2.5, 0.7, 1.6 },
                 ViewCase { 1, 0.3, 0.1 }, ViewCase { 1.3, 7.0, 1 }, ViewCase { 0.01, 0, 1 } }) {
            SCOPED_TRACE(testing::Message()
                << c.name << " " << static_cast<int>(c.type) << " zoom " << v.zoom);
            // Keeps the usual canvas and passes over c.canvas, so linings span 900 units here and
            // may run off the image.
            const PaintReachContext context = shapeContextFor(v);
            const StrategyObject object = objectOf(c);
            const ObjectState state(ObjectState::Fields { .position = c.position });
            const std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
            ASSERT_TRUE(reach.has_value());
            // Looks at a fixed spot near the middle of the canvas instead of using centreOf(): the
            // reach of a hostile case may be centred so far away that the view would show nothing
            // of interest.
            const QTransform view = test::reachView(context, QPointF(450.3, 300.6), size);
            const QRect painted = test::paintedPixels(context, object, state, view, size);
            // A null QRect has left 0 and right -1, so comparing it would make demands on the
            // reach although no paint landed on the image.
            if (painted.isNull())
                continue;
            const QRectF device = view.mapRect(*reach);
            EXPECT_LE(device.left(), painted.left());
            EXPECT_LE(device.top(), painted.top());
            EXPECT_GE(device.right(), painted.right() + 1);
            EXPECT_GE(device.bottom(), painted.bottom() + 1);
        }
}

// Separates a known empty reach from an unknown one: the result must have a value, and that value
// must be a null rectangle, with width and height both 0.
TEST(PaintedReachShapes, NothingToPaintIsAnEmptyReach)
{
    const PaintReachContext context = shapeContextFor({ 1, 0, 1 });
    const ObjectState state(ObjectState::Fields { .position = Position(0.5, 0.5) });
    // Each case lacks what its shape is made of: points, points with coordinates, bounds, or a
    // third vertex.
    const ShapeCase nothing[] = {
        { "no points", Type::drawing, { { "points", Json::array() } } },
        { "points without numbers", Type::drawing, { { "points", Json::array({ 1, 2 }) } } },
        { "no bounds", Type::areaHighlight, Json::object() },
        { "two vertices", Type::polygonAnnotation,
            { { "vertices", points({ { 0.1, 0.1 }, { 0.2, 0.2 } }) } } },
    };
    for (const ShapeCase& c : nothing) {
        const std::optional<QRectF> reach = PaintedReach::ofObject(context, objectOf(c), state);
        ASSERT_TRUE(reach.has_value()) << c.name;
        EXPECT_TRUE(reach->isNull()) << c.name;
    }
}

// Without a finite, usable view there is no rectangle to give, so the result must have no value.
// The object is an ordinary one-line text, which leaves the view as the sole cause.
TEST(PaintedReachShapes, AViewWithoutBoundsHasNoReach)
{
    const ObjectState state(ObjectState::Fields { .position = Position(0.5, 0.5) });
    const StrategyObject text = objectOf(texts().front());
    for (const auto& change : std::vector<std::function<void(PaintReachContext&)>> {
             [](PaintReachContext& c) { c.zoom = 0; },
             [](PaintReachContext& c) { c.zoom = std::numeric_limits<double>::quiet_NaN(); },
             [](PaintReachContext& c) { c.viewRotation = std::numeric_limits<double>::infinity(); },
             [](PaintReachContext& c) { c.canvasSize.setWidth(HUGE_VAL); } }) {
        // Built anew in each round, so that one change is tested at a time and none carries over
        // to the next.
        PaintReachContext context = shapeContextFor({ 1, 0, 1 });
        change(context);
        EXPECT_FALSE(PaintedReach::ofObject(context, text, state).has_value());
    }
}

// Under a view that keeps the canvas's axes, the reach lies no more than a case's slack beyond
// the painted pixels on every side.
TEST(PaintedReachShapes, ReachesAreTight)
{
    const QSize size(1400, 1000);
    std::vector<ShapeCase> cases;
    for (const auto& group : { drawings(), texts(), zones(), lines() })
        for (const ShapeCase& c : group)
            if (c.slack > 0)
                cases.push_back(c);
    int step = 0;
    for (const ShapeCase& c : cases)
        for (const double zoom : { 1.0, 2.5 })
            for (const double rotation : { 0.0, std::numbers::pi / 2 })
                for (const double scale : { 1.0, 1.6 }) {
                    SCOPED_TRACE(testing::Message() << c.name << " zoom " << zoom << " rotation "
                                                    << rotation << " scale " << scale);
                    const PaintReachContext context
                        = shapeContextFor({ zoom, rotation, scale }, c.canvas);
                    const StrategyObject object = objectOf(c);
                    const ObjectState state(ObjectState::Fields { .position = c.position });
                    const QTransform view
                        = test::reachView(context, centreOf(context, object, state, step++), size);
                    const QRect painted = test::paintedPixels(context, object, state, view, size);
                    ASSERT_FALSE(painted.isNull());
                    const QRectF device
                        = view.mapRect(*PaintedReach::ofObject(context, object, state));
                    // The slack is in device pixels and stays the same, while the wider part is in
                    // canvas units and scales with the zoom.
                    const double allowed = c.slack + c.wider * zoom;
                    // A side cut by the image's border shows nothing of the reach there.
                    if (painted.left() > 0) {
                        // Positive when the reach lies outside the paint: paint starting at 440
                        // with a reach from 437.5 gives 2.5, within a slack of 3. A reach that is
                        // too small gives a negative number and passes, as containment is tested
                        // elsewhere.
                        EXPECT_LE(painted.left() - device.left(), allowed);
                    }
                    if (painted.top() > 0) {
                        EXPECT_LE(painted.top() - device.top(), allowed);
                    }
                    if (painted.right() < size.width() - 1) {
                        // Measured from the far edge of the last painted column: with column 899
                        // painted and the reach ending at 902.4, the excess is 902.4 - 900 = 2.4.
                        EXPECT_LE(device.right() - (painted.right() + 1), allowed);
                    }
                    if (painted.bottom() < size.height() - 1) {
                        EXPECT_LE(device.bottom() - (painted.bottom() + 1), allowed);
                    }
                }
}

} // namespace
} // namespace velmora
