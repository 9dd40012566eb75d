/*
 * Paints a play's field, either straight onto the painter or through a picture of it kept in
 * m_layer. paint() chooses the way and renews the picture when the playable size, transform, pixel
 * ratio or device size differs from the one it was painted for. Both ways draw through
 * paintUncached(), which turns a thrown std::exception into an error panel; on the layered way
 * that panel is kept like any other picture. fieldRendererComponentForPlay() puts a component
 * together from an activity id and an optional configuration.
 */
#include "activities/core/field_renderer_component.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/banded_image.h"
#include "activities/core/device_pixels.h"
#include "activities/core/field_renderer_base.h"

#include "data/models/enum_names.h"

#include "core/errors/base_exception.h"
#include "core/numbers.h"
#include "core/platform_errors.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

namespace velmora {

namespace {

constexpr QRgb materialRed = 0xFFF44336;

QString errorText(const std::exception& error)
{
    if (const auto* platform = dynamic_cast<const PlatformError*>(&error))
        return platform->toString();
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

// The device's size in its own pixels: images and pixmaps report pixels, other devices
// device-independent units.
QSize devicePixelSize(const QPaintDevice& device)
{
    if (device.devType() == QInternal::Image)
        return static_cast<const QImage&>(device).size();
    if (device.devType() == QInternal::Pixmap)
        return static_cast<const QPixmap&>(device).size();
    // Rounds up so that a partly covered last pixel is included: 101 units at a ratio of 1.5 are
    // 151.5, so 152 pixels.
    const qreal ratio = device.devicePixelRatio();
    return { static_cast<int>(std::ceil(device.width() * ratio)),
        static_cast<int>(std::ceil(device.height() * ratio)) };
}

bool onUiThread()
{
    // Without an application object there is no UI thread to compare with, and painting goes
    // uncached.
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

// The field as painted for one playable size, transform onto the device's pixels, pixel ratio and
// device size, in the device's pixels, with the layout of its rows for copying.
struct FieldLayer {
    // The first three fields and the image's size are the key that paint() compares; a further
    // input that varies between calls would have to join them.
    QSizeF size;
    QTransform pixelTransform;
    qreal pixelRatio = 1;
    BandedImage image;
};

FieldLayerSlot::FieldLayerSlot() = default;
// A copy starts without a layer and paints its own at its first layered paint.
FieldLayerSlot::FieldLayerSlot(const FieldLayerSlot&) { }
FieldLayerSlot& FieldLayerSlot::operator=(const FieldLayerSlot& other)
{
    // The old layer shows the component that is being replaced, so it is dropped; on
    // self-assignment it still fits and stays.
    if (this != &other)
        layer.reset();
    return *this;
}
FieldLayerSlot::FieldLayerSlot(FieldLayerSlot&&) noexcept = default;
FieldLayerSlot& FieldLayerSlot::operator=(FieldLayerSlot&&) noexcept = default;
FieldLayerSlot::~FieldLayerSlot() = default;

// m_fieldPaint reads the member because the parameter has been moved from by then, so
// m_fieldConfiguration must be declared before it.
FieldRendererComponent::FieldRendererComponent(std::shared_ptr<const FieldRendererBase> renderer,
    std::shared_ptr<const CoordinateSystemComponent> coordinateSystem,
    FieldConfiguration fieldConfiguration, bool showGrid, double zoom, double quality)
    : m_fieldConfiguration(std::move(fieldConfiguration))
    , m_coordinateSystem(std::move(coordinateSystem))
    , m_renderer(std::move(renderer))
    , m_showGrid(showGrid)
    , m_zoom(zoom)
    , m_quality(quality)
    , m_fieldPaint(FieldRendererBase::toColor(m_fieldConfiguration.fieldColor()))
{
}

void FieldRendererComponent::paint(QPainter& canvas, QSizeF size) const
{
    QPaintDevice* device = canvas.device();
    // Anything but the raster engine drawing opaquely may not get pixels in place of drawing
    // (vector output, translucent or other composition); the layer belongs to the UI thread.
    const bool layered = device != nullptr && canvas.paintEngine() != nullptr
        && canvas.paintEngine()->type() == QPaintEngine::Raster && canvas.opacity() == 1.0
        && canvas.compositionMode() == QPainter::CompositionMode_SourceOver && onUiThread();
    if (!layered) {
        paintUncached(canvas, size);
        return;
    }
    const QTransform pixelTransform = devicePixelTransform(canvas);
    const qreal ratio = device->devicePixelRatio();
    const QSize pixels = devicePixelSize(*device);
    // Also keeps the null check below meaningful, since a QImage of an empty size is null even
    // when memory is plentiful.
    if (pixels.isEmpty())
        return;
    FieldLayer* layer = m_layer.layer.get();
    // A move or zoom of the painter changes the transform, so it repaints the layer.
    if (layer == nullptr || layer->size != size || layer->pixelTransform != pixelTransform
        || layer->pixelRatio != ratio || layer->image.image().size() != pixels) {
        if (layer == nullptr) {
            m_layer.layer = std::make_unique<FieldLayer>();
            layer = m_layer.layer.get();
        }
        // The device's pixels and scale: drawn into, the layer takes the same pixels the device
        // would. The pixels of the last layer are painted anew where they fit.
        QImage image = layer->image.release();
        if (image.size() != pixels)
            image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) { // no memory for it: draw directly
            m_layer.layer.reset();
            paintUncached(canvas, size);
            return;
        }
        image.setDevicePixelRatio(ratio);
        // A new QImage has undefined contents and a reused one still holds the last picture.
        // Pixels left transparent, such as those outside the rounded corners, let the device show
        // through.
        image.fill(Qt::transparent);
        // The key may be set before the picture exists: until the new image is stored the layer's
        // image is empty, so its size cannot match and an interrupted paint is done again next
        // time.
        layer->size = size;
        layer->pixelTransform = pixelTransform;
        layer->pixelRatio = ratio;
        {
            // The inner scope ends this painter before the image is moved into the layer.
            QPainter painter(&image);
            painter.setRenderHints(canvas.renderHints());
            painter.setFont(canvas.font());
            // The layer's painter scales by the pixel ratio itself, as the device's does.
            painter.setWorldTransform(pixelTransform * QTransform::fromScale(1 / ratio, 1 / ratio));
            // With a ratio of 2 and a device transform that scales by 3, the world transform set
            // above scales by 1.5, and the painter's own factor of 2 brings it back to 3.
            paintUncached(painter, size);
        }
        layer->image = BandedImage(std::move(image));
    }
    PainterStateGuard guard(canvas);
    // The layer already contains the transform, which would otherwise apply twice. The guard gives
    // the caller its transform back.
    canvas.resetTransform();
    layer->image.draw(canvas, QPointF());
}

void FieldRendererComponent::paintUncached(QPainter& canvas, QSizeF size) const
{
    try {
        // The guard sits inside the try so that the painter is restored before the handler runs;
        // the error panel is then drawn in the caller's frame and not in one a renderer left half
        // set up.
        PainterStateGuard guard(canvas);
        canvas.setRenderHint(QPainter::Antialiasing);
        QPainterPath background;
        background.addRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);
        canvas.fillPath(background, m_fieldPaint);
        // Without a renderer the rounded background is the whole picture.
        if (m_renderer)
            m_renderer->drawFieldMarkings(canvas, size);
    } catch (const std::exception& error) {
        paintErrorState(canvas, size, errorText(error));
    }
}

void FieldRendererComponent::paintErrorState(
    QPainter& canvas, QSizeF size, const QString& error) const
{
    PainterStateGuard guard(canvas);
    QColor panel = QColor::fromRgba(materialRed);
    // Translucent, so that whatever was painted before the failure stays visible beneath the
    // panel.
    panel.setAlpha(50);
    canvas.fillRect(QRectF(QPointF(0, 0), size), panel);

    QFont font = canvas.font();
    font.setPixelSize(14);
    canvas.setFont(font);
    canvas.setPen(QColor::fromRgba(materialRed));
    const QString text = QStringLiteral("Rendering Error\n") + error;
    const QFontMetricsF metrics(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // The height of 1e6 lets the text wrap onto as many lines as it needs, so the bounds hold its
    // full height. A text 60 high in a field 400 high then starts at 170. The width is kept at 1
    // or more so that wrapping has a positive width.
    const QRectF bounds
        = metrics.boundingRect(QRectF(0, 0, std::max(1.0, size.width()), 1e6), flags, text);
    canvas.drawText(QRectF(10, size.height() / 2 - bounds.height() / 2, std::max(1.0, size.width()),
                        bounds.height()),
        flags, text);
}

bool FieldRendererComponent::shouldRepaint(const FieldRendererComponent& previous) const
{
    // The grid switch, zoom and quality are not compared, as paint() does not use them.
    return !(m_fieldConfiguration == previous.m_fieldConfiguration);
}

QRectF FieldRendererComponent::validPositionBounds() const
{
    // Without a renderer there is no known run-off, so positions are limited to the playable field
    // itself.
    return m_renderer ? m_renderer->getValidPositionBounds() : QRectF(0, 0, 1, 1);
}

QString FieldRendererComponent::toString() const
{
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("FieldRendererComponent(fieldType: %1, showGrid: %2, zoom: %3, "
                          "quality: %4)")
        .arg(enumText(m_fieldConfiguration.fieldType()), b(m_showGrid), formatDouble(m_zoom),
            formatDouble(m_quality));
}

std::optional<FieldRendererComponent> fieldRendererComponentForPlay(QStringView activityId,
    const std::optional<FieldConfiguration>& playConfiguration,
    std::shared_ptr<const CoordinateSystemComponent> coordinateSystem)
{
    const ActivityLookup& lookup = ActivityLookup::instance();
    std::shared_ptr<const Activity> activity = lookup.tryGet(activityId);
    // An unknown id is shown as rugby; the result is empty only when that lookup fails too.
    if (!activity)
        activity = lookup.tryGet(u"rugby");
    if (!activity)
        return std::nullopt;
    FieldConfiguration configuration
        = playConfiguration ? *playConfiguration : activity->createDefaultFieldConfiguration();
    // Must come before the configuration is moved into the component below, so that renderer and
    // component are built from the same settings.
    std::shared_ptr<const FieldRendererBase> renderer
        = activity->createFieldRenderer(configuration);
    return FieldRendererComponent(
        std::move(renderer), std::move(coordinateSystem), std::move(configuration));
}

} // namespace velmora
