/*
 * Counts the active sessions in the watched device list and hands the result to
 * CountTile::showCount, which decides whether the row must be replaced. A change in a watched
 * provider leads back to rebuild, which works everything out again.
 */
#include "presentation/widgets/settings/manage_devices_tile.h"

#include "data/providers/device_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t devicesIcon = 0xE1B1;

} // namespace

ManageDevicesTile::ManageDevicesTile(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : CountTile(container, parent)
    , m_router(&router)
{
    // Comes after m_router is set, because rebuild copies it into the row's action.
    rebuildNow();
}

QString ManageDevicesTile::countText(int64_t active)
{
    if (active <= 0)
        return settingsText("settings.cloudSync.noActiveDevices");
    return settingsText(
        "settings.cloudSync.devicesConnected", QStringLiteral("count"), QString::number(active));
}

void ManageDevicesTile::rebuild()
{
    clearWatches();
    // The value is not used: the watch is there so that the texts are made again in a new
    // language.
    watch(localePreferenceProvider);
    const state::AsyncValue<DeviceSessionsState> devices = watch(deviceSessionsProvider);
    const bool loading = !devices.hasValue() && devices.isLoading();
    // The list's own loads never fail: a failure is its error.
    const bool failed = !loading && (!devices.hasValue() || devices.value()->error);
    // Loading and failure are ruled out first, as there may be no value to read then. Three
    // devices with two active give 2.
    const int64_t active = loading || failed
        ? 0
        : std::count_if(devices.value()->devices.begin(), devices.value()->devices.end(),
            [](const DeviceSession& device) { return device.status == DeviceStatus::active; });
    routing::AppRouter* at = m_router;
    // A reload shows the present list meanwhile: the row stays as it is.
    showCount({ .loading = loading,
        .failed = failed,
        .count = active,
        .icon = devicesIcon,
        .title = settingsText("settings.cloudSync.manageDevices"),
        .text = failed ? settingsText("settings.cloudSync.unableToLoadDevices") : countText(active),
        .open = [at] { at->push(QStringLiteral("/devices")); } });
}

} // namespace velmora
