#pragma once

#include "core/async/task.h"

#include <QString>

namespace velmora {

namespace state {
class Ref;
}

// Stores one home marker in the metadata box of the open library (read once, not watched);
// "NOT_INITIALIZED" and the box's write errors pass on.
Task<void> storeHomeMarker(const state::Ref& ref, QString key, QString value);
Task<void> storeHomeMarker(const state::Ref& ref, QString key, bool value);

} // namespace velmora
