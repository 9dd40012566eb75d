/*
 * Pins down what the object factory accepts, the exact code and message of each refusal, and the
 * properties and default names of what it builds. Refusals run through failureOf, which turns two
 * exception types into one plain record for comparison; accepted objects are read back through
 * their JSON properties. Many table rows sit right at a limit or carry two faults, so they also
 * fix which check comes first. The drawing tests add which points of a path survive thinning.
 */
#include "domain/editor/object_factory.h"

#include "support/json_values.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace velmora {
namespace {

// The field used by these tests. Its edges belong to it: a coordinate of 1 is accepted, 1.01 and
// 1.0001 are not.
const QRectF unit(0, 0, 1, 1);
using testing::kNaN;

// An empty type means nothing was thrown, so a case that unexpectedly succeeds shows up as a
// mismatch in the comparison.
struct Failure {
    QString type; // "validation" or "business"
    QString code;
    QString message;
    std::optional<QString> field;
    Json context;
};

// Only the two expected exception types are caught; another type escapes and fails the test by
// itself. A business failure carries no field, so that stays empty.
Failure failureOf(const std::function<void()>& create)
{
    try {
        create();
    } catch (const ValidationException& e) {
        return { "validation", e.code().value_or(""), e.message(), e.field(),
            e.context().details() };
    } catch (const BusinessRuleException& e) {
        return { "business", e.code().value_or(""), e.message(), std::nullopt,
            e.context().details() };
    }
    return {};
}

// The reference is good only while the object lives. A temporary may be passed if the result is
// used up within the same expression, as the lining label check does.
const Json& prop(const StrategyObject& o, const char* key)
{
    return o.properties().json().at(key);
}

TEST(ObjectFactory, JerseyNumbers)
{
    // A jersey number is text rather than an integer, so a lone "+" and the mixed "a-1" are valid.
    for (const char* ok : { "10", "+", "a-1", "99", "Z" }) {
        const StrategyObject p = ObjectFactoryComponent::createPlayer(ok, 0xFFFFFF00, "home");
        EXPECT_EQ(p.name(), QStringLiteral("Player ") + ok);
        EXPECT_EQ(prop(p, "playerName"), (QStringLiteral("Player ") + ok).toStdString());
    }
    // Each entry breaks the rule in its own way: no characters, four characters, a foreign sign, a
    // trailing space and a letter outside ASCII. "12 " is only three long, so it shows that the
    // input is not trimmed before the check.
    for (const char* bad : { "", "1000", "#1", "12 ", "é" }) {
        const Failure f = failureOf([&] { ObjectFactoryComponent::createPlayer(bad, 0, "t"); });
        EXPECT_EQ(f.code, "INVALID_JERSEY_NUMBER") << bad;
        EXPECT_EQ(f.message, "Jersey number must be alphanumeric, +, or - (1-3 characters)");
        EXPECT_EQ(f.field, std::optional<QString>("jerseyNumber"));
        // The context echoes the refused text unchanged, including the trailing space.
        EXPECT_EQ(f.context.at("jerseyNumber"), bad);
    }
}

TEST(ObjectFactory, PlayerAndBallProperties)
{
    const StrategyObject light = ObjectFactoryComponent::createPlayer("7", 0xFFFFFF00, "home");
    EXPECT_EQ(prop(light, "numberColor"), 0xFF000000); // yellow is light
    // The whole dump is compared, which pins the key order as well. The colour must appear as an
    // unsigned number: 0xFF000000 is 4278190080, not a negative 32-bit value.
    EXPECT_EQ(dumpJson(light.properties().json()),
        R"({"jerseyNumber":"7","numberColor":4278190080,"playerName":"Player 7","teamId":"home",)"
        R"("playerType":"field_player","hasTacklingShield":false,"isSelectable":true,)"
        R"("isMovable":true,"isEditable":true})");
    const StrategyObject dark = ObjectFactoryComponent::createPlayer("7", 0xFF000080, "away");
    EXPECT_EQ(prop(dark, "numberColor"), 0xFFFFFFFF);
    EXPECT_TRUE(light.id().startsWith("player_"));
    // Two players with the same number still get different ids.
    EXPECT_NE(light.id(), dark.id());

    // No activity and an unknown activity lead to the same default: an oval ball linked to nobody,
    // with the link stored as an explicit null and a zero offset.
    for (const std::optional<QString>& activity :
        { std::optional<QString>(), std::optional<QString>("no-such-sport") }) {
        const StrategyObject ball = ObjectFactoryComponent::createBall(activity, 0xFF795548);
        EXPECT_EQ(ball.name(), "Ball");
        EXPECT_TRUE(ball.id().startsWith("ball_"));
        EXPECT_EQ(prop(ball, "ballShape"), "oval");
        EXPECT_TRUE(prop(ball, "linkedPlayerId").is_null());
        EXPECT_EQ(dumpJson(prop(ball, "linkOffset")), R"({"x":0.0,"y":0.0})");
    }
}

TEST(ObjectFactory, AnActivityWithABallCreatorMakesItsOwnBall)
{
    // Activities are registered before the ball is made, because createBall falls back to the
    // default ball for an activity it does not know.
    static const ActivityRegistry& registry = registerAllActivities();
    (void)registry;
    ASSERT_TRUE(BallCreatorRegistry::instance().get(u"soccer"));
    const StrategyObject ball = ObjectFactoryComponent::createBall(QString("soccer"), 0xFFFFFFFF);
    EXPECT_EQ(ball.type(), StrategyObjectType::ball);
    EXPECT_NE(prop(ball, "ballType"), "rugby");
}

TEST(ObjectFactory, TextsLabelsAndBounds)
{
    // The name only labels a failing row. Every row here expects a validation failure, checked
    // once in the loop below.
    struct Case {
        const char* name;
        std::function<void()> create;
        const char* code;
        const char* message;
    } cases[] = {
        { "empty annotation",
            [] { ObjectFactoryComponent::createAnnotation("   ", unit, Position(0.5, 0.5), 0); },
            "EMPTY_ANNOTATION_TEXT", "Annotation text cannot be empty" },
        { "spaces beyond 500 are still empty",
            [] {
                // Emptiness is judged on the trimmed text and before the length: 600 spaces exceed
                // 500 characters but are still reported as empty.
                ObjectFactoryComponent::createAnnotation(
                    QString(600, ' '), unit, Position(0.5, 0.5), 0);
            },
            "EMPTY_ANNOTATION_TEXT", "Annotation text cannot be empty" },
        { "501 characters",
            [] {
                ObjectFactoryComponent::createAnnotation(
                    QString(501, 'a'), unit, Position(0.5, 0.5), 0);
            },
            "ANNOTATION_TEXT_TOO_LONG", "Annotation text cannot exceed 500 characters" },
        { "spaces count towards 500",
            [] {
                // The length is taken before trimming: 499 letters and two spaces make 501,
                // although only 499 would remain.
                ObjectFactoryComponent::createAnnotation(
                    QString(499, 'a') + "  ", unit, Position(0.5, 0.5), 0);
            },
            "ANNOTATION_TEXT_TOO_LONG", "Annotation text cannot exceed 500 characters" },
        { "annotation outside",
            [] { ObjectFactoryComponent::createAnnotation("x", unit, Position(1.01, 0.5), 0); },
            "INVALID_ANNOTATION_POSITION", "Invalid annotation position" },
        { "annotation at NaN",
            [] { ObjectFactoryComponent::createAnnotation("x", unit, Position(kNaN, 0.5), 0); },
            "INVALID_ANNOTATION_POSITION", "Invalid annotation position" },
        { "long lining label", [] { ObjectFactoryComponent::createLining(0, QString(101, 'l')); },
            "LABEL_TEXT_TOO_LONG", "Label text cannot exceed 100 characters" },
        { "two vertices",
            [] {
                ObjectFactoryComponent::createPolygon(0, "", 0, { Position(0, 0), Position(1, 1) });
            },
            "INSUFFICIENT_VERTICES", "Polygon must have at least 3 vertices" },
        { "area beyond the right",
            [] {
                // The right edge is 0.5 + 0.5000001 = 1.0000001, so even an overshoot of a
                // ten-millionth is refused.
                ObjectFactoryComponent::createAreaHighlight(
                    QRectF(0.5, 0.5, 0.5000001, 0.1), 0, "", 0, unit);
            },
            "INVALID_AREA_BOUNDS", "Area highlight bounds must be within field coordinates" },
        { "bad measure mode", [] { ObjectFactoryComponent::createMeasure(0, "diameter", 0, 0); },
            "INVALID_MEASURE_MODE", "Invalid measure mode. Must be one of: segment, radius" },
        { "infinite measure end",
            [] {
                // An offset may be any finite number as far as this check goes; infinity in one
                // coordinate is enough to refuse it.
                ObjectFactoryComponent::createMeasure(
                    0, "segment", std::numeric_limits<double>::infinity(), 0);
            },
            "INVALID_MEASURE_ENDPOINT", "Measure endpoint offset must be finite" },
    };
    for (const Case& c : cases) {
        const Failure f = failureOf(c.create);
        EXPECT_EQ(f.type, "validation") << c.name;
        EXPECT_EQ(f.code, c.code) << c.name;
        EXPECT_EQ(f.message, c.message) << c.name;
    }
    // The context reports the rejected rectangle by left, top, width and height, not by its right
    // and bottom edges.
    EXPECT_EQ(dumpJson(failureOf([] {
        ObjectFactoryComponent::createAreaHighlight(QRectF(-0.1, 0, 0.5, 0.25), 0, "", 0, unit);
    }).context),
        R"({"bounds":{"left":-0.1,"top":0.0,"width":0.5,"height":0.25}})");
}

TEST(ObjectFactory, AcceptedEdgesAndDefaultNames)
{
    // Two spaces and 498 letters make exactly 500 characters, the longest text accepted, and the
    // position lies on a corner of the field. What is stored is the trimmed text of 498.
    const StrategyObject note = ObjectFactoryComponent::createAnnotation(
        "  " + QString(498, 'a'), unit, Position(1, 0), 0xFF112233);
    EXPECT_EQ(prop(note, "annotationText"), std::string(498, 'a')); // trimmed
    EXPECT_EQ(dumpJson(prop(note, "position")), R"({"x":1.0,"y":0.0})");

    // A blank label counts as no label and gives the default name.
    EXPECT_EQ(ObjectFactoryComponent::createLining(0, "   ").name(), "Line");
    EXPECT_EQ(prop(ObjectFactoryComponent::createLining(0, " A ").copyWith({}), "labelText"), "A");
    const StrategyObject polygon = ObjectFactoryComponent::createPolygon(
        1, " ", 2, { Position(0.1, 0.1), Position(0.3, 0.1), Position(0.2, 0.4) });
    EXPECT_EQ(polygon.name(), "Polygon");
    // The object's colour is the third argument, not the first.
    EXPECT_EQ(polygon.color(), 2);
    // The position is the mean of the vertices: x is (0.1 + 0.3 + 0.2) / 3 and y is (0.1 + 0.1 +
    // 0.4) / 3, both 0.2. The centre of the bounding box would give y = 0.25. The tolerance
    // absorbs floating-point rounding.
    EXPECT_NEAR(prop(polygon, "position").at("x").get<double>(), 0.2, 1e-12);
    EXPECT_NEAR(prop(polygon, "position").at("y").get<double>(), 0.2, 1e-12);

    const StrategyObject area
        = ObjectFactoryComponent::createAreaHighlight(unit, 3, "", 4, unit); // touches all sides
    EXPECT_EQ(area.name(), "Area");
    EXPECT_EQ(dumpJson(prop(area, "position")), R"({"x":0.5,"y":0.5})");

    // A measure without a name of its own is named after its mode, and a zero offset is accepted.
    EXPECT_EQ(ObjectFactoryComponent::createMeasure(0, "radius", 0, 0).name(), "Radius");
    EXPECT_EQ(ObjectFactoryComponent::createMeasure(0, "segment", 0.1, 0).name(), "Distance");
}

std::vector<Position> line(int n)
{
    std::vector<Position> path;
    for (int i = 0; i < n; ++i)
        path.emplace_back(0.1 + 0.0005 * i, 0.5);
    return path;
}

TEST(DrawingPaths, ErrorsInTheirOrderWithExactMessages)
{
    struct Case {
        const char* name;
        // Where several points lie outside, the first one is reported, counted from zero: the row
        // with bad points at 2 and 3 names index 2.
        std::vector<Position> path;
        const char* type;
        // The NaN row matters because comparisons with NaN are false, so a check that only looks
        // for values below 1 or above 10 would let it through.
        double width;
        QString drawingName;
        // Names the expected exception type. Only the point limit is a business rule; the row for
        // it also has too thin a stroke, which shows that the number of points is checked before
        // the width.
        const char* kind;
        const char* code;
        const char* message;
    } cases[] = {
        { "empty", {}, "freehand", 2, "Drawing", "validation", "EMPTY_DRAWING_PATH",
            "Drawing path cannot be empty" },
        { "1001 points before the width", line(1001), "freehand", 0.5, "Drawing", "business",
            "TOO_MANY_DRAWING_POINTS", "Drawing path has too many points. Maximum allowed: 1000" },
        { "thin stroke", line(3), "freehand", 0.5, "Drawing", "validation", "INVALID_STROKE_WIDTH",
            "Stroke width must be between 1.0 and 10.0" },
        { "NaN stroke", line(3), "freehand", kNaN, "Drawing", "validation", "INVALID_STROKE_WIDTH",
            "Stroke width must be between 1.0 and 10.0" },
        { "unknown type", line(3), "spiral", 2, "Drawing", "validation", "INVALID_DRAWING_TYPE",
            "Invalid drawing type. Must be one of: freehand, line, arrow, circle, rectangle, "
            "polygon" },
        { "third point outside",
            { Position(0, 0), Position(0.5, 0.5), Position(1.0001, 0.5), Position(2, 2) },
            "freehand", 2, "Drawing", "validation", "INVALID_DRAWING_POSITION",
            "Invalid position in drawing path at index 2" },
        { "NaN point", { Position(0.5, kNaN) }, "freehand", 2, "Drawing", "validation",
            "INVALID_DRAWING_POSITION", "Invalid position in drawing path at index 0" },
        { "long name", line(3), "freehand", 2, QString(101, 'n'), "validation",
            "INVALID_DRAWING_NAME_LENGTH", "Drawing name cannot exceed 100 characters" },
    };
    for (const Case& c : cases) {
        const Failure f = failureOf([&] {
            ObjectFactoryComponent::createDrawing(
                unit, c.drawingName, c.path, c.type, 0xFF000000, c.width);
        });
        EXPECT_EQ(f.type, c.kind) << c.name;
        EXPECT_EQ(f.code, c.code) << c.name;
        EXPECT_EQ(f.message, c.message) << c.name;
    }
    const Failure tooMany = failureOf(
        [] { ObjectFactoryComponent::createDrawing(unit, "D", line(1001), "freehand", 0, 2); });
    EXPECT_EQ(dumpJson(tooMany.context), R"({"pathLength":1001,"maxPoints":1000})");
}

// Collects the stored points in path order, as they are after thinning.
std::vector<QPointF> points(const StrategyObject& drawing)
{
    std::vector<QPointF> out;
    for (const Json& p : prop(drawing, "points"))
        out.emplace_back(p.at("x").get<double>(), p.at("y").get<double>());
    return out;
}

TEST(DrawingPaths, ThinningByType)
{
    using P = std::vector<Position>;
    struct Case {
        const char* name;
        P path;
        const char* type;
        // Left empty, the kind is not passed on, and the drawing must then have no pathKind key at
        // all.
        std::optional<QString> kind;
        // Inner points lying very close are dropped: 0.001 and 0.003 from the start are too near,
        // while both ends stay. Three coinciding points are all kept, though. A straight arrow
        // loses its middle point and a bent one keeps its corner, but with catmullRom even a
        // middle point on the straight line stays, as it is a knot of the curve. A line keeps just
        // its two ends, whatever lies between.
        std::vector<QPointF> kept;
    } cases[] = {
        { "single point", { Position(0.3, 0.3) }, "freehand", {}, { QPointF(0.3, 0.3) } },
        { "close inner points dropped",
            { Position(0.1, 0.1), Position(0.101, 0.1), Position(0.1, 0.103), Position(0.5, 0.5) },
            "freehand", {}, { QPointF(0.1, 0.1), QPointF(0.5, 0.5) } },
        { "three coinciding points stay",
            { Position(0.2, 0.2), Position(0.2, 0.2), Position(0.2, 0.2) }, "freehand", {},
            { QPointF(0.2, 0.2), QPointF(0.2, 0.2), QPointF(0.2, 0.2) } },
        { "straight arrow", { Position(0.1, 0.1), Position(0.2, 0.2), Position(0.3, 0.3) }, "arrow",
            {}, { QPointF(0.1, 0.1), QPointF(0.3, 0.3) } },
        { "bent arrow", { Position(0.1, 0.1), Position(0.3, 0.1), Position(0.3, 0.3) }, "arrow", {},
            { QPointF(0.1, 0.1), QPointF(0.3, 0.1), QPointF(0.3, 0.3) } },
        { "catmull-rom knots kept", { Position(0.1, 0.1), Position(0.2, 0.2), Position(0.3, 0.3) },
            "arrow", QString("catmullRom"),
            { QPointF(0.1, 0.1), QPointF(0.2, 0.2), QPointF(0.3, 0.3) } },
        { "line keeps its ends",
            { Position(0.1, 0.1), Position(0.2, 0.5), Position(0.3, 0.2), Position(0.4, 0.9),
                Position(0.5, 0.5) },
            "line", {}, { QPointF(0.1, 0.1), QPointF(0.5, 0.5) } },
    };
    for (const Case& c : cases) {
        const StrategyObject d
            = ObjectFactoryComponent::createDrawing(unit, "Drawing", c.path, c.type, 0, 2, c.kind);
        // Qt compares QPointF values approximately, so the coordinates need not match to the last
        // bit.
        EXPECT_EQ(points(d), c.kept) << c.name;
        EXPECT_EQ(d.properties().json().contains("pathKind"), c.kind.has_value()) << c.name;
    }
    // One point is a valid drawing: its bounds have zero size and sit on the point. The width 1.0
    // is the thinnest allowed.
    const StrategyObject one = ObjectFactoryComponent::createDrawing(
        unit, "Drawing", { Position(0.3, 0.4) }, "freehand", 0, 1.0);
    EXPECT_EQ(
        dumpJson(prop(one, "pathBounds")), R"({"left":0.3,"top":0.4,"width":0.0,"height":0.0})");
    // Both upper limits at once: 1000 points and a width of 10 are still accepted.
    EXPECT_NO_THROW(
        ObjectFactoryComponent::createDrawing(unit, "D", line(1000), "freehand", 0, 10));
    const StrategyObject arrow = ObjectFactoryComponent::createDrawing(unit, "Arrow",
        { Position(0, 0), Position(1, 1) }, "arrow", 0xFF00FF00, 3, QString("catmullRom"));
    // The caller passes neither the tactical type, the smoothing nor the indicators; the factory
    // fills them in for an arrow.
    EXPECT_EQ(prop(arrow, "tacticalType"), "movement");
    EXPECT_EQ(prop(arrow, "pathSmoothing"), "medium");
    EXPECT_EQ(prop(arrow, "directionIndicators"), true);
    EXPECT_EQ(prop(arrow, "pathKind"), "catmullRom");
    EXPECT_TRUE(arrow.id().startsWith("drawing_"));
}

} // namespace
} // namespace velmora
