#pragma once

#include "presentation/painting/viewer_frame.h"

#include "data/models/object_state.h"
#include "data/models/strategy.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

enum class LineAxis { x, y };

// A field line drawn by a lining: constant x (axis x) or constant y (axis y), canvas pixels.
struct FieldLine {
    LineAxis axis = LineAxis::x;
    double value = 0.0;
    friend bool operator==(const FieldLine&, const FieldLine&) = default;
    QString toString() const;
};

using FrameStates = std::vector<const ObjectStateMap*>;
using IncludeTest = std::function<bool(const QString& objectId)>;
using AxisTest = std::function<std::optional<LineAxis>(const QString& objectId)>;

// The points a play's objects occupy over its frames (positions and path knots) and the lines
// of its linings. Canvas pixels.
namespace PlayPoses {
std::vector<QPointF> of(const FrameStates& frames, const IncludeTest& include, QSizeF canvas);
std::optional<QRectF> bounds(const std::vector<QPointF>& points);
std::vector<FieldLine> lines(const AxisTest& axis, const FrameStates& frames, QSizeF canvas);
std::optional<LineAxis> lineAxisOf(const QString& typeName, const JsonMap& properties);
FrameStates statesOf(const Strategy& strategy);
} // namespace PlayPoses

// Whether a play's viewer frame shows everything that happens in it.
enum class FrameFit { automatic, holds, clips };

namespace FrameFits {
FrameFit ofStrategy(const Strategy& strategy);
FrameFit ofPlay(const ViewerFrame& frame, const AxisTest& axis, const FrameStates& frames,
    const IncludeTest& include, QSizeF canvas);
FrameFit of(const ViewerFrame& frame, const std::vector<QPointF>& points,
    const std::vector<FieldLine>& lines);
// The base canvas of a play: baseCanvasWidth by width x pixelsPerMeter.
QSizeF canvasOf(const FieldConfiguration& configuration);
} // namespace FrameFits

} // namespace velmora
