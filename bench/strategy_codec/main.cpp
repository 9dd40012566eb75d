// The strategy byte format against the play's JSON text: link payload size after deflate-9
// against the deflate-9 compact JSON text, and the archive encode and decode against toJson plus
// dump and parse plus fromJson, for a typical rugby play and the maximal play.

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"
#include "typical_play.h"

#include "data/services/sharing/internal/strategy_binary.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include "data/models/strategy.h"

#include "core/compression.h"
#include "core/json.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace velmora;
using velmora::bench::pairedRatio;
using velmora::bench::typicalPlay;

namespace {

void report(const char* name, const Strategy& play)
{
    const StrategyEncoderService service;
    std::size_t sink = 0;
    const QByteArray link = StrategyEncoderService::compressedLinkPayload(play, true);
    const std::string text = dumpJson(play.toJson());
    const QByteArray jsonZlib
        = deflateZlib(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), 9);
    const QByteArray archive = service.encodeStrategyForCloudSync(play);
    std::printf("bytes link_%s %lld json_zlib9_%s %lld json_%s %zu archive_%s %lld\n", name,
        static_cast<long long>(link.size()), name, static_cast<long long>(jsonZlib.size()), name,
        text.size(), name, static_cast<long long>(archive.size()));
    std::printf("ratio link_bytes_%s_vs_json_zlib9 %.3f\n", name,
        static_cast<double>(link.size()) / static_cast<double>(jsonZlib.size()));
    std::printf("ratio encode_%s_vs_json_dump %.3f\n", name,
        pairedRatio(
            31, [&] { sink += service.encodeStrategyForCloudSync(play).size(); },
            [&] { sink += dumpJson(play.toJson()).size(); }));
    std::printf("ratio decode_%s_vs_json_parse %.3f\n", name,
        pairedRatio(
            31, [&] { sink += service.decodeStrategyFromCloudSync(archive).frames().size(); },
            [&] { sink += Strategy::fromJson(parseJson(text)).frames().size(); }));
    std::printf("checksum_%s %zu\n", name, sink % 1000);
}

} // namespace

int main()
{
    report("typical", typicalPlay());
    report("maximal", bench::maximalPlay());
    return 0;
}
