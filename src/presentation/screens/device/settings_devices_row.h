#pragma once

#include "presentation/screens/settings/settings_sections.h"

namespace velmora {

class SettingsRow;

// The trusted-devices row of the settings' security card: "Trusted Devices", "Manage device
// authorizations" and a chevron; a tap pushes "/devices".
SettingsRow* makeTrustedDevicesRow(routing::AppRouter& router, QWidget* parent = nullptr);

// The security card as far as the device screens need it: shown to a signed-in account, it
// holds the trusted-devices row. UI thread.
class SettingsDevicesSection : public SettingsSection {
public:
    SettingsDevicesSection(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent);

protected:
    void rebuild() override;
};

} // namespace velmora
