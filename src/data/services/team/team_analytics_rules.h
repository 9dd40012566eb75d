#pragma once

#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstdint>

namespace velmora {

class StrategyAnalytics;

// The figures of the team's analytics screens as they are shown. Pure; any thread.

// Completed views as a whole per cent of all views (halves away from zero); 0 without views.
int64_t completionPercent(const StrategyAnalytics& analytics);
// An average completion per cent rounded to a whole number, halves away from zero: "67%".
QString averageCompletionText(double percent);
int64_t weekTotal(const std::array<int64_t, 7>& dailyCounts);
// Fewer than half of the team's active players have seen it; never without active players.
bool hasLowReach(int64_t uniqueViewers, int64_t activePlayers);
// "Strategy " + the first 8 characters of the id.
QString strategyFallbackName(const QString& strategyId);
// An average watch time rounded to whole seconds (halves away from zero): "59s", "1m", "2m 5s".
QString watchTimeText(double seconds);
// How long ago `at` was by whole days: "today", "yesterday", "{n} days ago" ("{n}d ago" when
// `brief`), then the local day "d/M/yyyy" ("d/M" when `brief`). A time ahead of the clock counts
// as today.
QString relativeDayText(const DateTime& at, const DateTime& now, bool brief);

} // namespace velmora
