#include "data/providers/auth_provider.h"

#include "data/providers/init/app_initialization_provider.h"

namespace velmora {

Task<AuthState> Auth::build()
{
    const Task<AppReady> initialized = ref().watchFuture(appInitializationProvider);
    co_await initialized;
    // No session is stored on this device yet, so nobody is signed in.
    co_return AuthState::signedOut();
}

const state::AsyncNotifierProvider<Auth> authProvider { state::Lifetime::kept };

} // namespace velmora
