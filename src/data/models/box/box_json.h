#pragma once

#include "data/models/json_fwd.h"

namespace velmora::box_store {
class BoxValue;
}

namespace velmora {

// The JSON map forms of the records as box values and back. Box values read back after a
// restart are maps and lists of any key and element kind; reading turns every key into its text
// form and a stored record or date into its JSON form.
box_store::BoxValue jsonToBoxValue(const Json& json);
// Throws FormatError for a value that has no JSON form (an object of an unknown type).
Json boxValueToJson(const box_store::BoxValue& value);

} // namespace velmora
