// Group "paint": the editor canvas painter's layers, the first-person view, the framing scrim,
// the viewer-frame outline and the editor chrome, each painted on a 1280 x 800 image of one
// fixture play.
#include "shot_groups.h"

#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/painting/frame_window.h"
#include "presentation/painters/perspective/perspective_view_painter.h"

#include "domain/editor/coordinate_system.h"
#include "domain/editor/object_state_manager.h"
#include "domain/editor/object_state_manager_provider.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_component.h"

#include "core/async/virtual_scheduler.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>
#include <map>

namespace velmora {

// From paint_chrome_scene.cpp, which alone sees the theme (its text style shares a name with
// the painters' own).
namespace shots {
void useLightTheme();
ViewerFrameOutlinePainter::Colors outlineColors();
QImage paintChromeScene(QSize size);
} // namespace shots

namespace paint_shots {

const QSize shotSize(1280, 800);

StrategyObject make(const QString& id, StrategyObjectType type, int64_t color, Json properties = {})
{
    if (!properties.is_object())
        properties = Json::object();
    return StrategyObject(StrategyObject::Fields {
        .id = id, .name = id, .type = type, .color = color, .properties = JsonMap(properties) });
}

// A rugby play: two lines of players, two balls, cones, an area, a polygon, a measure, a lining
// and a note, over two keyframes.
struct PaintScene {
    PaintScene()
    {
        activity = ActivityRegistry::instance().tryGet(u"rugby");
        configuration = activity->createDefaultFieldConfiguration();
        auto system = std::make_shared<const CoordinateSystemComponent>(configuration);
        renderer = std::make_shared<const FieldRendererComponent>(
            *fieldRendererComponentForPlay(u"rugby", configuration, system));
        canvas = QSizeF(configuration.baseCanvasWidth(),
            configuration.width() * configuration.pixelsPerMeter());
        zoom = 0.92
            * std::min(shotSize.width() / canvas.width(), shotSize.height() / canvas.height());
        for (int i = 0; i < 6; ++i) {
            add(make(QString("blue_%1").arg(i), StrategyObjectType::player, 0xFF1565C0,
                    { { "jerseyNumber", std::to_string(i + 1) }, { "numberColor", 0xFFFFFFFF } }),
                { 0.35, 0.2 + 0.12 * i }, 0.0, { 0.28, 0.25 + 0.1 * i });
            add(make(QString("red_%1").arg(i), StrategyObjectType::player, 0xFFC62828,
                    { { "jerseyNumber", std::to_string(i + 1) }, { "numberColor", 0xFFFFFFFF } }),
                { 0.6, 0.2 + 0.12 * i }, 3.14159, { 0.66, 0.2 + 0.12 * i });
        }
        add(make("ball", StrategyObjectType::ball, 0xFFFFFFFF, { { "ballType", "rugby" } }),
            { 0.37, 0.44 }, 0.0, { 0.3, 0.45 });
        add(make("loose", StrategyObjectType::ball, 0xFFFFFFFF, { { "ballType", "rugby" } }),
            { 0.52, 0.56 }, 0.0, { 0.52, 0.56 });
        for (int i = 0; i < 4; ++i)
            add(make(QString("cone_%1").arg(i), StrategyObjectType::cone, 0xFFFF9800),
                { 0.15 + 0.05 * i, 0.9 }, 0.0, { 0.15 + 0.05 * i, 0.9 });
        add(make("zone", StrategyObjectType::areaHighlight, 0xFF4CAF50,
                { { "bounds",
                      { { "left", 0.72 }, { "top", 0.1 }, { "width", 0.14 }, { "height", 0.22 } } },
                    { "fillColor", 0x404CAF50 }, { "strokeColor", 0xFF4CAF50 },
                    { "labelText", "Overlap" } }),
            { 0.79, 0.21 }, 0.0, { 0.79, 0.21 });
        add(make("shape", StrategyObjectType::polygonAnnotation, 0xFF9C27B0,
                { { "vertices",
                      Json::array({ { { "x", 0.75 }, { "y", 0.62 } },
                          { { "x", 0.88 }, { "y", 0.66 } }, { { "x", 0.82 }, { "y", 0.82 } } }) },
                    { "fillColor", 0x409C27B0 }, { "strokeColor", 0xFF9C27B0 } }),
            { 0.82, 0.7 }, 0.0, { 0.82, 0.7 });
        add(make("gap", StrategyObjectType::measure, 0xFFFFEB3B,
                { { "endDx", 0.12 }, { "endDy", 0.0 } }),
            { 0.2, 0.08 }, 0.0, { 0.2, 0.08 });
        add(make("line", StrategyObjectType::lining, 0xFFFFFFFF), { 0.45, 0.5 }, 0.0,
            { 0.45, 0.5 });
        add(make("note", StrategyObjectType::annotation, 0xFFFFFFFF,
                { { "annotationText", "Hit the gap" } }),
            { 0.42, 0.75 }, 0.0, { 0.42, 0.75 });
        frames = std::make_shared<std::vector<FrameData>>(std::vector<FrameData> {
            FrameData({ .id = "f0", .frameNumber = 0, .objectStates = before }),
            FrameData({ .id = "f1", .frameNumber = 1, .objectStates = now }) });
    }

    void add(const StrategyObject& o, Position at, double rotation, Position earlier)
    {
        objects.push_back(o);
        const ObjectState state = ObjectState::atPosition(at).copyWith({ .rotation = rotation });
        states->setObjectState(o.id(), state);
        now.set(o.id(), state);
        before.set(o.id(), ObjectState::atPosition(earlier).copyWith({ .rotation = rotation }));
    }

    FieldCanvasPainterInputs inputs(std::initializer_list<QString> selected = {}) const
    {
        FieldCanvasPainterInputs in;
        in.fieldRenderer = renderer;
        in.objectStateManager = states;
        in.objects = std::make_shared<const std::vector<StrategyObject>>(objects);
        auto ids = std::make_shared<OrderedSet<QString>>();
        for (const QString& id : selected)
            ids->insert(id);
        in.selectedObjectIds = ids;
        in.frames = frames;
        in.currentFrameIndex = 1;
        in.transformState.scale = zoom;
        in.viewSize = QSizeF(shotSize);
        return in;
    }

    QImage paint(
        const FieldCanvasPainterInputs& in, const std::function<void(QPainter&)>& over = {}) const
    {
        QImage image(shotSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x1E, 0x24, 0x2C));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        FieldCanvasPainter(in).paint(painter, QSizeF(shotSize));
        if (over)
            over(painter);
        return image;
    }

    std::shared_ptr<const Activity> activity;
    FieldConfiguration configuration;
    QSizeF canvas;
    double zoom = 1.0;
    std::shared_ptr<const FieldRendererComponent> renderer;
    std::shared_ptr<ObjectStateManagerComponent> states
        = std::make_shared<ObjectStateManagerComponent>();
    std::vector<StrategyObject> objects;
    ObjectStateMap now;
    ObjectStateMap before;
    std::shared_ptr<std::vector<FrameData>> frames;
};

int runPaintGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    static const ActivityRegistry& registry = registerAllActivities();
    (void)registry;
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    shots::useLightTheme();
    const PaintScene s;
    std::map<QString, std::function<QImage()>> scenes;
    scenes["paint-selection-single"] = [&] { return s.paint(s.inputs({ "blue_2" })); };
    scenes["paint-selection-group"] = [&] {
        auto in = s.inputs({ "blue_1", "blue_2", "blue_3", "note", "zone" });
        auto facings = std::make_shared<OrderedMap<QString, double>>();
        for (const QString id : { "blue_1", "blue_2", "blue_3" })
            facings->set(id, 0.0);
        in.turnStartFacings = facings;
        in.turnAngle = 0.6;
        return s.paint(in);
    };
    scenes["paint-box-select"] = [&] {
        auto in = s.inputs();
        in.isBoxSelecting = true;
        in.boxSelectStart = Position(0.55, 0.15);
        in.boxSelectEnd = Position(0.7, 0.5);
        return s.paint(in);
    };
    scenes["paint-create-previews"] = [&] {
        auto in = s.inputs();
        in.arrowPreviewPoints = std::make_shared<std::vector<Position>>(
            std::vector<Position> { { 0.2, 0.3 }, { 0.24, 0.36 }, { 0.26, 0.45 }, { 0.25, 0.55 } });
        in.arrowPreviewColor = 0xFFFFEB3B;
        in.arrowStrokeWidth = 4;
        in.isDrawingPolygon = true;
        in.polygonVertices = { { 0.08, 0.2 }, { 0.16, 0.18 }, { 0.15, 0.32 } };
        in.polygonCursor = Position(0.09, 0.3);
        in.polygonColor = 0xFF2196F3;
        in.isCreatingArea = true;
        in.areaStart = Position(0.72, 0.4);
        in.areaEnd = Position(0.9, 0.55);
        in.areaColor = 0xFFFF9800;
        in.isCreatingMeasure = true;
        in.measureStart = Position(0.45, 0.88);
        in.measureEnd = Position(0.62, 0.95);
        in.activeStroke = [] {
            auto stroke = std::make_shared<ActiveStroke>();
            stroke->settings.color = 0xFFFFFFFF;
            stroke->settings.strokeWidth = 4;
            for (int i = 0; i <= 20; ++i)
                stroke->rawPoints.push_back(
                    { Position(0.05 + 0.01 * i, 0.7 + 0.05 * std::sin(i / 3.0)) });
            return stroke;
        }();
        return s.paint(in);
    };
    scenes["paint-drag-preview"] = [&] {
        auto in = s.inputs({ "blue_4" });
        in.draggedObjectId = QStringLiteral("blue_4");
        in.dragPathObjectId = QStringLiteral("blue_4");
        in.dragPathSamples = { { 0.28, 0.65 }, { 0.3, 0.7 }, { 0.33, 0.72 }, { 0.35, 0.68 } };
        auto candidates = std::make_shared<OrderedMap<QString, OrderedSet<QString>>>();
        candidates->set("loose", OrderedSet<QString> { "red_3", "blue_3" });
        auto distances = std::make_shared<OrderedMap<QString, double>>();
        distances->set("red_3", 0.6);
        distances->set("blue_3", 2.2);
        in.proximityCandidates = candidates;
        in.proximityDistances = distances;
        in.showObjectPaths = true;
        return s.paint(in);
    };
    scenes["paint-playback-glow"] = [&] {
        auto in = s.inputs();
        in.playbackState = TimelinePlaybackState::playing;
        in.playbackHighlightIds = OrderedSet<QString> { "blue_0", "red_2", "ball", "line" };
        in.showObjectPaths = true;
        return s.paint(in);
    };
    scenes["paint-selection-areas"] = [&] {
        auto in = s.inputs();
        in.showSelectionAreas = true;
        in.showGrid = true;
        return s.paint(in);
    };
    scenes["paint-frame-scrim"] = [&] {
        return s.paint(s.inputs(), [&](QPainter& p) {
            WindowScrimPainter::forView(
                QSizeF(shotSize), {}, "Viewer frame", LinkViewerLayout::referenceAspect)
                .paint(p, QSizeF(shotSize));
        });
    };
    scenes["paint-viewer-outline-clips"] = [&] {
        auto in = s.inputs();
        return s.paint(in, [&](QPainter& p) {
            const ViewerFrame frame(QPointF(s.canvas.width() * 0.45, s.canvas.height() * 0.5),
                QSizeF(s.canvas.width() * 0.35, s.canvas.height() * 0.7), 0.15);
            ViewerFrameOutlinePainter::forFrame(
                frame, s.canvas, true, in.transformState, shots::outlineColors())
                .paint(p, QSizeF(shotSize));
        });
    };
    scenes["paint-error"] = [&] {
        auto in = s.inputs({ "blue_1" });
        in.objectStateManager = nullptr;
        return s.paint(in);
    };
    scenes["paint-perspective"] = [&] {
        PerspectiveCamera camera;
        const ObjectState eye = *s.states->getObjectState("blue_2");
        camera.eyePosition = eye.position();
        camera.yaw = eye.rotation();
        camera.fov = 1.5707963267948966;
        camera.viewpointPlayerId = "blue_2";
        camera.metersPerUnitX
            = s.configuration.baseCanvasWidth() / s.configuration.pixelsPerMeter();
        camera.metersPerUnitY = s.configuration.width();
        const auto states = s.states;
        PerspectiveViewPainter painter(
            camera, s.objects, nullptr,
            [states](const QString& id) {
                ObjectStateMap one;
                if (auto state = states->getObjectState(id))
                    one.set(id, *state);
                return one;
            },
            std::make_shared<const Perspective3DScene>(
                s.activity->createPerspective3DScene(s.configuration)),
            s.activity);
        QImage image(shotSize, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        painter.paint(p, QSizeF(shotSize));
        return image;
    };
    scenes["paint-chrome"] = [] { return shots::paintChromeScene(shotSize); };

    int failures = 0;
    for (const auto& [name, make] : scenes) {
        const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
        if (!make().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace paint_shots

VELMORA_SHOT_GROUP("paint", paint_shots::runPaintGroup);

} // namespace velmora
