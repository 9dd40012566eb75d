#pragma once

#include "data/models/position.h"
#include "data/models/strategy_object.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Turns the values a creation gesture collected into a new, complete object with its
// kind-specific properties. Stateless and static; never touches the live document. Positions and
// rectangles are field-normalised; the allowed bounds are the field renderer's valid position
// bounds. Each check that fails throws a ValidationException (warning, validation, recoverable)
// with a code, the field and a context map, except too many drawing points, a
// BusinessRuleException; nothing is created then. Length limits count UTF-16 code units of the
// text as given, before trimming.
class ObjectFactoryComponent {
public:
    static constexpr int maxAnnotationLength = 500;
    static constexpr int maxLabelLength = 100;
    static constexpr std::size_t maxDrawingPoints = 1000;

    // INVALID_JERSEY_NUMBER unless 1 to 3 ASCII letters, digits, '+' or '-'.
    static StrategyObject createPlayer(
        const QString& jerseyNumber, int64_t teamColor, const QString& teamId);
    // The activity's own ball when it registered a creator (its failures pass unchanged), else
    // the built-in rugby ball.
    static StrategyObject createBall(const std::optional<QString>& activityId, int64_t color);
    // EMPTY_ANNOTATION_TEXT, ANNOTATION_TEXT_TOO_LONG, INVALID_ANNOTATION_POSITION (bounds
    // included).
    static StrategyObject createAnnotation(
        const QString& text, const QRectF& allowedBounds, const Position& position, int64_t color);
    // LABEL_TEXT_TOO_LONG.
    static StrategyObject createLining(int64_t color, const QString& labelText);
    // INSUFFICIENT_VERTICES, LABEL_TEXT_TOO_LONG. The position is the vertices' plain mean.
    static StrategyObject createPolygon(int64_t fillColor, const QString& labelText,
        int64_t strokeColor, const std::vector<Position>& vertices);
    // INVALID_AREA_BOUNDS (touching the bounds is inside), LABEL_TEXT_TOO_LONG.
    static StrategyObject createAreaHighlight(const QRectF& rect, int64_t fillColor,
        const QString& labelText, int64_t strokeColor, const QRectF& allowedBounds);
    // INVALID_MEASURE_MODE ("segment" or "radius"), INVALID_MEASURE_ENDPOINT (not finite).
    static StrategyObject createMeasure(
        int64_t color, const QString& measureMode, double endDx, double endDy);
    // A freehand drawing or an arrow from a captured path: EMPTY_DRAWING_PATH,
    // TOO_MANY_DRAWING_POINTS (counted before thinning), INVALID_STROKE_WIDTH (1 to 10),
    // INVALID_DRAWING_TYPE, INVALID_DRAWING_POSITION (the first point outside the bounds, bounds
    // included), INVALID_DRAWING_NAME_LENGTH, in that order. The path is then thinned by type,
    // except the knots of an arrow whose path kind is "catmullRom".
    static StrategyObject createDrawing(const QRectF& allowedBounds, const QString& name,
        const std::vector<Position>& path, const QString& drawingType, int64_t color,
        double strokeWidth, const std::optional<QString>& pathKind = std::nullopt);

    static const std::vector<QString>& drawingTypes();
    // The thinning of createDrawing, exposed for the canvas's previews.
    static std::vector<Position> optimizeDrawingPath(
        const std::vector<Position>& path, const QString& drawingType);
    // The zero rectangle for no points.
    static QRectF calculateDrawingBounds(const std::vector<Position>& path);
};

} // namespace velmora
