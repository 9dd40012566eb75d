#pragma once

#include "core/json.h"

#include <limits>
#include <string>
#include <vector>

namespace velmora::testing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline Json parse(const char* text)
{
    return parseJson(text);
}

// An object's keys in their order.
inline std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace velmora::testing
