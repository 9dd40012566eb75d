// The JSON round trip of a maximal play (100 objects, 100 keyframes whose states all carry
// trajectories) through the records, against a bare parse and dump of the same text.

#include "../support/median_time.h"
#include "maximal_play.h"

#include "data/models/strategy.h"

#include "core/json.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace velmora;
using velmora::bench::maximalPlay;

namespace {

using velmora::bench::medianMilliseconds;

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
