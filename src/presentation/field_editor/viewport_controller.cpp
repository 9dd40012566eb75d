#include "presentation/field_editor/viewport_controller.h"

#include "core/async/scheduler.h"
#include "core/numbers.h"

#include <cmath>
#include <numbers>

namespace velmora {

ViewportControllerComponent::ViewportControllerComponent(
    CoordinateSystemPtr coordinateSystem, TransformManagerPtr manager)
    : m_coordinateSystem(std::move(coordinateSystem))
    , m_manager(std::move(manager))
    , m_fieldConfiguration(m_coordinateSystem->fieldConfiguration())
{
    m_managerListener = m_manager->addListener([this] { notifyListeners(); });
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<TransformManagerComponent> weakManager = m_manager;
    // A view the editor restored, or one the user moved since, is kept.
    Scheduler::current().addPostFrameCallback([alive, weakManager, initial = m_manager->state()] {
        const auto manager = weakManager.lock();
        if (alive.expired() || !manager)
            return;
        if (manager->isViewportRestored() || !(manager->state() == initial))
            return;
        manager->setZoomLevel(1.0);
        manager->setPanOffset(QPointF());
        manager->setRotation(0);
    });
}

ViewportControllerComponent::~ViewportControllerComponent() = default;

void ViewportControllerComponent::dispose()
{
    m_alive.reset();
    m_managerListener.reset();
    state::ChangeNotifier::dispose();
}

void ViewportControllerComponent::fitFieldToScreen(
    QSizeF available, QPointF panOffset, std::optional<QSizeF> canvasSize)
{
    const double w = canvasSize ? canvasSize->width() : m_coordinateSystem->canvasWidth();
    const double h = canvasSize ? canvasSize->height() : m_coordinateSystem->canvasHeight();
    const double t = m_manager->state().rotationAngle;
    const double c = std::abs(std::cos(t));
    const double s = std::abs(std::sin(t));
    const double zx = available.width() / (w * c + h * s);
    const double zy = available.height() / (w * s + h * c);
    m_manager->setZoomLevel(std::min(zx, zy) * 0.8);
    m_manager->setPanOffset(panOffset);
}

void ViewportControllerComponent::fitHalfFieldToScreen()
{
    const double f = m_coordinateSystem->calculateOptimalFieldFit();
    const double zoom = f * 2 * 0.8;
    const double d = CoordinateSystemComponent::referenceScreenSize.height() * zoom * 0.25;
    const double a = euclideanMod(m_manager->rotationInDegrees(), 360.0);
    const bool across = (a >= 45 && a < 135) || (a >= 225 && a < 315);
    m_manager->setZoomLevel(zoom);
    m_manager->setPanOffset(across ? QPointF(0, d) : QPointF(d, 0));
}

void ViewportControllerComponent::setViewLock(bool locked)
{
    if (locked == m_isViewLocked)
        return;
    m_isViewLocked = locked;
    notifyListeners();
}

ViewportControllerPtr ViewportControllerNotifier::build()
{
    const TransformManagerPtr manager = ref().watch(transformManagerProvider);
    const CoordinateSystemPtr coordinates = ref().watch(coordinateSystemProvider);
    auto controller = std::make_shared<ViewportControllerComponent>(coordinates, manager);
    auto listener = std::make_shared<Subscription>(controller->addListener([this] {
        if (mounted())
            notifyListeners();
    }));
    ref().onDispose([listener, controller] {
        listener->reset();
        controller->dispose();
    });
    return controller;
}

void ViewportControllerNotifier::reset(
    QSizeF available, QPointF panOffset, std::optional<QSizeF> canvasSize)
{
    if (!state()->isViewLocked())
        state()->fitFieldToScreen(available, panOffset, canvasSize);
}

void ViewportControllerNotifier::fitHalfFieldToScreen()
{
    if (!state()->isViewLocked())
        state()->fitHalfFieldToScreen();
}

void ViewportControllerNotifier::setRotation(double degrees)
{
    if (!state()->isViewLocked())
        state()->transformManager()->setRotation(degrees, true);
}

void ViewportControllerNotifier::zoom(QPointF focalPoint, double factor)
{
    const auto& controller = state();
    if (!controller->isViewLocked())
        controller->transformManager()->setZoomLevel(
            controller->currentZoomLevel() * factor, focalPoint);
}

QString ViewportControllerComponent::toString() const
{
    return QStringLiteral("ViewportControllerComponent(fitMode: ViewFitMode.fitField, quality: "
                          "RenderingQuality.high, zoom: ")
        + toStringAsFixed(currentZoomLevel(), 2) + QStringLiteral(", visibleObjects: 0)");
}

} // namespace velmora
