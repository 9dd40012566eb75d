#pragma once

#include "data/models/json_fwd.h"

#include <QString>

namespace velmora {

// A bytea column as the backend returns it ("\x" and two hexadecimal digits per byte, the
// base64 text itself, or a list of byte values) as the base64 text it holds. RangeError on an
// odd number of digits, FormatError on a pair that is no hexadecimal number, ArgumentError
// "Unexpected BYTEA type: <type>" on any other kind of value.
QString pgByteaToBase64(const Json& value);

} // namespace velmora
