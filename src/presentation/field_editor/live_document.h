#pragma once

#include "core/json.h"

#include <memory>

namespace velmora {

namespace state {
class Ref;
}

// The open play as the editor's derived values read it: its JSON map, or null while no play is
// loaded.
using LiveDocument = std::shared_ptr<const Json>;

// The live document's map (`currentStrategyProvider`), watched: the caller rebuilds when the
// document is replaced or edited in place.
LiveDocument watchLiveDocument(const state::Ref& ref);

} // namespace velmora
