#pragma once

#include "presentation/painting/player_framing.h"
#include "presentation/painting/viewer_frame.h"

#include "domain/framing/stage_framing.h"

#include "data/models/json_map.h"
#include "data/models/position.h"
#include "data/models/strategy.h"

#include <QPointF>
#include <QSizeF>

#include <vector>

class QPainter;

namespace velmora {

// The frame a video export shows, and its camera for an output size.
namespace ExportFraming {
// The authored frame, else one derived from the content and the saved viewport.
ViewerFrame defaultFrame(const Strategy& strategy);
PlaybackViewBox contain(const ViewerFrame& frame, QSizeF output);
} // namespace ExportFraming

// Sets a canvas up to show a play the way its community post was framed.
namespace CommunityViewTransform {
double rotation(const JsonMap& metadata);
// Transforms `canvas` so that the community frame (or, without one, the saved viewport) fills
// the target; returns the scale applied.
double apply(QPainter& canvas, const JsonMap& metadata, QSizeF canvasSize, QPointF targetCenter,
    QSizeF targetSize);
} // namespace CommunityViewTransform

} // namespace velmora
