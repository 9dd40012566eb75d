/*
 * Converts gestures to their lesson-data spelling and back; both directions go through one switch,
 * so a name that is written out can be read in again.
 */
#include "presentation/widgets/tutorial/gesture_type.h"

namespace velmora::tutorial {

namespace {

const char* nameOf(GestureType gesture)
{
    switch (gesture) {
    case GestureType::tap:
        return "tap";
    case GestureType::doubleTap:
        return "doubleTap";
    case GestureType::longPress:
        return "longPress";
    case GestureType::drag:
        return "drag";
    case GestureType::swipe:
        return "swipe";
    case GestureType::pinchZoom:
        return "pinchZoom";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "pinchZoom";
}

} // namespace

QString gestureTypeName(GestureType gesture)
{
    return QString::fromLatin1(nameOf(gesture));
}

QString toString(GestureType gesture)
{
    return QStringLiteral("GestureType.") + gestureTypeName(gesture);
}

std::optional<GestureType> gestureTypeNamed(const QString& name)
{
    // The comparison is exact and case-sensitive: "doubletap" gives none.
    for (const GestureType gesture : kGestureTypes) {
        if (name == QLatin1String(nameOf(gesture)))
            return gesture;
    }
    return std::nullopt;
}

} // namespace velmora::tutorial
