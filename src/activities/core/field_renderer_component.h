#pragma once

#include "data/models/field_configuration.h"

#include <QBrush>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace velmora {

class CoordinateSystemComponent; // the editor canvas's field-to-screen mapping, held for it
class FieldRendererBase;
struct FieldLayer;

// Holds at most one painted field layer; a copy starts empty, so no two components share one.
class FieldLayerSlot {
public:
    FieldLayerSlot();
    FieldLayerSlot(const FieldLayerSlot&);
    FieldLayerSlot& operator=(const FieldLayerSlot&);
    FieldLayerSlot(FieldLayerSlot&&) noexcept;
    FieldLayerSlot& operator=(FieldLayerSlot&&) noexcept;
    ~FieldLayerSlot();

    std::unique_ptr<FieldLayer> layer;
};

// The painter through which a canvas draws a field: the rounded field background, then the
// renderer's markings. A failure while painting never reaches the caller: it becomes a red panel
// with "Rendering Error" and the error's text. A value built for one configuration; UI thread.
//
// The painted field is kept as one image of the device's pixels (the component's only mutable
// state, never shared with another component): while the playable size, the painter's device
// transform, the device's pixel ratio and its size stay the same, a repaint copies that image
// instead of drawing the field again.
class FieldRendererComponent {
public:
    FieldRendererComponent(std::shared_ptr<const FieldRendererBase> renderer,
        std::shared_ptr<const CoordinateSystemComponent> coordinateSystem,
        FieldConfiguration fieldConfiguration, bool showGrid = false, double zoom = 1.0,
        double quality = 1.0);

    const FieldConfiguration& fieldConfiguration() const { return m_fieldConfiguration; }
    const std::shared_ptr<const CoordinateSystemComponent>& coordinateSystem() const
    {
        return m_coordinateSystem;
    }
    const std::shared_ptr<const FieldRendererBase>& renderer() const { return m_renderer; }
    bool showGrid() const { return m_showGrid; }
    double zoom() const { return m_zoom; }
    double quality() const { return m_quality; }

    // Paints the field on a canvas whose origin is the playable field's top-left corner;
    // `size` is the playable field's pixel size. The kept layer is used where the painter is the
    // raster engine on the UI thread, at full opacity and with source-over composition;
    // elsewhere (vector output, other threads) this is paintUncached.
    void paint(QPainter& canvas, QSizeF size) const;
    // The same, drawn from scratch without the kept layer.
    void paintUncached(QPainter& canvas, QSizeF size) const;
    // True exactly when the two field configurations differ.
    bool shouldRepaint(const FieldRendererComponent& previous) const;
    QRectF validPositionBounds() const;
    // "FieldRendererComponent(fieldType: FieldType.rugby, showGrid: false, zoom: 1.0,
    // quality: 1.0)"
    QString toString() const;

private:
    void paintErrorState(QPainter& canvas, QSizeF size, const QString& error) const;

    FieldConfiguration m_fieldConfiguration;
    std::shared_ptr<const CoordinateSystemComponent> m_coordinateSystem;
    std::shared_ptr<const FieldRendererBase> m_renderer;
    bool m_showGrid;
    double m_zoom;
    double m_quality;
    QBrush m_fieldPaint;
    mutable FieldLayerSlot m_layer;
};

// The component for a play: the play's activity (the rugby activity when the id is unknown) and
// its field configuration (the activity's default when the play has none). None only when not
// even the rugby activity is registered. Throws StateError when no activity lookup is installed.
std::optional<FieldRendererComponent> fieldRendererComponentForPlay(QStringView activityId,
    const std::optional<FieldConfiguration>& playConfiguration,
    std::shared_ptr<const CoordinateSystemComponent> coordinateSystem);

} // namespace velmora
