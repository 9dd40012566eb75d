#pragma once

#include "box_store/binary/box_key.h"
#include "box_store/binary/box_value.h"

#include <functional>

namespace velmora::box_store {

// One change of a box: for a write the new value, for a deletion the value removed.
struct BoxEvent {
    BoxKey key;
    BoxValue value;
    bool deleted = false;
    // The deleted flag does not take part, as two events of one key and value are one change.
    bool operator==(const BoxEvent& other) const
    {
        return key == other.key && value == other.value;
    }
};

// Called with each change of a box, on the box's thread, after the change is in memory.
using BoxListener = std::function<void(const BoxEvent&)>;

} // namespace velmora::box_store
