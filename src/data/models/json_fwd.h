#pragma once

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// The same alias as core/json.h, for headers that only name JSON values.
using Json = nlohmann::ordered_json;

} // namespace velmora
