#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <chrono>
#include <memory>

namespace velmora {

class GroupBinaryEncoder;
class StrategyEncoderService;

namespace sync_provider {

// The creation functions of the codec holders; each returns a new, stateless service.
std::shared_ptr<const StrategyEncoderService> strategyEncoderService();
std::shared_ptr<const GroupBinaryEncoder> groupBinaryEncoder();

} // namespace sync_provider

// The shared codec services of the dependency container; kept for the container's life.
extern const state::Provider<std::shared_ptr<const StrategyEncoderService>>
    strategyEncoderServiceProvider;
extern const state::Provider<std::shared_ptr<const GroupBinaryEncoder>> groupBinaryEncoderProvider;

// The backend's online flag, and the sync after a reconnection: when the flag turns true while
// the user is signed in with unlocked keys, the active engine runs its unified sync 3 s later; a
// new return within the pause restarts it, so flapping gives one sync. The first online flag
// seen counts as a return. The root view keeps it alive by watching it. UI thread.
class ConnectivitySyncTrigger : public state::Notifier<bool> {
public:
    static constexpr std::chrono::milliseconds reconnectDelay { 3000 };

    bool build() override;

private:
    bool m_lastOnline = false;
    TimerHandle m_timer;
};
extern const state::NotifierProvider<ConnectivitySyncTrigger> connectivitySyncTriggerProvider;

} // namespace velmora
