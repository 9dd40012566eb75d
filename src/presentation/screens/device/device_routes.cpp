/*
 * Puts the four device screens on their routes by running each screen's own registerRoute; it
 * keeps no state, so the paths and factories stay with the screens.
 */
#include "presentation/screens/device/device_routes.h"

#include "presentation/screens/device/device_auth_qr_screen.h"
#include "presentation/screens/device/device_auth_waiting_screen.h"
#include "presentation/screens/device/device_management_screen.h"
#include "presentation/screens/device/device_qr_scanner_screen.h"

namespace velmora {

void registerDeviceRoutes()
{
    DeviceManagementScreen::registerRoute();
    DeviceAuthQrScreen::registerRoute();
    DeviceQrScannerScreen::registerRoute();
    DeviceAuthWaitingScreen::registerRoute();
}

} // namespace velmora
