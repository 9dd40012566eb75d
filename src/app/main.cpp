/*
 * Tunes the allocator, fills in the start-up options and leaves the rest to runApplication(),
 * whose result is the exit code.
 */
#include "app/startup.h"
#include "core/platform/allocator_tuning.h"

#ifdef VELMORA_WEBENGINE
#include "presentation/widgets/video/web_view_module.h"
#endif

int main(int argc, char** argv)
{
    velmora::tuneAllocatorForSteadyFrames();
    velmora::app::StartupOptions options;
#ifdef VELMORA_WEBENGINE
    // Stored here, run later, before the application object is constructed.
    options.beforeApplication = velmora::prepareWebViewModule;
    options.videoBackend
        = [module = std::make_shared<velmora::WebViewModule>()] { return module->makeBackend(); };
#endif
    return velmora::app::runApplication(argc, argv, std::move(options));
}
