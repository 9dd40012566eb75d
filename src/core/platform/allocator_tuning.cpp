/*
 * Sets glibc's fast-bin size limit to zero, so no freed block qualifies for one.
 */
#include "core/platform/allocator_tuning.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

void tuneAllocatorForSteadyFrames()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace velmora
