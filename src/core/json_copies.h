#pragma once

#include "core/json.h"

#include <cstddef>

namespace velmora {

// A copy of `object` (a JSON object) with room for `extraKeys` more keys. Adding a key to a full
// object copies every value in it (its entries hold const keys, so they cannot be moved), which
// for a play's map means copying the whole play again.
Json copyObjectWithRoom(const Json& object, std::size_t extraKeys);
// The same with the values moved over from `object` (left null): only the keys are copied.
Json moveObjectWithRoom(Json&& object, std::size_t extraKeys);

// Empties a JSON tree leaves first, which frees a large tree several times faster than the
// library's own destruction (that first moves every node onto a stack of its own).
void releaseJson(Json& value);

// The very same value, as it is held: kinds (a double is not an integer), key order and the bits
// of doubles all match, so both give the same text.
bool identicalJson(const Json& a, const Json& b);

} // namespace velmora
