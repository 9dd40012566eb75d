#pragma once

#include "presentation/screens/editor/flows/editor_neighbours.h"

#include <memory>

namespace velmora {

namespace state {
class ProviderContainer;
}

// The editor's view of the current team (its id, owner, whether it takes writes, the user's own
// membership and the shared plays) over the team holders, which it keeps loaded while it lives.
// UI thread.
std::shared_ptr<EditorTeamAccess> makeEditorTeamAccess(state::ProviderContainer& container);
// The signed-in account's id and address for the editor.
std::shared_ptr<AccountInfo> makeEditorAccountInfo(state::ProviderContainer& container);

} // namespace velmora
