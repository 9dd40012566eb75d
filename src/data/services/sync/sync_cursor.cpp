/*
 * Moves the sync cursor forward after a pass without failures and sets the next query's bound
 * slightly before it, so consecutive reads overlap.
 */
#include "data/services/sync/sync_cursor.h"

namespace velmora {

std::optional<DateTime> SyncCursor::advance(const std::optional<DateTime>& cursor,
    int64_t failedItems, const std::vector<std::optional<DateTime>>& fetchedUpdateTimes)
{
    if (failedItems > 0)
        return cursor;
    std::optional<DateTime> held = cursor;
    // Missing times are skipped, and an older time never moves the cursor back.
    for (const auto& time : fetchedUpdateTimes)
        if (time && (!held || time->isAfter(*held)))
            held = time;
    return held;
}

std::optional<DateTime> SyncCursor::queryBound(const std::optional<DateTime>& cursor)
{
    if (!cursor)
        return std::nullopt;
    return cursor->addMicroseconds(-overlapMicroseconds);
}

} // namespace velmora
