/*
 * Draws a play at a given moment and turns the drawing into image bytes. ExportFramePainter
 * resolves the activity, its field renderer and the object list once, then paint() layers
 * backdrop, field, objects and overlays for whatever states it is given. The framed and community
 * factories differ in the view box function and in whether the field is filled.
 * StrategyFrameRasteriser calls paint() on an off-screen image for each frame and converts the
 * result to PNG or raw RGBA.
 */
#include "presentation/services/export/export_frame_painter.h"

#include "presentation/painting/export_framing.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/painting/strategy_renderer.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/argb_color.h"
#include "activities/core/field_renderer_base.h"

#include "core/platform_errors.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <numbers>

namespace velmora {

ExportFramePainter::ExportFramePainter(bool paintFieldBackground, QSizeF outputSize,
    std::vector<Overlay> overlays, Strategy strategy, ViewBoxFor viewBoxFor)
    : m_paintFieldBackground(paintFieldBackground)
    , m_outputSize(outputSize)
    , m_overlays(std::move(overlays))
    , m_strategy(std::move(strategy))
    , m_viewBoxFor(std::move(viewBoxFor))
{
    // Read from the member, because the `strategy` parameter has already been moved from. A lookup
    // that has not been set up ends in the same StateError as an unregistered activity.
    const QString id = m_strategy.activityId();
    m_activity = ActivityLookup::hasInstance() ? ActivityLookup::instance().tryGet(id) : nullptr;
    if (!m_activity)
        throw StateError(QStringLiteral("Unknown activity: ") + id);
    m_renderer = m_activity->createFieldRenderer(m_strategy.fieldConfiguration());
    m_fieldSize = FrameFits::canvasOf(m_strategy.fieldConfiguration());
    // The list points at objects held by m_strategy instead of copying them, so m_strategy must
    // not change during the painter's life.
    m_objects.reserve(m_strategy.objects().size());
    for (const auto& entry : m_strategy.objects())
        m_objects.push_back(&entry.second);
}

// The view box function outlives this call, so it captures `frame` by value rather than by
// reference.
std::shared_ptr<const ExportFramePainter> ExportFramePainter::framed(
    const ViewerFrame& frame, QSizeF size, std::vector<Overlay> overlays, Strategy strategy)
{
    return std::make_shared<const ExportFramePainter>(true, size, std::move(overlays),
        std::move(strategy),
        [frame](QSizeF output) { return ExportFraming::contain(frame, output); });
}

std::shared_ptr<const ExportFramePainter> ExportFramePainter::community(
    QSizeF size, std::vector<Overlay> overlays, Strategy strategy)
{
    // Metadata and canvas size are copied out so the view box function has its own values once the
    // strategy has moved into the painter.
    const JsonMap metadata = strategy.metadata();
    const QSizeF canvas = FrameFits::canvasOf(strategy.fieldConfiguration());
    return std::make_shared<const ExportFramePainter>(
        false, size, std::move(overlays), std::move(strategy), [metadata, canvas](QSizeF output) {
            return PlaybackViewBox::resolve(output, PlayerFraming::community, metadata, canvas);
        });
}

void ExportFramePainter::paint(QPainter& canvas, QSizeF size, const ObjectStateMap& states) const
{
    // Also protects the divisions below from a zero design size.
    if (m_outputSize.width() <= 0 || m_outputSize.height() <= 0)
        return;
    canvas.save();
    // From here on everything is in design coordinates: a 1080 x 1920 design painted into 540 x
    // 960 is scaled by 0.5. Unequal ratios stretch the frame.
    canvas.scale(size.width() / m_outputSize.width(), size.height() / m_outputSize.height());
    canvas.fillRect(QRectF(QPointF(0, 0), m_outputSize), argbColor(backdropColor));

    const PlaybackViewBox box = m_viewBoxFor(m_outputSize);
    canvas.save();
    // QPainter applies these to a point in reverse order: move the box centre to the origin,
    // rotate, scale, then move to the anchor. With centre (50, 30), scale 2, no rotation and
    // anchor (100, 100), field point (60, 30) lands on (120, 100). Reordering the calls would
    // shift the framing.
    canvas.translate(box.anchorIn(m_outputSize));
    canvas.scale(box.scale, box.scale);
    // The box holds radians while QPainter takes degrees, so pi / 2 becomes 90.
    canvas.rotate(box.rotation * 180.0 / std::numbers::pi);
    canvas.translate(-box.center);
    const FieldConfiguration& field = m_strategy.fieldConfiguration();
    if (m_paintFieldBackground)
        canvas.fillRect(QRectF(QPointF(0, 0), m_fieldSize), argbColor(field.fieldColor()));
    if (m_renderer) {
        // A sport setting of the wrong kind costs the markings, not the frame.
        canvas.save();
        try {
            m_renderer->drawFieldMarkings(canvas, m_fieldSize);
        } catch (const std::exception&) {
        }
        canvas.restore();
    }
    const double objectScale
        = ViewerFrame::readOr(m_strategy.metadata(), "global_object_scale", 1.0);
    StrategyRenderer::Options options;
    options.showPaths = false;
    options.isPlaying = true;
    StrategyRenderer::paintObjects(m_strategy.activityId(), canvas, m_fieldSize, field, states,
        m_objects, objectScale, box.rotation, box.scale, options);
    // Drops the view box transform, so the overlays draw in design coordinates. They run in list
    // order, later ones covering earlier ones.
    canvas.restore();

    for (const Overlay& overlay : m_overlays)
        overlay(canvas, m_outputSize);
    canvas.restore();
}

StrategyFrameRasteriser::StrategyFrameRasteriser(
    std::shared_ptr<const ExportFramePainter> painter, int width, int height, FrameBytes bytes)
    : m_painter(std::move(painter))
    , m_width(width)
    , m_height(height)
    , m_frameBytes(bytes)
{
}

QByteArray StrategyFrameRasteriser::rasterise(const ObjectStateMap& states) const
{
    if (m_width <= 0 || m_height <= 0)
        throw StateError(QStringLiteral("Failed to rasterise frame"));
    const QSizeF size(m_width, m_height);
    // At 1080 x 1920 this is a 2160 x 3840 image of about 33 MB, allocated anew for each frame.
    QImage large(2 * m_width, 2 * m_height, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before painting.
    large.fill(Qt::black);
    {
        // The scope ends the painter before the image is read for scaling.
        QPainter canvas(&large);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        // Lets the painter work in output units while filling the doubled image.
        canvas.scale(2, 2);
        m_painter->paint(canvas, size, states);
    }
    QImage small = large.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGBA8888);
    // Frees the large image before the encoding or copying below allocates more.
    large = QImage();
    // Also catches a large image that could not be allocated, as scaling a null image gives a null
    // image.
    if (small.isNull())
        throw StateError(QStringLiteral("Failed to rasterise frame"));
    if (m_frameBytes == FrameBytes::png) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!small.save(&buffer, "PNG") || png.isEmpty())
            throw StateError(QStringLiteral("Failed to rasterise frame"));
        return png;
    }
    // Widened before multiplying, so large sizes do not overflow int. 1080 x 1920 gives 8,294,400
    // bytes.
    const qsizetype exact = qsizetype(m_width) * m_height * 4;
    QByteArray rgba(exact, '\0');
    const qsizetype rowBytes = qsizetype(m_width) * 4;
    // Copied row by row, so the output is tightly packed whatever the image's own line stride.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(rgba.data() + y * rowBytes, small.constScanLine(y), size_t(rowBytes));
    return rgba;
}

} // namespace velmora
