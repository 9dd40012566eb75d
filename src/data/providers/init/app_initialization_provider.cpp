#include "data/providers/init/app_initialization_provider.h"

#include "data/providers/local_plan_cache_providers.h"
#include "data/repositories/storage/box_opener.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

void AppStartupSignal::complete(BoxOpener opener)
{
    m_completer.complete(AppReady { std::make_shared<const BoxOpener>(std::move(opener)) });
}

void AppStartupSignal::fail(std::exception_ptr error)
{
    m_completer.completeError(std::move(error));
}

const state::Provider<std::shared_ptr<AppStartupSignal>> appStartupSignalProvider { Lifetime::kept,
    [](Ref&) { return std::make_shared<AppStartupSignal>(); } };

const state::FutureProvider<AppReady> appInitializationProvider { Lifetime::kept,
    [](Ref ref) -> Task<AppReady> {
        // The frame keeps only the task: holding the signal would keep its completer alive.
        const Task<AppReady> done = ref.read(appStartupSignalProvider)->completion();
        const AppReady ready = co_await done;
        // The plan caches open their boxes through this opener; one set already (a test's) stays.
        if (ready.boxOpener && !ref.read(boxOpenerProvider))
            ref.notifier(boxOpenerProvider)->setState(ready.boxOpener);
        co_return ready;
    } };

} // namespace velmora
