#pragma once

#include "activities/core/mowing_bands.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

class FieldConfiguration;

// A sport's field described for the perspective view: points are field-normalised (x along the
// length, y along the width, 0..1 on the playable field), heights and widths in metres, colours
// 0xAARRGGBB. The perspective view owns how these are drawn; the sports only describe.
struct Scene3DLine {
    QPointF from;
    QPointF to;
    double width = 0.1;
    int64_t color = 0xFFFFFFFF;
};

struct Scene3DArc {
    QPointF center;
    double radiusMeters = 1.0;
    double startAngle = 0.0; // radians, clockwise from +x
    double sweepAngle = 0.0;
    double width = 0.1;
    int64_t color = 0xFFFFFFFF;
};

// A standing structure: "post", "crossbar", "goal", "backboard", "net", "rebounder" ...
struct Scene3DStructure {
    QString kind;
    QPointF from;
    QPointF to; // equal to `from` for a single post
    double baseHeight = 0.0;
    double height = 0.0;
    double thickness = 0.1;
    int64_t color = 0xFFFFFFFF;
};

struct Scene3DGroundZone {
    std::vector<QPointF> polygon;
    int64_t color = 0;
};

struct Scene3DGroundStyle {
    int64_t baseColor = 0xFF2E7D32;
    std::optional<StripeDirection> stripes {};
    double stripeWidthMeters = 5.0;
    bool stripesSymmetric = false;
};

struct Perspective3DScene {
    std::vector<Scene3DLine> lines;
    std::vector<Scene3DArc> arcs;
    std::vector<Scene3DStructure> structures;
    std::vector<Scene3DGroundZone> groundZones;
    Scene3DGroundStyle groundStyle;
    QString environment
        = QStringLiteral("outdoor"); // "outdoor", "indoor", "arena", "stage", "pool"

    // The ground of the configuration (its field colour) and the outline of the playable field
    // in its marking colour: the common start of every sport's scene.
    static Perspective3DScene withFieldOutline(const FieldConfiguration& configuration,
        std::optional<StripeDirection> stripes, double stripeWidthMeters, QString environment);
};

// What the perspective view hands a sport that draws its own ball.
struct Perspective3DBallContext {
    QPointF position; // field-normalised
    double elevation = 0.0; // metres
    double pixelsPerMeter = 20.0; // projected scale at the ball
    int64_t ballColor = 0xFF8B4513;
    std::function<void()> drawStandardBall; // the view's own round ball
};

// The shared prolate-ball drawing of the perspective view: an ellipse of the given size in metres
// at the projected point, with optional lacing and seam rings.
void drawProlateBall3D(QPainter& canvas, QPointF point, const Perspective3DBallContext& context,
    double lengthMeters, double widthMeters, std::optional<int64_t> lacingColor, bool seamRings);

} // namespace velmora
