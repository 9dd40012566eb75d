#pragma once

namespace velmora {

// Installs the screens of "/devices", "/devices/authorize", "/devices/scan" and
// "/devices/waiting/:requestId" on their routes.
void registerDeviceRoutes();

} // namespace velmora
