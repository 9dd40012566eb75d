/*
 * Defines the codec providers and starts a sync once the connection returns. The trigger compares
 * the watched online flag with the one from its last build and arms a one-shot timer; when that
 * fires, a coroutine awaits the active engine and runs its startup sync.
 */
#include "data/providers/sync/sync_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/services/sync/sync_engine_service.h"

#include "data/services/sharing/group_binary_encoder.h"
#include "data/services/sharing/strategy_encoder_service.h"

namespace velmora {

std::shared_ptr<const StrategyEncoderService> sync_provider::strategyEncoderService()
{
    return std::make_shared<const StrategyEncoderService>();
}

std::shared_ptr<const GroupBinaryEncoder> sync_provider::groupBinaryEncoder()
{
    return std::make_shared<const GroupBinaryEncoder>();
}

const state::Provider<std::shared_ptr<const StrategyEncoderService>>
    strategyEncoderServiceProvider { state::Lifetime::kept,
        [](state::Ref&) { return sync_provider::strategyEncoderService(); } };

const state::Provider<std::shared_ptr<const GroupBinaryEncoder>> groupBinaryEncoderProvider {
    state::Lifetime::kept, [](state::Ref&) { return sync_provider::groupBinaryEncoder(); }
};

namespace {

// Failures are the engine's to report on its status stream.
Task<void> reconnectSync(Task<std::shared_ptr<SyncEngineService>> lookup)
{
    // Covers the engine lookup as well as the sync; a null engine means there is nothing to run.
    try {
        const std::shared_ptr<SyncEngineService> engine = co_await lookup;
        if (engine) {
            Task<SyncPhaseResults> syncing = engine->performUnifiedStartupSync();
            co_await syncing;
        }
    } catch (...) {
    }
}

} // namespace

bool ConnectivitySyncTrigger::build()
{
    const bool online = ref().watch(onlineStatusProvider);
    // An authenticated user with unlocked keys.
    const bool ready = ref().watch(canSyncProvider);
    // Needs the change from offline to online: keys unlocked while already online rebuild the
    // trigger but arm nothing.
    if (online && !m_lastOnline && ready) {
        m_timer.cancel();
        // The engine is looked up when the timer fires, so it is the one active then, not the one
        // at reconnection.
        m_timer = Scheduler::current().singleShot(reconnectDelay, [this] {
            m_timer = {};
            Task<void> syncing = reconnectSync(ref().readFuture(activeSyncEngineProvider));
        });
    }
    m_lastOnline = online;
    // The timer's callback uses `this`, so it must not outlive the trigger.
    ref().onDispose([this] { m_timer.cancel(); });
    return online;
}

const state::NotifierProvider<ConnectivitySyncTrigger> connectivitySyncTriggerProvider {
    state::Lifetime::kept
};

} // namespace velmora
