#pragma once

#include "data/models/object_state.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

// The editing actions on an object's motion between keyframes, for the properties panel and the
// canvas. They act on the editor's frame store, object states, live links and undo history of
// `container`. UI thread only.

// Whether resetting the selection (and the balls linked to it) to the previous keyframe would
// change anything. False on the first keyframe and for an empty selection.
bool canResetObjectsToPreviousKeyframe(
    state::ProviderContainer& container, const std::vector<QString>& selectedIds);

// Puts the selected objects and the balls linked to them back where they stood in the previous
// keyframe, with their links, as one undo step. True when something was done. A failure part-way
// keeps what was applied (recorded as the step, keyframe written) and then reaches the caller.
bool resetObjectsToPreviousKeyframe(
    state::ProviderContainer& container, const std::vector<QString>& selectedIds);

// Removes the object's incoming path in the current keyframe, recorded first. False when it has
// none.
bool straightenTrajectory(state::ProviderContainer& container, const QString& objectId);

// Whether a drag on the selection edits the end point of an incoming path.
bool decideEndpointEditMode(bool captureEnabled, int currentFrameIndex,
    const std::vector<std::optional<ObjectState>>& selectedStates);

} // namespace velmora
