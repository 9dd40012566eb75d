#pragma once

#include "activities/core/perspective_3d.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"
#include "domain/editor/text_block.h"
#include "presentation/painters/perspective/perspective_camera.h"
#include "presentation/painters/perspective/perspective_text.h"

#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QPainter;
class QPen;

namespace velmora {

class Activity;

namespace perspective {
class OpaqueCover;
struct LaterCovers;
} // namespace perspective

// One object that survived projection in a frame.
struct PerspectiveProjectedObject {
    const StrategyObject* object = nullptr;
    ObjectState state;
    ProjectedPoint point;
};

// One polygon of a player's arms (half a torus around the body), on screen.
struct PerspectiveArmPolygon {
    QPolygonF points; // four for a quad of the tube, ten for an end cap
    double depth = 0.0; // mean camera depth of the points, metres
    double shade = 1.0; // 0.25 .. 1
    bool isFront = false; // faces the camera: painted over the body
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
    static constexpr int maxArmRings = 16;
    static constexpr int maxArmSides = 10;
    // The arm polygons of a player figure with base height e0 and height h (metres): a tube of
    // `rings` quads along its half circle and `around` quads about its axis, those facing away
    // from the viewer dropped, sorted farthest first.
    std::vector<PerspectiveArmPolygon> armGeometry(const PerspectiveProjectedObject& player,
        QSizeF size, double e0, double h, int rings = maxArmRings, int around = maxArmSides) const;
    // The ground path through field points, cut at the near plane: runs of screen points.
    std::vector<QPolygonF> groundPathRuns(const std::vector<Position>& points, QSizeF size) const;
    // The text of a measure's label: the trimmed caption, " · " and the length, or the length.
    static QString measureLabel(const QString& caption, double meters);
    // The parts of a lining's line, in samples along it, for a line `lengthMeters` long.
    static std::vector<std::vector<Position>> liningDashes(
        const Position& from, const Position& to, const QString& lineStyle, double lengthMeters);

private:
    // Sky, ground, zones and markings: kept as pixels between frames of the same camera. The
    // marks on the ground (the frame's first items) are kept with them while they stay the same;
    // true when they were painted so.
    bool paintField(
        QPainter& canvas, QSizeF size, std::span<const PerspectiveRenderItem> ground) const;
    void paintSky(QPainter& canvas, QSizeF size) const;
    void paintGround(QPainter& canvas, QSizeF size) const;
    void paintGroundZones(QPainter& canvas, QSizeF size) const;
    void paintFieldLines(QPainter& canvas, QSizeF size) const;
    // The frame's items from `first` on, far to near.
    void paintObjectsAndStructures(QPainter& canvas, QSizeF size,
        const std::vector<PerspectiveRenderItem>& items, std::size_t first) const;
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

    struct Figure;
    // `figure` is the object's own figure when it is a player and its parts are known already.
    void renderObject(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden, const Figure* figure = nullptr) const;
    void renderBall(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    void renderBillboardBall(
        QPainter& canvas, const PerspectiveProjectedObject& o, double radius, double opacity) const;
    void renderPlayer(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden, const Figure* figure) const;
    // A cone or triangle cone: a pyramid over `corners` base corners at the angles
    // startAngle + k / corners x 2 pi.
    void renderPyramid(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        int corners, double startAngle, double radius, double apexHeight,
        const perspective::LaterCovers& hidden) const;
    void renderMarker(QPainter& canvas, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    void renderTacklingBag(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    void renderAnnotation(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const;
    void renderDrawing(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    void drawArrowHead(QPainter& canvas, QSizeF size, const Position& base, const Position& tip,
        const QPen& pen, const perspective::LaterCovers& hidden) const;
    void drawGroundPath(QPainter& canvas, QSizeF size, const std::vector<Position>& points,
        const QPen& pen, const perspective::LaterCovers& hidden) const;
    void renderAreaHighlight(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    void renderPolygonAnnotation(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    // The shared painting of both shapes from their outline; `box` is the hatching's extent.
    void renderGroundShape(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const std::vector<Position>& outline, const QRectF& box, const Position& labelAt,
        const perspective::LaterCovers& hidden) const;
    // Hatching over `box`, cut to the closed ground outline unless it is empty.
    void drawDiagonalPattern(QPainter& canvas, QSizeF size, const QPen& pen, const QRectF& box,
        const std::vector<Position>& outline, double spacing, int direction,
        const perspective::LaterCovers& hidden) const;
    void renderMeasure(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    void renderLining(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    void renderCrossMark(QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o,
        const perspective::LaterCovers& hidden) const;
    // A laid-out text centred on a point over a rounded plate chosen against the ink.
    static void paintPlatedLabel(QPainter& canvas, const TextBlock& block, QPointF centre,
        int64_t ink, double opacity, bool rimmed = false);
    double objectElevation(const StrategyObject& object, const ObjectState& state) const;

    static constexpr int bodySegments = 24;
    // The body of a player figure as it is painted: heights in metres, the screen radius and
    // the rings of points around its base and top.
    struct PlayerBody {
        double e0 = 0;
        double height = 0;
        double e1 = 0;
        double radius = 0;
        std::array<Position, bodySegments> ring;
        std::array<ProjectedPoint, bodySegments> bottom;
        std::array<ProjectedPoint, bodySegments> top;
        QPointF base;
        QPointF head;
    };
    PlayerBody playerBody(const PerspectiveProjectedObject& o, QSizeF size) const;
    struct FigureLabel {
        TextBlockPtr block;
        PerspectiveTextStyle style;
        QPointF topLeft;
    };
    static std::optional<FigureLabel> numberLabel(
        const StrategyObject& object, const PlayerBody& body);
    static std::optional<FigureLabel> nameLabel(
        const StrategyObject& object, const PlayerBody& body);
    // A player's body and labels: worked out once a frame for the passes that ask for them
    // (what it hides, what covers it, its painting).
    struct Figure {
        PlayerBody body;
        std::optional<FigureLabel> number;
        std::optional<FigureLabel> name;
    };
    Figure figureOf(const PerspectiveProjectedObject& o, QSizeF size) const;

    // Hidden objects are not painted: the part of the screen that an opaque figure is sure to
    // paint over whatever lies under it, its body's outline below its cap.
    std::optional<perspective::OpaqueCover> opaqueCover(
        const PerspectiveProjectedObject& o, const PlayerBody& body) const;
    // That cover, if any, and the faces of an opaque figure's tackling shield, added to `out`.
    void addOpaqueCovers(const PerspectiveProjectedObject& o, QSizeF size,
        std::vector<perspective::OpaqueCover>& out, const Figure* figure = nullptr) const;
    // The arm polygons of a figure as armGeometry makes them, their points kept in place (a
    // figure has some eighty and a frame dozens of figures) and listed farthest first.
    struct ArmFacet {
        std::array<QPointF, maxArmSides> points;
        int count = 0;
        double depth = 0.0;
        double shade = 1.0;
        bool isFront = false;
    };
    struct ArmFacets {
        std::vector<ArmFacet> facets;
        std::vector<int> farthestFirst;
    };
    ArmFacets armFacets(const PerspectiveProjectedObject& player, QSizeF size, double e0, double h,
        int rings = maxArmRings, int around = maxArmSides) const;
    // One portion of a figure's arms; polygons wholly under `hidden` (the figure's own body,
    // painted next, or nearer figures) are left out.
    static void paintArmPortion(QPainter& canvas, const ArmFacets& arms, int64_t color, bool front,
        double opacity, const perspective::LaterCovers& hidden);
    // The screen rectangle holding all that a standing object of a known extent paints (players,
    // cones, bags, markers); none for other kinds or where a corner does not project.
    std::optional<QRectF> standingBounds(
        const PerspectiveProjectedObject& o, QSizeF size, const Figure* figure = nullptr) const;
    // The screen box of a box of that half width in metres around p between two heights.
    std::optional<QRectF> projectedBox(
        const Position& p, double halfMeters, double bottom, double top, QSizeF size) const;

    PerspectiveCamera m_camera;
    std::vector<StrategyObject> m_objects;
    std::shared_ptr<const ObjectStateMap> m_animatedStates;
    FrameStateLookup m_frameStateLookup;
    std::shared_ptr<const Perspective3DScene> m_scene;
    std::shared_ptr<const Activity> m_activity;
};

} // namespace velmora
