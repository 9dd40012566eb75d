#pragma once

#include <QPointingDevice>
#include <QString>

namespace velmora::test {

// A touch screen for hand-built touch events, one per test file so that no touch point left
// down carries over. Never destroyed: a device kept in a static would go at exit, after the
// application it belongs to, and its destructor would reach into the application's gone state.
inline const QPointingDevice* newTouchScreen(
    const QString& name, qint64 systemId, int maxPoints = 10)
{
    return new QPointingDevice(name, systemId, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, maxPoints, 0);
}

} // namespace velmora::test
