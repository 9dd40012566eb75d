/*
 * Places a field canvas on a screen and converts between screen points, normalised field positions
 * and pan offsets. An object is an immutable snapshot of field configuration, screen size and view
 * matrix, so a change means a new object, through copyWith or the provider. The canvas size and
 * the free screen area feed screenBounds(), on which the fit calculation and the screen-to-field
 * conversion both rest.
 */
#include "domain/editor/coordinate_system.h"

#include "domain/editor/selection_manager.h"

#include "core/numbers.h"

#include <algorithm>

namespace velmora {

CoordinateSystemComponent::CoordinateSystemComponent(
    FieldConfiguration fieldConfiguration, QSizeF screenSize, QTransform transformMatrix)
    : m_fieldConfiguration(std::move(fieldConfiguration))
    , m_screenSize(screenSize)
    , m_transformMatrix(transformMatrix)
{
}

double CoordinateSystemComponent::canvasWidth() const
{
    return m_fieldConfiguration.baseCanvasWidth();
}

double CoordinateSystemComponent::canvasHeight() const
{
    return m_fieldConfiguration.width() * m_fieldConfiguration.pixelsPerMeter();
}

QSizeF CoordinateSystemComponent::availableScreenArea() const
{
    const EdgeInsets in = insets();
    return QSizeF(m_screenSize.width() - in.horizontal(), m_screenSize.height() - in.vertical());
}

QRectF CoordinateSystemComponent::screenBounds() const
{
    const double s = m_transformMatrix.m11();
    const QSizeF area = availableScreenArea();
    const double w = canvasWidth() * s;
    const double h = canvasHeight() * s;
    const EdgeInsets in = insets();
    // Half of the space left over goes on either side. A 400 x 300 canvas at scale 1 in an 800 x
    // 600 area starts at (200, 150); a canvas larger than the area gets a negative offset and
    // overhangs equally on both sides.
    return QRectF(in.left + (area.width() - w) / 2, in.top + (area.height() - h) / 2, w, h);
}

double CoordinateSystemComponent::calculateOptimalFieldFit() const
{
    const QSizeF area = availableScreenArea();
    const QRectF bounds = screenBounds();
    // The smaller ratio lets both sides fit: an 800 x 600 area over 1000 x 600 bounds gives
    // min(0.8, 1.0) = 0.8. The bounds already contain the matrix's scale, so the result is a
    // factor on top of it.
    return std::min(area.width() / bounds.width(), area.height() / bounds.height());
}

Position CoordinateSystemComponent::screenToFieldCoordinates(QPointF screenPoint) const
{
    bool invertible = false;
    const QTransform inverse = m_transformMatrix.inverted(&invertible);
    const QPointF p = invertible ? inverse.map(screenPoint) : screenPoint;
    const QRectF b = screenBounds();
    // The top left of the bounds gives (0, 0) and the bottom right (1, 1). Nothing is clamped
    // here, so a point left of the bounds passes a negative x.
    return Position(
        (p.x() - b.left()) / (b.right() - b.left()), (p.y() - b.top()) / (b.bottom() - b.top()));
}

QPointF CoordinateSystemComponent::panOffsetToFieldNormalized(QPointF panOffset, double zoom) const
{
    // Dividing by the zoomed canvas makes the offset independent of zoom: a pan of 100 on a canvas
    // 400 wide at zoom 2 gives 0.125. The zoom must not be zero. fieldNormalizedToPanOffset()
    // undoes this when given the same zoom.
    return QPointF(panOffset.x() / (canvasWidth() * zoom), panOffset.y() / (canvasHeight() * zoom));
}

QPointF CoordinateSystemComponent::fieldNormalizedToPanOffset(QPointF offset, double zoom) const
{
    return QPointF(offset.x() * canvasWidth() * zoom, offset.y() * canvasHeight() * zoom);
}

CoordinateSystemComponent CoordinateSystemComponent::copyWith(
    const FieldConfiguration& fieldConfiguration, std::optional<QSizeF> screenSize,
    std::optional<QTransform> transformMatrix) const
{
    // The configuration must be given each time; an omitted size or matrix keeps the current
    // value.
    return CoordinateSystemComponent(fieldConfiguration, screenSize.value_or(m_screenSize),
        transformMatrix.value_or(m_transformMatrix));
}

const state::Provider<CoordinateSystemPtr> coordinateSystemProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> CoordinateSystemPtr {
        return std::make_shared<const CoordinateSystemComponent>(
            ref.watch(activeFieldConfigurationProvider));
    } };

QString CoordinateSystemComponent::toString() const
{
    return QStringLiteral("CoordinateSystemComponent(fieldConfig: ")
        + enumText(m_fieldConfiguration.fieldType()) + QStringLiteral(", screenSize: Size(")
        + toStringAsFixed(m_screenSize.width(), 1) + QStringLiteral(", ")
        + toStringAsFixed(m_screenSize.height(), 1) + QStringLiteral("), devicePixelRatio: ")
        + toStringAsFixed(devicePixelRatio(), 1) + u')';
}

} // namespace velmora
