#pragma once

#include "activities/core/mowing_bands.h"
#include "data/models/position.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class FieldConfiguration;

// A sport's field described for the first-person view. Positions are field-normalised (x by the
// normalising length N, which is half the length in half-field mode, y by the width W); heights,
// thicknesses and dash lengths are metres; stroke widths are screen pixels that do not shrink
// with distance; angles are radians from +x towards +y; colours 0xAARRGGBB. Scenes are plain
// data, built anew for every build of the view and only read by its painter.

struct PerspectiveFieldLine {
    Position start;
    Position end;
    bool isDashed = false;
    double dashOffset = 0.0; // metres from start to the first dash; below 0 counts as 0
    double dashLength = 5.0;
    std::optional<double> gapLength {}; // none: equal to dashLength
    double strokeWidth = 2.0;
    int64_t color = 0xFFFFFFFF;
    std::optional<QString> label {}; // painted at the projected midpoint
};

struct PerspectiveFieldArc {
    Position center;
    double radiusX = 0.0; // metres / N
    double radiusY = 0.0; // metres / W
    double startAngle = 0.0;
    double sweepAngle = 0.0;
    bool isDashed = false;
    double strokeWidth = 2.0;
    int64_t color = 0xFFFFFFFF;
    int segments = 32;

    // The sweep of `circle`: a fixed ten-digit constant, a hair short of a full turn.
    static constexpr double circleSweep = 6.283185307;

    static PerspectiveFieldArc arc(Position center, int64_t color, double normalisingLength,
        double fieldWidth, double radius, double startAngle, double strokeWidth, double sweepAngle,
        bool isDashed = false, int segments = 32);
    static PerspectiveFieldArc circle(Position center, int64_t color, double normalisingLength,
        double fieldWidth, double radius, double strokeWidth, int segments = 32);

    // The segments + 1 points of the polyline (none for a segment count below 1).
    std::vector<Position> points() const;
    // The polylines to stroke: the whole arc, or for a dashed arc one step drawn, three left
    // out (points 0-1, 4-5, 8-9 ...).
    std::vector<std::vector<Position>> strokes() const;
};

struct PerspectiveGroundZone {
    std::vector<Position> points; // closes from the last point back to the first
    int64_t color = 0;
};

// A straight bar between two points at their heights; a vertical post has start == end.
struct Perspective3DEdge {
    Position start;
    Position end;
    double startHeight = 0.0;
    double endHeight = 0.0;
    double strokeWidth = 2.0; // used only without a thickness
    int64_t color = 0xFFFFFFFF;
    std::optional<double> thickness {}; // metres: drawn as a strip with perspective
};

// A flat quadrilateral in space; its outline runs corner 1, 2, 4, 3.
struct Perspective3DFace {
    Position upperStart; // corner 1
    Position upperEnd; // corner 2
    Position lowerStart; // corner 3
    Position lowerEnd; // corner 4
    double upperStartHeight = 0.0;
    double upperEndHeight = 0.0;
    double lowerStartHeight = 0.0;
    double lowerEndHeight = 0.0;
    int64_t color = 0;
};

// Painted back edges, faces, front edges in that order, placed among the objects by the depth
// of its anchor.
struct Perspective3DStructure {
    std::vector<Perspective3DEdge> backEdges;
    std::vector<Perspective3DFace> faces;
    std::vector<Perspective3DEdge> frontEdges;
    Position anchor;
};

enum class GroundPattern { grassStripes, solidColor, woodFloor };

template<> struct EnumInfo<GroundPattern> {
    static constexpr const char* typeName = "GroundPattern";
    static constexpr std::array<const char*, 3> names
        = { "grassStripes", "solidColor", "woodFloor" };
};

struct PerspectiveGroundStyle {
    GroundPattern pattern = GroundPattern::solidColor;
    int64_t color = 0xFF2E7D32;
    double stripeWidth = 5.0;
    double stripeStart = 0.0; // metres along the length
    double stripeEnd = 100.0;
    StripeDirection stripeDirection = StripeDirection::acrossLength;
    bool centeredStripes = false;
    double marginWidth = 0.0;

    // The mowing band count over the striped extent for this direction and the field width.
    int bandCount(double fieldWidth) const;
};

struct PerspectiveEnvironmentStyle {
    int64_t skyTopColor = 0xFF87CEEB;
    int64_t skyBottomColor = 0xFFE0E8F0;

    static PerspectiveEnvironmentStyle outdoor() { return { 0xFF87CEEB, 0xFFE0E8F0 }; }
    static PerspectiveEnvironmentStyle indoor() { return { 0xFF3A3A3A, 0xFF6A6A6A }; }
    static PerspectiveEnvironmentStyle stage() { return { 0xFF1A1A2E, 0xFF2D2D44 }; }
};

struct Perspective3DScene {
    std::vector<PerspectiveFieldLine> lines;
    std::vector<PerspectiveFieldArc> arcs;
    std::vector<Perspective3DStructure> structures;
    std::vector<PerspectiveGroundZone> groundZones;
    PerspectiveGroundStyle groundStyle;
    PerspectiveEnvironmentStyle environment;
};

// What a sport's 3D ball hook gets from the view's projector.
struct ProjectedBallPoint {
    QPointF screen;
    double depth = 0.5; // metres, never below the near plane
};

// Everything a sport needs to draw its own ball in the first-person view; made anew per ball.
struct Perspective3DBallContext {
    Position position;
    double rotation = 0.0;
    double elevation = 0.0; // metres of the ball's centre
    double opacity = 1.0; // distance opacity 0.3 .. 1
    double viewDirX = 1.0; // unit ground direction eye -> ball, metres
    double viewDirY = 0.0;
    double metersPerUnitX = 1.0;
    double metersPerUnitY = 1.0;
    std::function<ProjectedBallPoint(const Position&, double elevation)> project;
};

// Metres in, normalised positions out: the arithmetic every sport's scene builder shares.
// Reads the configuration's length and width; a length or width that is not a positive finite
// number (a link payload may carry 0) falls back to the given defaults so that nothing divides
// by zero. `halfField` makes one normalised unit of x span half the length.
class PerspectiveSceneMetrics {
public:
    PerspectiveSceneMetrics(const FieldConfiguration& configuration, double defaultLength,
        double defaultWidth, bool halfField = false);

    double length() const { return m_length; } // L, metres
    double width() const { return m_width; } // W, metres
    double normalisingLength() const { return m_n; } // N
    bool halfField() const { return m_halfField; }
    int64_t markingColor() const { return m_marking; }
    int64_t fieldColor() const { return m_field; }

    Position at(double x, double y) const { return { x / m_n, y / m_width }; }

    PerspectiveFieldLine line(double x1, double y1, double x2, double y2, double strokeWidth,
        std::optional<QString> label = std::nullopt) const;
    PerspectiveFieldLine dashedLine(double x1, double y1, double x2, double y2, double strokeWidth,
        double dashOffset, double dashLength, std::optional<double> gapLength,
        std::optional<QString> label = std::nullopt) const;
    PerspectiveFieldArc arc(double cx, double cy, double radius, double startAngle,
        double sweepAngle, double strokeWidth, bool isDashed = false, int segments = 32) const;
    PerspectiveFieldArc circle(
        double cx, double cy, double radius, double strokeWidth, int segments = 32) const;
    Perspective3DEdge edge(double x1, double y1, double x2, double y2, double h1, double h2,
        int64_t color, double strokeWidth, std::optional<double> thickness = std::nullopt) const;
    // A vertical post at (x, y) from h1 to h2.
    Perspective3DEdge post(double x, double y, double h1, double h2, int64_t color,
        double strokeWidth, std::optional<double> thickness = std::nullopt) const;
    Perspective3DFace face(double x1, double y1, double x2, double y2, double x3, double y3,
        double x4, double y4, double h1, double h2, double h3, double h4, int64_t color) const;
    // A face standing on the segment (x1, y1)-(x2, y2) from `bottom` up to `top`.
    Perspective3DFace wall(
        double x1, double y1, double x2, double y2, double top, double bottom, int64_t color) const;
    PerspectiveGroundZone zone(std::vector<QPointF> metres, int64_t color) const;

private:
    double m_length;
    double m_width;
    double m_n;
    bool m_halfField;
    int64_t m_marking;
    int64_t m_field;
};

// Lenient readers of the configuration's sport properties: a missing, null or wrongly typed
// value gives the fallback; any number counts as a double.
namespace SceneProperties {
double number(const FieldConfiguration& configuration, const char* key, double fallback);
bool flag(const FieldConfiguration& configuration, const char* key, bool fallback);
// Truncated to an integer, low 32 bits as ARGB.
int64_t color(const FieldConfiguration& configuration, const char* key, int64_t fallback);
} // namespace SceneProperties

// `color` with its alpha replaced by round(alpha x 255).
int64_t withAlpha(int64_t color, double alpha);

} // namespace velmora
