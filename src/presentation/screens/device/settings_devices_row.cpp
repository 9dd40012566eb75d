/*
 * Builds one settings row whose tap handler keeps a plain pointer to the router, so the router
 * must outlive the row.
 */
#include "presentation/screens/device/settings_devices_row.h"

#include "presentation/routing/app_router.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/screens/settings/settings_rows.h"

namespace velmora {

SettingsRow* makeTrustedDevicesRow(routing::AppRouter& router, QWidget* parent)
{
    // The handler copies this pointer, since it runs after the `router` parameter has gone out of
    // scope.
    routing::AppRouter* shown = &router;
    return new SettingsRow(
        { .icon = DeviceIcons::devices,
            .title = settingsText("settings.securitySection.trustedDevices"),
            .subtitle = settingsText("settings.securitySection.manageDeviceAuth"),
            .chevron = true,
            .onTap = [shown] { shown->push(QStringLiteral("/devices")); } },
        parent);
}

} // namespace velmora
