#pragma once

#include "core/async/run_off_thread.h"

#include <optional>
#include <utility>

namespace velmora {

// Lets go of `value` on the thread pool: the last reference to a large structure (a whole library
// read into memory, a file of hundreds of MiB) takes long enough to free that the window would
// stall meanwhile. `value` may share data only through atomic counts (implicitly shared Qt values,
// std::shared_ptr). Call on the UI thread.
template<typename T> void releaseOffThread(T value)
{
    detail::startOnThreadPool(detail::MoveOnlyCall(
        [held = std::optional<T>(std::move(value))]() mutable { held.reset(); }));
}

} // namespace velmora
