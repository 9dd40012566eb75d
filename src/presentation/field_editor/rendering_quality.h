#pragma once

#include "data/models/enum_names.h"

#include <array>

namespace velmora {

// How much detail the canvas paints; drops when frames take too long.
enum class RenderingQuality { low, medium, high };

template<> struct EnumInfo<RenderingQuality> {
    static constexpr const char* typeName = "RenderingQuality";
    static constexpr std::array<const char*, 3> names = { "low", "medium", "high" };
};

} // namespace velmora
