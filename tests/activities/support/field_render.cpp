/*
 * Paints a sport's field into an image once and lets tests read colours back from it. The
 * factories look the sport up in the registry and hand its renderer to the constructor; every
 * sampling method then ends in atPixel, and colorNear or isTransparent turns the colour into a
 * test result. withSettings prepares changed configurations beforehand.
 */
#include "activities/support/field_render.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"

#include "core/json.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora::test {

ActivityRegistry& registeredActivities()
{
    // A local static is initialised on the first call only, which keeps the registration from
    // running twice.
    static ActivityRegistry& registry = registerAllActivities();
    return registry;
}

FieldRender::FieldRender(const FieldRendererBase& renderer)
    : m_offset(renderer.getPlayableAreaPixelOffset())
{
    const QSizeF canvas = renderer.getRenderCanvasSize();
    // Rounded up so that a fractional canvas size loses no column or row.
    m_image = QImage(static_cast<int>(std::ceil(canvas.width())),
        static_cast<int>(std::ceil(canvas.height())), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the transparency checks rely on unpainted ones
    // having alpha 0.
    m_image.fill(Qt::transparent);
    const FieldConfiguration& configuration = renderer.fieldConfiguration();
    QPainter painter(&m_image);
    // Puts (0, 0) on the playable corner; run-off is then drawn at negative coordinates.
    painter.translate(m_offset);
    renderer.drawFieldMarkings(painter,
        QSizeF(configuration.baseCanvasWidth(),
            configuration.width() * configuration.pixelsPerMeter()));
}

FieldRender FieldRender::defaultField(const QString& activityId)
{
    const auto activity = registeredActivities().tryGet(activityId);
    if (!activity)
        throw std::runtime_error("activity not registered: " + activityId.toStdString());
    // The temporary renderer lives until the constructor returns, and only the image and the
    // offset are kept.
    return FieldRender(*activity->createFieldRenderer(activity->createDefaultFieldConfiguration()));
}

FieldRender FieldRender::of(const QString& activityId, const FieldConfiguration& configuration)
{
    const auto activity = registeredActivities().tryGet(activityId);
    if (!activity)
        throw std::runtime_error("activity not registered: " + activityId.toStdString());
    return FieldRender(*activity->createFieldRenderer(configuration));
}

QColor FieldRender::atPixel(double x, double y) const
{
    // A plain cast would turn -0.5 into 0 and read the first column; floor gives -1, which counts
    // as outside.
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    // Points outside read as transparent, so check the image size before trusting a transparent
    // result near an edge.
    if (px < 0 || py < 0 || px >= m_image.width() || py >= m_image.height())
        return QColor(0, 0, 0, 0);
    return m_image.pixelColor(px, py);
}

QColor FieldRender::atCanvasMeters(double x, double y) const
{
    return atPixel(x * FieldRendererBase::pixelsPerMeter, y * FieldRendererBase::pixelsPerMeter);
}

QColor FieldRender::atFieldMeters(double x, double y) const
{
    // With rugby's offset of (300, 100), field metres (50, 25) become pixel (1300, 600), the same
    // as canvas metres (65, 30).
    return atPixel(m_offset.x() + x * FieldRendererBase::pixelsPerMeter,
        m_offset.y() + y * FieldRendererBase::pixelsPerMeter);
}

QString FieldRender::writeIfRequested(const QString& name) const
{
    const QByteArray dir = qgetenv("VELMORA_WRITE_RENDERS");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const QString path = QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png");
    // A failed save gives the same null string as an unset variable.
    return m_image.save(path) ? path : QString();
}

::testing::AssertionResult colorNear(const QColor& actual, QRgb expected, int tolerance)
{
    const QColor want = QColor::fromRgba(expected);
    // The worst channel decides: (46, 125, 50) against (55, 150, 60) gives 25.
    const int worst
        = std::max({ std::abs(actual.alpha() - want.alpha()), std::abs(actual.red() - want.red()),
            std::abs(actual.green() - want.green()), std::abs(actual.blue() - want.blue()) });
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "colour " << actual.name(QColor::HexArgb).toStdString() << " is not near "
        << want.name(QColor::HexArgb).toStdString();
}

::testing::AssertionResult isTransparent(const QColor& actual)
{
    if (actual.alpha() == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "colour " << actual.name(QColor::HexArgb).toStdString() << " is not transparent";
}

FieldConfiguration withSettings(const FieldConfiguration& base, const Json& changes)
{
    Json settings = base.sportSpecificProperties().json();
    if (!settings.is_object())
        settings = Json::object();
    // Values are replaced whole, so a nested object is not merged.
    for (const auto& item : changes.items())
        settings[item.key()] = item.value();
    return base.copyWith({ .sportSpecificProperties = JsonMap(std::move(settings)) });
}

QRgb lighterStripe(QRgb fieldColor)
{
    const QColor hsl = QColor::fromRgba(fieldColor).toHsl();
    QColor lighter;
    // The clamp keeps a bright colour's lightness within the range that setHslF accepts.
    lighter.setHslF(hsl.hslHueF(), hsl.hslSaturationF(),
        std::clamp(hsl.lightnessF() * 1.2f, 0.0f, 1.0f), hsl.alphaF());
    return lighter.rgba();
}

} // namespace velmora::test
