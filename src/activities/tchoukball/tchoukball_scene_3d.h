#pragma once

#include "activities/core/perspective_3d.h"

namespace velmora {

// The first-person scene of the field of `configuration`; `defaults` (the activity's default
// field) gives the size when the play's length or width is unusable.
Perspective3DScene buildTchoukballScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults);

} // namespace velmora
