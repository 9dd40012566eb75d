#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <exception>
#include <memory>

namespace velmora {

class BoxOpener;

// What application initialisation leaves ready for the local library: the opener of its boxes
// (folder and cipher), shared by every storage repository.
struct AppReady {
    std::shared_ptr<const BoxOpener> boxOpener;

    friend bool operator==(const AppReady&, const AppReady&) = default;
};

// The hand-over from the start-up sequence to the holders that wait for it: completed or failed
// once. The start-up sequence (or a test) completes it after the engine and the device safe are
// ready. UI thread.
class AppStartupSignal {
public:
    // Throws StateError when already completed or failed.
    void complete(BoxOpener opener);
    void fail(std::exception_ptr error);
    bool isCompleted() const { return m_completer.isCompleted(); }

    Task<AppReady> completion() const { return m_completer.task(); }

private:
    Completer<AppReady> m_completer;
};

// The container's one start-up signal; kept for the life of the container.
extern const state::Provider<std::shared_ptr<AppStartupSignal>> appStartupSignalProvider;

// Completes when application initialisation has run, with what it prepared; fails with the
// error of a failed start-up. Computed once and kept for the life of the container.
extern const state::FutureProvider<AppReady> appInitializationProvider;

} // namespace velmora
