#pragma once

#include "domain/editor/object_geometry.h"
#include "domain/editor/text_block.h"

#include "data/models/field_configuration.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"
#include "data/models/timeline_frame.h"

#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

// The paint priority of each object kind; lower is painted first.
namespace ObjectStacking {
int priorityOf(StrategyObjectType type);
int comparePaintOrder(const StrategyObject& a, const StrategyObject& b);
} // namespace ObjectStacking

using SizeMultiplier = std::function<double(StrategyObjectType)>;

// The optional inputs of StrategyRenderer::paintObjects.
struct StrategyPaintOptions {
    bool showPaths = false;
    const std::vector<TimelineFrame>* frames = nullptr;
    int currentFrameIndex = 0;
    bool isPlaying = false;
    const QSet<QString>* pathObjectIds = nullptr;
    const QSet<QString>* skipLastSegmentObjectIds = nullptr;
    const QSet<QString>* highlightObjectIds = nullptr;
    const std::vector<const StrategyObject*>* cachedRenderOrder = nullptr;
    const QHash<QString, ObjectGeometry>* geometryCache = nullptr;
    SizeMultiplier activitySizeMultiplier;
};

// The one painter of strategy objects: the paths layer, highlight rings, then every object in
// its fixed stacking order, in the coordinates of the field's base canvas (the caller has
// applied the view's pan, zoom and rotation). Stateless apart from the process-wide text cache;
// UI thread only. Objects from shares and the community may carry properties of the wrong kind:
// they read as their defaults, nothing throws.
class StrategyRenderer {
public:
    using Options = StrategyPaintOptions;

    // `objects` in document order.
    static void paintObjects(const QString& activityId, QPainter& canvas, QSizeF canvasSize,
        const FieldConfiguration& configuration, const ObjectStateMap& states,
        const std::vector<const StrategyObject*>& objects, double objectScale, double viewRotation,
        double zoom, const Options& options = {});

    // By priority (equal priorities keep their order); each run of one kind lists its grounded
    // objects, then the others, then the airborne ones. An object both grounded and airborne is
    // listed once, with the grounded ones.
    static std::vector<const StrategyObject*> calculateRenderOrder(
        const std::vector<const StrategyObject*>& objects, const ObjectStateMap& states);

    static void renderObject(const QString& activityId, const SizeMultiplier& sizeMultiplier,
        QPainter& canvas, QSizeF canvasSize, const FieldConfiguration& configuration,
        const StrategyObject& object, double objectScale, double viewRotation, double zoom,
        const ObjectStateMap& states, const ObjectGeometry* geometry);

    static TextBlockPtr getCachedTextPainter(int64_t ink, const QString& text, double fontSize,
        int fontWeight = 700, std::optional<double> letterSpacing = {},
        std::optional<double> lineHeight = {}, std::optional<double> maxWidth = {});

    // The kinds drawn about one point from their geometry (players, balls, equipment); the rest
    // paint from their own properties.
    static bool usesGeometry(StrategyObjectType type);

    static bool isInAir(const StrategyObject& object, const ObjectStateMap& states);
    static bool isOnGround(const StrategyObject& object, const ObjectStateMap& states);
};

} // namespace velmora
