#pragma once

#include "data/models/field_configuration.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>

class QPainter;
class QPen;

// Linings (a line right across the field) and measures (a segment or radius labelled with its
// length in metres). `scale` is the play's object scale.
namespace velmora::MeasurePainter {

// What linings and measures read for their line: "lineStyle" (solid), "lineWidth" (2) and
// "labelText".
struct LineProps {
    QString lineStyle;
    double lineWidth;
    QString label;
};
LineProps lineProps(const StrategyObject& object);

void renderLining(QPainter& canvas, QSizeF canvasSize, const StrategyObject& object,
    const ObjectState& state, double scale, double viewRotation);
void renderMeasure(QPainter& canvas, QSizeF canvasSize, const FieldConfiguration& configuration,
    const StrategyObject& object, const ObjectState& state, double scale, double viewRotation);
// Also the editor's preview of a measure being drawn and its selection outline.
void paintMeasureShape(QPainter& canvas, int64_t ink, QPointF end, const QString& label,
    const QString& lineStyle, const QString& measureMode, double scale, double lineWidth,
    double lengthMeters, double viewRotation, QPointF start);
// The length text, after the trimmed label and " · " when there is one.
QString measureLabelString(const QString& label, double lengthMeters);
// "dashed" 12/8, "dotted" 3/6 (times the scale), else solid.
void drawMeasureLine(QPainter& canvas, QPointF from, QPointF to, const QPen& pen,
    const QString& lineStyle, double scale);

} // namespace velmora::MeasurePainter
