#include "data/models/color_converter.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include "model_test_support.h"

#include "core/color.h"
#include "core/errors/validation_exceptions.h"
#include "core/platform_errors.h"

#include <cmath>
#include <limits>

namespace velmora {
using namespace velmora::testing;

namespace {

Trajectory straightLine(std::size_t knots, double x = 0.5)
{
    std::vector<Position> points;
    for (std::size_t i = 0; i < knots; ++i)
        points.emplace_back(x, 0.25);
    return Trajectory(points);
}

ObjectState stateWith(const Trajectory& trajectory)
{
    return ObjectState({ .position = Position(0.2, 0.3), .trajectoryIn = trajectory });
}

StrategyObject sampleObject()
{
    return StrategyObject({ .id = QStringLiteral("player_AbCd1234"),
        .name = QStringLiteral("Fly-half"),
        .type = StrategyObjectType::player,
        .color = 0xFF228B22,
        .properties = JsonMap(parse(R"({"jerseyNumber":"10","n":[1,2.5]})")),
        .createdAt = at("2024-05-01T12:00:00.123456Z") });
}

} // namespace

TEST(Position, EqualityIsExactAndJsonKeepsDoubles)
{
    EXPECT_NE(Position(0.3, 0.5), Position(0.1 + 0.2, 0.5));
    EXPECT_EQ(Position(-0.0, 1), Position(0.0, 1));
    EXPECT_EQ(Position(-0.0, 1).hash(), Position(0.0, 1).hash());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Position(nan, 0), Position(nan, 0)); // bit-identical

    EXPECT_EQ(dumpJson(Position(2, 0.5).toJson()), R"({"x":2.0,"y":0.5})");
    EXPECT_EQ(Position::fromJson(parse(R"({"x":1,"y":0})")), Position(1, 0));
    expectReadFails<Position>(parse(R"({"x":1})"));
    expectReadFails<Position>(parse(R"({"x":"1","y":0})"));
    expectReadFails<Position>(parse(R"([1,2])"));
    EXPECT_EQ(Position(0.25, 1).toString(), QStringLiteral("Position(x: 0.25, y: 1.0)"));
}

TEST(TrajectoryConverter, ValidateBounds)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x;
        double y;
        bool kept;
    } cases[] = {
        { 10, -10, true },
        { -10, 10, true },
        { 10.000001, 0, false },
        { 0, -10.000001, false },
        { nan, 0, false },
        { 0, nan, false },
        { inf, 0, false },
        { 0, -inf, false },
        { 0.5, 0.5, true },
    };
    for (const Case& c : cases) {
        const Trajectory t({ Position(0, 0), Position(c.x, c.y) }, TrajectoryKind::catmullRom);
        EXPECT_EQ(TrajectoryConverter::validate(t).has_value(), c.kept) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(TrajectoryConverter::validate(straightLine(256)).has_value());
    EXPECT_FALSE(TrajectoryConverter::validate(straightLine(257)).has_value());
}

TEST(TrajectoryConverter, StatesKeepOrDropTheirTrajectoryThroughJson)
{
    const ObjectState kept = stateWith(straightLine(256));
    EXPECT_EQ(ObjectState::fromJson(kept.toJson()), kept);

    const ObjectState tooLong = stateWith(straightLine(257));
    const ObjectState read = ObjectState::fromJson(tooLong.toJson());
    EXPECT_FALSE(read.trajectoryIn().has_value());
    EXPECT_EQ(read, tooLong.copyWith({ .trajectoryIn = std::nullopt }));

    // A bad trajectory drops only itself.
    struct Case {
        const char* trajectory;
        bool kept;
        std::size_t knots;
    } cases[] = {
        { R"({"knots":[0.1,0.2,0.3]})", false, 0 },
        { R"({"kind":"polyline"})", false, 0 },
        { R"({"knots":{}})", false, 0 },
        { R"({"knots":[0.1,"a"]})", false, 0 },
        { R"({"knots":[1e300,0]})", false, 0 },
        { R"("straight")", false, 0 },
        { R"(null)", false, 0 },
        { R"({"knots":[]})", true, 0 },
        { R"({"knots":[0.1,0.2,0.3,0.4],"kind":"spline"})", true, 2 },
        { R"({"knots":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.4}],"kind":null})", true, 2 },
    };
    for (const Case& c : cases) {
        Json json = parse(R"({"position":{"x":0.5,"y":0.5},"rotation":1.5})");
        json["trajectoryIn"] = parse(c.trajectory);
        const ObjectState state = ObjectState::fromJson(json);
        EXPECT_EQ(state.trajectoryIn().has_value(), c.kept) << c.trajectory;
        EXPECT_EQ(state.rotation(), 1.5);
        if (state.trajectoryIn()) {
            EXPECT_EQ(state.trajectoryIn()->knots().size(), c.knots);
            EXPECT_EQ(state.trajectoryIn()->kind(), TrajectoryKind::polyline);
        }
    }
}

TEST(KnotListConverter, ReadsBothFormsWritesFlat)
{
    const std::vector<Position> knots = { Position(0.1, 0.2), Position(0.3, 0.4) };
    EXPECT_EQ(KnotListConverter::fromJson(parse("[0.1,0.2,0.3,0.4]")), knots);
    EXPECT_EQ(
        KnotListConverter::fromJson(parse(R"([{"x":0.1,"y":0.2},{"x":0.3,"y":0.4}])")), knots);
    EXPECT_EQ(dumpJson(KnotListConverter::toJson(knots)), "[0.1,0.2,0.3,0.4]");
    EXPECT_TRUE(KnotListConverter::fromJson(parse("[]")).empty());
    try {
        KnotListConverter::fromJson(parse("[1,2,3]"));
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("KnotListConverter: odd-length flat knots list"));
    }
    EXPECT_ANY_THROW(KnotListConverter::fromJson(parse(R"([{"x":1,"y":2},3])")));
    EXPECT_ANY_THROW(KnotListConverter::fromJson(parse(R"({"x":1})")));
}

TEST(ObjectState, DefaultsFactoriesAndJsonForm)
{
    const ObjectState onlyPosition = ObjectState::fromJson(parse(R"({"position":{"x":1,"y":2}})"));
    EXPECT_EQ(onlyPosition, ObjectState::atPosition(Position(1, 2)));
    EXPECT_EQ(onlyPosition.rotation(), 0.0);
    EXPECT_TRUE(onlyPosition.isVisible());
    EXPECT_EQ(onlyPosition.scale(), 1.0);
    EXPECT_TRUE(onlyPosition.customProperties().isEmpty());
    EXPECT_FALSE(onlyPosition.trajectoryIn());

    const ObjectState hidden = ObjectState::hidden();
    EXPECT_EQ(hidden.position(), Position(0.5, 0.5));
    EXPECT_FALSE(hidden.isVisible());

    // No trajectory: the key is left out; absent and null read alike.
    expectKeys(onlyPosition.toJson(),
        { "position", "rotation", "isVisible", "scale", "customProperties" });
    EXPECT_EQ(ObjectState::fromJson(parse(R"({"position":{"x":1,"y":2},"trajectoryIn":null})")),
        onlyPosition);
    expectKeys(stateWith(straightLine(2)).toJson(),
        { "position", "rotation", "isVisible", "scale", "customProperties", "trajectoryIn" });

    for (const char* bad : { R"({})", R"({"position":null})", R"({"position":[0,1]})",
             R"({"position":{"x":0,"y":0},"rotation":"1"})",
             R"({"position":{"x":0,"y":0},"isVisible":1})",
             R"({"position":{"x":0,"y":0},"customProperties":[]})" })
        expectReadFails<ObjectState>(parse(bad));

    const ObjectState full({ .position = Position(0.1, 0.9),
        .rotation = -3.5,
        .isVisible = false,
        .scale = 2,
        .customProperties = JsonMap(parse(R"({"inAir":true,"p":0.5})")),
        .trajectoryIn = straightLine(3) });
    expectRoundTrip(full);
    EXPECT_TRUE(
        full.toString().startsWith(QStringLiteral("ObjectState(position: Position(x: 0.1")));
}

TEST(ObjectState, CopyWithKeepsClearsAndSets)
{
    const ObjectState base = stateWith(straightLine(2));
    EXPECT_EQ(base.copyWith({}), base);
    EXPECT_EQ(base.copyWith({}).trajectoryIn(), base.trajectoryIn());
    EXPECT_FALSE(base.copyWith({ .trajectoryIn = std::nullopt }).trajectoryIn());
    const ObjectState moved = base.copyWith({ .position = Position(0.9, 0.9), .scale = 3 });
    EXPECT_EQ(moved.position(), Position(0.9, 0.9));
    EXPECT_EQ(moved.scale(), 3.0);
    EXPECT_EQ(moved.trajectoryIn(), base.trajectoryIn());
    EXPECT_NE(moved, base);
}

TEST(ObjectStateRollForward, RemovesTrajectoriesThatNoLongerStartRight)
{
    const Trajectory path = straightLine(2);
    const ObjectState arriving = stateWith(path);
    const ObjectStateMap following = { { QStringLiteral("still"), arriving },
        { QStringLiteral("moved"), arriving }, { QStringLiteral("absent"), arriving },
        { QStringLiteral("straight"), ObjectState::hidden() } };
    const ObjectStateMap deleted
        = { { QStringLiteral("still"), ObjectState::atPosition({ 0.1, 0.1 }) },
              { QStringLiteral("moved"), ObjectState::atPosition({ 0.2, 0.2 }) } };
    const ObjectStateMap previous
        = { { QStringLiteral("still"), ObjectState::atPosition({ 0.1, 0.1 }) },
              { QStringLiteral("moved"), ObjectState::atPosition({ 0.3, 0.2 }) },
              { QStringLiteral("absent"), ObjectState::atPosition({ 0.1, 0.1 }) } };

    const ObjectStateMap result
        = ObjectStateRollForward::rolledForwardAcrossDeletion(following, deleted, &previous);
    EXPECT_EQ(result.keys(), following.keys());
    EXPECT_TRUE(result.find(QStringLiteral("still"))->trajectoryIn());
    EXPECT_FALSE(result.find(QStringLiteral("moved"))->trajectoryIn());
    EXPECT_FALSE(result.find(QStringLiteral("absent"))->trajectoryIn());
    EXPECT_EQ(*result.find(QStringLiteral("straight")), ObjectState::hidden());

    const ObjectStateMap first
        = ObjectStateRollForward::rolledForwardAcrossDeletion(following, deleted, nullptr);
    for (const auto& [id, state] : first)
        EXPECT_FALSE(state.trajectoryIn()) << id.toStdString();

    const ObjectStateMap rolled = ObjectStateRollForward::rolledForward(following);
    EXPECT_EQ(rolled.keys(), following.keys());
    for (const auto& [id, state] : rolled) {
        EXPECT_FALSE(state.trajectoryIn());
        EXPECT_EQ(state.position(), following.find(id)->position());
    }
}

TEST(StrategyObject, JsonFormAndTypeFallback)
{
    const StrategyObject object = sampleObject();
    const Json json = object.toJson();
    expectKeys(json,
        { "id", "name", "type", "color", "properties", "createdAt", "modifiedAt",
            "isGloballyVisible" });
    EXPECT_EQ(json["color"].get<int64_t>(), 4280453922);
    EXPECT_TRUE(json["modifiedAt"].is_null());
    EXPECT_EQ(json["createdAt"], "2024-05-01T12:00:00.123456Z");
    expectRoundTrip(object);
    expectRoundTrip(object.copyWith({ .modifiedAt = at("2024-05-02T08:00:00.000") }));

    Json unknown = json;
    unknown["type"] = "arrow";
    EXPECT_EQ(StrategyObject::fromJson(unknown).type(), StrategyObjectType::annotation);

    Json minimal = parse(
        R"({"id":"a","name":"A","type":"cone","color":-1,"createdAt":"2024-01-01T00:00:00.000"})");
    const StrategyObject defaults = StrategyObject::fromJson(minimal);
    EXPECT_EQ(defaults.color(), 0xFFFFFFFF);
    EXPECT_TRUE(defaults.properties().isEmpty());
    EXPECT_TRUE(defaults.isGloballyVisible());
    EXPECT_FALSE(defaults.modifiedAt());
    minimal["color"] = 4280453922.7;
    EXPECT_EQ(StrategyObject::fromJson(minimal).color(), 0xFF228B22);

    const KeyChange failing[] = { { "type", nullptr }, { "type", "null" }, { "type", "3" },
        { "id", nullptr }, { "id", "5" }, { "name", "null" }, { "color", "\"red\"" },
        { "color", nullptr }, { "createdAt", "\"yesterday\"" }, { "createdAt", "17" },
        { "modifiedAt", "\"2024-13-01\"" }, { "properties", "[1]" },
        { "isGloballyVisible", "\"yes\"" } };
    for (const KeyChange& c : failing)
        expectReadFails<StrategyObject>(changed(json, c));
}

TEST(StrategyObject, CopyWithEqualityAndText)
{
    const StrategyObject object = sampleObject();
    const StrategyObject stamped
        = object.copyWith({ .modifiedAt = at("2024-05-02T00:00:00.000Z") });
    EXPECT_TRUE(stamped.modifiedAt());
    EXPECT_EQ(stamped.copyWith({}).modifiedAt(), stamped.modifiedAt());
    EXPECT_EQ(stamped.copyWith({ .modifiedAt = std::nullopt }), object);
    EXPECT_NE(object.copyWith({ .isGloballyVisible = false }), object);

    // Same instant, different zone flag: not equal.
    const DateTime utc = at("2024-05-01T12:00:00.000Z");
    EXPECT_NE(
        object.copyWith({ .createdAt = utc }), object.copyWith({ .createdAt = utc.toLocal() }));

    // Property maps compare regardless of key order.
    const StrategyObject reordered
        = object.copyWith({ .properties = JsonMap(parse(R"({"n":[1,2.5],"jerseyNumber":"10"})")) });
    EXPECT_EQ(reordered, object);
    EXPECT_EQ(reordered.hash(), object.hash());
    EXPECT_NE(object.copyWith({ .properties = JsonMap(parse(R"({"n":[2.5,1]})")) }), object);

    EXPECT_EQ(object.toString(),
        QStringLiteral("StrategyObject(id: player_AbCd1234, name: Fly-half, type: "
                       "StrategyObjectType.player, color: 0xFF228B22, properties: "
                       "{\"jerseyNumber\":\"10\",\"n\":[1,2.5]}, createdAt: "
                       "2024-05-01T12:00:00.123456Z, modifiedAt: null, isGloballyVisible: "
                       "true)"));
    EXPECT_EQ(enumText(StrategyObjectType::areaHighlight),
        QStringLiteral("StrategyObjectType.areaHighlight"));
}

TEST(StrategyObject, Factories)
{
    const StrategyObject ball
        = StrategyObject::ball(0xFFFFFFFF, QStringLiteral("b"), QStringLiteral("Ball"));
    EXPECT_EQ(ball.type(), StrategyObjectType::ball);
    EXPECT_EQ(dumpJson(ball.properties().json()), R"({"ballType":"rugby"})");
    EXPECT_FALSE(ball.createdAt().isUtc);

    const StrategyObject drawing = StrategyObject::drawing(0xFF000000, QStringLiteral("d"),
        QStringLiteral("Path"), { QPointF(0.1, 0.2), QPointF(1, 0) }, 3);
    EXPECT_EQ(dumpJson(drawing.properties().json()),
        R"({"points":[{"x":0.1,"y":0.2},{"x":1.0,"y":0.0}],"strokeWidth":3.0,"drawingType":"freehand"})");
    EXPECT_EQ(drawing.type(), StrategyObjectType::drawing);

    EXPECT_NO_THROW(StrategyObject::drawing(
        0, QStringLiteral("d"), QStringLiteral("D"), std::vector<QPointF>(1000), 1));
    try {
        StrategyObject::drawing(
            0, QStringLiteral("d"), QStringLiteral("D"), std::vector<QPointF>(1001), 1);
        FAIL();
    } catch (const DataValidationException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("TOO_MANY_DRAWING_POINTS"));
        EXPECT_EQ(e.message(), QStringLiteral("Drawing cannot have more than 1000 points"));
        EXPECT_EQ(e.severity(), ErrorSeverity::warning);
        EXPECT_EQ(e.category(), ErrorCategory::validation);
        EXPECT_TRUE(e.isRecoverable());
    }

    const StrategyObject player = StrategyObject::player(
        QStringLiteral("p"), QStringLiteral("A+"), 0xFFFFFFFF, QStringLiteral("Ann"), 0xFFFF0000);
    EXPECT_EQ(player.name(), QStringLiteral("Ann"));
    EXPECT_EQ(player.color(), 0xFFFF0000);
    EXPECT_EQ(dumpJson(player.properties().json()),
        R"({"jerseyNumber":"A+","numberColor":4294967295,"playerName":"Ann"})");

    for (const char* ok : { "7", "10", "A+", "ab1", "-" })
        EXPECT_NO_THROW(StrategyObject::player(
            QStringLiteral("p"), QString::fromUtf8(ok), 0, QStringLiteral("P"), 0))
            << ok;
    for (const char* bad : { "", "1234", "1 2", "10\n", "é", "1_" }) {
        try {
            StrategyObject::player(
                QStringLiteral("p"), QString::fromUtf8(bad), 0, QStringLiteral("P"), 0);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const DataValidationException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("INVALID_JERSEY_NUMBER"));
            EXPECT_EQ(e.message(),
                QStringLiteral("Jersey number must be alphanumeric, +, or - (1-3 characters)"));
        }
    }
}

TEST(StrategyObjectMapConverter, KeepsOrderAndNeedsMaps)
{
    const StrategyObject a = sampleObject();
    const StrategyObject b = a.copyWith({ .id = QStringLiteral("b") });
    const StrategyObjectMap objects = { { QStringLiteral("z"), a }, { QStringLiteral("b"), b } };
    const Json json = StrategyObjectMapConverter::toJson(objects);
    expectKeys(json, { "z", "b" });
    EXPECT_EQ(StrategyObjectMapConverter::fromJson(json).keys(), objects.keys());
    EXPECT_ANY_THROW(StrategyObjectMapConverter::fromJson(parse(R"({"a":[]})")));
    EXPECT_ANY_THROW(StrategyObjectMapConverter::fromJson(parse(R"([])")));
}

TEST(ColorConverter, ArgbIntegers)
{
    EXPECT_EQ(ColorConverter::toJson(0xFF228B22).get<int64_t>(), 4280453922);
    EXPECT_EQ(ColorConverter::fromJson(Json(4280453922)), 0xFF228B22);
    const Color red = ColorConverter::toColor(4294901760);
    EXPECT_EQ(red.alpha8(), 255);
    EXPECT_EQ(red.red8(), 255);
    EXPECT_EQ(red.green8(), 0);
    EXPECT_EQ(ColorConverter::toJson(red).get<int64_t>(), 4294901760);
    EXPECT_ANY_THROW(ColorConverter::fromJson(Json("0xFF000000")));
}

} // namespace velmora
