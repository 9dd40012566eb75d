// Arbitrary JSON text into the save computation of the live document: it either gives a result
// that saves again unchanged against its own checksum, or fails with an exception.

#include "domain/document/strategy_save_pipeline.h"

#include "core/json.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    try {
        (void)StrategyFingerprint::viewSignature(
            json.is_object() ? json.value("metadata", Json()) : Json());
        const StrategySaveResult first = computeStrategySave({ json, std::nullopt });
        const StrategySaveResult again
            = computeStrategySave({ first.persistedJson, first.newChecksum });
        if (again.changed || again.savedStrategy.version() != first.savedStrategy.version()) {
            std::fprintf(stderr, "saving the saved play again changed its content\n");
            std::abort();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
