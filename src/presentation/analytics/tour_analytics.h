#pragma once

#include "domain/analytics/analytics_events.h"
#include "presentation/analytics/analytics_report.h"

namespace velmora {

// Reports a guided tour's start, steps and end; the end once per run, a restart at step 0 opens
// a new run. `report` defaults to core's `track`. UI thread.
class TourAnalytics {
public:
    using Report = AnalyticsReport;

    explicit TourAnalytics(analytics::TourId tour, Report report = {});

    // "tour_started" first when index is 0, then "tour_step_view".
    void step(int64_t index);
    // "tour_ended", "finished" or "dismissed", unless this run already ended.
    void ended(bool finished, int64_t index);

private:
    analytics::TourId m_tour;
    Report m_report;
    bool m_ended = false;
};

} // namespace velmora
