// The JSON round trip of a maximal play (100 objects, 100 keyframes whose states all carry
// trajectories) through the records, against a bare parse and dump of the same text.

#include "data/models/strategy.h"

#include "core/json.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr int kObjects = 100;
constexpr int kFrames = 100;
constexpr int kKnots = 8;

Strategy maximalPlay()
{
    const DateTime created = DateTime::parse(QStringLiteral("2024-03-01T10:00:00.000"));
    StrategyObjectMap objects;
    for (int i = 0; i < kObjects; ++i) {
        const auto type = static_cast<StrategyObjectType>(i % 13);
        const QString id = enumName(type) + QStringLiteral("_Ab3dE6") + QString::number(i);
        Json properties
            = { { "jerseyNumber", std::to_string(i % 99) }, { "numberColor", 4294967295LL },
                  { "playerName", "Player " + std::to_string(i) }, { "strokeWidth", 2.5 } };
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
        frames.emplace_back(TimelineFrame::Fields { .frameNumber = f,
            .objectStates = std::move(states),
            .createdAt = created.addMilliseconds(f * 60000),
            .duration = 1000 + f,
            .branchId = f < 80 ? QStringLiteral("main") : QStringLiteral("b_1709290000000") });
    }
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

template<typename Work> double medianMilliseconds(int rounds, Work&& work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const std::string text = dumpJson(maximalPlay().toJson());
    std::size_t sink = 0;

    const auto parseDump = [&] {
        const Json json = parseJson(text);
        sink += dumpJson(json).size();
    };
    const auto roundTrip = [&] {
        const Json json = parseJson(text);
        const Strategy play = Strategy::fromJson(json);
        sink += dumpJson(play.toJson()).size();
    };
    if (dumpJson(Strategy::fromJson(parseJson(text)).toJson()) != text) {
        std::fprintf(stderr, "round trip changed the text\n");
        return 1;
    }
    // Warm up, then alternate the two so that each pair of runs sees the same machine load;
    // the ratio is the median of the pairs' ratios.
    parseDump();
    roundTrip();
    const int rounds = 21;
    std::vector<double> baseline;
    std::vector<double> model;
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        baseline.push_back(medianMilliseconds(1, parseDump));
        model.push_back(medianMilliseconds(1, roundTrip));
        ratios.push_back(model.back() / baseline.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };

    // Where the time goes, for whoever tunes it.
    const Json parsed = parseJson(text);
    const Strategy play = Strategy::fromJson(parsed);
    const int parts = 7;
    std::printf(
        "parse_ms %.3f\n", medianMilliseconds(parts, [&] { sink += parseJson(text).size(); }));
    std::printf(
        "dump_ms %.3f\n", medianMilliseconds(parts, [&] { sink += dumpJson(parsed).size(); }));
    std::printf("from_json_ms %.3f\n",
        medianMilliseconds(parts, [&] { sink += Strategy::fromJson(parsed).frames().size(); }));
    std::printf(
        "to_json_ms %.3f\n", medianMilliseconds(parts, [&] { sink += play.toJson().size(); }));
    std::printf("play_json_bytes %zu\n", text.size());
    std::printf("parse_dump_ms %.3f\n", median(baseline));
    std::printf("model_roundtrip_ms %.3f\n", median(model));
    std::printf("checksum %zu\n", sink % 1000);
    std::printf("ratio model_roundtrip_vs_parse_dump %.3f\n", median(ratios));
    return 0;
}
