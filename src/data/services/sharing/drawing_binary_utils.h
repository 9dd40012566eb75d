#pragma once

#include "data/models/json_fwd.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The drawing part of the strategy byte format: freehand drawings stored as fitted cubic
// Bézier segments when those are smaller than the raw points, their re-sampling on reading, and
// the drawing type codes. Free of state; safe on any thread.
struct DrawingBinaryUtils {
    // First control point x, y; second control point x, y; end point x, y (field-normalised).
    using Segment = std::array<double, 6>;

    // Cubic segments within 0.002 of every point of a drawing's point list (maps with "x" and
    // "y"), or nothing when raw points would be as small or the fit fails: fewer than 5
    // points, fewer than 2 distinct points in thousandths, or 12 * s + 4 >= 4 * n.
    static std::optional<std::vector<Segment>> tryBezierFit(const Json& points);
    // The points of consecutive segments from (startX, startY), 4 to 30 steps per segment by
    // its length; a joint is not repeated. A list of maps with "x" and "y".
    static Json sampleBezierSegments(
        double startX, double startY, const std::vector<Segment>& segments);
    // How many points sampleBezierSegments gives for these segments, without sampling them.
    static int64_t sampledPointCount(
        double startX, double startY, const std::vector<Segment>& segments);

    // "freehand" 0, "arrow" 1, "line" 2, "circle" 3, "rectangle" 4, "polygon" 5; any other 0.
    static int drawingTypeToByte(const QString& drawingType);
    // Codes outside 1 to 5 read as "freehand".
    static QString byteToDrawingType(int code);
};

} // namespace velmora
