// The full save's computation against its floor: computeStrategySave of the maximal play, its
// request made as the live document makes it (the map copied without its keyframes, which go as
// the document's shared keyframe maps), against dumpJson of the same play plus SHA-256 of the
// text. Prints "ratio strategy_save_vs_dump_sha x" (target at most 1.5) and the times; fails
// unless the stored map equals the one computed from a plain copy of the play.

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"

#include "domain/document/strategy_save_pipeline.h"

#include "core/crypto/sha256.h"
#include "core/json.h"

#include <cstdio>
#include <memory>
#include <vector>

using namespace velmora;

int main()
{
    const Json live = bench::maximalPlay().toJson();
    // What the live document's keyframe cache holds for this play.
    std::vector<std::shared_ptr<const Json>> frames;
    for (const Json& frame : live["frames"])
        frames.push_back(std::make_shared<const Json>(frame));
    const int rounds = 9;
    QString sink;
    const auto saveOnce = [&] {
        sink = computeStrategySave(saveRequestOf(live, frames, std::nullopt)).newChecksum;
    };
    const auto dumpAndHash = [&] { sink = sha256Hex(dumpJson(live)); };

    const StrategySaveResult shared
        = computeStrategySave(saveRequestOf(live, frames, std::nullopt));
    const StrategySaveResult plain
        = computeStrategySave(StrategySaveRequest { live, std::nullopt });
    Json sharedMap = shared.storedMap();
    Json plainMap = plain.storedMap();
    for (Json* map : { &sharedMap, &plainMap })
        map->erase("modifiedAt");
    if (dumpJson(sharedMap) != dumpJson(plainMap) || shared.newChecksum != plain.newChecksum) {
        std::fprintf(stderr, "the shared keyframes gave another stored map\n");
        return 1;
    }

    std::printf("ms strategy_save %.2f\n", bench::medianMilliseconds(rounds, saveOnce));
    std::printf("ms dump_sha %.2f\n", bench::medianMilliseconds(rounds, dumpAndHash));
    std::printf("ratio strategy_save_vs_dump_sha %.2f\n",
        bench::pairedRatio(rounds, saveOnce, dumpAndHash));
    return sink.isEmpty() ? 1 : 0;
}
