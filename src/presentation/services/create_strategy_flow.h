#pragma once

#include "core/async/task.h"

class QWidget;

namespace velmora {

namespace state {
class ProviderContainer;
}
namespace routing {
class AppRouter;
}

// Starts a new play from scratch: asks for its name and sport (and half a field where the sport
// has one) with the preferred sport preselected, stores it in the current role's library,
// records "strategy_created" and opens it in the editor. Nothing happens once `context` is gone;
// a failure shows "Failed to create strategy: " and the error in a snack bar. UI thread.
Task<void> createStrategyFlow(
    QWidget* context, state::ProviderContainer& container, routing::AppRouter& router);

} // namespace velmora
