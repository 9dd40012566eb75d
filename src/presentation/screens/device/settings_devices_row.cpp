#include "presentation/screens/device/settings_devices_row.h"

#include "data/providers/auth_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/screens/settings/settings_rows.h"

namespace velmora {

namespace {

constexpr char32_t kShield = 0xE9E0;

} // namespace

SettingsRow* makeTrustedDevicesRow(routing::AppRouter& router, QWidget* parent)
{
    routing::AppRouter* shown = &router;
    return new SettingsRow(
        { .icon = DeviceIcons::devices,
            .title = settingsText("settings.securitySection.trustedDevices"),
            .subtitle = settingsText("settings.securitySection.manageDeviceAuth"),
            .chevron = true,
            .onTap = [shown] { shown->push(QStringLiteral("/devices")); } },
        parent);
}

SettingsDevicesSection::SettingsDevicesSection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    rebuildNow();
}

void SettingsDevicesSection::rebuild()
{
    clearWatches();
    const state::AsyncValue<AuthState> auth = watch(authProvider);
    clearCards();
    const bool signedIn = auth.hasValue()
        && (auth.value()->status == AuthStatus::authenticated
            || auth.value()->status == AuthStatus::unverified);
    setVisible(signedIn);
    if (!signedIn)
        return;
    SettingsSectionCard* card = addCard(kShield, settingsText("settings.securitySection.title"));
    card->addRow(makeTrustedDevicesRow(router()));
}

} // namespace velmora
