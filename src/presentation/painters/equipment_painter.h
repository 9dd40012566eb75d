#pragma once

#include "domain/editor/object_geometry.h"

#include <QString>

#include <cstdint>

class QPainter;

// Cones, markers, triangle cones, cross marks and tackling bags. Fills in the object colour,
// outlines in black; `scale` is the play's object scale. The geometry gives the centre and the
// body radius; each painter has its own radius when the geometry has none.
namespace velmora::EquipmentPainter {

void renderMarker(QPainter& canvas, int64_t color, const ObjectGeometry& geometry,
    const QString& markerType, double scale);
void renderCone(QPainter& canvas, int64_t color, const ObjectGeometry& geometry, double scale);
void renderTriangleCone(QPainter& canvas, int64_t color, const ObjectGeometry& geometry,
    double scale, double viewRotation);
void renderCrossMark(QPainter& canvas, int64_t color, const ObjectGeometry& geometry, double scale,
    double viewRotation);
void renderTacklingBag(
    QPainter& canvas, int64_t color, const ObjectGeometry& geometry, double scale);

} // namespace velmora::EquipmentPainter
