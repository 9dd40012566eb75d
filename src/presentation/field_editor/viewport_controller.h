#pragma once

#include "domain/editor/coordinate_system.h"
#include "domain/editor/transform_manager.h"

#include "core/state/change_notifier.h"
#include "core/state/provider.h"
#include "core/subscription.h"

#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>

namespace velmora {

// The view commands of the editor on top of the transform manager. Relays every transform change
// to its own listeners. A new controller resets the view (zoom 1, pan 0, rotation 0) after the
// next frame. UI thread only.
class ViewportControllerComponent : public state::ChangeNotifier {
public:
    ViewportControllerComponent(CoordinateSystemPtr coordinateSystem, TransformManagerPtr manager);
    ~ViewportControllerComponent() override;

    const TransformManagerPtr& transformManager() const { return m_manager; }
    const CoordinateSystemPtr& coordinateSystem() const { return m_coordinateSystem; }
    const FieldConfiguration& fieldConfiguration() const { return m_fieldConfiguration; }
    bool isViewLocked() const { return m_isViewLocked; }
    double currentZoomLevel() const { return m_manager->state().scale; }

    // Fits the (turned) canvas into `available` at 0.8, then pans to `panOffset`. Without a
    // canvas size, the field configuration's canvas.
    void fitFieldToScreen(
        QSizeF available, QPointF panOffset, std::optional<QSizeF> canvasSize = std::nullopt);
    // Twice the optimal fit at 0.8, panned a quarter of the reference height along the field.
    void fitHalfFieldToScreen();
    // Notifies only on a change.
    void setViewLock(bool locked);
    // Unsubscribes from the transform manager and drops the listeners; the pending reset is
    // cancelled.
    void dispose() override;
    // "ViewportControllerComponent(fitMode: ViewFitMode.fitField, quality:
    // RenderingQuality.high, zoom: 1.00, visibleObjects: 0)": the controller always fits the
    // field, renders at full quality and tracks no visible objects itself (the canvas culls).
    QString toString() const;

private:
    CoordinateSystemPtr m_coordinateSystem;
    TransformManagerPtr m_manager;
    FieldConfiguration m_fieldConfiguration;
    bool m_isViewLocked = false;
    Subscription m_managerListener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

using ViewportControllerPtr = std::shared_ptr<ViewportControllerComponent>;

// The controller of the current transform manager and coordinate system; each view command does
// nothing while the view is locked. Kept.
class ViewportControllerNotifier final : public state::Notifier<ViewportControllerPtr> {
public:
    ViewportControllerPtr build() override;

    void reset(QSizeF available, QPointF panOffset, std::optional<QSizeF> canvasSize);
    void fitHalfFieldToScreen();
    void setRotation(double degrees);
    // Zooms by `factor` about `focalPoint`.
    void zoom(QPointF focalPoint, double factor);
};

inline const state::NotifierProvider<ViewportControllerNotifier> viewportControllerProvider {
    state::Lifetime::kept
};

} // namespace velmora
