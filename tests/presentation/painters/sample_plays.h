/*
 * Builds a complete play from a set of counts, with no randomness, so the same counts give the
 * same play each time. samplePlay first adds the objects kind by kind, choosing variants by the
 * remainder of the running number, and then makes one state per object for each keyframe.
 * Positions come from an object's place in the map, and players and balls also sway with time.
 * sampleObject can be used alone when a test needs just a single object.
 */
#pragma once

// Plays built for the painting tests, the review images and the painting benchmark: every
// object kind on a field, with keyframes that move the players along curved paths.

#include "core/json.h"
#include "data/models/strategy.h"

#include <QString>

#include <cmath>
#include <vector>

namespace velmora::test {

// The defaults add up to 100 objects, and with 100 keyframes to 10,000 object states, so cost
// grows with the product. airborneBalls is a share of balls and adds none: 6 balls with 2 airborne
// leaves 4 without air properties.
struct SamplePlayCounts {
    int players = 30;
    int balls = 6;
    int airborneBalls = 2;
    int equipment = 40;
    int zones = 6;
    int drawings = 6;
    int annotations = 4;
    int linesAndMeasures = 8;
    int keyframes = 100;
};

// Counts small enough for a data link (at most 3000 compressed bytes): the default counts make
// a link of some 54 kB.
inline SamplePlayCounts linkSizedCounts()
{
    // Nine objects in three keyframes make 27 states. Each field is set here, so a change to the
    // defaults does not alter the size of the link.
    SamplePlayCounts counts;
    counts.players = 4;
    counts.balls = 1;
    counts.airborneBalls = 0;
    counts.equipment = 2;
    counts.zones = 0;
    counts.drawings = 1;
    counts.annotations = 1;
    counts.linesAndMeasures = 0;
    counts.keyframes = 3;
    return counts;
}

// The id doubles as the name. The colour is 64 bits wide because an opaque ARGB value such as
// 0xFF1565C0 does not fit a signed 32-bit integer.
inline StrategyObject sampleObject(
    const QString& id, StrategyObjectType type, int64_t color, Json properties = Json::object())
{
    return StrategyObject(StrategyObject::Fields { .id = id,
        .name = id,
        .type = type,
        .color = color,
        .properties = JsonMap(std::move(properties)) });
}

// A play of the activity on `field` with the objects of `counts`; every object has a state in
// every keyframe, players run along curved incoming paths.
inline Strategy samplePlay(
    const QString& activityId, const FieldConfiguration& field, const SamplePlayCounts& counts = {})
{
    StrategyObjectMap objects;
    auto add = [&](StrategyObject o) {
        const QString id = o.id(); // the value is moved before the key is read
        objects.set(id, std::move(o));
    };
    const int64_t teamColors[2] = { 0xFF1565C0, 0xFFC62828 };
    for (int i = 0; i < counts.players; ++i)
        add(sampleObject(QStringLiteral("player_%1").arg(i), StrategyObjectType::player,
            teamColors[i % 2],
            { { "jerseyNumber", std::to_string(i + 1) }, { "numberColor", 0xFFFFFFFF },
                { "hasTacklingShield", i % 7 == 0 } }));
    for (int i = 0; i < counts.balls; ++i)
        add(sampleObject(QStringLiteral("ball_%1").arg(i), StrategyObjectType::ball, 0xFFFFFFFF,
            { { "ballType", activityId.toStdString() } }));
    const StrategyObjectType kit[]
        = { StrategyObjectType::cone, StrategyObjectType::marker, StrategyObjectType::triangleCone,
              StrategyObjectType::crossMark, StrategyObjectType::tacklingBag };
    // The five kinds take turns. Markers fall on 1, 6, 11 and so on, which are odd and even by
    // turns, so both marker shapes occur once there are at least seven pieces.
    for (int i = 0; i < counts.equipment; ++i) {
        const StrategyObjectType type = kit[i % 5];
        add(sampleObject(QStringLiteral("kit_%1").arg(i), type, 0xFFFF9800,
            type == StrategyObjectType::marker
                ? Json { { "markerType", i % 2 ? "circle" : "square" } }
                : Json::object()));
    }
    // Even numbers become rectangles and odd ones triangles. Each starts 0.15 further right and is
    // 0.12 wide: zone 5 spans 0.80 to 0.92, while a seventh zone would reach 1.07 and leave the
    // field.
    for (int i = 0; i < counts.zones; ++i) {
        const double left = 0.05 + 0.15 * i;
        if (i % 2 == 0)
            add(sampleObject(QStringLiteral("zone_%1").arg(i), StrategyObjectType::areaHighlight,
                0x5500C853,
                { { "bounds",
                      { { "left", left }, { "top", 0.1 }, { "width", 0.12 }, { "height", 0.2 } } },
                    { "fillPattern", i % 4 == 0 ? "diagonal" : "crosshatch" },
                    { "strokeColor", 0xFF00C853 }, { "labelText", "Zone " + std::to_string(i) } }));
        else
            add(sampleObject(QStringLiteral("zone_%1").arg(i),
                StrategyObjectType::polygonAnnotation, 0x552962FF,
                { { "vertices",
                      Json::array({ Json { { "x", left }, { "y", 0.7 } },
                          Json { { "x", left + 0.12 }, { "y", 0.72 } },
                          Json { { "x", left + 0.06 }, { "y", 0.9 } } }) },
                    { "strokeColor", 0xFF2962FF }, { "labelText", "Box " + std::to_string(i) } }));
    }
    // Six drawings stay on the field, the last ending at x = 0.1 + 0.65 + 0.1 = 0.85. Type goes by
    // twos and path kind by threes, so six cover all four combinations; widths run from 2 to 7.
    for (int i = 0; i < counts.drawings; ++i) {
        Json points = Json::array();
        for (int k = 0; k < 6; ++k)
            points.push_back(
                { { "x", 0.1 + 0.13 * i + 0.02 * k }, { "y", 0.35 + 0.03 * std::sin(k + i) } });
        add(sampleObject(QStringLiteral("drawing_%1").arg(i), StrategyObjectType::drawing,
            0xFFFFEB3B,
            { { "points", points }, { "strokeWidth", 2.0 + i },
                { "drawingType", i % 2 ? "arrow" : "freehand" },
                { "pathKind", i % 3 == 0 ? "catmullRom" : "straight" } }));
    }
    for (int i = 0; i < counts.annotations; ++i)
        add(sampleObject(QStringLiteral("note_%1").arg(i), StrategyObjectType::annotation,
            i % 2 ? 0xFF000000 : 0xFFFFFFFF,
            { { "annotationText", i % 2 ? "Switch play" : "Overlap here" } }));
    // The variants repeat every four: horizontal dashed line, labelled segment, vertical dotted
    // line, radius with an empty label.
    for (int i = 0; i < counts.linesAndMeasures; ++i) {
        if (i % 2 == 0)
            add(sampleObject(QStringLiteral("lining_%1").arg(i), StrategyObjectType::lining,
                0xFFE91E63,
                { { "orientation", i % 4 == 0 ? "horizontal" : "vertical" },
                    { "lineStyle", i % 4 == 0 ? "dashed" : "dotted" }, { "labelText", "22" } }));
        else
            add(sampleObject(QStringLiteral("measure_%1").arg(i), StrategyObjectType::measure,
                0xFF00BCD4,
                { { "endDx", 0.15 }, { "endDy", 0.05 },
                    { "measureMode", i % 4 == 1 ? "segment" : "radius" },
                    { "labelText", i % 4 == 1 ? "Pass" : "" } }));
    }

    std::vector<TimelineFrame> frames;
    int index = 0;
    for (int f = 0; f < counts.keyframes; ++f) {
        ObjectStateMap states;
        // Restarting in each keyframe gives an object the same seed throughout and so a steady
        // base position; a running count would make it jump between frames.
        index = 0;
        for (const auto& [id, object] : objects) {
            const double seed = index++;
            // Runs from 0 in the first keyframe to 1 in the last. The lower bound of 1 avoids
            // dividing by zero when there is a single keyframe.
            const double t = f / std::max(1.0, counts.keyframes - 1.0);
            // The remainder keeps the base position from 0.08 to below 0.92, so the sway of 0.05
            // cannot leave the field. Seed 7 gives x = 0.08 + (0.959 - 0.84) = 0.199.
            double x = 0.08 + std::fmod(seed * 0.137, 0.84);
            double y = 0.08 + std::fmod(seed * 0.291, 0.84);
            ObjectState::Fields fields;
            if (object.type() == StrategyObjectType::player
                || object.type() == StrategyObjectType::ball) {
                x += 0.05 * std::sin(t * 6 + seed);
                y += 0.05 * std::cos(t * 5 + seed);
                fields.rotation = std::fmod(seed + t * 3, 6.28);
                // The first keyframe has no predecessor to arrive from. The path's last point has
                // to equal the state's position, so x and y must be final by now.
                if (f > 0 && object.type() == StrategyObjectType::player)
                    fields.trajectoryIn
                        = Trajectory({ Position(x - 0.01, y - 0.01), Position(x - 0.004, y + 0.006),
                                         Position(x, y) },
                            TrajectoryKind::catmullRom);
            }
            // With the defaults this takes seeds 30 and 31. It relies on the map being walked in
            // the order the objects were added, players first and balls next.
            if (object.type() == StrategyObjectType::ball && seed >= counts.players
                && seed < counts.players + counts.airborneBalls)
                fields.customProperties
                    = JsonMap(Json { { "inAir", true }, { "inAirProgress", 0.8 } });
            fields.position = Position(x, y);
            states.set(id, ObjectState(std::move(fields)));
        }
        frames.push_back(TimelineFrame(TimelineFrame::Fields { .frameNumber = f,
            .objectStates = Shared<ObjectStateMap>(std::move(states)),
            .branchId = QStringLiteral("main") }));
    }
    return Strategy(Strategy::Fields { .id = QStringLiteral("sample_play"),
        .name = QStringLiteral("Sample"),
        .fieldConfiguration = field,
        .objects = Shared<StrategyObjectMap>(std::move(objects)),
        .frames = Shared<std::vector<TimelineFrame>>(std::move(frames)),
        .activityId = activityId });
}

} // namespace velmora::test
