// Arbitrary bytes as an archive payload of the strategy byte format. Reading may fail only with
// the codec's decoding failure; a play that reads must encode again and read back.

#include "data/services/sharing/strategy_encoder_service.h"

#include "data/models/strategy.h"

#include "core/errors/system_exceptions.h"

#include <cstdio>
#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const StrategyEncoderService service;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<Strategy> play;
    try {
        play = service.decodeStrategyFromCloudSync(bytes);
    } catch (const DecodingException&) {
        return 0;
    }
    try {
        const QByteArray again = service.encodeStrategyForCloudSync(*play);
        service.decodeStrategyFromCloudSync(again);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a decoded play did not round-trip: %s\n", e.what());
        std::abort();
    }
    return 0;
}
