// Arbitrary JSON through the play reader into keyframes, then sampling, locating and the path
// overlay: nothing may crash or hang, and the sample caps hold.

#include "domain/animation/animation_pipeline.h"
#include "domain/animation/keyframe_timeline.h"

#include "data/models/strategy.h"

#include "core/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

using namespace velmora;

// Input that is not JSON or not a play ends the run early and is no failure. From there on a
// broken promise calls abort, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    const auto play = Strategy::tryFromJson(json);
    if (!play)
        return 0;
    std::vector<FrameData> keyframes;
    for (const TimelineFrame& frame : play->frames()) {
        MagnetismLinkMap links;
        if (!frame.magnetismLinks().isEmpty())
            for (const auto& [ball, value] : frame.magnetismLinks().json().items()) {
                // One unreadable link is dropped on its own, so the rest of the play still gets
                // tested.
                try {
                    links.set(QString::fromStdString(ball), MagnetismLink::fromJson(value));
                } catch (const std::exception&) {
                }
            }
        keyframes.push_back(FrameData::fromTimelineFrame(frame, std::move(links)));
        if (keyframes.size() >= 24) // the caps hold per segment; keep each run short
            break;
    }
    const AnimationResult result = AnimationPipeline::generate({}, keyframes);
    // n keyframes have n - 1 segments plus one closing sample, so 24 allow 23 full segments and 1
    // more. Zero is handled apart because the unsigned subtraction would wrap.
    const std::size_t cap = keyframes.empty()
        ? 0
        : (keyframes.size() - 1) * AnimationPipeline::maxSamplesPerSegment + 1;
    if (static_cast<std::size_t>(result.frameCount()) > cap) {
        std::fprintf(stderr, "sample cap broken: %d samples\n", result.frameCount());
        std::abort();
    }
    const KeyframeTimeline timeline = KeyframeTimeline::of(keyframes);
    // Covers times before the start, inside, at the end, and not a number.
    for (double t : { -1.0, 0.0, 500.0, timeline.totalMs(), timeline.totalMs() * 0.5,
             std::numeric_limits<double>::quiet_NaN() }) {
        const KeyframePosition at = timeline.locate(t);
        if (!keyframes.empty() && (at.index < 0 || at.index >= static_cast<int>(keyframes.size())))
            std::abort();
        // Written as a negated range so that a NaN fraction fails too; testing for below 0 or
        // above 1 would let it through.
        if (!(at.fraction >= 0.0 && at.fraction <= 1.0))
            std::abort();
    }
    if (keyframes.size() >= 2) {
        // The ids come from the first keyframe only, so the second may lack some of them.
        std::vector<QString> ids = keyframes.front().objectStates().keys();
        AnimationPipeline::sampleObjectPaths(keyframes[0], ids, keyframes[1], 16);
    }
    return 0;
}
