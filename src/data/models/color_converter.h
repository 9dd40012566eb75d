#pragma once

#include "data/models/json_fwd.h"

#include <cstdint>

namespace velmora {

struct Color;

// Colours in the JSON maps: the 32-bit integer 0xAARRGGBB, written non-negative. Records hold
// colours as such integers; reading keeps the low 32 bits of the (truncated) number.
struct ColorConverter {
    static Json toJson(int64_t argb);
    static Json toJson(const Color& color);
    // Throws FormatError unless `json` is a number.
    static int64_t fromJson(const Json& json);
    static Color toColor(int64_t argb);
};

} // namespace velmora
