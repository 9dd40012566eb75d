/*
 * Turns pushes and pops into screen reports through one path, report(), which drops unusable,
 * rejected and repeated names.
 */
#include "presentation/routing/analytics_route_observer.h"

#include "domain/analytics/analytics_events.h"

namespace velmora::routing {

AnalyticsRouteObserver::AnalyticsRouteObserver(ScreenFilter filter, Report report)
    : m_filter(std::move(filter))
    , m_report(std::move(report))
{
}

std::optional<QString> AnalyticsRouteObserver::screenNameOf(const QString& name, bool page)
{
    if (!page || name.isEmpty() || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('?')) || name.contains(QLatin1Char(':'))) {
        return std::nullopt;
    }
    return name;
}

void AnalyticsRouteObserver::didPush(const QString& name, const QString&, bool page)
{
    report(name, page);
}

void AnalyticsRouteObserver::didPop(const QString&, const QString& previous, bool)
{
    // What is uncovered is the page underneath.
    report(previous, true);
}

void AnalyticsRouteObserver::report(const QString& name, bool page)
{
    const std::optional<QString> screen = screenNameOf(name, page);
    // An empty filter accepts any name. A dropped name leaves m_last alone: after "home", a push
    // of "team/7" reports nothing, and neither does the pop back to "home".
    if (!screen || (m_filter && !m_filter(*screen)) || *screen == m_last)
        return;
    // Set before reporting, so a report that throws is not repeated for the same name.
    m_last = *screen;
    try {
        if (m_report)
            m_report(*screen);
        else
            track(analytics::ScreenView(*screen));
    } catch (...) {
        // A failed screen view never affects navigation.
    }
}

} // namespace velmora::routing
