#pragma once

// A maximal play for the 3D view's benchmark and review images: 100 objects of every kind spread
// over the field, seen by a player near one end looking down the field.

#include "core/json.h"
#include "data/models/field_configuration.h"
#include "data/models/json_map.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"
#include "presentation/painters/perspective/perspective_camera.h"
#include "presentation/painters/sample_plays.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

struct PerspectivePlay {
    std::vector<StrategyObject> objects; // document order; the viewpoint player first
    ObjectStateMap states;
    QString viewpointId = QStringLiteral("player_0");
};

// Places an object of the play at (x, y) with its state.
inline void placeObject(PerspectivePlay& play, StrategyObject object, double x, double y,
    double rotation = 0.0, Json custom = Json::object())
{
    ObjectState::Fields fields;
    fields.position = Position(x, y);
    fields.rotation = rotation;
    fields.customProperties = JsonMap(std::move(custom));
    play.states.set(object.id(), ObjectState(std::move(fields)));
    play.objects.push_back(std::move(object));
}

// The view's keyframe lookup over a fixed state map: one object's state as a one-entry map.
inline std::function<ObjectStateMap(const QString&)> frameLookup(ObjectStateMap states)
{
    return [states = std::move(states)](const QString& id) {
        ObjectStateMap one;
        if (const ObjectState* state = states.find(id))
            one.set(id, *state);
        return one;
    };
}

inline Json pointList(const std::vector<std::pair<double, double>>& points)
{
    Json list = Json::array();
    for (const auto& [x, y] : points)
        list.push_back({ { "x", x }, { "y", y } });
    return list;
}

// 40 players (half named, with shields), 4 balls (two in the air), 10 cones, 6 triangle cones,
// 6 markers, 4 bags, 6 drawings (a 200-point freehand and a smoothed arrow among them), 4
// hatched areas, 4 polygons, 6 annotations, 4 measures, 4 linings and 2 cross marks.
inline PerspectivePlay maximalPerspectivePlay()
{
    PerspectivePlay play;
    // A fixed scatter over the field ahead of the viewpoint.
    int next = 0;
    const auto spot = [&next]() {
        const int i = next++;
        return std::pair(0.12 + std::fmod(i * 0.6180339887, 0.84),
            0.08 + std::fmod(i * 0.7548776662 + 0.31, 0.84));
    };
    const auto add = [&play](StrategyObject object, double x, double y, double rotation = 0.0,
                         Json custom = Json::object()) {
        placeObject(play, std::move(object), x, y, rotation, std::move(custom));
    };
    const int64_t teams[2] = { 0xFF1565C0, 0xFFC62828 };
    for (int i = 0; i < 40; ++i) {
        Json properties { { "jerseyNumber", std::to_string(i + 1) } };
        if (i % 2 == 1) {
            properties["playerName"] = "Player " + std::to_string(i + 1);
            properties["hasTacklingShield"] = true;
        }
        const auto [x, y] = i == 0 ? std::pair(0.04, 0.5) : spot();
        add(sampleObject(QStringLiteral("player_%1").arg(i), StrategyObjectType::player,
                teams[i % 2], properties),
            x, y, i == 0 ? 0.0 : std::fmod(i * 1.3, 6.28));
    }
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = spot();
        add(sampleObject(QStringLiteral("ball_%1").arg(i), StrategyObjectType::ball, 0xFFFFFFFF), x,
            y, i * 0.8,
            i < 2 ? Json { { "onGround", true } }
                  : Json { { "inAir", true }, { "inAirProgress", 0.7 } });
    }
    const struct {
        StrategyObjectType type;
        int count;
        const char* prefix;
    } kit[] = { { StrategyObjectType::cone, 10, "cone" },
        { StrategyObjectType::triangleCone, 6, "triangle" },
        { StrategyObjectType::marker, 6, "marker" }, { StrategyObjectType::tacklingBag, 4, "bag" },
        { StrategyObjectType::crossMark, 2, "cross" } };
    for (const auto& k : kit) {
        for (int i = 0; i < k.count; ++i) {
            const auto [x, y] = spot();
            add(sampleObject(QStringLiteral("%1_%2").arg(QString::fromUtf8(k.prefix)).arg(i),
                    k.type, i % 2 ? 0xFFFF9800 : 0xFFFFEB3B),
                x, y, i * 0.7);
        }
    }
    for (int i = 0; i < 6; ++i) {
        std::vector<std::pair<double, double>> points;
        const auto [x, y] = spot();
        const int count = i == 0 ? 200 : (i == 1 ? 6 : 2 + i % 3);
        for (int k = 0; k < count; ++k) {
            const double t = static_cast<double>(k) / std::max(1, count - 1);
            points.emplace_back(x - 0.05 + 0.12 * t, y + 0.06 * std::sin(t * 6 + i));
        }
        add(sampleObject(QStringLiteral("drawing_%1").arg(i), StrategyObjectType::drawing,
                0xFFFFEB3B,
                { { "points", pointList(points) }, { "strokeWidth", 2.0 + i % 3 },
                    { "drawingType", i == 0 ? "freehand" : (i % 2 ? "arrow" : "line") },
                    { "pathKind", i == 1 ? "catmullRom" : "straight" } }),
            x, y);
    }
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = spot();
        add(sampleObject(QStringLiteral("area_%1").arg(i), StrategyObjectType::areaHighlight,
                0xFF00C853,
                { { "bounds",
                      { { "left", x - 0.06 }, { "top", y - 0.08 }, { "width", 0.12 },
                          { "height", 0.16 } } },
                    { "fillPattern", i % 2 ? "crosshatch" : "diagonal" },
                    { "labelText", "Zone " + std::to_string(i + 1) } }),
            x, y);
    }
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = spot();
        add(sampleObject(QStringLiteral("polygon_%1").arg(i), StrategyObjectType::polygonAnnotation,
                0xFF2962FF,
                { { "vertices",
                      pointList({ { x - 0.06, y - 0.05 }, { x + 0.06, y - 0.04 },
                          { x + 0.03, y + 0.07 }, { x - 0.05, y + 0.05 } }) },
                    { "fillPattern", i % 2 ? "solid" : "crosshatch" },
                    { "labelText", "Box " + std::to_string(i + 1) } }),
            x, y);
    }
    for (int i = 0; i < 6; ++i) {
        const auto [x, y] = spot();
        add(sampleObject(QStringLiteral("note_%1").arg(i), StrategyObjectType::annotation,
                i % 2 ? 0xFF000000 : 0xFFFFFFFF,
                { { "annotationText",
                    i % 3 == 0 ? "Switch play to the weak side"
                               : (i % 3 ? "Overlap" : "Press") } }),
            x, y);
    }
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = spot();
        add(sampleObject(QStringLiteral("measure_%1").arg(i), StrategyObjectType::measure,
                0xFF00BCD4,
                { { "endDx", 0.12 }, { "endDy", 0.08 * (i % 2 ? 1 : -1) },
                    { "measureMode", i % 2 ? "segment" : "radius" },
                    { "labelText", i % 2 ? "Pass" : "" } }),
            x, y);
    }
    const char* styles[] = { "solid", "dashed", "dotted", "dashed" };
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = spot();
        add(sampleObject(QStringLiteral("lining_%1").arg(i), StrategyObjectType::lining, 0xFFE91E63,
                { { "orientation", i % 2 ? "vertical" : "horizontal" },
                    { "lineStyle", styles[i] } }),
            x, y);
    }
    return play;
}

// A readable play for review images on a field of that length and width in metres: the
// viewpoint player near one end looking down the field at team-mates and opponents (some named,
// two with shields; fewer on small courts), a ball at a team-mate's feet and one in the air, a
// row of cones, a smoothed run arrow into a hatched target zone, a note, a measured pass and a
// dashed line across the field, all within some 50 m ahead and 15 m to either side.
inline PerspectivePlay samplePerspectivePlay(double lengthMeters, double widthMeters)
{
    PerspectivePlay play;
    const double ahead = lengthMeters > 60 ? 60 / lengthMeters : 1.0;
    const double across = widthMeters > 40 ? 40 / widthMeters : 1.0;
    // Places at a spot given on the whole field, drawn in towards the viewpoint on large ones.
    const auto place = [&](StrategyObject object, double x, double y, double rotation = 0.0,
                           Json custom = Json::object()) {
        placeObject(play, std::move(object), 0.06 + (x - 0.06) * ahead, 0.5 + (y - 0.5) * across,
            rotation, std::move(custom));
    };
    const int64_t blue = 0xFF1565C0;
    const int64_t red = 0xFFC62828;
    const struct {
        double x, y, rotation;
        int64_t color;
        const char* name;
        bool shield;
    } players[]
        = { { 0.06, 0.5, 0.0, blue, "Viewer", false }, { 0.24, 0.36, 0.3, blue, "Ana", false },
              { 0.46, 0.44, M_PI, red, "Kai", true }, { 0.56, 0.64, M_PI + 0.3, red, "", true },
              { 0.3, 0.62, -0.2, blue, "", false }, { 0.66, 0.3, M_PI - 0.4, red, "", false },
              { 0.4, 0.76, -0.6, blue, "", false }, { 0.72, 0.72, M_PI, red, "", false },
              { 0.2, 0.7, 0.1, blue, "", false }, { 0.84, 0.5, M_PI, red, "", false } };
    const int shown = lengthMeters < 30 ? 4 : lengthMeters < 60 ? 7 : 10;
    for (int i = 0; i < shown; ++i) {
        const auto& p = players[i];
        Json properties { { "jerseyNumber", std::to_string(7 + 3 * i) } };
        if (*p.name)
            properties["playerName"] = p.name;
        if (p.shield)
            properties["hasTacklingShield"] = true;
        place(sampleObject(QStringLiteral("player_%1").arg(i), StrategyObjectType::player, p.color,
                  properties),
            p.x, p.y, p.rotation);
    }
    place(sampleObject(QStringLiteral("ball_0"), StrategyObjectType::ball, 0xFFFFFFFF), 0.26, 0.38,
        0.6, Json { { "onGround", true } });
    place(sampleObject(QStringLiteral("ball_1"), StrategyObjectType::ball, 0xFFFFFFFF), 0.62, 0.5,
        1.2, Json { { "inAir", true }, { "inAirProgress", 0.7 } });
    for (int k = 0; k < 4; ++k)
        place(sampleObject(QStringLiteral("cone_%1").arg(k), StrategyObjectType::cone,
                  k % 2 ? 0xFFFF9800 : 0xFFFFEB3B),
            0.16, 0.35 + 0.1 * k);
    place(sampleObject(QStringLiteral("triangle_0"), StrategyObjectType::triangleCone, 0xFFFFEB3B),
        0.34, 0.3, 0.5);
    place(sampleObject(QStringLiteral("marker_0"), StrategyObjectType::marker, 0xFFE91E63), 0.36,
        0.68);
    // Shapes give their points on the field: drawn in as the objects are.
    const auto at = [&](double x, double y) {
        return std::pair(0.06 + (x - 0.06) * ahead, 0.5 + (y - 0.5) * across);
    };
    place(
        sampleObject(QStringLiteral("run"), StrategyObjectType::drawing, 0xFFFFEB3B,
            { { "points",
                  pointList({ at(0.3, 0.62), at(0.4, 0.66), at(0.52, 0.56), at(0.62, 0.5) }) },
                { "strokeWidth", 3.0 }, { "drawingType", "arrow" }, { "pathKind", "catmullRom" } }),
        0.3, 0.62);
    const auto [zoneLeft, zoneTop] = at(0.6, 0.38);
    place(sampleObject(QStringLiteral("target"), StrategyObjectType::areaHighlight, 0xFF00C853,
              { { "bounds",
                    { { "left", zoneLeft }, { "top", zoneTop }, { "width", 0.12 * ahead },
                        { "height", 0.24 * across } } },
                  { "fillPattern", "crosshatch" }, { "labelText", "Target zone" } }),
        0.66, 0.5);
    place(sampleObject(QStringLiteral("note"), StrategyObjectType::annotation, 0xFFFFFFFF,
              { { "annotationText", "Switch play" } }),
        0.5, 0.26);
    place(sampleObject(QStringLiteral("pass"), StrategyObjectType::measure, 0xFF00BCD4,
              { { "endDx", 0.06 * ahead }, { "endDy", 0.26 * across }, { "labelText", "Pass" } }),
        0.24, 0.36);
    place(sampleObject(QStringLiteral("line"), StrategyObjectType::lining, 0xFFE91E63,
              { { "orientation", "horizontal" }, { "lineStyle", "dashed" } }),
        0.44, 0.5);
    return play;
}

// The camera at the viewpoint object's state on a field of that configuration.
inline PerspectiveCamera cameraForViewpoint(
    const PerspectivePlay& play, const FieldConfiguration& field, double fov = 1.2)
{
    PerspectiveCamera camera;
    const ObjectState* state = play.states.find(play.viewpointId);
    if (state) {
        camera.eyePosition = state->position();
        camera.yaw = state->rotation();
        camera.eyeHeight = PerspectiveCamera::eyeHeightFor(state->customProperties());
    }
    camera.fov = fov;
    camera.viewpointPlayerId = play.viewpointId;
    camera.metersPerUnitX = field.isHalfFieldMode() ? field.length() / 2 : field.length();
    camera.metersPerUnitY = field.width();
    return camera;
}

} // namespace velmora::test
