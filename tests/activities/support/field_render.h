#pragma once

#include "data/models/field_configuration.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

namespace velmora {
class ActivityRegistry;
class FieldRendererBase;
} // namespace velmora

namespace velmora::test {

// The marking colour of most fields.
inline constexpr QRgb white = 0xFFFFFFFF;

// Fills the process-wide registry once for the whole test run (every test that needs the real
// sports calls this instead of registerAllActivities, which may run only once).
ActivityRegistry& registeredActivities();

// A field drawn on an image of its render canvas at 20 px per metre, the image's (0, 0) being the
// canvas's top-left corner, over a transparent background.
class FieldRender {
public:
    explicit FieldRender(const FieldRendererBase& renderer);
    // The default field of a registered sport.
    static FieldRender defaultField(const QString& activityId);
    // A registered sport's field for this configuration.
    static FieldRender of(const QString& activityId, const FieldConfiguration& configuration);

    const QImage& image() const { return m_image; }
    QPointF playableOffset() const { return m_offset; }

    // The pixel at canvas metres (from the render canvas's top-left corner).
    QColor atCanvasMeters(double x, double y) const;
    // The pixel at metres from the playable field's top-left corner.
    QColor atFieldMeters(double x, double y) const;
    QColor atPixel(double x, double y) const;

    // With VELMORA_WRITE_RENDERS=dir set, writes dir/<name>.png; returns the path or nothing.
    QString writeIfRequested(const QString& name) const;

private:
    QImage m_image;
    QPointF m_offset;
};

// Channels within `tolerance` of the expected ARGB colour (alpha included).
::testing::AssertionResult colorNear(const QColor& actual, QRgb expected, int tolerance = 10);
// A fully transparent pixel: outside everything drawn.
::testing::AssertionResult isTransparent(const QColor& actual);

// The configuration with these sport settings set or replaced (others kept).
FieldConfiguration withSettings(const FieldConfiguration& base, const Json& changes);

// The two shades of mowing stripes of a field colour: the colour and the colour with its HSL
// lightness x 1.2.
QRgb lighterStripe(QRgb fieldColor);

} // namespace velmora::test
