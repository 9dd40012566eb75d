#include "domain/document/frame_json_cache.h"
#include "domain/frame_store_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmora {
namespace {

FrameData keyframe(int number, double x)
{
    return FrameData::createEmpty(number, std::nullopt)
        .copyWith({ .objectStates = testing::statesAt(x) });
}

// A save holds the maps it was handed while the cache drops them (a clear, a retain, a new
// keyframe object for the same id): what the save holds stays whole, whichever way it went.
TEST(FrameJsonCacheTest, ClearingLeavesAMapASaveStillHoldsWhole)
{
    enum class Drop { clear, retain, replace };
    for (const Drop how : { Drop::clear, Drop::retain, Drop::replace }) {
        SCOPED_TRACE(static_cast<int>(how));
        FrameJsonCache cache;
        const FrameData first = keyframe(0, 0.25);
        const FrameData second = keyframe(1, 0.75);
        const std::shared_ptr<const Json> held = cache.jsonFor(first);
        const Json expected = first.toTimelineFrame().toJson();
        ASSERT_EQ(*held, expected);
        (void)cache.jsonFor(second); // held by the cache alone
        switch (how) {
        case Drop::clear:
            cache.clear();
            EXPECT_EQ(cache.size(), 0u);
            break;
        case Drop::retain:
            cache.retainOnly({});
            EXPECT_EQ(cache.size(), 0u);
            break;
        case Drop::replace:
            (void)cache.jsonFor(first.copyWith({ .objectStates = testing::statesAt(0.5) }));
            EXPECT_EQ(cache.size(), 2u);
            break;
        }
        EXPECT_EQ(*held, expected);
        // What is made afresh is whole too.
        EXPECT_EQ(*cache.jsonFor(second), second.toTimelineFrame().toJson());
    }
}

} // namespace
} // namespace velmora
