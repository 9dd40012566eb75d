#pragma once

#include "data/models/strategy_object.h"

#include "core/json.h"

#include <memory>

namespace velmora {

// The panels read the same object of the live document several times after each edit (the
// properties card, the quick bar, the layers row, the next edit itself): the last few objects
// read are kept with the entries they came from, so reading an unchanged entry again costs one
// comparison instead of a decode. Throws what StrategyObject::fromJson throws for an entry
// that cannot be read (such entries are not kept). UI thread.
std::shared_ptr<const StrategyObject> readStrategyObject(const Json& entry);

} // namespace velmora
