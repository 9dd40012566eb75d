#pragma once

#include <QString>

namespace velmora {

// The platform this app names itself by in what travels to the backend: device sessions and
// device records, in-app message targeting and analytics envelopes. The backend and its other
// clients read one name for this desktop app; what the screens show names the computer as it is.
inline constexpr const char* kBackendPlatform = "windows";

inline QString backendPlatformName()
{
    return QString::fromLatin1(kBackendPlatform);
}

} // namespace velmora
