/*
 * Builds one large play in memory, the same on every call, since its values come from loop indices
 * and literals and not from a clock or a random source. The objects are made first; each frame
 * then walks that finished map and gives every object a state with its own trajectory. Two
 * branches are laid over the frames by id, and everything is moved into the returned Strategy.
 */
#pragma once

// The maximal play of the benchmarks: 100 objects of every kind, 100 keyframes of two
// branches whose states all carry trajectories. Shared by bench/model_json and
// bench/strategy_codec.

#include "data/models/strategy.h"

#include "core/json.h"

#include <vector>

namespace velmora::bench {

constexpr int kObjects = 100;
// The sizes multiply: 100 objects in 100 frames give 10,000 states and, at 8 knots each, 80,000
// knots. The second branch starts at frame 80, so 80 frames or fewer would leave it empty.
constexpr int kFrames = 100;
constexpr int kKnots = 8;

inline Strategy maximalPlay()
{
    const DateTime created = DateTime::parse(QStringLiteral("2024-03-01T10:00:00.000"));
    StrategyObjectMap objects;
    for (int i = 0; i < kObjects; ++i) {
        // Cycles through the enum values 0 to 12; object 13 is of the first kind again.
        const auto type = static_cast<StrategyObjectType>(i % 13);
        // The index at the end keeps the ids distinct, so no object replaces another in the map.
        const QString id = enumName(type) + QStringLiteral("_Ab3dE6") + QString::number(i);
        Json properties
            = { { "jerseyNumber", std::to_string(i % 99) }, { "numberColor", 4294967295LL },
                  { "playerName", "Player " + std::to_string(i) }, { "strokeWidth", 2.5 } };
        // The colour step stays below the alpha byte: object 99 gets 0xFF63C729, still opaque.
        // From 255 objects upwards the last index is 254 or more, and index 255 would carry into
        // alpha.
        objects.set(id,
            StrategyObject({ .id = id,
                .name = QStringLiteral("Object ") + QString::number(i),
                .type = type,
                .color = 0xFF000000 + i * 0x10203,
                .properties = JsonMap(std::move(properties)),
                .createdAt = created,
                .modifiedAt = created.addMilliseconds(i * 1001) }));
    }
    std::vector<TimelineFrame> frames;
    for (int f = 0; f < kFrames; ++f) {
        ObjectStateMap states;
        int n = 0;
        for (const auto& [id, object] : objects) {
            std::vector<Position> knots;
            for (int k = 0; k < kKnots; ++k)
                knots.emplace_back(0.01 * k + 0.001 * n, 0.5 - 0.013 * k + 0.0007 * f);
            // The remainders vary the states: in each frame 6 of 100 objects are hidden (n = 0,
            // 17, up to 85), 10 carry a custom property, and the two trajectory kinds alternate.
            states.set(id,
                ObjectState({ .position = Position(0.0093 * n + 0.001 * f, 0.37 + 0.002 * f),
                    .rotation = 0.017 * f,
                    .isVisible = n % 17 != 0,
                    .scale = 1.0 + 0.01 * (n % 5),
                    .customProperties
                    = n % 10 == 0 ? JsonMap(Json { { "inAir", true } }) : JsonMap(),
                    .trajectoryIn = Trajectory(std::move(knots),
                        n % 2 ? TrajectoryKind::catmullRom : TrajectoryKind::polyline) }));
            ++n;
        }
        // Frame numbers run on across the branches: 0 to 79 are on the main one, 80 to 99 on the
        // other.
        frames.emplace_back(TimelineFrame::Fields { .frameNumber = f,
            .objectStates = std::move(states),
            .createdAt = created.addMilliseconds(f * 60000),
            .duration = 1000 + f,
            .branchId = f < 80 ? QStringLiteral("main") : QStringLiteral("b_1709290000000") });
    }
    // The ids must match the frames' branchId values, and branchPoint 79 is the last frame of the
    // main branch.
    TimelineBranchMap branches = { { QStringLiteral("main"),
                                       TimelineBranch({ .id = QStringLiteral("main"),
                                           .name = QStringLiteral("Main"),
                                           .createdAt = created }) },
        { QStringLiteral("b_1709290000000"),
            TimelineBranch({ .id = QStringLiteral("b_1709290000000"),
                .name = QStringLiteral("Option"),
                .parentBranchId = QStringLiteral("main"),
                .branchPoint = 79,
                .color = 0xFFFF9800,
                .createdAt = created }) } };
    return Strategy({ .id = QStringLiteral("strategy_3f2c8a10-5b7e-4d21-9c3a-0e6f1b2d4a58"),
        .name = QStringLiteral("Maximal play"),
        .fieldConfiguration
        = FieldConfiguration({ .fieldType = FieldType::rugby, .length = 100, .width = 70 }),
        .objects = std::move(objects),
        .frames = std::move(frames),
        .createdAt = created,
        .tags = { QStringLiteral("bench") },
        .metadata = JsonMap(Json { { "creator", "bench" }, { "platform", "linux" } }),
        .branches = std::move(branches) });
}

} // namespace velmora::bench
