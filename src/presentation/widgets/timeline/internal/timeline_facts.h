#pragma once

#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora::timeline_internal {

// Narrow views of the timeline holders for the strip and the header: each wakes its watchers
// only when its own value changes, so a playback step that moves the playhead rebuilds
// nothing that does not show it. All auto-disposed.

// Whether the branch tree view is shown.
extern const state::Provider<bool> branchViewShownProvider;
// The name of the branch being edited: its timeline entry's, else its store node's; none
// when neither names it.
extern const state::Provider<std::optional<QString>> activeBranchNameProvider;
// The play length of the branch being edited in milliseconds, paced by the linked video
// where the video sets the pace.
extern const state::Provider<int64_t> activePlayLengthProvider;

} // namespace velmora::timeline_internal
