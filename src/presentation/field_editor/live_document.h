#pragma once

#include "core/json.h"
#include "core/state/provider.h"

#include <memory>

namespace velmora {

// The open play as the editor's derived values read it: its JSON map, or null while no play is
// loaded. Every edit publishes a new object, so watchers wake on each one. The document session
// feeds it from the live document; until it is wired the editor screen (and tests) set it. Kept.
using LiveDocument = std::shared_ptr<const Json>;

inline const state::StateProvider<LiveDocument> editorLiveDocumentProvider { state::Lifetime::kept,
    LiveDocument() };

} // namespace velmora
