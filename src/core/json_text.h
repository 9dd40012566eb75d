#pragma once

#include "core/json.h"

#include <string>

namespace velmora {

// The dumpJson text of `value`, and of `text` as a JSON string, appended to `out`: for writers
// that build a text piece by piece, such as a digest of a large play.
void appendJson(std::string& out, const Json& value);
void appendJsonString(std::string& out, const std::string& text);

} // namespace velmora
