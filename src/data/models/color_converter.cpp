/*
 * Passes colours between JSON, packed integers and Color.
 */
#include "data/models/color_converter.h"

#include "data/models/internal/json_support.h"

#include "core/color.h"

namespace velmora {

using namespace models_internal;

Json ColorConverter::toJson(int64_t argb)
{
    return jsonArgb(argb);
}

Json ColorConverter::toJson(const Color& color)
{
    return jsonArgb(color.toArgb());
}

int64_t ColorConverter::fromJson(const Json& json)
{
    return readArgb(json, "color");
}

Color ColorConverter::toColor(int64_t argb)
{
    // The mask drops the sign extension: -1 becomes 0xFFFFFFFF, opaque white, before fromArgb sees
    // it.
    return Color::fromArgb(argb & 0xFFFFFFFFLL);
}

} // namespace velmora
