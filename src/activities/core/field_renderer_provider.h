#pragma once

#include "activities/core/field_renderer_component.h"

#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// What the editor tells the field painter about the current play: its activity id, its field
// configuration (none: the activity's default) and the editor's coordinate system.
struct FieldRendererInput {
    QString activityId;
    std::optional<FieldConfiguration> fieldConfiguration;
    std::shared_ptr<const CoordinateSystemComponent> coordinateSystem;

    friend bool operator==(const FieldRendererInput&, const FieldRendererInput&) = default;
};

// Set by the editor whenever the current play, its field or the coordinate system changes.
extern const state::StateProvider<FieldRendererInput> fieldRendererInputProvider;

using FieldRendererProvider = state::Provider<std::shared_ptr<const FieldRendererComponent>>;

// The painter component for the current play, rebuilt (a new component, so a new painted layer)
// whenever the input changes: the play's activity, the rugby activity when the id is unknown.
// Null only when not even rugby is registered; reading it throws StateError when no activity
// lookup is installed.
extern const FieldRendererProvider fieldRendererProvider;

} // namespace velmora
