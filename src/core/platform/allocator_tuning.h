#pragma once

namespace velmora {

// Turns off glibc's fast bins for the whole process. Small blocks freed on the window's thread
// (a backup's 2,000 plays read there) otherwise wait in those bins and are merged all at once at
// the thread's next large allocation: one stall of over 100 ms long after the work ended. With
// them off each free merges its own block, and the per-thread caches still serve the hot sizes.
// Call it first thing in main, before any thread starts. Elsewhere it does nothing.
void tuneAllocatorForSteadyFrames();

} // namespace velmora
