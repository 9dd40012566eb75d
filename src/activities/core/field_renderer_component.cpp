#include "activities/core/field_renderer_component.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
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

// One run of rows of the layer that share their layout: transparent up to `paintedLeft`, partly
// covered up to `opaqueLeft`, opaque up to `opaqueRight`, partly covered up to `paintedRight`.
struct LayerBand {
    int top;
    int rows;
    int paintedLeft;
    int opaqueLeft;
    int opaqueRight;
    int paintedRight;
};

// The layout of one row of premultiplied pixels (rows that are not opaque between their first
// and last opaque pixel are blended as a whole).
LayerBand rowLayout(const uint32_t* line, int width, int y)
{
    int left = 0;
    while (left < width && (line[left] >> 24) == 0)
        ++left;
    if (left == width)
        return { y, 1, 0, 0, 0, 0 };
    int right = width;
    while ((line[right - 1] >> 24) == 0)
        --right;
    int opaqueLeft = left;
    while (opaqueLeft < right && (line[opaqueLeft] >> 24) != 0xFF)
        ++opaqueLeft;
    int opaqueRight = right;
    while (opaqueRight > opaqueLeft && (line[opaqueRight - 1] >> 24) != 0xFF)
        --opaqueRight;
    uint32_t all = 0xFFFFFFFF;
    for (int x = opaqueLeft; x < opaqueRight; ++x)
        all &= line[x];
    if ((all >> 24) != 0xFF)
        opaqueLeft = opaqueRight = right;
    return { y, 1, left, opaqueLeft, opaqueRight, right };
}

// How far, in pixels, the opaque runs of a band's rows may differ from its first row's.
constexpr int bandSlack = 16;

std::vector<LayerBand> layerBands(const QImage& image)
{
    std::vector<LayerBand> bands;
    LayerBand first {}; // the first row of the last band
    for (int y = 0; y < image.height(); ++y) {
        const LayerBand row = rowLayout(
            reinterpret_cast<const uint32_t*>(image.constScanLine(y)), image.width(), y);
        if (row.paintedLeft == row.paintedRight)
            continue;
        // Rows whose opaque runs nearly agree go together, copying what is opaque in all of them
        // and blending the rest: blending an opaque pixel gives that pixel and a transparent one
        // changes nothing, so only the number of draws changes.
        if (!bands.empty()) {
            LayerBand& last = bands.back();
            const bool bothOpaque
                = row.opaqueLeft < row.opaqueRight && first.opaqueLeft < first.opaqueRight;
            const bool neither
                = row.opaqueLeft == row.opaqueRight && first.opaqueLeft == first.opaqueRight;
            if (last.top + last.rows == y
                && ((bothOpaque && std::abs(row.opaqueLeft - first.opaqueLeft) <= bandSlack
                        && std::abs(row.opaqueRight - first.opaqueRight) <= bandSlack)
                    || neither)) {
                ++last.rows;
                last.paintedLeft = std::min(last.paintedLeft, row.paintedLeft);
                last.paintedRight = std::max(last.paintedRight, row.paintedRight);
                if (bothOpaque) {
                    last.opaqueLeft = std::max(last.opaqueLeft, row.opaqueLeft);
                    // Runs side by side have no pixel opaque in both: the edges then meet, so
                    // that no pixel is blended twice.
                    last.opaqueRight
                        = std::max(last.opaqueLeft, std::min(last.opaqueRight, row.opaqueRight));
                } else {
                    last.opaqueLeft = last.opaqueRight = last.paintedRight;
                }
                continue;
            }
        }
        bands.push_back(row);
        first = row;
    }
    return bands;
}

// The device's size in its own pixels: images and pixmaps report pixels, other devices
// device-independent units.
QSize devicePixelSize(const QPaintDevice& device)
{
    if (device.devType() == QInternal::Image)
        return static_cast<const QImage&>(device).size();
    if (device.devType() == QInternal::Pixmap)
        return static_cast<const QPixmap&>(device).size();
    const qreal ratio = device.devicePixelRatio();
    return { static_cast<int>(std::ceil(device.width() * ratio)),
        static_cast<int>(std::ceil(device.height() * ratio)) };
}

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace

// The field as painted for one playable size, device transform, pixel ratio and device size, in
// the device's pixels, with the layout of its rows for copying.
struct FieldLayer {
    QSizeF size;
    QTransform deviceTransform;
    qreal pixelRatio = 1;
    QImage image;
    std::vector<LayerBand> bands;
};

FieldLayerSlot::FieldLayerSlot() = default;
FieldLayerSlot::FieldLayerSlot(const FieldLayerSlot&) { }
FieldLayerSlot& FieldLayerSlot::operator=(const FieldLayerSlot& other)
{
    if (this != &other)
        layer.reset();
    return *this;
}
FieldLayerSlot::FieldLayerSlot(FieldLayerSlot&&) noexcept = default;
FieldLayerSlot& FieldLayerSlot::operator=(FieldLayerSlot&&) noexcept = default;
FieldLayerSlot::~FieldLayerSlot() = default;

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
    const QTransform deviceTransform = canvas.deviceTransform();
    const qreal ratio = device->devicePixelRatio();
    const QSize pixels = devicePixelSize(*device);
    if (pixels.isEmpty())
        return;
    FieldLayer* layer = m_layer.layer.get();
    if (layer == nullptr || layer->size != size || layer->deviceTransform != deviceTransform
        || layer->pixelRatio != ratio || layer->image.size() != pixels) {
        if (layer == nullptr) {
            m_layer.layer = std::make_unique<FieldLayer>();
            layer = m_layer.layer.get();
        }
        // The device's pixels and scale: drawn into, the layer takes the same pixels the device
        // would.
        if (layer->image.size() != pixels)
            layer->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (layer->image.isNull()) { // no memory for it: draw directly
            m_layer.layer.reset();
            paintUncached(canvas, size);
            return;
        }
        layer->image.setDevicePixelRatio(ratio);
        layer->image.fill(Qt::transparent);
        layer->size = size;
        layer->deviceTransform = deviceTransform;
        layer->pixelRatio = ratio;
        {
            QPainter painter(&layer->image);
            painter.setRenderHints(canvas.renderHints());
            painter.setFont(canvas.font());
            // The layer's painter scales by the pixel ratio itself, as the device's does.
            painter.setWorldTransform(
                deviceTransform * QTransform::fromScale(1 / ratio, 1 / ratio));
            paintUncached(painter, size);
        }
        layer->bands = layerBands(layer->image);
    }

    // Opaque runs replace the device's pixels (a plain copy); only edges are blended.
    PainterStateGuard guard(canvas);
    canvas.resetTransform();
    const QImage& image = layer->image;
    const auto copy = [&](int top, int rows, int from, int to) {
        if (from < to)
            canvas.drawImage(
                QPointF(from / ratio, top / ratio), image, QRectF(from, top, to - from, rows));
    };
    for (const LayerBand& band : layer->bands) {
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        copy(band.top, band.rows, band.opaqueLeft, band.opaqueRight);
        canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        copy(band.top, band.rows, band.paintedLeft, band.opaqueLeft);
        copy(band.top, band.rows, band.opaqueRight, band.paintedRight);
    }
}

void FieldRendererComponent::paintUncached(QPainter& canvas, QSizeF size) const
{
    try {
        PainterStateGuard guard(canvas);
        canvas.setRenderHint(QPainter::Antialiasing);
        QPainterPath background;
        background.addRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);
        canvas.fillPath(background, m_fieldPaint);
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
    panel.setAlpha(50);
    canvas.fillRect(QRectF(QPointF(0, 0), size), panel);

    QFont font = canvas.font();
    font.setPixelSize(14);
    canvas.setFont(font);
    canvas.setPen(QColor::fromRgba(materialRed));
    const QString text = QStringLiteral("Rendering Error\n") + error;
    const QFontMetricsF metrics(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF bounds
        = metrics.boundingRect(QRectF(0, 0, std::max(1.0, size.width()), 1e6), flags, text);
    canvas.drawText(QRectF(10, size.height() / 2 - bounds.height() / 2, std::max(1.0, size.width()),
                        bounds.height()),
        flags, text);
}

bool FieldRendererComponent::shouldRepaint(const FieldRendererComponent& previous) const
{
    return !(m_fieldConfiguration == previous.m_fieldConfiguration);
}

QRectF FieldRendererComponent::validPositionBounds() const
{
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
    if (!activity)
        activity = lookup.tryGet(u"rugby");
    if (!activity)
        return std::nullopt;
    FieldConfiguration configuration
        = playConfiguration ? *playConfiguration : activity->createDefaultFieldConfiguration();
    std::shared_ptr<const FieldRendererBase> renderer
        = activity->createFieldRenderer(configuration);
    return FieldRendererComponent(
        std::move(renderer), std::move(coordinateSystem), std::move(configuration));
}

} // namespace velmora
