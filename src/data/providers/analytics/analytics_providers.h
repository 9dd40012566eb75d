#pragma once

#include "core/async/scheduler.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <memory>
#include <optional>

namespace velmora {

class AnalyticsService;

namespace analytics {
class AnalyticsService;
}

// The real analytics service over the container: the device safe's boxes, the secure store, the
// backend client and the request executor, the stored role and the authentication state. It
// becomes the sink of core's `track` for as long as it lives.
std::shared_ptr<velmora::AnalyticsService> makeAnalyticsService(state::Ref& ref);

// Feeds the analytics service with consent changes (once application initialisation has
// completed), authentication changes and the backend's online flag. Its value is whether
// initialisation has completed. The root view keeps it alive. UI thread.
class AnalyticsBridge : public state::Notifier<bool> {
public:
    static constexpr Scheduler::Milliseconds onlineFlushDelay { 3000 };

    ~AnalyticsBridge() override;
    bool build() override;

private:
    void onAuth(bool real, const std::optional<QString>& id);
    void onOnline(bool online);

    std::shared_ptr<analytics::AnalyticsService> m_service;
    bool m_lastOnline = false;
    bool m_lastReal = false;
    std::optional<QString> m_lastAccount;
    TimerHandle m_onlineTimer;
    TimerHandle m_eligibleTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Kept.
extern const state::NotifierProvider<AnalyticsBridge> analyticsBridgeProvider;

} // namespace velmora
