#pragma once

#include "presentation/painting/player_framing.h"
#include "presentation/painting/viewer_frame.h"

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

// The framing of built-in plays around their posed positions, as fractions of the canvas.
struct StageFraming {
    double panX = 0.0;
    double panY = 0.0;
    double viewWidth = 1.08;
    double viewHeight = 1.3;

    // Positions with a non-finite coordinate are skipped; none left gives the empty framing.
    static StageFraming around(const std::vector<Position>& positions);
    // The saved viewport and the authored frame, ten entries.
    JsonMap toMetadata() const;
    friend bool operator==(const StageFraming&, const StageFraming&) = default;
};

// Sets a canvas up to show a play the way its community post was framed.
namespace CommunityViewTransform {
double rotation(const JsonMap& metadata);
// Transforms `canvas` so that the community frame (or, without one, the saved viewport) fills
// the target; returns the scale applied.
double apply(QPainter& canvas, const JsonMap& metadata, QSizeF canvasSize, QPointF targetCenter,
    QSizeF targetSize);
} // namespace CommunityViewTransform

} // namespace velmora
