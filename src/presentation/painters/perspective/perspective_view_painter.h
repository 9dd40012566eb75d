#pragma once

#include "activities/core/perspective_3d.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"
#include "presentation/painters/perspective/perspective_camera.h"

#include <QPolygonF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPen;

namespace velmora {

class Activity;

// One object that survived projection in a frame.
struct PerspectiveProjectedObject {
    const StrategyObject* object = nullptr;
    ObjectState state;
    ProjectedPoint point;
};

// One entry of a frame's depth-sorted list: an object or a scene structure.
struct PerspectiveRenderItem {
    std::optional<PerspectiveProjectedObject> object;
    const Perspective3DStructure* structure = nullptr;
    int layer = 1; // 0 on the ground, 1 standing, 2 text over everything
    double depth = 0.0;

    // 2 for a structure, 1 for a player, 3 for a ball, 2 for every other kind.
    int subPriority() const;
};

// Draws a play from the eye of the viewpoint object: sky, ground, zones and markings, then the
// objects and the scene's structures depth-sorted, then the viewpoint player's dot and label.
// Immutable; made for one build of the perspective view and used on the UI thread only.
class PerspectiveViewPainter {
public:
    using FrameStateLookup = std::function<ObjectStateMap(const QString& id)>;

    PerspectiveViewPainter(PerspectiveCamera camera, std::vector<StrategyObject> objects,
        std::shared_ptr<const ObjectStateMap> animatedStates, FrameStateLookup frameStateLookup,
        std::shared_ptr<const Perspective3DScene> scene, std::shared_ptr<const Activity> activity);

    void paint(QPainter& canvas, QSizeF size) const;
    // True when a frame of this painter may look different from one of `previous`.
    bool shouldRepaint(const PerspectiveViewPainter& previous) const;

    const PerspectiveCamera& camera() const { return m_camera; }

    // The state shown for an object: the animation sample while playing, else the keyframe's.
    std::optional<ObjectState> objectState(const QString& id) const;
    // The sorted render items of a frame of that size.
    std::vector<PerspectiveRenderItem> renderItems(QSizeF size) const;
    // The information label of the viewpoint object: "  #12 Ann", "  # Ann", "  #".
    static QString hudLabel(const StrategyObject& viewpoint);
    // Screen y of the horizon.
    double pitchedHorizonY(QSizeF size) const;

    static int layerOf(StrategyObjectType type);
    // Andrew's monotone chain; fewer than three points come back as they are.
    static QPolygonF convexHull(const QPolygonF& points);
    static void sortRenderItems(std::vector<PerspectiveRenderItem>& items);
    // The dashes of a dashed marking line as metre intervals from its start, with the field's
    // length and width in metres.
    static std::vector<std::pair<double, double>> dashIntervals(
        const PerspectiveFieldLine& line, double metersX, double metersY);
    // The part of a ground polygon in front of the near plane.
    std::vector<Position> clipPolygonNearPlane(
        const std::vector<Position>& points, QSizeF size) const;

private:
    void paintSky(QPainter& canvas, QSizeF size) const;
    void paintGround(QPainter& canvas, QSizeF size) const;
    void paintGroundZones(QPainter& canvas, QSizeF size) const;
    void paintFieldLines(QPainter& canvas, QSizeF size) const;
    void paintObjectsAndStructures(QPainter& canvas, QSizeF size) const;
    void renderPlayerInfoHUD(QPainter& canvas) const;

    void renderProjectedLine(QPainter& canvas, QSizeF size, const Position& start,
        const Position& end, const QPen& pen, int segments = 40) const;
    void renderProjectedDashedLine(
        QPainter& canvas, QSizeF size, const PerspectiveFieldLine& line, const QPen& pen) const;
    void renderProjectedArc(QPainter& canvas, QSizeF size, const PerspectiveFieldArc& arc) const;
    void renderLineLabel(QPainter& canvas, QSizeF size, const Position& start, const Position& end,
        const QString& text) const;
    void renderProjectedPolygon(QPainter& canvas, QSizeF size, const std::vector<Position>& points,
        int64_t color, int samplesPerEdge = 8) const;

    void renderStructure(QPainter& canvas, QSizeF size, const Perspective3DStructure& s) const;
    void renderStructureEdge(QPainter& canvas, QSizeF size, const Perspective3DEdge& edge) const;
    void renderStructureEdgeAsStrip(
        QPainter& canvas, QSizeF size, const Perspective3DEdge& edge) const;
    void renderStructureFace(QPainter& canvas, QSizeF size, const Perspective3DFace& face) const;

    void renderObject(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const;
    void renderBall(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const;
    void renderPlayer(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const;
    double objectElevation(const StrategyObject& object, const ObjectState& state) const;

    PerspectiveCamera m_camera;
    std::vector<StrategyObject> m_objects;
    std::shared_ptr<const ObjectStateMap> m_animatedStates;
    FrameStateLookup m_frameStateLookup;
    std::shared_ptr<const Perspective3DScene> m_scene;
    std::shared_ptr<const Activity> m_activity;
};

} // namespace velmora
