/*
 * Keeps the settings for drawing strokes, tells listeners when they change, and ties the life of
 * each engine to the provider that builds it.
 */
#include "presentation/field_editor/drawing_engine.h"

#include "domain/editor/coordinate_system.h"

namespace velmora {

QString DrawingPoint::toString() const
{
    return QStringLiteral("DrawingPoint(") + QString::number(position.x(), 'f', 3)
        + QStringLiteral(", ") + QString::number(position.y(), 'f', 3) + u')';
}

void DrawingEngineComponent::setToolSettings(const DrawingToolSettings& settings)
{
    if (settings == m_settings)
        return;
    // Stored before anyone is told, so a listener that reads toolSettings() gets the new value.
    m_settings = settings;
    m_events.fire(DrawingEvent {});
    notifyListeners();
}

void DrawingEngineComponent::dispose()
{
    m_events.clear();
    ChangeNotifier::dispose();
}

QString DrawingEngineComponent::toString() const
{
    return QStringLiteral("DrawingEngineComponent(tool: ") + enumText(m_settings.tool)
        + QStringLiteral(", drawing: false, points: 0)");
}

std::shared_ptr<DrawingEngineComponent> DrawingEngineNotifier::build()
{
    // The value is not used: watching it is what makes a changed coordinate system build a new
    // engine.
    ref().watch(coordinateSystemProvider);
    auto engine = std::make_shared<DrawingEngineComponent>();
    auto listener = std::make_shared<Subscription>(engine->addListener([this] {
        if (mounted())
            notifyListeners();
    }));
    ref().onDispose([listener, engine] {
        // Unsubscribes first, so nothing the engine does while it is disposed is relayed to the
        // notifier's listeners.
        listener->reset();
        engine->dispose();
    });
    return engine;
}

} // namespace velmora
