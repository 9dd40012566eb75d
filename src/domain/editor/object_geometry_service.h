#pragma once

#include "domain/editor/object_geometry.h"

#include "data/models/field_configuration.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

// Turns an object and its state in the shown frame into its geometry. Stateless apart from a
// process-wide cache of measured annotation texts (256 entries, oldest dropped first). Missing
// or ill-typed properties take their defaults; nothing throws. UI thread only.
class ObjectGeometryService {
public:
    static constexpr std::size_t textMetricsCapacity = 256;

    // `canvasSize`: the base canvas; `globalScale`: the play's object scale; `zoom`: the view's
    // scale (screen sizes become canvas sizes by dividing by it, when it is above 0).
    static ObjectGeometry calculateGeometry(QSizeF canvasSize,
        const FieldConfiguration& configuration, const StrategyObject& object,
        const ObjectState& state, double globalScale, double zoom,
        double activitySizeMultiplier = 1.0);

    // The anchor and visual radius calculateGeometry gives a player, ball or piece of
    // equipment, without its selection and handles (for what runs per object and frame); none
    // for the other kinds.
    struct BodyPlacement {
        QPointF anchor;
        double visualRadius = 0;
    };
    static std::optional<BodyPlacement> bodyPlacement(QSizeF canvasSize,
        const FieldConfiguration& configuration, const StrategyObject& object,
        const ObjectState& state, double globalScale, double activitySizeMultiplier = 1.0);

    // The air and ground factor of the state: 1 when neither applies.
    static double airGroundFactor(StrategyObjectType type, const ObjectState& state);
    // Annotation text laid out as it is painted: size 24 x scale, weight 600, spacing
    // 0.2 x scale, line height 1.15, wrapped at `maxWidth`.
    static QSizeF measureText(const QString& text, double maxWidth, double scale);
    static std::size_t textMetricsCacheSize();
    static bool textMetricsCached(const QString& text, double scale, double maxWidth);
    static void clearTextMetricsCache();
    // A rectangle grown so that it is at least 48 screen pixels wide and high.
    static QRectF inflateToMinimumTouchTarget(const QRectF& rect, double zoom);
    static bool isNearVertical(double rotation);
};

} // namespace velmora
