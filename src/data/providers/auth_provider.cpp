#include "data/providers/auth_provider.h"

#include "core/platform/secure_storage.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/network_providers.h"
#include "data/services/auth/session_manager.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/device_id_service.h"

namespace velmora {

Task<AuthState> Auth::build()
{
    const Task<AppReady> initialized = ref().watchFuture(appInitializationProvider);
    co_await initialized;
    // No session is stored on this device yet, so nobody is signed in.
    co_return AuthState::signedOut();
}

const state::AsyncNotifierProvider<Auth> authProvider { state::Lifetime::kept };

const state::Provider<std::shared_ptr<DeviceIdService>> deviceIdServiceProvider {
    state::Lifetime::kept,
    [](state::Ref&) { return std::make_shared<DeviceIdService>(SecureStorage::instance()); }
};

const state::FutureProvider<std::shared_ptr<SessionManager>> sessionManagerProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) -> Task<std::shared_ptr<SessionManager>> {
        Task<AuthState> authenticating = ref.watchFuture(authProvider);
        const AuthState auth = co_await authenticating;
        Task<QString> identifying = ref.read(deviceIdServiceProvider)->getDeviceId();
        const QString deviceId = co_await identifying;
        SupabaseClientService& service = SupabaseClientService::instance();
        auto manager = std::make_shared<SessionManager>(
            service.client(), service.realtime(), deviceId, ref.read(requestExecutorProvider));
        if (auth.status == AuthStatus::authenticated) {
            manager->startTokenRefresh();
            manager->startStatusRefresh();
            manager->subscribeToSessionChanges();
        }
        ref.onDispose([manager] {
            // Keeps the manager alive until its channel is gone.
            manager->dispose().then([manager](const Task<void>& done) { (void)done.error(); });
        });
        co_return manager;
    }
};

} // namespace velmora
