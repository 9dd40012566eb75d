#pragma once

namespace velmora {

// The update walk's second build: the version the walk's feed offers.
inline constexpr const char* kApplicationVersion = "2.0.0";

} // namespace velmora
