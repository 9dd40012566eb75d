#pragma once

#include "activities/core/field_renderer_component.h"

#include "core/state/provider.h"

#include <memory>

namespace velmora {

// The editor's field drawing for the open play: its activity (rugby when absent or unknown) and
// field (the activity's default when absent or unreadable), with a coordinate system carrying
// the transform matrix current when it was computed. Follows the coordinate system, the
// transform manager and the play's activity id and field map, not every transform change nor
// every document edit (an edit of the objects keeps the same drawing). Null only when not even
// the rugby activity is registered. Auto-disposed.
extern const state::Provider<std::shared_ptr<const FieldRendererComponent>>
    editorFieldRendererProvider;

} // namespace velmora
