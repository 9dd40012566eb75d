/*
 * Mirrors the backend client's online flag into the notifier's state: one read in build, then a
 * subscription for later changes.
 */
#include "data/providers/sync/is_online_provider.h"

#include "data/services/backend/supabase_client.h"

namespace velmora {

bool IsOnlineNotifier::build()
{
    // Dropped before the early return, so no earlier subscription survives a build without a
    // client.
    m_subscription.reset();
    ref().onDispose([this] { m_subscription.reset(); });
    if (!SupabaseClientService::isInitialized())
        return false;
    const SupabaseClientService& client = SupabaseClientService::instance();
    m_subscription = client.onlineStream().listen([this](const bool& online) {
        if (mounted())
            setState(online);
    });
    return client.isOnline();
}

const state::NotifierProvider<IsOnlineNotifier> isOnlineProvider { state::Lifetime::autoDispose };

} // namespace velmora
