// The full save's computation against its floor: computeStrategySave of the maximal play, its
// request copied in as the worker gets it, against dumpJson of the same play plus SHA-256 of the
// text. Prints "ratio strategy_save_vs_dump_sha x" (target at most 1.7) and the times.

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"

#include "domain/document/strategy_save_pipeline.h"

#include "core/crypto/sha256.h"
#include "core/json.h"

#include <cstdio>

using namespace velmora;

int main()
{
    const Json live = bench::maximalPlay().toJson();
    const int rounds = 9;
    QString sink;
    const auto saveOnce = [&] {
        StrategySaveRequest request { live, std::nullopt }; // the worker's own copy
        sink = computeStrategySave(std::move(request)).newChecksum;
    };
    const auto dumpAndHash = [&] { sink = sha256Hex(dumpJson(live)); };
    std::printf("ms strategy_save %.2f\n", bench::medianMilliseconds(rounds, saveOnce));
    std::printf("ms dump_sha %.2f\n", bench::medianMilliseconds(rounds, dumpAndHash));
    std::printf("ratio strategy_save_vs_dump_sha %.2f\n",
        bench::pairedRatio(rounds, saveOnce, dumpAndHash));
    return sink.isEmpty() ? 1 : 0;
}
