#pragma once

#include "presentation/widgets/browser/browser_item.h"
#include "presentation/widgets/holder_widget.h"

namespace velmora {

class ActivityMultiSelectDropdown;

// The sport filter of a browser's action bar: the shared activity pill ("All Activities", one
// sport's name, or "+n" for n sports) over the browser's stored activity filter; every change is
// reported with the new set, and ticking every sport is the same as all. UI thread.
class BrowserActivityFilterChip : public HolderWidget {
public:
    BrowserActivityFilterChip(state::ProviderContainer& container,
        std::function<void(BrowserIdSet)> onChanged, QWidget* parent = nullptr);

    ActivityMultiSelectDropdown* pill() const { return m_pill; }

protected:
    void rebuild() override;

private:
    ActivityMultiSelectDropdown* m_pill = nullptr;
};

} // namespace velmora
