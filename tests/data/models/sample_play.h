/*
 * Builds one fixed Strategy in memory and names the JSON file it is compared with. The object map
 * is filled first. The frame states, the ball link and the preset are then derived from it, so
 * their object ids agree. Values are literals or come from loop counters, so two calls give equal
 * plays. The tests lean on single details of this play, such as which object is hidden, and a
 * change to a written value also means a new golden file.
 */
#pragma once

#include "data/models/strategy.h"

#include "model_test_support.h"

#include <QFile>
#include <QFileInfo>

namespace velmora::testing {

// One play with every kind of object, two branches, a visibility preset and a reference video:
// the play of the golden fixture.
inline Strategy samplePlay()
{
    StrategyObjectMap objects;
    int i = 0;
    // The type is cast from the counter, so this list has to follow the order of
    // StrategyObjectType's values; otherwise an id such as "cone_Ab3dE6g5" would belong to an
    // object of another type.
    for (const char* kind : { "player", "ball", "drawing", "annotation", "marker", "cone",
             "areaHighlight", "tacklingBag", "triangleCone", "polygonAnnotation", "crossMark",
             "lining", "measure" }) {
        const QString id
            = QString::fromLatin1(kind) + QStringLiteral("_Ab3dE6g") + QString::number(i);
        // Kinds without a branch below keep this empty object. A default Json would be null, not a
        // map.
        Json properties = Json::object();
        if (i == 0)
            properties
                = parse(R"({"jerseyNumber":"10","numberColor":4294967295,"playerName":"Ann"})");
        if (i == 1)
            properties = parse(R"({"ballType":"rugby","size":5})");
        if (i == 2)
            properties = parse(
                R"({"points":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.25}],"strokeWidth":3.0,"drawingType":"freehand"})");
        // In a raw string the backslashes reach the JSON parser untouched, so the text becomes Gap
        // é "here" and covers both a non-ASCII letter and quotes that need escaping when written.
        if (i == 3)
            properties = parse(R"({"text":"Gap \u00e9 \"here\"","fontSize":14.0})");
        if (i == 12)
            properties = parse(R"({"endDx":0.2,"endDy":-0.1,"unit":"m"})");
        // The counter spreads the variants: objects 0, 4, 8 and 12 get a modification time, and
        // only object 5, the cone, is hidden. The colour step stays below the alpha byte: i = 5
        // gives 0xFF555555 and the last, i = 12, gives 0xFFCCCCCC.
        objects.set(id,
            StrategyObject({ .id = id,
                .name = QStringLiteral("Object ") + QString::number(i),
                .type = static_cast<StrategyObjectType>(i),
                .color = 0xFF000000 + i * 0x111111,
                .properties = JsonMap(std::move(properties)),
                .createdAt = at("2024-03-01T10:00:00.000"),
                .modifiedAt = i % 4 == 0 ? std::optional<DateTime>(at("2024-03-02T11:30:15.250125"))
                                         : std::nullopt,
                .isGloballyVisible = i != 5 }));
        ++i;
    }

    // Gives each object a state for one frame, with n following the map's order. It reads objects
    // by reference, so it must be called before the map is moved into the Strategy at the end.
    // With shift 0.1, object 2 stands at (0.2, 0.4).
    const auto states = [&](double shift, bool withTrajectories) {
        ObjectStateMap map;
        int n = 0;
        for (const auto& [id, object] : objects) {
            std::optional<Trajectory> path;
            // Objects 0, 3, 6, 9 and 12 get a path; the odd ones, 3 and 9, are polylines and the
            // others curves. The remaining objects keep an empty optional, so both cases occur in
            // one frame.
            if (withTrajectories && n % 3 == 0)
                path = Trajectory({ Position(0.1 * n, 0.5), Position(0.2, -0.25) },
                    n % 2 ? TrajectoryKind::polyline : TrajectoryKind::catmullRom);
            map.set(id,
                ObjectState({ .position = Position(0.05 * n + shift, 0.5 - shift),
                    .rotation = n * 0.5,
                    .isVisible = n != 7,
                    .scale = n == 4 ? 1.5 : 1.0,
                    .customProperties = n == 1 ? JsonMap(parse(R"({"inAir":true})")) : JsonMap(),
                    .trajectoryIn = path }));
            ++n;
        }
        return map;
    };
    // The entries keep insertion order, so index 1 is the ball and index 0 the player.
    const QString ball = objects.entries()[1].first;
    const QString player = objects.entries()[0].first;
    // The object id is spelled out here and has to match the one built above for i = 5. The two
    // maps hold the position after the move and the one before it.
    const HistoryAction move = HistoryAction(QStringLiteral("1709287200000"),
        HistoryActionType::objectMove, at("2024-03-01T10:00:00.000"),
        JsonMap(parse(R"({"objectId":"cone_Ab3dE6g5","toPosition":{"x":0.3,"y":0.4}})")),
        JsonMap(parse(R"({"objectId":"cone_Ab3dE6g5","fromPosition":{"x":0.2,"y":0.4}})")),
        QStringLiteral("Moved object cone_Ab3dE6g5"));
    Json link = Json::object();
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
    // this builds nested maps, linkOffset included, and not arrays.
    link[ball.toStdString()]
        = { { "ballId", ball.toStdString() }, { "playerId", player.toStdString() },
              { "linkType", 0 }, { "linkOffset", { { "dx", 0.01 }, { "dy", -0.02 } } },
              { "linkStrength", 1.0 }, { "priority", 1 }, { "isActive", true } };
    // The frame, the branch, the preset and the video timestamp below share this id; the preset
    // test repeats it as a literal.
    const QString branchId = QStringLiteral("b_1709290000000");
    // Frame 2 belongs to the side branch, which lists it in frameIndices and leaves the main line
    // at frame 1. Times with and without Z are mixed so that both UTC and local forms are written.
    std::vector<TimelineFrame> frames = {
        TimelineFrame({ .frameNumber = 0,
            .objectStates = states(0, false),
            .createdAt = at("2024-03-01T10:00:00.000"),
            .branchId = QStringLiteral("main"),
            .magnetismLinks = JsonMap(link) }),
        TimelineFrame({ .frameNumber = 1,
            .objectStates = states(0.1, true),
            .undoStack = { move },
            .createdAt = at("2024-03-01T10:01:00.000"),
            .modifiedAt = at("2024-03-01T10:02:00.000Z"),
            .duration = 1500,
            .branchId = QStringLiteral("main") }),
        TimelineFrame({ .frameNumber = 2,
            .objectStates = states(0.2, true),
            .createdAt = at("2024-03-01T10:03:00.000"),
            .duration = 800,
            .branchId = branchId }),
    };
    // The side branch starts hidden while the preset below maps it to true, so applying that
    // preset makes a visible difference.
    const TimelineBranchMap branches = { { QStringLiteral("main"),
                                             TimelineBranch({ .id = QStringLiteral("main"),
                                                 .name = QStringLiteral("Main"),
                                                 .createdAt = at("2024-03-01T10:00:00.000") }) },
        { branchId,
            TimelineBranch({ .id = branchId,
                .name = QStringLiteral("Switch play"),
                .parentBranchId = QStringLiteral("main"),
                .branchPoint = 1,
                .frameIndices = { 2 },
                .color = 0xFFFF9800,
                .createdAt = at("2024-03-01T10:03:00.000Z"),
                .isVisible = false }) } };
    VisibilityMap visibility;
    for (const auto& [id, object] : objects)
        visibility.set(id, object.type() != StrategyObjectType::cone);
    // The map key, the preset's own id and the play's activePresetId are the same text; change
    // them together.
    const VisibilityPresetMap presets = { { QStringLiteral("7d444840-9dc0-41fe-8a2d-c5a1a3b59d8b"),
        VisibilityPreset({ .id = QStringLiteral("7d444840-9dc0-41fe-8a2d-c5a1a3b59d8b"),
            .name = QStringLiteral("No cones"),
            .description = QStringLiteral("Hide the cones"),
            .visibilityMap = visibility,
            .tags = { QStringLiteral("drill") },
            .createdAt = at("2024-03-01T10:05:00.000"),
            .branchVisibilityMap = { { branchId, true } } }) } };
    // The first timestamp leaves out label and branch and the second sets both, which covers the
    // optional fields either way.
    const VideoReference video(
        { .url = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
            .videoId = QStringLiteral("dQw4w9WgXcQ"),
            .trimStartMs = 1000,
            .timestamps = { VideoTimestamp({ .videoPositionMs = 1000, .frameIndex = 0 }),
                VideoTimestamp({ .videoPositionMs = 3500,
                    .frameIndex = 2,
                    .label = QStringLiteral("Switch"),
                    .branchId = branchId }) },
            .syncPace = true });
    // The moves empty objects and frames, so whatever reads them has to come earlier.
    return Strategy({ .id = QStringLiteral("strategy_3f2c8a10-5b7e-4d21-9c3a-0e6f1b2d4a58"),
        .name = QStringLiteral("Lineout switch \u00fcber"),
        .fieldConfiguration = FieldConfiguration({ .fieldType = FieldType::rugby,
            .length = 100,
            .width = 70,
            .sportSpecificProperties = JsonMap(parse(
                R"({"tryLineDistance":5.0,"showTryZones":true,"supportsHalfField":true,"halfFieldMode":false,"goalAreaColor":4294901760})")) }),
        .objects = std::move(objects),
        .frames = std::move(frames),
        .createdAt = at("2024-03-01T10:00:00.000"),
        .modifiedAt = at("2024-03-05T18:45:00.000123Z"),
        .description = QStringLiteral("Two options off the lineout"),
        .tags = { QStringLiteral("lineout"), QStringLiteral("attack") },
        .metadata = JsonMap(parse(
            R"({"creator":"coach","platform":"linux","halfFieldMode":true,"nested":{"a":[1,2.5,null]}})")),
        .version = 7,
        .branches = branches,
        .visibilityPresets = presets,
        .activePresetId = QStringLiteral("7d444840-9dc0-41fe-8a2d-c5a1a3b59d8b"),
        .activityId = QStringLiteral("rugby"),
        .checksum = QStringLiteral("9f86d081884c7d65"),
        .lastModifiedByDevice = QStringLiteral("device-1"),
        .groupId = QStringLiteral("strategygroup_8b1f0c3e-2a4d-4f6b-9e7a-1c2d3e4f5a6b"),
        .videoReference = video,
        .ownerUserId = QStringLiteral("user-42") });
}

// The build has to define VELMORA_SOURCE_ROOT as a string literal, since it is joined to the rest
// of the path at compile time.
inline QString goldenPath()
{
    // Not __FILE__: ccache's base directory makes it relative to the build folder.
    return QStringLiteral(VELMORA_SOURCE_ROOT "/tests/data/models/golden_play.json");
}

} // namespace velmora::testing
