/*
 * Keeps one process-wide record of whether the last telling press was fine or coarse, and tells
 * listeners when it flips. The event filter passes events to `observe`, which sorts out presses,
 * derives a precision from the event type or device and stores it before calling the listeners.
 * They share one function-local state, so a subscription made anywhere hears presses seen by any
 * filter.
 */
#include "presentation/widgets/input_modality.h"

#include <QInputDevice>
#include <QPointerEvent>

#include <vector>

namespace velmora {

namespace {
struct State {
    PointerPrecision current = PointerPrecision::fine;
    std::vector<std::pair<int, std::function<void(PointerPrecision)>>> listeners;
    int nextId = 0;
};
State& modalityState()
{
    static State s;
    return s;
}
} // namespace

QString toString(PointerPrecision precision)
{
    return precision == PointerPrecision::coarse ? QStringLiteral("PointerPrecision.coarse")
                                                 : QStringLiteral("PointerPrecision.fine");
}

PointerPrecision InputModality::current()
{
    return modalityState().current;
}

void InputModality::observe(const QEvent& event)
{
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::TouchBegin
        && type != QEvent::TabletPress) {
        return;
    }
    // The cast holds only because the check above lets through nothing but pointer events.
    const auto& pointer = static_cast<const QPointerEvent&>(event);
    const QInputDevice* device = pointer.device();
    std::optional<PointerPrecision> next;
    if (type == QEvent::TouchBegin || type == QEvent::TabletPress) {
        next = PointerPrecision::coarse;
    } else if (device) {
        switch (device->type()) {
        case QInputDevice::DeviceType::TouchScreen:
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
            next = PointerPrecision::coarse;
            break;
        case QInputDevice::DeviceType::Mouse:
        case QInputDevice::DeviceType::TouchPad:
            next = PointerPrecision::fine;
            break;
        default:
            break;
        }
        // Qt synthesises mouse presses from touches; those count as the touch they came from.
        if (static_cast<const QMouseEvent&>(event).source() != Qt::MouseEventNotSynthesized)
            next = PointerPrecision::coarse;
    }
    // Repeated presses end here: a second mouse click gives fine again while fine is current, so
    // no listener runs.
    if (!next || *next == modalityState().current)
        return;
    modalityState().current = *next;
    // Iterates over a copy, since a listener may subscribe or unsubscribe and so change the stored
    // vector.
    const auto listeners = modalityState().listeners;
    for (const auto& [id, listener] : listeners)
        listener(*next);
}

Subscription InputModality::listen(std::function<void(PointerPrecision)> listener)
{
    // Ids count up and are not handed out again, so ending a subscription erases just its own
    // entry.
    const int id = modalityState().nextId++;
    modalityState().listeners.emplace_back(id, std::move(listener));
    return Subscription([id] {
        std::erase_if(modalityState().listeners, [id](const auto& e) { return e.first == id; });
    });
}

void InputModality::resetForTesting()
{
    // Listeners stay registered and are not told.
    modalityState().current = PointerPrecision::fine;
}

bool InputModalityFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event)
        InputModality::observe(*event);
    // The base returns false, so the watched object still receives the event.
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
