// Arbitrary input into the readers of analytics data from outside the process: the outbox rows
// read back from disk and the ingest function's answers. The first byte chooses: even, the rest
// is an outbox row's text; odd, an answer of "ingest_events". Neither reader may crash; a row
// that reads must write and read back as the same envelope.

#include "data/services/analytics/analytics_envelope.h"
#include "data/services/analytics/event_uploader.h"

#include "core/json.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return 0;
    if (data[0] % 2 == 0) {
        const auto envelope = analytics::AnalyticsEnvelope::fromStored(parsed);
        if (envelope) {
            const auto again = analytics::AnalyticsEnvelope::fromStored(envelope->toStored());
            if (!again || dumpJson(again->toStored()) != dumpJson(envelope->toStored())) {
                std::fputs("a stored row did not read back as itself\n", stderr);
                std::abort();
            }
        }
    } else {
        const analytics::UploadResult result = analytics::parseIngestAnswer(parsed);
        if (result.kind == analytics::UploadResult::Kind::rateLimited
            && result.retryAfter < std::chrono::seconds(1)) {
            std::fputs("a rate limit without a delay\n", stderr);
            std::abort();
        }
    }
    return 0;
}
