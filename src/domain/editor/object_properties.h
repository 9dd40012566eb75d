#pragma once

#include "data/models/json_fwd.h"
#include "data/models/json_map.h"
#include "data/models/position.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::ObjectProperties {

// Readers of the free property maps of objects and states. Plays arrive from shares and the
// community, so a value of the wrong kind, or a number that is not finite, reads as absent:
// the caller's default applies and nothing throws.
std::optional<double> number(const JsonMap& map, const char* key);
std::optional<double> number(const Json& object, const char* key);
std::optional<bool> flag(const JsonMap& map, const char* key);
std::optional<QString> text(const JsonMap& map, const char* key);
// A 32-bit ARGB integer: any finite number, truncated, taken modulo 2^32.
std::optional<int64_t> color(const JsonMap& map, const char* key);
// The member when it is present; null otherwise.
const Json* member(const JsonMap& map, const char* key);
// The points of a list of objects with "x" and "y"; entries without both numbers are skipped.
std::vector<Position> points(const JsonMap& map, const char* key);

} // namespace velmora::ObjectProperties
