#pragma once

#include "presentation/widgets/settings/manage_shares_tile.h"

namespace velmora {

// "Manage Devices": how many of the account's devices are active, with the way to "/devices";
// a list that could not be read still leads there. UI thread.
class ManageDevicesTile : public CountTile {
public:
    ManageDevicesTile(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    // What the subtitle says for `active` active devices.
    static QString countText(int64_t active);

protected:
    void rebuild() override;

private:
    routing::AppRouter* m_router;
};

} // namespace velmora
