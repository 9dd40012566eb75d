#pragma once

#include "presentation/analytics/analytics_report.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

// Shows its child unchanged and reports an event once the child has been on screen for a frame:
// when first made, and again whenever it is given a different show key. Gone before that frame,
// it reports nothing. UI thread.
class TrackOnShow : public QWidget {
public:
    using Report = AnalyticsReport;

    // Takes `child` into its layout. `onShown` runs right after each report; `report` defaults
    // to core's `track`.
    TrackOnShow(AnalyticsEvent event, QWidget* child, QString showKey = {},
        std::function<void()> onShown = {}, Report report = {}, QWidget* parent = nullptr);
    ~TrackOnShow() override;

    // A rebuild with new content: reports anew when `showKey` differs from the last one.
    void update(AnalyticsEvent event, QString showKey);
    QWidget* child() const { return m_child; }

private:
    void scheduleReport();

    AnalyticsEvent m_event;
    QPointer<QWidget> m_child;
    QString m_showKey;
    std::function<void()> m_onShown;
    Report m_report;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
