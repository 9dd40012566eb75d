/*
 * Builds one fixed play in memory, with no input and no randomness, so repeated runs encode the
 * same content. Objects are added first, each with JSON properties; the keyframes are then derived
 * by walking those objects and shifting some of them from their stored start position. The last
 * two keyframes belong to a side branch, whose record is added at the end. The finished parts are
 * moved into the returned play, so the order of these stages matters.
 */
#pragma once

// The typical play of the benchmarks that move plays about: a rugby play of moderate size.
#include "data/models/strategy.h"

#include "core/json.h"

#include <cmath>
#include <vector>

namespace velmora::bench {

inline Json point(double x, double y)
{
    return Json { { "x", x }, { "y", y } };
}

// Rugby: 30 players, a ball, 4 cones, 2 freehand drawings of 120 points, an arrow, an area and
// an annotation; 12 keyframes with a third of the players moving along trajectories; one branch.
inline Strategy typicalPlay()
{
    const DateTime created = DateTime::parse(QStringLiteral("2024-03-01T10:00:00.000"));
    StrategyObjectMap objects;
    // Captures objects by reference and stores each entry under its id, which also serves as its
    // name. The ids used below must stay distinct, as the map is keyed by them.
    const auto add
        = [&](const QString& id, StrategyObjectType type, int64_t color, Json properties) {
              objects.set(id,
                  StrategyObject({ .id = id,
                      .name = id,
                      .type = type,
                      .color = color,
                      .properties = JsonMap(std::move(properties)),
                      .createdAt = created }));
          };
    std::vector<QString> players;
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("player_") + QString::number(1709290000000LL + i);
        players.push_back(id);
        // The index splits the players into two sides of 15 that share jersey numbers 1 to 15,
        // kept as text. For i = 17 the jersey is "3" and the start is x = 0.1 + 0.425 = 0.525, y =
        // 0.2 + 0.04 = 0.24.
        add(id, StrategyObjectType::player, i < 15 ? 0xFF1565C0 : 0xFFC62828,
            Json { { "jerseyNumber", std::to_string(i % 15 + 1) }, { "numberColor", 4294967295LL },
                { "initialPosition", point(0.1 + 0.025 * i, 0.2 + 0.02 * (i % 15)) } });
    }
    add(QStringLiteral("ball_1709290000100"), StrategyObjectType::ball, 0xFF8D6E63,
        Json { { "initialPosition", point(0.5, 0.5) } });
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("cone_17092900002") + QString::number(i), StrategyObjectType::cone,
            0xFFFF9800, Json { { "initialPosition", point(0.2 + 0.2 * i, 0.9) } });
    for (int d = 0; d < 2; ++d) {
        Json points = Json::array();
        for (int i = 0; i < 120; ++i) {
            // Dividing by 119 makes the 120 points span 0 to 1 inclusive, so x runs from 0.2 to
            // 0.7. d shifts both the height and the phase of the wave, which keeps the two
            // drawings different.
            const double t = i / 119.0;
            points.push_back(point(0.2 + 0.5 * t, 0.3 + 0.1 * d + 0.15 * std::sin(t * 5 + d)));
        }
        add(QStringLiteral("drawing_17092900003") + QString::number(d), StrategyObjectType::drawing,
            0xFF000000,
            Json { { "points", points }, { "drawingType", "freehand" }, { "strokeWidth", 3.0 } });
    }
    add(QStringLiteral("drawing_1709290000400"), StrategyObjectType::drawing, 0xFFFFEB3B,
        Json { { "points", Json::array({ point(0.4, 0.4), point(0.6, 0.45) }) },
            { "drawingType", "arrow" }, { "strokeWidth", 4.0 } });
    add(QStringLiteral("areaHighlight_1709290000500"), StrategyObjectType::areaHighlight,
        0x5500FF00,
        Json {
            { "bounds", { { "left", 0.6 }, { "top", 0.2 }, { "width", 0.2 }, { "height", 0.3 } } },
            { "fillPattern", "diagonal" }, { "labelText", "Overload" } });
    add(QStringLiteral("annotation_1709290000600"), StrategyObjectType::annotation, 0xFF000000,
        Json { { "annotationText", "Hit the gap at 12" }, { "fontSize", 18.0 } });

    std::vector<TimelineFrame> frames;
    for (int f = 0; f < 12; ++f) {
        ObjectStateMap states;
        int n = 0;
        for (const auto& [id, object] : objects) {
            // n counts every object, not just players, so which players move follows the map's
            // iteration order.
            const bool moving = object.type() == StrategyObjectType::player && n % 3 == 0;
            // Drawings, the area and the annotation carry no initialPosition and take the centre
            // in each keyframe.
            const Json& start
                = object.properties().json().value("initialPosition", point(0.5, 0.5));
            const double x = start["x"].get<double>() + (moving ? 0.02 * f : 0.0);
            const double y = start["y"].get<double>();
            std::optional<Trajectory> path;
            // The path starts where the object stood one step earlier, x - 0.02, bends by 0.01 in
            // y and ends at the current position. Keyframe 0 has no earlier step and so gets no
            // path.
            if (moving && f > 0)
                path = Trajectory(
                    { Position(x - 0.02, y), Position(x - 0.01, y + 0.01), Position(x, y) },
                    TrajectoryKind::catmullRom);
            states.set(id, ObjectState({ .position = Position(x, y), .trajectoryIn = path }));
            ++n;
        }
        // Keyframes 0 to 9 form the main line; f = 10 and 11 become numbers 6 and 7 of the branch,
        // following its branch point of 5. The shift in x still uses f, so branch frame 6 moves a
        // player by 0.20.
        frames.emplace_back(TimelineFrame::Fields { .frameNumber = f < 10 ? f : f - 4,
            .objectStates = std::move(states),
            .createdAt = created,
            .branchId = f < 10 ? QStringLiteral("main") : QStringLiteral("branch_1709290009000") });
    }
    // The key, the branch's own id and the branchId of the last two keyframes must be the same
    // text for them to belong together.
    TimelineBranchMap branches = { { QStringLiteral("branch_1709290009000"),
        TimelineBranch({ .id = QStringLiteral("branch_1709290009000"),
            .name = QStringLiteral("Switch"),
            .parentBranchId = QStringLiteral("main"),
            .branchPoint = 5,
            .color = 0xFFFF9800,
            .createdAt = created }) } };
    return Strategy({ .id = QStringLiteral("strategy_5d1f0a22-8c3b-4e61-9a7d-2b6c0e4f8a13"),
        .name = QStringLiteral("Lineout switch"),
        .fieldConfiguration
        = FieldConfiguration({ .fieldType = FieldType::rugby, .length = 100, .width = 70 }),
        .objects = std::move(objects),
        .frames = std::move(frames),
        .createdAt = created,
        .branches = std::move(branches) });
}

} // namespace velmora::bench
