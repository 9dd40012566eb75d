#pragma once

#include <QString>

#include <array>
#include <optional>

namespace velmora::tutorial {

// The gesture a tutorial step hints at. (The editor's transform gesture is another type.)
enum class GestureType { tap, doubleTap, longPress, drag, swipe, pinchZoom };

inline constexpr std::array<GestureType, 6> kGestureTypes
    = { GestureType::tap, GestureType::doubleTap, GestureType::longPress, GestureType::drag,
          GestureType::swipe, GestureType::pinchZoom };

// "tap", "doubleTap", ... as the lesson data spells them.
QString gestureTypeName(GestureType gesture);
// "GestureType.tap" and so on.
QString toString(GestureType gesture);
// The gesture spelled `name` ("doubleTap"); none for any other text.
std::optional<GestureType> gestureTypeNamed(const QString& name);

} // namespace velmora::tutorial
