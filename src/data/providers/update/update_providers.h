#pragma once

#include "core/state/provider.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

class AppUpdateService;
class UpdateDownloader;
class UpdateFeedClient;
class UpdateStateStore;
class UpdaterLauncher;
class VelopackLocator;

// The pieces of self-update, one each for the process (kept). The feed client is null when the
// build's feed address is unusable; the service then counts as unconfigured.
extern const state::Provider<std::shared_ptr<const VelopackLocator>> velopackLocatorProvider;
extern const state::Provider<std::shared_ptr<UpdateFeedClient>> updateFeedClientProvider;
extern const state::Provider<std::shared_ptr<UpdateDownloader>> updateDownloaderProvider;
extern const state::Provider<std::shared_ptr<UpdaterLauncher>> updaterLauncherProvider;
extern const state::Provider<std::shared_ptr<UpdateStateStore>> updateStateStoreProvider;
// Milliseconds since the Unix epoch; the wall clock unless a test replaces it.
using UpdateClock = std::shared_ptr<const std::function<int64_t()>>;
extern const state::Provider<UpdateClock> updateClockProvider;
extern const state::Provider<std::shared_ptr<AppUpdateService>> appUpdateServiceProvider;

// Asks the application window to close (its close hook runs as for a user's close); none until
// the window exists. Kept.
struct AppWindowCloser {
    std::shared_ptr<const std::function<void()>> close;
    friend bool operator==(const AppWindowCloser&, const AppWindowCloser&) = default;
};
extern const state::StateProvider<AppWindowCloser> appWindowCloserProvider;

} // namespace velmora
