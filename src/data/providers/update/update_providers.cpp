/*
 * Builds the pieces of self-update and joins them into one AppUpdateService. Reading
 * appUpdateServiceProvider creates the pieces it watches first, then hands them over in a Parts
 * value; a replaced piece leads to a new service. The feed client and the downloader are closed
 * when their providers are disposed. The window closer stands apart from the service and starts
 * out empty.
 */
#include "data/providers/update/update_providers.h"

#include "core/app_version.h"
#include "core/date_time.h"
#include "data/services/update/app_update_service.h"
#include "data/services/update/update_downloader.h"
#include "data/services/update/update_feed_client.h"
#include "data/services/update/update_settings.h"
#include "data/services/update/update_state.h"
#include "data/services/update/velopack_layout.h"

#include <QCoreApplication>

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::Provider<std::shared_ptr<const VelopackLocator>> velopackLocatorProvider {
    Lifetime::kept, [](Ref&) { return std::make_shared<const VelopackLocator>(); }
};

const state::Provider<std::shared_ptr<UpdateFeedClient>> updateFeedClientProvider { Lifetime::kept,
    [](Ref& ref) -> std::shared_ptr<UpdateFeedClient> {
        // Covers the address, the trust data and the client's construction: a throw from one of
        // them becomes a null client, so the service can still be assembled.
        try {
            auto client = std::make_shared<UpdateFeedClient>(
                QUrl(UpdateSettings::feedUrl()), UpdateTrust::builtIn());
            // The callback holds its own shared pointer, so the client is still alive when close()
            // runs, even if every other holder has let go of it.
            ref.onDispose([client] { client->close(); });
            return client;
        } catch (...) {
            return nullptr;
        }
    } };

const state::Provider<std::shared_ptr<UpdateDownloader>> updateDownloaderProvider { Lifetime::kept,
    [](Ref& ref) {
        auto downloader = std::make_shared<UpdateDownloader>();
        ref.onDispose([downloader] { downloader->close(); });
        return downloader;
    } };

const state::Provider<std::shared_ptr<UpdaterLauncher>> updaterLauncherProvider { Lifetime::kept,
    [](Ref&) -> std::shared_ptr<UpdaterLauncher> {
        return std::make_shared<ProcessUpdaterLauncher>();
    } };

const state::Provider<std::shared_ptr<UpdateStateStore>> updateStateStoreProvider { Lifetime::kept,
    [](Ref&) { return std::make_shared<UpdateStateStore>(); } };

const state::Provider<UpdateClock> updateClockProvider { Lifetime::kept,
    [](Ref&) {
        return std::make_shared<const std::function<int64_t()>>(
            [] { return DateTime::now().millisecondsSinceEpoch(); });
    } };

const state::Provider<std::shared_ptr<AppUpdateService>> appUpdateServiceProvider { Lifetime::kept,
    [](Ref& ref) {
        AppUpdateService::Parts parts;
        parts.locator = ref.watch(velopackLocatorProvider);
        parts.feedClient = ref.watch(updateFeedClientProvider);
        parts.downloader = ref.watch(updateDownloaderProvider);
        parts.launcher = ref.watch(updaterLauncherProvider);
        parts.stateStore = ref.watch(updateStateStoreProvider);
        // Passed as a function, as is processId, so the value is fetched when the service asks for
        // it and not while the parts are gathered.
        parts.runningVersion = [] { return AppVersion::version(); };
        // Takes the function out of the shared pointer; a replaced clock reaches the service
        // through the rebuild that watch() causes.
        parts.nowMs = *ref.watch(updateClockProvider);
        parts.processId = [] { return QCoreApplication::applicationPid(); };
        return std::make_shared<AppUpdateService>(std::move(parts));
    } };

// Starts with a null `close`, so a reader must test it before calling. Two closers are equal only
// if they share the same function object, since shared pointers compare by address.
const state::StateProvider<AppWindowCloser> appWindowCloserProvider { Lifetime::kept,
    AppWindowCloser {} };

} // namespace velmora
