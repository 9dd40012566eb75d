#pragma once

namespace velmora {

// The application's version as shown to the user and sent with reports.
inline constexpr const char* kApplicationVersion = "0.1.0";

} // namespace velmora
