#include "presentation/analytics/track_on_show.h"

#include "core/async/scheduler.h"

#include <QVBoxLayout>

namespace velmora {

TrackOnShow::TrackOnShow(AnalyticsEvent event, QWidget* child, QString showKey,
    std::function<void()> onShown, Report report, QWidget* parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_child(child)
    , m_showKey(std::move(showKey))
    , m_onShown(std::move(onShown))
    , m_report(std::move(report))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    scheduleReport();
}

TrackOnShow::~TrackOnShow()
{
    *m_alive = false;
}

void TrackOnShow::update(AnalyticsEvent event, QString showKey)
{
    m_event = std::move(event);
    if (showKey == m_showKey)
        return;
    m_showKey = std::move(showKey);
    scheduleReport();
}

void TrackOnShow::scheduleReport()
{
    Scheduler::current().addPostFrameCallback([this, alive = m_alive] {
        if (!*alive)
            return;
        sendAnalytics(m_report, m_event);
        if (m_onShown)
            m_onShown();
    });
}

} // namespace velmora
