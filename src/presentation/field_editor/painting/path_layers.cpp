/*
 * Draws the motion layers of the canvas: dashed paths into the current frame, magnetism links,
 * proximity marks and the glow of objects highlighted in playback. The path layer takes one of two
 * branches: with no dragged object it draws the authored paths from the previous frame, and during
 * a drag it samples towards a virtual frame built from live states. Both branches end in the same
 * dashed stroke. Inputs arrive through CanvasPaint, and the layers hold no state here between
 * calls. The glow and the rectangle that says how far it reaches share constants and a band
 * helper, so they change together.
 */
#include "presentation/field_editor/painting/canvas_layers.h"

#include "presentation/painters/magnetism_painter.h"
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/dash_walker.h"

#include "domain/animation/animation_pipeline.h"
#include "domain/animation/trajectory_math.h"
#include "domain/editor/object_properties.h"
#include "domain/editor/object_state_manager.h"

#include "activities/core/field_renderer_base.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace velmora::CanvasLayers {

namespace {

bool isPlaying(const FieldCanvasPainterInputs& in)
{
    return in.playbackState == TimelinePlaybackState::playing;
}

// A null id list counts as no selection, so callers that pass this test may dereference
// selectedObjectIds.
bool hasSelection(const FieldCanvasPainterInputs& in)
{
    return in.selectedObjectIds && in.selectedObjectIds->size() > 0;
}

// A null frame list counts as zero frames. The test currentFrameIndex >= frameCount(in) therefore
// also turns away a null list before anything dereferences it.
int frameCount(const FieldCanvasPainterInputs& in)
{
    return in.frames ? static_cast<int>(in.frames->size()) : 0;
}

QSet<QString> toSet(const OrderedSet<QString>& ids)
{
    QSet<QString> set;
    set.reserve(static_cast<qsizetype>(ids.size()));
    for (const QString& id : ids)
        set.insert(id);
    return set;
}

// The ids whose paths are sampled and the players their balls' links name: an object's path
// depends on its own states and, for a linked ball, on its player's alone.
QSet<QString> pathSubjects(
    const std::vector<QString>& ids, std::initializer_list<const MagnetismLinkMap*> links)
{
    // The ids themselves belong whether linked or not. A player named by several links enters
    // once, since the result is a set.
    QSet<QString> subjects(ids.begin(), ids.end());
    for (const QString& id : ids)
        for (const MagnetismLinkMap* map : links)
            if (const MagnetismLink* link = map->find(id))
                subjects.insert(link->playerId());
    return subjects;
}

// The frame with the states of `ids` alone (a play may hold a thousand objects, and sampling
// a path interpolates every state the frames hold).
FrameData withStatesOf(const FrameData& frame, const QSet<QString>& ids)
{
    ObjectStateMap states;
    for (const auto& [id, state] : frame.objectStates())
        if (ids.contains(id))
            states.set(id, state);
    // Only the states are narrowed. The link map is not touched here, so it may still name objects
    // whose states were dropped.
    return frame.copyWith({ .objectStates = Shared<ObjectStateMap>(std::move(states)) });
}

// An id without an object falls back to white, so its path is still drawn.
int64_t colorOf(const CanvasPaint& paint, const QString& id)
{
    const StrategyObject* object = paint.objectById(id);
    return object ? object->color() : white;
}

// Takes field positions and maps them to the canvas. Pen widths are divided by the zoom to stay
// constant on screen: at zoom 2 a width of 1.6 becomes 0.8 canvas units, again 1.6 pixels. A
// preview gets thinner and fainter strokes than an authored path.
void drawDashedTrajectory(QPainter& canvas, const CanvasPaint& paint,
    const std::vector<Position>& points, int64_t color, bool isPreview = false)
{
    if (points.size() < 2)
        return;
    const double s = paint.safeZoom();
    QPolygonF polyline;
    polyline.reserve(static_cast<qsizetype>(points.size()));
    for (const Position& point : points)
        polyline << paint.toCanvas(point);
    // The halo is wider than the line, so a dark edge shows on both sides: (2.8 - 1.6) / 2 = 0.6
    // screen pixels for an authored path.
    QPen halo(colorAt(black, isPreview ? 0.25 : 0.35), (isPreview ? 2.2 : 2.8) / s);
    // Round caps add half the pen width to both ends of a dash. An authored halo thus narrows the
    // gap of 3 to 0.2 pixels and the line narrows it to 1.4, so widening either pen can close the
    // gaps.
    halo.setCapStyle(Qt::RoundCap);
    QPen line(colorAt(color, isPreview ? 0.55 : 0.7), (isPreview ? 1.2 : 1.6) / s);
    line.setCapStyle(Qt::RoundCap);
    canvas.setBrush(Qt::NoBrush);
    // Dashes of 4 and gaps of 3 screen pixels; each dash gets its halo first.
    DashWalker::walk(polyline, { 4 / s, 3 / s }, [&](const QPolygonF& dash) {
        canvas.setPen(halo);
        canvas.drawPolyline(dash);
        canvas.setPen(line);
        canvas.drawPolyline(dash);
    });
}

// Draws the stored paths of the selection. Balls linked in either frame are sampled by the
// animation pipeline, as their path depends on the player too; the others use their own trajectory
// or a straight line. The caller must have checked the frame index and the selection, which are
// dereferenced here unchecked.
void paintAuthoredOverlay(QPainter& canvas, const CanvasPaint& paint, const FrameData& previous)
{
    const FieldCanvasPainterInputs& in = paint.in;
    const FrameData& current = (*in.frames)[static_cast<std::size_t>(in.currentFrameIndex)];
    std::vector<QString> bake;
    for (const QString& id : *in.selectedObjectIds)
        if (previous.magnetismLinks().contains(id) || current.magnetismLinks().contains(id))
            bake.push_back(id);
    OrderedMap<QString, std::vector<Position>> sampled;
    if (!bake.empty()) {
        // Links of both frames count, because a ball may be tied to one player before and to
        // another after.
        const QSet<QString> subjects
            = pathSubjects(bake, { &previous.magnetismLinks(), &current.magnetismLinks() });
        sampled = AnimationPipeline::sampleObjectPaths(
            withStatesOf(previous, subjects), bake, withStatesOf(current, subjects));
    }
    for (const QString& id : *in.selectedObjectIds) {
        const ObjectState* from = previous.objectStates().find(id);
        const ObjectState* to = current.objectStates().find(id);
        // An object missing from either frame has no segment between them.
        if (!from || !to)
            continue;
        std::vector<Position> points;
        if (std::find(bake.begin(), bake.end(), id) == bake.end()) {
            // The path is stored on the arriving state, so it is read from the current frame.
            // Fewer than two knots describe no path, and the straight line takes its place.
            const std::optional<Trajectory>& path = to->trajectoryIn();
            if (!path || path->knots().size() < 2) {
                // An object that stays put gets no line. This test applies only without a usable
                // path: one with knots may return to its start and is still drawn.
                if (from->position() == to->position())
                    continue;
                points = { from->position(), to->position() };
            } else {
                points = trajectory_math::projectTrajectoryForRender(
                    *path, from->position(), to->position());
            }
        } else {
            // A missing result leaves the points empty, so the size test below also covers an id
            // the sampling did not return.
            if (const auto* samples = sampled.find(id))
                points = *samples;
            if (points.size() < 2)
                continue;
        }
        drawDashedTrajectory(canvas, paint, points, colorOf(paint, id));
    }
}

// Draws the paths as they would be if the drag ended now. Linked or not, the ids all go through
// the pipeline, from the stored previous frame to the virtual one. It has the same preconditions
// as paintAuthoredOverlay.
void paintLivePreview(QPainter& canvas, const CanvasPaint& paint, const FrameData& previous)
{
    const FieldCanvasPainterInputs& in = paint.in;
    const FrameData& current = (*in.frames)[static_cast<std::size_t>(in.currentFrameIndex)];
    std::vector<QString> ids;
    for (const QString& id : *in.selectedObjectIds)
        if (previous.objectStates().contains(id) && current.objectStates().contains(id))
            ids.push_back(id);
    if (ids.empty())
        return;
    const QSet<QString> subjects
        = pathSubjects(ids, { &previous.magnetismLinks(), &current.magnetismLinks() });
    // Both ends of the sampling are cut to the same subjects: this frame through its second
    // argument, the previous one through withStatesOf.
    const FrameData virtualFrame = buildLiveDragVirtualFrame(in, &subjects);
    const auto paths = AnimationPipeline::sampleObjectPaths(
        withStatesOf(previous, subjects), ids, virtualFrame, 32);
    // Ids are walked in selection order, so where paths cross, the one selected later lies on top.
    for (const QString& id : ids)
        if (const auto* points = paths.find(id); points && points->size() >= 2)
            drawDashedTrajectory(canvas, paint, *points, colorOf(paint, id), true);
}

constexpr double glowSigma = 4.0;
// Distance from the object's visual radius to the middle of the ring's pen. With a radius of 15
// the middle is at 20 and the pen of width 10 covers 15 to 25 before blurring, so it starts right
// at the object's edge.
constexpr double glowRingGap = 5.0;
constexpr double glowRingWidth = 10.0;

// Gives the strip that a lining's glow fills. "horizontal", also the default, yields a strip over
// the full height at the object's x; other values yield one over the full width at its y.
// Positions are fractions of the canvas: x 0.5 on a width of 1000 at scale 1 gives 495 to 505.
QRectF liningGlowBand(
    const CanvasPaint& paint, const StrategyObject& object, const ObjectState& state)
{
    const double g = paint.in.globalObjectScale;
    const QString orientation = ObjectProperties::text(object.properties(), "orientation")
                                    .value_or(QStringLiteral("horizontal"));
    const double W = paint.canvasSize.width();
    const double H = paint.canvasSize.height();
    return orientation == QLatin1String("horizontal")
        ? QRectF(state.position().x() * W - 5 * g, 0, 10 * g, H)
        : QRectF(0, state.position().y() * H - 5 * g, W, 10 * g);
}

// Fills the band faintly, then lays a blurred outline over it. The pen of 2 * g is repeated in
// animationGlowReach and must stay equal there.
void renderLiningGlow(QPainter& canvas, const CanvasPaint& paint, const StrategyObject& object,
    const ObjectState& state)
{
    const double g = paint.in.globalObjectScale;
    const QRectF band = liningGlowBand(paint, object, state);
    canvas.fillRect(band, colorAt(glowCyan, 0.15));
    QPainterPath outline;
    outline.addRect(band);
    BlurCache::instance().stroke(canvas, outline, QPen(colorAt(glowCyan, 0.4), 2 * g), glowSigma);
}

} // namespace

// Playback highlights win over the selection, and an empty highlight list still yields an empty
// set. The result is nullopt only when there are neither highlights nor a selection.
std::optional<QSet<QString>> computePathObjectIds(const FieldCanvasPainterInputs& in)
{
    if (in.playbackHighlightIds)
        return toSet(*in.playbackHighlightIds);
    if (hasSelection(in))
        return toSet(*in.selectedObjectIds);
    return std::nullopt;
}

// Uses the same conditions as renderTrajectoryOverlays: not playing, a selection, and a current
// frame that has a predecessor. The ids returned are the ones whose last segment that overlay
// takes care of, so the two tests must stay in step.
QSet<QString> computeSkipLastSegmentIds(const FieldCanvasPainterInputs& in)
{
    if (isPlaying(in) || in.currentFrameIndex <= 0 || in.currentFrameIndex >= frameCount(in)
        || !hasSelection(in))
        return {};
    return toSet(*in.selectedObjectIds);
}

// Builds a copy of the current frame as the running drag would leave it: live states, the captured
// path and no link for the dragged object. The frame list and index must be valid. A null `only`
// takes all states; otherwise the rest are left out.
FrameData buildLiveDragVirtualFrame(const FieldCanvasPainterInputs& in, const QSet<QString>* only)
{
    const FrameData& current = (*in.frames)[static_cast<std::size_t>(in.currentFrameIndex)];
    ObjectStateMap states;
    for (const auto& [id, state] : current.objectStates()) {
        if (only && !only->contains(id))
            continue;
        // The manager's state wins over the stored one. The stored state fills in where there is
        // no manager or it has none for this id.
        auto live
            = in.objectStateManager ? in.objectStateManager->getObjectState(id) : std::nullopt;
        states.set(id, live ? std::move(*live) : state);
    }
    // Two samples are the least that make a path. While endpoints are edited nothing is captured,
    // so the stored path stays in use below.
    std::optional<Trajectory> captured;
    if (!in.isEndpointEditMode && in.dragPathObjectId && in.dragPathSamples.size() >= 2)
        captured = Trajectory(in.dragPathSamples, TrajectoryKind::polyline);
    const auto objectById = [&](const QString& id) -> const StrategyObject* {
        if (in.objects)
            for (const StrategyObject& object : *in.objects)
                if (object.id() == id)
                    return &object;
        return nullptr;
    };
    if (in.selectedObjectIds) {
        for (const QString& id : *in.selectedObjectIds) {
            ObjectState* state = states.find(id);
            if (!state)
                continue;
            const StrategyObject* object = objectById(id);
            // Linings and measures keep the state copied above, without a change to their path.
            if (object
                && (object->type() == StrategyObjectType::lining
                    || object->type() == StrategyObjectType::measure))
                continue;
            // The order of the branches matters. A linked object that is not itself dragged loses
            // its own path first, even while endpoints are edited. Endpoint editing then leaves
            // the remaining paths alone. Otherwise the captured path replaces the stored one, and
            // with no capture the stored one is cleared, so the preview does not follow an
            // outdated curve.
            if (in.draggedObjectId != id && current.magnetismLinks().contains(id))
                *state = state->copyWith({ .trajectoryIn = CopyArg<Trajectory>::clear() });
            else if (in.isEndpointEditMode)
                continue;
            else
                *state = state->copyWith({ .trajectoryIn
                    = captured ? CopyArg<Trajectory>(*captured) : CopyArg<Trajectory>::clear() });
        }
    }
    // Works on a copy, so the stored frame keeps its link. Erasing it lets a dragged ball follow
    // its own path in the preview.
    MagnetismLinkMap links = current.magnetismLinks();
    if (in.draggedObjectId)
        links.erase(*in.draggedObjectId);
    return FrameData(FrameData::Fields { .id = QStringLiteral("live-drag-virtual"),
        .frameNumber = current.frameNumber(),
        .objectStates = std::move(states),
        .magnetismLinks = std::move(links),
        .duration = current.duration(),
        .branchId = current.branchId(),
        .createdAt = current.createdAt() });
}

// Chooses between authored paths and live preview. Frame 0 draws nothing, as it has no previous
// frame to start from.
void renderTrajectoryOverlays(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (isPlaying(in) || !hasSelection(in) || in.currentFrameIndex <= 0
        || in.currentFrameIndex >= frameCount(in))
        return;
    PainterStateGuard guard(canvas);
    // The test above leaves an index of at least 1 and below the frame count, so both this frame
    // and the current one exist.
    const FrameData& previous = (*in.frames)[static_cast<std::size_t>(in.currentFrameIndex - 1)];
    if (!in.draggedObjectId)
        paintAuthoredOverlay(canvas, paint, previous);
    else
        paintLivePreview(canvas, paint, previous);
}

// Collects links, candidates and places for the magnetism painter. The painter guard lives inside
// the try block, so unwinding ends it before the handler reports the failure, and the exception
// does not leave this layer.
void renderMagnetismLinks(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    try {
        PainterStateGuard guard(canvas);
        if (!in.selectedObjectIds || in.selectedObjectIds->isEmpty())
            return; // links and proximity show only around the selection
        const QSet<QString> selected = toSet(*in.selectedObjectIds);
        // Only the ends of the links and candidates drawn need a place (a play may hold a
        // thousand objects; a drag repaints this on every update). A link is drawn only when one
        // of its ends is selected.
        QSet<QString> placed;
        MagnetismLinkMap links;
        if (in.linkVisualizations)
            for (const LinkVisualizationData& data : *in.linkVisualizations) {
                // The magnetism painter draws no other link.
                if (selected.contains(data.link.ballId())
                    || selected.contains(data.link.playerId())) {
                    links.set(data.link.ballId(), data.link);
                    placed.insert(data.link.ballId());
                    placed.insert(data.link.playerId());
                }
            }
        QHash<QString, double> distances;
        if (in.proximityDistances)
            for (const auto& [id, distance] : *in.proximityDistances)
                distances.insert(id, distance);
        OrderedMap<QString, QStringList> candidates;
        if (in.proximityCandidates)
            for (const auto& [ball, players] : *in.proximityCandidates) {
                // Candidates are copied without a look at the selection; the painter receives the
                // selected ids beside them.
                candidates.set(ball, QStringList(players.begin(), players.end()));
                placed.insert(ball);
                for (const QString& player : players)
                    placed.insert(player);
            }
        QHash<QString, Position> positions;
        QHash<QString, double> scales;
        for (const QString& id : placed) {
            // Only objects get a place; every id the frame states hold is one.
            if (!(paint.frameStates && paint.frameStates->contains(id)) && !paint.objectById(id))
                continue;
            const auto state = paint.liveState(id);
            if (!state)
                continue;
            // Both maps are filled together, so an id has a scale exactly when it has a position.
            positions.insert(id, state->position());
            scales.insert(id, in.globalObjectScale);
        }
        // The painter gets pointers to locals of this function, valid only until the call returns.
        MagnetismPainter::paintMagnetismEffects(canvas,
            MagnetismPainter::Inputs { .links = &links,
                .positions = &positions,
                .scales = &scales,
                .proximityDistances = &distances,
                .proximityCandidates = &candidates,
                .height = paint.canvasSize.height(),
                .width = paint.canvasSize.width(),
                .selectedIds = &selected });
    } catch (...) {
        reportLayerFailure(
            QStringLiteral("Failed to render magnetism links: "), std::current_exception());
    }
}

// Returns 0 at the player and 1 at the edge of the reach, which is 3 times the object scale. At
// scale 2 the reach is 6, so a distance of 1.5 gives 0.25. A scale that is not positive returns 1
// before the division.
double proximityFade(std::optional<double> distance, double globalObjectScale)
{
    const double reach = 3 * globalObjectScale;
    // A candidate without a recorded distance counts as at the edge of the capture distance.
    if (!distance || !(reach > 0) || std::isnan(*distance))
        return 1.0;
    return std::clamp(*distance / reach, 0.0, 1.0);
}

// Draws marks around the candidate players and a dashed line to them from the ball, stronger the
// closer they are. A ball or player without a manager state is skipped.
void renderProximityIndicators(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!in.proximityCandidates || in.proximityCandidates->isEmpty())
        return;
    PainterStateGuard guard(canvas);
    const double g = in.globalObjectScale;
    const double W = paint.canvasSize.width();
    canvas.setBrush(Qt::NoBrush);
    for (const auto& [ballId, players] : *in.proximityCandidates) {
        const auto ball = paint.managerState(ballId);
        if (!ball)
            continue;
        const QPointF b = paint.toCanvas(ball->position());
        const auto link
            = in.magnetismController ? in.magnetismController->getLink(ballId) : std::nullopt;
        const bool active = link && link->isActive();
        for (const QString& playerId : players) {
            const auto player = paint.managerState(playerId);
            if (!player)
                continue;
            const QPointF p = paint.toCanvas(player->position());
            // Distances are looked up by the player's id, so a player who is a candidate for two
            // balls fades alike for both.
            const std::optional<double> distance
                = in.proximityDistances ? in.proximityDistances->value(playerId) : std::nullopt;
            // Strength is the inverse of the fade and scales the opacities below. A missing
            // distance gives 0, which leaves the marks fully transparent.
            const double f = 1 - proximityFade(distance, g);
            canvas.setPen(QPen(colorAt(active ? blue : green, 0.3 * f), 2 * g));
            canvas.drawEllipse(p, 0.08 * W * g, 0.08 * W * g);
            if (active) {
                QPen dashed(colorAt(red, 0.2 * f), 1.5 * g);
                dashed.setCapStyle(Qt::RoundCap);
                drawDashedCircle(canvas, p, dashed, 0.1 * W * g);
            }
            canvas.setBrush(Qt::NoBrush);
            canvas.setPen(QPen(colorAt(black, 0.6 * f), 2 * g));
            // The pen of 2 * g around radius 31 * g covers 30 to 32, so the ring begins where the
            // disc of radius 30 * g ends.
            canvas.drawEllipse(p, 31 * g, 31 * g);
            QPainterPath disc;
            disc.addEllipse(p, 30 * g, 30 * g);
            canvas.fillPath(disc, colorAt(orange, 0.4 * f));
            // Flat dash ends: a square end would reach half the width into each gap and close it.
            drawDashedLine(canvas, b, p,
                QPen(colorAt(black, 0.4 * f), (2 * f + 3) * g, Qt::SolidLine, Qt::FlatCap));
            // Drawn over the black line and narrower by g, which leaves a dark edge of half that
            // on both sides: at full strength and scale 1 the widths are 5 and 4.
            drawDashedLine(canvas, b, p,
                QPen(colorAt(orange, 0.8 * f), (2 * f + 2) * g, Qt::SolidLine, Qt::FlatCap));
        }
    }
}

// Runs only while playing. Positions come from the interpolated frame states, and a highlighted id
// without a state or an object is skipped.
void renderAnimationGlows(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!isPlaying(in) || !in.playbackHighlightIds || !paint.frameStates)
        return;
    PainterStateGuard guard(canvas);
    for (const QString& id : *in.playbackHighlightIds) {
        const ObjectState* state = paint.frameStates->find(id);
        const StrategyObject* object = paint.objectById(id);
        if (!state || !object)
            continue;
        if (object->type() == StrategyObjectType::lining) {
            renderLiningGlow(canvas, paint, *object, *state);
            continue;
        }
        const ObjectGeometry geometry = paint.geometryFor(*object, *state);
        // The fallback of 15 is repeated in animationGlowReach; a change in one place needs the
        // other.
        const double r = geometry.visualRadius.value_or(15.0);
        QPainterPath ring;
        ring.addEllipse(paint.toCanvas(state->position()), r + glowRingGap, r + glowRingGap);
        BlurCache::instance().stroke(
            canvas, ring, QPen(colorAt(glowCyan, 0.4), glowRingWidth), glowSigma);
    }
}

// Returns a canvas rectangle that covers what renderAnimationGlows paints for this object. At zoom
// 1 a radius of 15 gives a spread of 12 + 5 + 1 + 1 = 19, a reach of 15 + 5 + 19 = 39 and a square
// 78 wide.
QRectF animationGlowReach(
    const CanvasPaint& paint, const StrategyObject& object, const ObjectState& state)
{
    // The blur's image spreads 3 sigma, half the pen and a pixel beyond the shape, and is drawn
    // smoothly scaled: one more device pixel.
    const auto blurSpread
        = [&](double penWidth) { return 3 * glowSigma + penWidth / 2 + 1 + 1 / paint.safeZoom(); };
    if (object.type() == StrategyObjectType::lining) {
        const double m = blurSpread(2 * paint.in.globalObjectScale);
        return liningGlowBand(paint, object, state).adjusted(-m, -m, m, m);
    }
    // The absolute value keeps a negative radius from shrinking the rectangle.
    const double r = std::abs(paint.geometryFor(object, state).visualRadius.value_or(15.0));
    const double reach = r + glowRingGap + blurSpread(glowRingWidth);
    const QPointF centre = paint.toCanvas(state.position());
    return QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach);
}

// Steps along the line with dashes of 8 and gaps of 4 in painter units: a length of 30 gives 0 to
// 8, 12 to 20 and 24 to 30. The pen stays set on the painter afterwards.
void drawDashedLine(QPainter& canvas, QPointF from, QPointF to, const QPen& pen)
{
    const double length = QLineF(from, to).length();
    // A zero length would divide by zero below. The negated test also turns away NaN.
    if (!(length > 0))
        return;
    const QPointF u = (to - from) / length;
    canvas.setPen(pen);
    bool isDash = true;
    for (double d = 0; d < length; isDash = !isDash) {
        const double e = std::min(d + (isDash ? 8.0 : 4.0), length);
        if (isDash)
            canvas.drawLine(from + u * d, from + u * e);
        d = e;
    }
}

// Dashes are measured by angle, 0.1 radian drawn and 0.05 left out, so a larger circle gets longer
// dashes, not more. A turn holds 42 arcs, and the last gap is cut short at the full circle.
void drawDashedCircle(QPainter& canvas, QPointF center, const QPen& pen, double radius)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    canvas.setBrush(Qt::NoBrush);
    bool isArc = true;
    for (double a = 0; a < twoPi; isArc = !isArc) {
        const double e = std::min(a + (isArc ? 0.1 : 0.05), twoPi);
        if (isArc) {
            QPainterPath arc;
            // Without the move, arcTo would first draw a line from the path's origin to the arc.
            // Qt takes degrees counter-clockwise, hence the conversion and the minus signs.
            arc.arcMoveTo(box, -qRadiansToDegrees(a));
            arc.arcTo(box, -qRadiansToDegrees(a), -qRadiansToDegrees(e - a));
            canvas.strokePath(arc, pen);
        }
        a = e;
    }
}

} // namespace velmora::CanvasLayers
