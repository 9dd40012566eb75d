/*
 * Draws one frame of a perspective view by projecting ground positions through a camera onto a
 * QPainter. Painting first gathers the visible objects and structures into one list ordered by
 * layer and then from far to near, lays down the sky, ground, zones and lines, paints the list
 * over them and ends with the label of the viewpoint player. The flat marks at the head of the
 * list also go to the field step, which reports whether it has drawn them, so that the object pass
 * can start after them. Painting leaves the painter object unchanged; the field pixels kept
 * between frames live in a thread-local layer. Lines, arcs, edges and faces are sampled into
 * points that are projected one by one, and points without a projection are left out.
 */
#include "presentation/painters/perspective/perspective_view_painter.h"

#include "activities/core/activity.h"
#include "presentation/painters/perspective/internal/perspective_coverage.h"
#include "presentation/painters/perspective/internal/perspective_ground.h"
#include "presentation/painters/perspective/internal/perspective_paint.h"
#include "presentation/painters/perspective/perspective_text.h"

#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace velmora {

using namespace perspective;

namespace {

// Runs of projected points, stroked in the canvas's pen at the time the runs start: a point
// that does not project ends the current run.
class RunPath {
public:
    // The pen is copied here, so callers set it on the canvas before they construct the run; a
    // later setPen does not reach this object.
    explicit RunPath(QPainter& canvas)
        : m_canvas(canvas)
        , m_pen(canvas.pen())
    {
    }
    // Strokes the last run when the object leaves its scope, so callers need no closing flush, but
    // the canvas has to outlive the object.
    ~RunPath() { flush(); }

    void add(const std::optional<ProjectedPoint>& point)
    {
        if (!point) {
            flush();
            return;
        }
        if (m_started)
            m_path.lineTo(point->screen);
        else
            m_path.moveTo(point->screen);
        m_started = true;
    }

    // Also called from outside to cut a line on purpose, as the dashed arcs do. Without a started
    // run it strokes nothing, so several calls in a row do no harm.
    void flush()
    {
        if (m_started)
            strokePathDirectly(m_canvas, m_path, m_pen, {});
        m_path.clear();
        m_started = false;
    }

private:
    QPainter& m_canvas;
    QPen m_pen;
    QPainterPath m_path;
    bool m_started = false;
};

bool sameDouble(double a, double b)
{
    return a == b; // a NaN never equals, so it counts as a difference
}

} // namespace

// Breaks ties between items of equal layer and depth, the lower value being painted first. A ball
// (3) carried at exactly its player's depth (1) therefore lands on top of the player, with
// structures and other objects (2) in between.
int PerspectiveRenderItem::subPriority() const
{
    if (structure != nullptr || !object)
        return 2;
    switch (object->object->type()) {
    case StrategyObjectType::player:
        return 1;
    case StrategyObjectType::ball:
        return 3;
    default:
        return 2;
    }
}

// A null scene is replaced by an empty one, so m_scene is dereferenced without checks everywhere
// below. The animated states, the frame lookup and the activity may stay empty and are tested
// where they are used.
PerspectiveViewPainter::PerspectiveViewPainter(PerspectiveCamera camera,
    std::vector<StrategyObject> objects, std::shared_ptr<const ObjectStateMap> animatedStates,
    FrameStateLookup frameStateLookup, std::shared_ptr<const Perspective3DScene> scene,
    std::shared_ptr<const Activity> activity)
    : m_camera(std::move(camera))
    , m_objects(std::move(objects))
    , m_animatedStates(std::move(animatedStates))
    , m_frameStateLookup(std::move(frameStateLookup))
    , m_scene(scene ? std::move(scene) : std::make_shared<const Perspective3DScene>())
    , m_activity(std::move(activity))
{
}

void PerspectiveViewPainter::paint(QPainter& canvas, QSizeF size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    const std::vector<PerspectiveRenderItem> items = renderItems(size);
    // The marks on the ground sort first, before everything that stands on it.
    const auto groundEnd = std::find_if(items.begin(), items.end(),
        [](const PerspectiveRenderItem& item) { return item.layer != 0 || !item.object; });
    // A view into items, not a copy: the list must stay unchanged until the object pass is done.
    const std::span<const PerspectiveRenderItem> ground(items.begin(), groundEnd);
    const bool groundKept = paintField(canvas, size, ground);
    // With 5 marks among 12 items, the pass starts at index 5 if the field step has drawn the
    // marks already, and at 0 otherwise; starting at 0 after kept marks would blend translucent
    // ones twice.
    paintObjectsAndStructures(canvas, size, items, groundKept ? ground.size() : 0);
    renderPlayerInfoHUD(canvas);
    canvas.restore();
}

// Runs the cheap tests first and leaves the JSON dumps for last. The animated states and the scene
// are compared by pointer, so a new map with equal contents still repaints.
bool PerspectiveViewPainter::shouldRepaint(const PerspectiveViewPainter& previous) const
{
    if (m_animatedStates != previous.m_animatedStates)
        return true;
    const PerspectiveCamera& a = m_camera;
    const PerspectiveCamera& b = previous.m_camera;
    if (!sameDouble(a.eyePosition.x(), b.eyePosition.x())
        || !sameDouble(a.eyePosition.y(), b.eyePosition.y()) || !sameDouble(a.yaw, b.yaw)
        || !sameDouble(a.lookOffsetYaw, b.lookOffsetYaw)
        || !sameDouble(a.lookOffsetPitch, b.lookOffsetPitch) || !sameDouble(a.fov, b.fov))
        return true;
    if (m_objects.size() != previous.m_objects.size() || m_scene != previous.m_scene)
        return true;
    // The sizes were found equal above, so one index serves both lists. Objects are compared place
    // by place, which makes a changed order count as a change.
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const StrategyObject& x = m_objects[i];
        const StrategyObject& y = previous.m_objects[i];
        if (x.id() != y.id() || x.color() != y.color()
            || x.isGloballyVisible() != y.isGloballyVisible())
            return true;
        // Written out in the map's own order, so a reordered map repaints too.
        if (x.properties().json().dump() != y.properties().json().dump())
            return true;
    }
    return false;
}

// An animated state wins; an id missing from that map falls through to the frame lookup. With
// neither source there is no state, and renderItems drops the object from the frame.
std::optional<ObjectState> PerspectiveViewPainter::objectState(const QString& id) const
{
    if (m_animatedStates) {
        if (const ObjectState* state = m_animatedStates->find(id))
            return *state;
    }
    if (!m_frameStateLookup)
        return std::nullopt;
    return m_frameStateLookup(id).value(id);
}

// Layer 0 holds the flat marks that paintField may keep as pixels, layer 1 what is sorted by depth
// among the structures, and layer 2 the annotations painted over everything else. A type not named
// here lands in layer 1.
int PerspectiveViewPainter::layerOf(StrategyObjectType type)
{
    switch (type) {
    case StrategyObjectType::drawing:
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
    case StrategyObjectType::crossMark:
    case StrategyObjectType::lining:
    case StrategyObjectType::measure:
        return 0;
    case StrategyObjectType::annotation:
        return 2;
    default:
        return 1;
    }
}

// Orders for painting back to front: at equal layer, an item at depth 30 comes before one at depth
// 12 and is painted over by it. The sort is stable, so full ties keep the order of the object list
// and do not swap from frame to frame.
void PerspectiveViewPainter::sortRenderItems(std::vector<PerspectiveRenderItem>& items)
{
    std::stable_sort(items.begin(), items.end(),
        [](const PerspectiveRenderItem& a, const PerspectiveRenderItem& b) {
            if (a.layer != b.layer)
                return a.layer < b.layer;
            if (a.depth != b.depth)
                return a.depth > b.depth;
            return a.subPriority() < b.subPriority();
        });
}

// Height above the ground at which an object is projected. For a ball with an activity, onGround
// blends from the carry height to the ground height, and the flight height is added on top. With
// carry 1.0, ground 0.1, onGround 0.5, inAir 0.5 and flight height 4, that is 1.0 - 0.45 + 2 =
// 2.55. Anything else, including a ball without an activity, rises by 1.5 times inAir.
double PerspectiveViewPainter::objectElevation(
    const StrategyObject& object, const ObjectState& state) const
{
    const double inAir = PerspectiveCamera::inAirOf(state.customProperties());
    if (object.type() != StrategyObjectType::ball || !m_activity)
        return 1.5 * inAir;
    const double onGround = PerspectiveCamera::onGroundOf(state.customProperties());
    const double carry = m_activity->ballCarryElevation();
    return carry + (m_activity->ballGroundElevation() - carry) * onGround
        + inAir * m_activity->ballInAirElevation();
}

// Builds the sorted list for one frame. The items point into m_objects and the scene's structures,
// so they must not outlive this painter.
std::vector<PerspectiveRenderItem> PerspectiveViewPainter::renderItems(QSizeF size) const
{
    const double t = m_camera.yaw + m_camera.lookOffsetYaw;
    const double cosT = std::cos(t);
    const double sinT = std::sin(t);
    std::vector<PerspectiveRenderItem> items;
    items.reserve(m_objects.size() + m_scene->structures.size());
    for (const StrategyObject& object : m_objects) {
        // The viewpoint player is left out of the view itself; renderPlayerInfoHUD shows who it
        // is.
        if (!object.isGloballyVisible() || object.id() == m_camera.viewpointPlayerId)
            continue;
        std::optional<ObjectState> state = objectState(object.id());
        if (!state || !state->isVisible())
            continue;
        const double elevation = objectElevation(object, *state);
        std::optional<ProjectedPoint> point
            = m_camera.projectToScreen(state->position(), size, elevation);
        // An object out of view loses its point and gets a clamped one only in the cases below.
        // Types not listed, such as the ball or a cone, are dropped for the frame.
        if (!point || !point->isVisible) {
            point.reset();
            switch (object.type()) {
            case StrategyObjectType::player: {
                // Distance in metres along the viewing direction: the offset from the eye, scaled
                // per axis, projected onto the heading. At heading 0, a player 10 m further along
                // x and 3 m to the side is 10 ahead. Players between 0.5 and 80 are kept with a
                // clamped point, taken 0.9 above their elevation.
                const double ahead = (state->position().x() - m_camera.eyePosition.x())
                        * m_camera.metersPerUnitX * cosT
                    + (state->position().y() - m_camera.eyePosition.y()) * m_camera.metersPerUnitY
                        * sinT;
                if (ahead > 0.5 && ahead < 80)
                    point
                        = m_camera.projectToScreenClamped(state->position(), size, elevation + 0.9);
                break;
            }
            // The position of such a mark can be out of view while other parts of it still show,
            // so the mark stays in the list with a clamped point at ground height.
            case StrategyObjectType::drawing:
            case StrategyObjectType::annotation:
            case StrategyObjectType::areaHighlight:
            case StrategyObjectType::polygonAnnotation:
            case StrategyObjectType::lining:
            case StrategyObjectType::measure:
                point = m_camera.projectToScreenClamped(state->position(), size, 0.0);
                break;
            default:
                break;
            }
        }
        if (!point)
            continue;
        PerspectiveRenderItem item;
        item.layer = layerOf(object.type());
        // Has to be read before the state is moved into the item below.
        item.depth = m_camera.getPitchedForwardDepth(state->position(), size);
        item.object = PerspectiveProjectedObject { &object, std::move(*state), *point };
        items.push_back(std::move(item));
    }
    // Structures enter the list without a visibility test; their edges and faces drop the points
    // that do not project. The anchor alone decides where a structure falls among the objects of
    // layer 1.
    for (const Perspective3DStructure& structure : m_scene->structures) {
        PerspectiveRenderItem item;
        item.structure = &structure;
        item.layer = 1;
        item.depth = m_camera.getPitchedForwardDepth(structure.anchor, size);
        items.push_back(std::move(item));
    }
    sortRenderItems(items);
    return items;
}

// Works in two passes: backwards to find what is hidden and gather the covers, then forwards to
// paint. Items before `first` are already on the canvas and take part in neither pass.
void PerspectiveViewPainter::paintObjectsAndStructures(QPainter& canvas, QSizeF size,
    const std::vector<PerspectiveRenderItem>& items, std::size_t first) const
{
    // From the last painted back: an object wholly under an opaque figure painted after it is
    // left out, as nothing of it would show.
    // Each fill of what is painted left out the same way where it lies wholly under one of the
    // figures after it: the covers are gathered nearest first, and an item sees those gathered
    // before it was reached.
    std::vector<bool> hidden(items.size(), false);
    // For each item, how many covers had been gathered when it was reached, that is, those of
    // items painted after it. If item 2 adds two covers and item 1 adds one, the counts for items
    // 0, 1 and 2 are 3, 2 and 0, so item 1 is tested against the first two.
    std::vector<std::size_t> coversAfter(items.size(), 0);
    std::vector<OpaqueCover> covers;
    // A player's body and labels serve this pass, its covers and its painting alike.
    std::vector<std::optional<Figure>> figures(items.size());
    // Computes a player's figure on first use and returns null for other types. It dereferences
    // the item's object, so it must not be called for a structure. The returned pointer stays
    // valid because figures is never resized.
    const auto figureAt = [&](std::size_t i) -> const Figure* {
        const PerspectiveProjectedObject& o = *items[i].object;
        if (o.object->type() != StrategyObjectType::player)
            return nullptr;
        if (!figures[i])
            figures[i] = figureOf(o, size);
        return &*figures[i];
    };
    // The test comes before the decrement, so the unsigned index runs from the last item down to
    // `first` without wrapping, even when `first` is 0.
    for (std::size_t i = items.size(); i-- > first;) {
        const PerspectiveRenderItem& item = items[i];
        // Noted before the item adds its own covers, otherwise it could hide itself.
        coversAfter[i] = covers.size();
        if (!item.object)
            continue;
        if (!covers.empty()) {
            if (const auto bounds = standingBounds(*item.object, size, figureAt(i))) {
                // One single cover has to contain the whole bounds: two figures that each hide
                // half of an object do not hide it. Without bounds, an item stays visible.
                hidden[i] = std::any_of(covers.begin(), covers.end(),
                    [&](const OpaqueCover& cover) { return cover.covers(*bounds); });
            }
        }
        // A hidden item is not painted, so it must not count as a cover for what lies behind it.
        if (!hidden[i])
            addOpaqueCovers(*item.object, size, covers, figureAt(i));
    }
    for (std::size_t i = first; i < items.size(); ++i) {
        if (hidden[i])
            continue;
        if (items[i].structure != nullptr) {
            renderStructure(canvas, size, *items[i].structure);
        } else {
            // The span points into covers, which must not grow during this pass.
            const LaterCovers later { std::span(covers.data(), coversAfter[i]) };
            renderObject(canvas, size, *items[i].object, later, figureAt(i));
        }
    }
}

// Number 10 and name Sam give "  #10 Sam"; without a name the label ends after the number. The two
// leading spaces are part of the text and so of its layout.
QString PerspectiveViewPainter::hudLabel(const StrategyObject& viewpoint)
{
    const QString number = textProperty(viewpoint.properties(), "jerseyNumber");
    const QString name = textProperty(viewpoint.properties(), "playerName");
    QString label = QStringLiteral("  #") + number;
    if (!name.isEmpty())
        label += QLatin1Char(' ') + name;
    return label;
}

// Works in fixed logical pixels, independent of the camera. Without the viewpoint player among the
// objects nothing is drawn. The changed pen and brush are undone by the restore in paint.
void PerspectiveViewPainter::renderPlayerInfoHUD(QPainter& canvas) const
{
    const auto viewpoint = std::find_if(m_objects.begin(), m_objects.end(),
        [&](const StrategyObject& o) { return o.id() == m_camera.viewpointPlayerId; });
    if (viewpoint == m_objects.end())
        return;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(argbColor(viewpoint->color()));
    // The dot spans x from 12 to 28, so the text block at x 32 starts 4 pixels to its right.
    canvas.drawEllipse(QPointF(20, 30), 8, 8);
    const QString label = hudLabel(*viewpoint);
    const PerspectiveTextStyle style { .fontSize = 14, .fontWeight = 600 };
    // The same label and style go into the layout and the painting, since the shadow images are
    // kept per text and style and have to belong to this block.
    const TextBlockPtr block = layOutPerspectiveText(label, style);
    paintPerspectiveText(canvas, *block, label, style, QPointF(32, 22), QColor(255, 255, 255),
        { { 0xFF000000, 4 }, { 0x8A000000, 8 } });
}

namespace {

// A mark on the ground as a frame shows it.
struct GroundMark {
    // Held by value: the render items point into a painter that may be gone when the next frame
    // compares its marks with these.
    StrategyObject object;
    ObjectState state;
};

// The last field drawn, kept as device pixels: the sky, ground and markings depend only on the
// camera, the frame size and the scene, so frames that only move objects copy them back.
struct FieldLayer {
    // Weak, so that the kept pixels do not keep a scene alive that nobody shows any more.
    std::weak_ptr<const Perspective3DScene> scene;
    PerspectiveCamera camera;
    QSizeF size;
    double scale = 0;
    QImage image;
    // The marks on the ground of the last frame, and once a frame showed them as the one before
    // did, the field with them drawn on: figures that move over still marks, or a still play,
    // copy them back too.
    std::vector<GroundMark> marks;
    // Null until the marks have been the same in two frames running.
    QImage marked;

    // Compares number, order and content, so marks that merely changed places count as different,
    // as their overlaps would be drawn differently.
    bool sameMarks(std::span<const PerspectiveRenderItem> ground) const
    {
        return std::equal(marks.begin(), marks.end(), ground.begin(), ground.end(),
            [](const GroundMark& mark, const PerspectiveRenderItem& item) {
                return mark.object == *item.object->object && mark.state == item.object->state;
            });
    }

    // Also drops the marked image, which shows the previous marks.
    void rememberMarks(std::span<const PerspectiveRenderItem> ground)
    {
        marks.clear();
        for (const PerspectiveRenderItem& item : ground)
            marks.push_back({ *item.object->object, item.object->state });
        marked = QImage();
    }

    // True when there are pixels to copy. sameView alone can hold with a null image, meaning that
    // the camera was met once and its field is worth keeping now.
    bool matches(const std::shared_ptr<const Perspective3DScene>& s, const PerspectiveCamera& c,
        QSizeF frame, double deviceScale) const
    {
        return !image.isNull() && sameView(s, c, frame, deviceScale);
    }

    bool sameView(const std::shared_ptr<const Perspective3DScene>& s, const PerspectiveCamera& c,
        QSizeF frame, double deviceScale) const
    {
        // Two pointers of which neither orders before the other share one control block, so this
        // recognises the same scene without locking it. A fresh layer has an expired pointer and
        // matches nothing.
        const bool sameScene = !scene.expired() && !scene.owner_before(s) && !s.owner_before(scene);
        // Exact comparisons: a NaN never matches, so it is drawn afresh.
        return sameScene && frame == size && deviceScale == scale
            && c.eyePosition.x() == camera.eyePosition.x()
            && c.eyePosition.y() == camera.eyePosition.y() && c.yaw == camera.yaw
            && c.fov == camera.fov && c.eyeHeight == camera.eyeHeight
            && c.lookOffsetYaw == camera.lookOffsetYaw
            && c.lookOffsetPitch == camera.lookOffsetPitch
            && c.metersPerUnitX == camera.metersPerUnitX
            && c.metersPerUnitY == camera.metersPerUnitY;
    }
};

// Larger frames are drawn straight onto the canvas.
constexpr double maxLayerPixels = 4096.0 * 4096.0;

// Reads the alpha byte of an ARGB value: 0xFF336699 shifted right by 24 and masked gives 0xFF,
// which is opaque, while 0x8A000000 gives 0x8A and is not.
bool isOpaque(int64_t argb)
{
    return (static_cast<uint64_t>(argb) >> 24 & 0xFF) == 0xFF;
}

} // namespace

// Returns true only when the marks in `ground` are on the canvas as well; after false the caller
// has to draw them. With a still camera and still marks, the first frame draws directly, the
// second builds the field image and remembers the marks, the third draws them onto a copy and
// returns true, and later ones just copy that image.
bool PerspectiveViewPainter::paintField(
    QPainter& canvas, QSizeF size, std::span<const PerspectiveRenderItem> ground) const
{
    const QPaintEngine* engine = canvas.paintEngine();
    const double scale = deviceScale(canvas);
    // Counted in device pixels: a 1920 by 1080 frame at scale 2 has 8,294,400, below the limit of
    // 16,777,216.
    const double pixels = size.width() * size.height() * scale * scale;
    // Pixels are kept only where copying them back gives what drawing would: a raster target
    // without rotation, fading or another blend mode.
    const bool keepable = engine && engine->type() == QPaintEngine::Raster
        && canvas.combinedTransform().type() <= QTransform::TxScale && canvas.opacity() >= 1
        && canvas.compositionMode() == QPainter::CompositionMode_SourceOver
        && pixels <= maxLayerPixels;
    if (!keepable) {
        paintSky(canvas, size);
        paintGround(canvas, size);
        paintGroundZones(canvas, size);
        paintFieldLines(canvas, size);
        return false;
    }
    // Outlives the painter and is shared by the painters on this thread, so no lock is needed. It
    // holds one view at a time: another camera, size, scale or scene replaces it.
    thread_local FieldLayer layer;
    if (!layer.matches(m_scene, m_camera, size, scale)) {
        if (!layer.sameView(m_scene, m_camera, size, scale)) {
            // A camera met for the first time mostly belongs to a moving view (a viewpoint that
            // walks with the play, a turn of the head), where keeping its pixels would only add
            // a layer and a copy of the whole frame: its field is drawn straight onto the canvas,
            // and kept once the next frame asks for the same camera.
            layer = FieldLayer { m_scene, m_camera, size, scale, QImage(), {}, {} };
            paintSky(canvas, size);
            paintGround(canvas, size);
            paintGroundZones(canvas, size);
            paintFieldLines(canvas, size);
            return false;
        }
        // If all three fill colours are opaque the image needs no alpha channel, and only such an
        // image can take the kept marks below. One translucent colour calls for alpha, so that
        // what is already on the canvas shows through.
        const bool opaque = isOpaque(m_scene->environment.skyTopColor)
            && isOpaque(m_scene->environment.skyBottomColor)
            && isOpaque(m_scene->groundStyle.color);
        // Rounded up so that a partly covered last pixel has a place: 333.5 wide at scale 1.5 is
        // 500.25, hence 501 columns.
        const int columns = std::max(1, static_cast<int>(std::ceil(size.width() * scale)));
        const int rows = std::max(1, static_cast<int>(std::ceil(size.height() * scale)));
        QImage image(
            columns, rows, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        if (!opaque)
            image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is moved into the layer.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            paintSky(painter, size);
            paintGround(painter, size);
            paintGroundZones(painter, size);
            paintFieldLines(painter, size);
        }
        // Replacing the whole layer also clears the marks and the marked image, which belong to
        // older pixels.
        layer = FieldLayer { m_scene, m_camera, size, scale, std::move(image), {}, {} };
    }
    // Derived from the image size rather than the frame size, so image pixels map one to one onto
    // device pixels: 501 columns at scale 1.5 span 334 logical pixels, not 333.5, and nothing is
    // resampled.
    const QRectF target(0, 0, layer.image.width() / scale, layer.image.height() / scale);
    // The marks are kept only where the kept pixels give what drawing them onto the frame gives:
    // over an opaque field, and filled the same way as they would be on the canvas.
    const bool marksKeepable = !ground.empty() && layer.image.format() == QImage::Format_RGB32
        && DirectFill::of(canvas).has_value();
    if (!marksKeepable || !layer.sameMarks(ground)) {
        if (marksKeepable)
            layer.rememberMarks(ground);
        canvas.drawImage(target, layer.image);
        return false;
    }
    if (layer.marked.isNull()) {
        // The marks go onto a copy, so the plain field remains for frames whose marks differ.
        QImage marked = layer.image.copy();
        {
            QPainter painter(&marked);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            // What later figures cover is drawn all the same: they paint over it opaque.
            for (const PerspectiveRenderItem& item : ground)
                renderObject(painter, size, *item.object, {});
        }
        layer.marked = std::move(marked);
    }
    canvas.drawImage(target, layer.marked);
    return true;
}

// Screen height of the horizon. Without a look pitch the tangent undoes the arctangent and the
// result is 0.35 of the height, such as 350 in a frame 1000 high; a positive pitch moves it up. It
// can lie above or below the frame, which the callers allow for.
double PerspectiveViewPainter::pitchedHorizonY(QSizeF size) const
{
    const double focal = m_camera.focalLength(size);
    const double base = std::atan2((0.5 - 0.35) * size.height(), focal);
    return size.height() / 2 - focal * std::tan(base + m_camera.lookOffsetPitch);
}

void PerspectiveViewPainter::paintSky(QPainter& canvas, QSizeF size) const
{
    const double horizon = pitchedHorizonY(size);
    if (horizon <= 0)
        return;
    const QRectF rect(0, 0, size.width(), std::min(horizon, size.height()));
    // Runs to the true horizon even when that is below the frame, so the colours keep their place:
    // with a horizon at 900 in a frame 600 high, only the upper two thirds of the gradient show.
    QLinearGradient gradient(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, horizon));
    gradient.setColorAt(0, argbColor(m_scene->environment.skyTopColor));
    gradient.setColorAt(1, argbColor(m_scene->environment.skyBottomColor));
    canvas.fillRect(rect, gradient);
}

void PerspectiveViewPainter::paintGround(QPainter& canvas, QSizeF size) const
{
    const double horizon = std::max(0.0, pitchedHorizonY(size));
    if (horizon >= size.height())
        return;
    const PerspectiveGroundStyle& style = m_scene->groundStyle;
    const bool grass = style.pattern == GroundPattern::grassStripes;
    const QColor surrounding = grass ? scaledLightness(style.color, 1.1) : argbColor(style.color);
    if (!grass) {
        canvas.fillRect(QRectF(0, horizon, size.width(), size.height() - horizon), surrounding);
        return;
    }
    // The bands as pixels from the first device row wholly below the horizon; the row the
    // horizon cuts takes the surrounding grass, antialiased.
    const double scale = deviceScale(canvas);
    // A horizon at 350.3 and scale 2 gives device row 701, so the bands start at 350.5 and the
    // strip of 0.2 above them is filled with the surrounding colour.
    const int firstRow = static_cast<int>(std::ceil(horizon * scale));
    const double top = firstRow / scale;
    if (top > horizon)
        canvas.fillRect(QRectF(0, horizon, size.width(), top - horizon), surrounding);
    if (top >= size.height())
        return;
    const QImage bands = stripedGroundImage(m_camera, style, size, scale, firstRow);
    canvas.drawImage(QRectF(0, top, bands.width() / scale, bands.height() / scale), bands);
}

void PerspectiveViewPainter::paintGroundZones(QPainter& canvas, QSizeF size) const
{
    if (m_scene->groundZones.empty())
        return;
    const double horizon = std::max(0.0, pitchedHorizonY(size));
    canvas.save();
    // Keeps the zones out of the sky; the save and restore around it limit the clip to them.
    canvas.setClipRect(QRectF(0, horizon, size.width(), size.height() - horizon));
    for (const PerspectiveGroundZone& zone : m_scene->groundZones)
        renderProjectedPolygon(canvas, size, zone.points, zone.color);
    canvas.restore();
}

// Cuts a polygon at the near plane, edge by edge. An edge that stays in front adds its end, one
// that leaves adds the crossing, one that enters adds the crossing and its end, and one wholly
// behind adds nothing. The order of the points is kept, and an empty result means nothing is in
// front.
std::vector<Position> PerspectiveViewPainter::clipPolygonNearPlane(
    const std::vector<Position>& points, QSizeF size) const
{
    std::vector<Position> result;
    const std::size_t n = points.size();
    if (n == 0)
        return result;
    std::vector<double> depth(n);
    for (std::size_t i = 0; i < n; ++i)
        depth[i] = m_camera.getPitchedForwardDepth(points[i], size);
    const double near = PerspectiveCamera::nearPlane;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const bool curIn = depth[i] > near;
        const bool nextIn = depth[j] > near;
        // Called only when one end is in front and the other is not, so the two depths differ and
        // the division is defined. With the plane at 1, depths 5 and -3 cross at (1 - 5) / (-3 -
        // 5) = 0.5.
        const auto crossing
            = [&] { return lerp(points[i], points[j], (near - depth[i]) / (depth[j] - depth[i])); };
        if (curIn && nextIn) {
            result.push_back(points[j]);
        } else if (curIn) {
            result.push_back(crossing());
        } else if (nextIn) {
            result.push_back(crossing());
            result.push_back(points[j]);
        }
    }
    return result;
}

// Splits the edges into samples, clips them and only then projects, because points behind the
// camera have no usable place on the screen. Fewer than three points before or after the clip draw
// nothing.
void PerspectiveViewPainter::renderProjectedPolygon(QPainter& canvas, QSizeF size,
    const std::vector<Position>& points, int64_t color, int samplesPerEdge) const
{
    if (points.size() < 3)
        return;
    std::vector<Position> dense;
    dense.reserve(points.size() * static_cast<std::size_t>(samplesPerEdge));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Position& a = points[i];
        const Position& b = points[(i + 1) % points.size()];
        // Leaves out the end of each edge, which the next edge adds as its start; a triangle with
        // 8 samples per edge gives 24 points without duplicates.
        for (int j = 0; j < samplesPerEdge; ++j)
            dense.push_back(lerp(a, b, static_cast<double>(j) / samplesPerEdge));
    }
    const std::vector<Position> clipped = clipPolygonNearPlane(dense, size);
    if (clipped.size() < 3)
        return;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(clipped.size()));
    for (const Position& p : clipped)
        polygon << m_camera.projectToScreenClamped(p, size).screen;
    fillPolygon(canvas, polygon, argbColor(color));
}

void PerspectiveViewPainter::paintFieldLines(QPainter& canvas, QSizeF size) const
{
    for (const PerspectiveFieldLine& line : m_scene->lines) {
        const QPen pen = strokePen(argbColor(line.color), line.strokeWidth);
        if (line.isDashed)
            renderProjectedDashedLine(canvas, size, line, pen);
        else
            renderProjectedLine(canvas, size, line.start, line.end, pen);
        if (line.label)
            renderLineLabel(canvas, size, line.start, line.end, *line.label);
    }
    for (const PerspectiveFieldArc& arc : m_scene->arcs)
        renderProjectedArc(canvas, size, arc);
}

// Trims both ends to the part in front of the camera before sampling, so the segments are spent on
// what can show. The fraction for the far end is measured from that end, so 0.25 there means
// stopping at 0.75.
void PerspectiveViewPainter::renderProjectedLine(QPainter& canvas, QSizeF size,
    const Position& start, const Position& end, const QPen& pen, int segments) const
{
    const double a = m_camera.clipNearPlanePitchedT(start, end, size);
    if (a >= 1)
        return;
    const double b = m_camera.clipNearPlanePitchedT(end, start, size);
    const double c = b >= 1 ? 1 : 1 - b;
    const Position from = lerp(start, end, a);
    const Position to = lerp(start, end, c);
    // Must come before the run is constructed, which copies the pen.
    canvas.setPen(pen);
    RunPath run(canvas);
    for (int i = 0; i <= segments; ++i)
        run.add(m_camera.projectToScreen(lerp(from, to, static_cast<double>(i) / segments), size));
}

// Returns the dashes as distances in metres from the start of the line. A line of 10 with dash 3,
// gap 2 and no offset gives 0 to 3 and 5 to 8. Without a gap length, the dash length serves for
// both. The negated comparisons also reject NaN.
std::vector<std::pair<double, double>> PerspectiveViewPainter::dashIntervals(
    const PerspectiveFieldLine& line, double metersX, double metersY)
{
    std::vector<std::pair<double, double>> result;
    const double dx = (line.end.x() - line.start.x()) * metersX;
    const double dy = (line.end.y() - line.start.y()) * metersY;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double dash = line.dashLength;
    const double gap = line.gapLength.value_or(line.dashLength);
    // A dash or gap that is not positive would never advance along the line.
    if (!(length >= 0.001) || !(dash > 0) || !(gap > 0))
        return result;
    // The offset leaves the beginning of the line blank: with offset 1 the same line gives 1 to 4
    // and 6 to 9. A negative offset counts as 0.
    double pos = line.dashOffset > 0 ? line.dashOffset : 0;
    bool drawing = true;
    while (pos < length) {
        const double next = std::min(pos + (drawing ? dash : gap), length);
        if (drawing)
            result.emplace_back(pos, next);
        drawing = !drawing;
        pos = next;
    }
    return result;
}

void PerspectiveViewPainter::renderProjectedDashedLine(
    QPainter& canvas, QSizeF size, const PerspectiveFieldLine& line, const QPen& pen) const
{
    const double dx = (line.end.x() - line.start.x()) * m_camera.metersPerUnitX;
    const double dy = (line.end.y() - line.start.y()) * m_camera.metersPerUnitY;
    // Must be measured as in dashIntervals, as its distances become fractions of this length. That
    // function returns no dashes for a length under 0.001, so the divisions below are not reached
    // with zero.
    const double length = std::sqrt(dx * dx + dy * dy);
    for (const auto& [from, to] :
        dashIntervals(line, m_camera.metersPerUnitX, m_camera.metersPerUnitY))
        renderProjectedLine(canvas, size, lerp(line.start, line.end, from / length),
            lerp(line.start, line.end, to / length), pen, 4);
}

void PerspectiveViewPainter::renderProjectedArc(
    QPainter& canvas, QSizeF size, const PerspectiveFieldArc& arc) const
{
    if (arc.segments < 1)
        return;
    canvas.setPen(strokePen(argbColor(arc.color), arc.strokeWidth));
    RunPath run(canvas);
    for (int i = 0; i <= arc.segments; ++i) {
        // Points 0 and 1 are drawn, 2 and 3 skipped, 4 and 5 drawn, so a dash is one segment long
        // and a gap three. The number of segments thus sets the dash length too. Without the flush
        // the next dash would be joined to this one.
        if (arc.isDashed && (i / 2) % 2 == 1) {
            run.flush();
            continue;
        }
        const double angle
            = arc.startAngle + (static_cast<double>(i) / arc.segments) * arc.sweepAngle;
        run.add(m_camera.projectToScreen(Position(arc.center.x() + std::cos(angle) * arc.radiusX,
                                             arc.center.y() + std::sin(angle) * arc.radiusY),
            size));
    }
}

// Labels the middle of the line, centred and 4 pixels below it, fading with distance. Nothing is
// drawn when the middle is out of view.
void PerspectiveViewPainter::renderLineLabel(QPainter& canvas, QSizeF size, const Position& start,
    const Position& end, const QString& text) const
{
    const auto point = m_camera.projectToScreen(lerp(start, end, 0.5), size);
    if (!point || !point->isVisible)
        return;
    // Half the projected scale within limits: scale 20 gives size 10 and scale 50 is held at 18.
    // Scale 13 gives 6.5, which the next check drops as too small.
    const double fontSize = std::clamp(point->scale * 0.5, 6.0, 18.0);
    if (fontSize < 7)
        return;
    const PerspectiveTextStyle style { .fontSize = fontSize, .fontWeight = 500 };
    const TextBlockPtr block = layOutPerspectiveText(text, style);
    paintPerspectiveText(canvas, *block, text, style,
        QPointF(point->screen.x() - block->width() / 2, point->screen.y() + 4),
        withOpacity(0xFFFFFFFF, 0.7 * PerspectiveCamera::getDistanceOpacity(point->depth)),
        { { 0xFF000000, 3 } });
}

// Paints in the order back edges, faces, front edges, with no depth test in between, so the
// scene's split into back and front edges decides what shows over the faces.
void PerspectiveViewPainter::renderStructure(
    QPainter& canvas, QSizeF size, const Perspective3DStructure& s) const
{
    for (const Perspective3DEdge& edge : s.backEdges)
        renderStructureEdge(canvas, size, edge);
    for (const Perspective3DFace& face : s.faces)
        renderStructureFace(canvas, size, face);
    for (const Perspective3DEdge& edge : s.frontEdges)
        renderStructureEdge(canvas, size, edge);
}

// An edge with a thickness becomes a filled strip that narrows with distance; one without keeps
// the same pen width at any distance. Height is interpolated along with the position, so slanted
// edges work too.
void PerspectiveViewPainter::renderStructureEdge(
    QPainter& canvas, QSizeF size, const Perspective3DEdge& edge) const
{
    if (edge.thickness) {
        renderStructureEdgeAsStrip(canvas, size, edge);
        return;
    }
    canvas.setPen(strokePen(argbColor(edge.color), edge.strokeWidth));
    RunPath run(canvas);
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        run.add(m_camera.projectToScreen(lerp(edge.start, edge.end, t), size,
            edge.startHeight + t * (edge.endHeight - edge.startHeight)));
    }
}

void PerspectiveViewPainter::renderStructureEdgeAsStrip(
    QPainter& canvas, QSizeF size, const Perspective3DEdge& edge) const
{
    std::vector<ProjectedPoint> kept;
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        if (auto p = m_camera.projectToScreen(lerp(edge.start, edge.end, t), size,
                edge.startHeight + t * (edge.endHeight - edge.startHeight)))
            kept.push_back(*p);
    }
    const std::size_t n = kept.size();
    if (n < 2)
        return;
    QPolygonF left;
    QPolygonF right;
    for (std::size_t k = 0; k < n; ++k) {
        // The direction at a point is taken from its neighbours on both sides, or from the one
        // there is at either end, so the strip bends evenly.
        const QPointF d = k == 0 ? kept[1].screen - kept[0].screen
            : k == n - 1         ? kept[n - 1].screen - kept[n - 2].screen
                                 : kept[k + 1].screen - kept[k - 1].screen;
        const double length = std::hypot(d.x(), d.y());
        // Coinciding points have no direction, and dividing by their distance would spoil the
        // outline.
        if (length < 0.001)
            continue;
        // Thickness is in the units that the scale turns into pixels: 0.12 at scale 50 gives 3
        // pixels on each side.
        const double half = *edge.thickness / 2 * kept[k].scale;
        const QPointF normal = QPointF(-d.y(), d.x()) / length * half;
        left << kept[k].screen + normal;
        right << kept[k].screen - normal;
    }
    if (left.size() < 2)
        return;
    // One side runs forwards and the other back, so the outline goes round the strip instead of
    // crossing itself.
    std::reverse(right.begin(), right.end());
    QPolygonF outline(left);
    outline.append(right);
    fillPolygon(canvas, outline, argbColor(edge.color));
}

void PerspectiveViewPainter::renderStructureFace(
    QPainter& canvas, QSizeF size, const Perspective3DFace& face) const
{
    QPolygonF polygon;
    const auto side = [&](const Position& a, const Position& b, double ha, double hb) {
        for (int i = 0; i <= 8; ++i) {
            const double t = i / 8.0;
            if (auto p = m_camera.projectToScreen(lerp(a, b, t), size, ha + t * (hb - ha)))
                polygon << p->screen;
        }
    };
    side(face.upperStart, face.upperEnd, face.upperStartHeight, face.upperEndHeight);
    // The lower edge is walked from end to start, with its heights swapped to match, so the four
    // sides form a loop; walked the other way, the face would fold into a bow tie.
    side(face.lowerEnd, face.lowerStart, face.lowerEndHeight, face.lowerStartHeight);
    if (polygon.size() < 3)
        return;
    fillPolygon(canvas, polygon, argbColor(face.color));
}

// Builds the hull as a monotone chain: one pass over the sorted points for one side, one back for
// the other. A point that makes no strict turn is dropped, so points along a straight side vanish.
// The corners of a square with its centre give the four corners. Fewer than three points come back
// as they are.
QPolygonF PerspectiveViewPainter::convexHull(const QPolygonF& points)
{
    if (points.size() < 3)
        return points;
    QPolygonF sorted = points;
    std::sort(sorted.begin(), sorted.end(),
        [](QPointF a, QPointF b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    QPolygonF chain;
    for (const QPointF& p : sorted) {
        while (chain.size() >= 2 && cross(chain[chain.size() - 2], chain.back(), p) <= 0)
            chain.pop_back();
        chain << p;
    }
    // Marks the end of the first side; the return pass must not pop points below it.
    const qsizetype lower = chain.size();
    for (qsizetype i = sorted.size() - 2; i >= 0; --i) {
        while (chain.size() > lower && cross(chain[chain.size() - 2], chain.back(), sorted[i]) <= 0)
            chain.pop_back();
        chain << sorted[i];
    }
    // The return pass ends on the first sorted point, which is already at the front of the chain.
    chain.pop_back();
    return chain;
}

// Dispatches by type, passing on the covers so that fills lying under later figures can be
// skipped; annotations do without them. The figure matters for players only. The switch has no
// default, which lets the compiler warn when a new type is not handled.
void PerspectiveViewPainter::renderObject(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden, const Figure* figure) const
{
    switch (o.object->type()) {
    case StrategyObjectType::player:
        renderPlayer(canvas, size, o, hidden, figure);
        break;
    case StrategyObjectType::ball:
        renderBall(canvas, size, o, hidden);
        break;
    case StrategyObjectType::drawing:
        renderDrawing(canvas, size, o, hidden);
        break;
    case StrategyObjectType::annotation:
        renderAnnotation(canvas, size, o);
        break;
    case StrategyObjectType::marker:
        renderMarker(canvas, o, hidden);
        break;
    case StrategyObjectType::cone:
        renderPyramid(canvas, size, o, 16, 0.0, 0.15, 0.23, hidden);
        break;
    case StrategyObjectType::areaHighlight:
        renderAreaHighlight(canvas, size, o, hidden);
        break;
    case StrategyObjectType::tacklingBag:
        renderTacklingBag(canvas, size, o, hidden);
        break;
    case StrategyObjectType::triangleCone:
        // Shares its routine with the round cone, but follows the object's rotation, less a
        // quarter turn: rotation 0 starts at minus half pi.
        renderPyramid(canvas, size, o, 3, o.state.rotation() - M_PI / 2, 0.2, 0.3, hidden);
        break;
    case StrategyObjectType::polygonAnnotation:
        renderPolygonAnnotation(canvas, size, o, hidden);
        break;
    case StrategyObjectType::crossMark:
        renderCrossMark(canvas, size, o, hidden);
        break;
    case StrategyObjectType::lining:
        renderLining(canvas, size, o, hidden);
        break;
    case StrategyObjectType::measure:
        renderMeasure(canvas, size, o, hidden);
        break;
    }
}

} // namespace velmora
