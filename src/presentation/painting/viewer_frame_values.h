#pragma once

#include "presentation/painting/frame_fit.h"
#include "presentation/painting/viewer_frame.h"

#include "core/state/provider.h"

#include <optional>

namespace velmora {

// The open play's authored viewer frame in canvas pixels of the active field, from its metadata;
// none unless all five viewer frame keys are present and valid. Recomputed when the document is
// replaced and when it is edited in place (the revision counter). Disposed when unwatched.
extern const state::Provider<std::optional<ViewerFrame>> authoredViewerFrameProvider;

// Whether the authored frame shows every visible object of every keyframe of every branch;
// automatic without an authored frame. Disposed when unwatched.
extern const state::Provider<FrameFit> viewerFrameFitProvider;

} // namespace velmora
