#pragma once

#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/strategy_object.h"
#include "data/models/timeline_frame.h"

#include <QPen>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

namespace velmora {

// The trail of one object through the keyframes up to the current one: the points of its
// dashed line and a dot per visited keyframe (field-normalised).
struct ShowPathsPlan {
    std::vector<Position> pathPoints;
    std::vector<Position> keyframeDots;
};

// Freehand strokes and arrows, and the object paths layer.
namespace DrawingPainter {

// `strokeWidth` is in canvas pixels and does not follow the object scale.
void renderDrawing(QPainter& canvas, QSizeF canvasSize, int64_t color, const QString& drawingType,
    const QString& pathKind, const std::vector<Position>& points, double strokeWidth);
// An open head of two strokes at the tip: length min(2 w + 12, 24), half-angle
// max(0.6 - 0.03 w, 0.3) rad.
void drawArrowHead(QPainter& canvas, QSizeF canvasSize, const Position& before, const QPen& pen,
    const Position& tip);
double arrowHeadLength(double strokeWidth);
double arrowHeadHalfAngle(double strokeWidth);

ShowPathsPlan computeShowPathsPlan(int currentIndex, const std::vector<TimelineFrame>& keyframes,
    bool isPlaying, const QString& objectId, const ObjectStateMap& liveStates, bool skipLast);
void renderSingleObjectPath(QPainter& canvas, QSizeF canvasSize, int currentIndex,
    const std::vector<TimelineFrame>& keyframes, bool isPlaying, int64_t color,
    const QString& objectId, const ObjectStateMap& liveStates, bool skipLast);
// Players and balls that are globally visible (and named in `pathObjectIds` when given).
void renderObjectPaths(QPainter& canvas, QSizeF canvasSize, int currentIndex,
    const std::vector<TimelineFrame>& keyframes, bool isPlaying, const ObjectStateMap& liveStates,
    const std::vector<const StrategyObject*>& objects, const QSet<QString>* pathObjectIds,
    const QSet<QString>* skipLastSegmentObjectIds);

} // namespace DrawingPainter

} // namespace velmora
