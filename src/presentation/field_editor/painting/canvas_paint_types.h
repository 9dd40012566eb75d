#pragma once

#include "data/models/object_state.h"

#include "core/state/change_notifier.h"

#include <memory>
#include <utility>

namespace velmora {

// The host's performance mode; the painter only compares it.
enum class RenderingQuality { low, medium, high };

// The per-tick object states of a running animation (none when nothing plays). Setting a value
// notifies the listeners, so the painter repaints without a rebuild of the canvas. UI thread.
class AnimatedObjectStates : public state::ChangeNotifier {
public:
    using Value = std::shared_ptr<const ObjectStateMap>;

    const Value& value() const { return m_value; }
    // Notifies when the handle differs (a new map, or none after a value).
    void setValue(Value value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        notifyListeners();
    }

private:
    Value m_value;
};

} // namespace velmora
