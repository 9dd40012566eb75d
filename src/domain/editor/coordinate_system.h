#pragma once

#include "data/models/field_configuration.h"
#include "data/models/position.h"

#include "core/state/provider.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <memory>

namespace velmora {

// Edges of a view covered by something else, in logical pixels.
struct EdgeInsets {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The field of a play as a canvas of pixels on a screen: canvas width W = the configuration's
// base canvas width, height H = its width x pixels per metre. The transform matrix maps field
// canvas to screen; it is the plane part of the view's 4 x 4 matrix (rotation about z, zoom of
// x and y, translation), which holds nothing else. Immutable value.
class CoordinateSystemComponent {
public:
    static constexpr QSizeF referenceScreenSize { 800.0, 600.0 };

    explicit CoordinateSystemComponent(FieldConfiguration fieldConfiguration,
        QSizeF screenSize = referenceScreenSize, QTransform transformMatrix = QTransform());

    const FieldConfiguration& fieldConfiguration() const { return m_fieldConfiguration; }
    QSizeF screenSize() const { return m_screenSize; }
    const QTransform& transformMatrix() const { return m_transformMatrix; }
    double devicePixelRatio() const { return 1.0; }
    EdgeInsets insets() const { return {}; }

    double canvasWidth() const;
    double canvasHeight() const;

    // The screen less the insets.
    QSizeF availableScreenArea() const;
    // The unrotated canvas centred in the available area at the matrix's scale (entry 0, 0).
    QRectF screenBounds() const;
    // The smaller of the two ratios of available area to screen bounds.
    double calculateOptimalFieldFit() const;
    // The inverse matrix applied (the point itself when the matrix cannot be inverted), then
    // normalised over the screen bounds.
    Position screenToFieldCoordinates(QPointF screenPoint) const;
    // (pan.x / (W x zoom), pan.y / (H x zoom)).
    QPointF panOffsetToFieldNormalized(QPointF panOffset, double zoom) const;
    // (x x W x zoom, y x H x zoom).
    QPointF fieldNormalizedToPanOffset(QPointF offset, double zoom) const;

    // "CoordinateSystemComponent(fieldConfig: FieldType.rugby, screenSize: Size(800.0, 600.0),
    // devicePixelRatio: 1.0)".
    QString toString() const;

    CoordinateSystemComponent copyWith(const FieldConfiguration& fieldConfiguration,
        std::optional<QSizeF> screenSize = std::nullopt,
        std::optional<QTransform> transformMatrix = std::nullopt) const;

private:
    FieldConfiguration m_fieldConfiguration;
    QSizeF m_screenSize;
    QTransform m_transformMatrix;
};

using CoordinateSystemPtr = std::shared_ptr<const CoordinateSystemComponent>;

// The coordinate system of the active field configuration at the reference screen size with the
// identity matrix; a new object whenever the configuration changes. Auto-disposed.
extern const state::Provider<CoordinateSystemPtr> coordinateSystemProvider;

} // namespace velmora
