/*
 * Draws one moment of a play in layers: a clipped background, then under the camera transform the
 * field colour, the markings and the objects. Object states come from the running animation's
 * sample when its index is valid, otherwise from a keyframe, and the drawing itself is handed to
 * the shared object renderer. All input is the configuration fixed at construction, so two
 * painters can be compared to decide on a repaint. Thumbnails take their camera from the play's
 * metadata by a separate route.
 */
#include "presentation/painting/strategy_playback_painter.h"

#include "presentation/painting/export_framing.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/painting/strategy_renderer.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/argb_color.h"
#include "activities/core/field_renderer_base.h"

#include <QPainter>

#include <algorithm>
#include <numbers>

namespace velmora {

StrategyPlaybackPainter::StrategyPlaybackPainter(Config config)
    : m_config(std::move(config))
{
    // A null list becomes an empty one, so paint can dereference the keyframes without a check.
    if (!m_config.keyframes)
        m_config.keyframes = std::make_shared<const std::vector<TimelineFrame>>();
}

PlaybackViewBox StrategyPlaybackPainter::cameraFor(QSizeF output) const
{
    // An explicit view wins outright: framing, metadata, insets and study context are then not
    // consulted for the camera.
    if (m_config.view)
        return *m_config.view;
    return PlaybackViewBox::resolve(output, m_config.framing, m_config.strategy.metadata(),
        FrameFits::canvasOf(m_config.strategy.fieldConfiguration()), m_config.safeInsets,
        m_config.study);
}

void StrategyPlaybackPainter::paint(QPainter& canvas, QSizeF output) const
{
    canvas.save();
    const QRectF whole(QPointF(0, 0), output);
    // Intersecting keeps a clip the caller has already set, while nothing drawn here can leave the
    // output.
    canvas.setClipRect(whole, Qt::IntersectClip);
    canvas.fillRect(whole, argbColor(backgroundColor));
    const std::shared_ptr<const Activity> activity = ActivityLookup::hasInstance()
        ? ActivityLookup::instance().tryGet(m_config.activityId)
        : nullptr;
    // With no lookup or an unknown activity only the background appears, and the early exit must
    // still undo the save above.
    if (!activity) {
        canvas.restore();
        return;
    }
    const FieldConfiguration& field = m_config.strategy.fieldConfiguration();
    const std::unique_ptr<FieldRendererBase> renderer = activity->createFieldRenderer(field);
    const QSizeF size = FrameFits::canvasOf(field);
    const PlaybackViewBox camera = cameraFor(output);

    // These calls act on a canvas point from last to first: centre to origin, turn, scale, move to
    // the anchor. With centre (400, 300), scale 0.5, anchor (200, 100) and no turn, the point
    // (500, 300) lands at (250, 100).
    canvas.translate(camera.anchorIn(output));
    canvas.scale(camera.scale, camera.scale);
    // The camera holds radians, while QPainter turns by degrees.
    canvas.rotate(camera.rotation * 180 / std::numbers::pi);
    canvas.translate(-camera.center);
    if (m_config.framing != PlayerFraming::community)
        canvas.fillRect(QRectF(QPointF(0, 0), size), argbColor(field.fieldColor()));
    if (renderer) {
        // A sport setting of the wrong kind in a shared play costs the markings, not the view.
        try {
            canvas.save();
            renderer->drawFieldMarkings(canvas, size);
            canvas.restore();
        } catch (const std::exception&) {
            // A throw skips the restore inside the try block; without this one the final restore
            // would pop the wrong state and leak the camera to the caller.
            canvas.restore();
        }
    }

    static const ObjectStateMap noStates;
    const ObjectStateMap* states = &noStates;
    const std::vector<TimelineFrame>& keyframes = *m_config.keyframes;
    // A sample index out of range falls through to the keyframes, whose index is clamped: with
    // three keyframes, 7 shows the last and -1 the first.
    if (m_config.animatedFrames && m_config.frameIndex >= 0
        && static_cast<std::size_t>(m_config.frameIndex) < m_config.animatedFrames->size())
        states = &(*m_config.animatedFrames)[static_cast<std::size_t>(m_config.frameIndex)]
                      .objectStates;
    else if (!keyframes.empty())
        states = &keyframes[static_cast<std::size_t>(std::clamp(
                                m_config.keyframeIndex, 0, static_cast<int>(keyframes.size()) - 1))]
                      .objectStates();

    const JsonMap& metadata = m_config.strategy.metadata();
    const double objectScale = ViewerFrame::readOr(metadata, "global_object_scale", 1.0);
    const double viewRotation = m_config.framing == PlayerFraming::community
        ? CommunityViewTransform::rotation(metadata)
        : camera.rotation;
    std::vector<const StrategyObject*> objects;
    objects.reserve(m_config.strategy.objects().size());
    for (const auto& entry : m_config.strategy.objects())
        objects.push_back(&entry.second);
    StrategyRenderer::Options options;
    options.showPaths = m_config.showPaths;
    options.frames = &keyframes;
    options.currentFrameIndex = m_config.keyframeIndex;
    // The mere presence of samples counts as playing, even if the index was out of range and a
    // keyframe supplied the states.
    options.isPlaying = m_config.animatedFrames != nullptr;
    options.highlightObjectIds
        = m_config.highlightObjectIds ? &*m_config.highlightObjectIds : nullptr;
    StrategyRenderer::paintObjects(m_config.activityId, canvas, size, field, *states, objects,
        objectScale, viewRotation, camera.scale, options);
    canvas.restore();
}

bool StrategyPlaybackPainter::shouldRepaint(const StrategyPlaybackPainter& previous) const
{
    const Config& a = m_config;
    const Config& b = previous.m_config;
    // Keyframes compare as pointers, so an equal list built anew still asks for a repaint.
    return a.frameIndex != b.frameIndex || a.activityId != b.activityId
        || a.showPaths != b.showPaths || a.view != b.view || a.framing != b.framing
        || a.safeInsets != b.safeInsets || a.study != b.study
        || a.highlightObjectIds != b.highlightObjectIds || a.keyframes != b.keyframes;
}

StrategyThumbnailView StrategyThumbnailView::fromMetadata(
    const JsonMap& metadata, QSizeF output, double canvasHeight, double canvasWidth)
{
    const QSizeF canvas(canvasWidth, canvasHeight);
    // A stored viewer frame takes precedence; the viewport values below are read only without one,
    // and then the output size plays no part.
    if (const auto frame = ViewerFrame::fromMetadata(metadata, canvas))
        return { frame->center(), frame->containScale(output), frame->rotation() };
    // The floor keeps the scale above zero for a zero or negative stored zoom. A zoom of 2 gives a
    // scale of 0.5.
    const double zoom = std::max(ViewerFrame::readOr(metadata, "viewport_zoom", 1.0), 0.000001);
    const double theta = ViewerFrame::readOr(metadata, "viewport_rotation", 0.0);
    return { ViewerFrame::centerFromPan(canvas,
                 ViewerFrame::readOr(metadata, "viewport_pan_normalized_x", 0.0),
                 ViewerFrame::readOr(metadata, "viewport_pan_normalized_y", 0.0), theta,
                 ViewerFrame::readOr(metadata, "viewport_view_offset_x", 0.0),
                 ViewerFrame::readOr(metadata, "viewport_view_offset_y", 0.0)),
        zoom / 4, theta };
}

} // namespace velmora
