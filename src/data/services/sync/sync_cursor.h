#pragma once

#include "core/date_time.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// How a sync cursor (the backend update time of the newest row a pass took in) moves, and the
// bound of the next delta read.
struct SyncCursor {
    // Rows updated this long before the cursor are read again, for clocks and commits that lag.
    static constexpr int64_t overlapMicroseconds = 30'000'000;

    // A pass with failures keeps its cursor, so a failed row is fetched again; otherwise the
    // latest of the cursor and the fetched update times.
    static std::optional<DateTime> advance(const std::optional<DateTime>& cursor,
        int64_t failedItems, const std::vector<std::optional<DateTime>>& fetchedUpdateTimes);
    // None (a full read) without a cursor; else the cursor minus 30 s.
    static std::optional<DateTime> queryBound(const std::optional<DateTime>& cursor);
};

} // namespace velmora
