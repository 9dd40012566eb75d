#pragma once

#include "data/models/enum_names.h"

#include <QString>

#include <array>

namespace velmora {

// The direction of mowing stripes in the ground style of a perspective scene; the top-down
// renderers pass a painter axis instead.
enum class StripeDirection { acrossLength, alongLength };

template<> struct EnumInfo<StripeDirection> {
    static constexpr const char* typeName = "StripeDirection";
    static constexpr std::array<const char*, 2> names = { "acrossLength", "alongLength" };
};

// "StripeDirection.acrossLength"
QString toString(StripeDirection direction);

// The number of mowing stripes over `length` for the requested band width, shared by the
// top-down renderers and the perspective ground: 1 when length or bandWidth is not above 0;
// symmetric gives an odd count so that the pattern is centred.
int mowingBandCount(bool symmetric, double length, double bandWidth);

} // namespace velmora
