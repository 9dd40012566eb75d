#pragma once

#include "core/analytics/analytics_service.h"

#include <functional>

namespace velmora {

// Where a reporting piece sends its events: a callback of the owning screen, or core's `track`.
using AnalyticsReport = std::function<void(const AnalyticsEvent&)>;

// Sends `event` through `report` (core's `track` when empty); a failure is swallowed.
inline void sendAnalytics(const AnalyticsReport& report, const AnalyticsEvent& event)
{
    try {
        if (report)
            report(event);
        else
            track(event);
    } catch (...) {
    }
}

} // namespace velmora
