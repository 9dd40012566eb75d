#pragma once

#include <QWidget>

namespace velmora::routing {
class AppRouter;
}

namespace velmora {

class SettingsRow;

// The trusted-devices row of the settings' security card: "Trusted Devices", "Manage device
// authorizations" and a chevron; a tap pushes "/devices".
SettingsRow* makeTrustedDevicesRow(routing::AppRouter& router, QWidget* parent = nullptr);

} // namespace velmora
