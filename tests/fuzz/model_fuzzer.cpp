// Arbitrary JSON text into the readers of the document model. A play that reads must write
// and read back as the same play.

#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "data/models/strategy_template.h"

#include "core/json.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace velmora;

namespace {

template<typename Record> void readQuietly(const Json& json)
{
    try {
        const Record record = Record::fromJson(json);
        if (!(Record::fromJson(record.toJson()) == record)) {
            std::fprintf(stderr, "round trip changed %s\n", record.toString().toUtf8().constData());
            std::abort();
        }
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    if (const std::optional<Strategy> play = Strategy::tryFromJson(json)) {
        const Json written = play->toJson();
        const std::optional<Strategy> again = Strategy::tryFromJson(written);
        if (!again || !(*again == *play) || dumpJson(again->toJson()) != dumpJson(written)) {
            std::fprintf(stderr, "round trip changed the play: %s\n", dumpJson(written).c_str());
            std::abort();
        }
        (void)play->isValid();
        (void)play->visibleBranchId();
        for (const auto& [id, preset] : play->visibilityPresets())
            (void)play->applyPreset(id).hash();
        (void)StrategyMetadata::fromStrategy(*play).toJson();
    }
    readQuietly<Template>(json);
    readQuietly<StrategyMetadata>(json);
    readQuietly<StrategyGroup>(json);
    return 0;
}
