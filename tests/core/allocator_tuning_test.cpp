#include "core/platform/allocator_tuning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define VELMORA_GLIBC_MALLOC 1
#endif

namespace velmora {
namespace {

#if defined(VELMORA_GLIBC_MALLOC)

// Frees more small blocks of one size than the per-thread cache keeps, so the rest reach the
// fast bins when they are on; answers the bytes those frees added to the bins. Blocks that other
// threads' arenas keep from earlier tests do not count: the tuning runs before any thread starts.
size_t fastBinBytesAfterSmallFrees()
{
    const size_t before = mallinfo2().fsmblks;
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.push_back(std::malloc(48));
    for (void* block : blocks)
        std::free(block);
    const size_t after = mallinfo2().fsmblks;
    return after > before ? after - before : 0;
}
#endif

// A stall that waits for the next large allocation on the window's thread is only possible while
// freed small blocks pile up unmerged: after the tuning none do.
TEST(AllocatorTuning, FreedSmallBlocksAreMergedAtOnceInsteadOfPilingUp)
{
#if !defined(VELMORA_GLIBC_MALLOC)
    GTEST_SKIP() << "only glibc's own allocator keeps fast bins";
#else
    mallopt(M_MXFAST, 64 * sizeof(size_t) / 4); // glibc's default
    ASSERT_GT(fastBinBytesAfterSmallFrees(), 0U);
    tuneAllocatorForSteadyFrames();
    EXPECT_EQ(fastBinBytesAfterSmallFrees(), 0U);
#endif
}

} // namespace
} // namespace velmora

#undef VELMORA_GLIBC_MALLOC
