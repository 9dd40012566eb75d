#include "presentation/analytics/tour_analytics.h"

namespace velmora {

TourAnalytics::TourAnalytics(analytics::TourId tour, Report report)
    : m_tour(tour)
    , m_report(std::move(report))
{
}

void TourAnalytics::step(int64_t index)
{
    if (index == 0) {
        m_ended = false;
        sendAnalytics(m_report, analytics::TourStarted(m_tour));
    }
    sendAnalytics(m_report, analytics::TourStepView(m_tour, index));
}

void TourAnalytics::ended(bool finished, int64_t index)
{
    if (m_ended)
        return;
    m_ended = true;
    sendAnalytics(m_report,
        analytics::TourEnded(m_tour,
            finished ? analytics::TourOutcome::finished : analytics::TourOutcome::dismissed,
            index));
}

} // namespace velmora
