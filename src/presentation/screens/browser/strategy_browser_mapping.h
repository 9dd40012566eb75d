#pragma once

#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "presentation/widgets/browser/browser_item.h"

#include <vector>

namespace velmora {

// How the library's stored entries become the browser's items and folders, and the action
// lists of its plays and folders. UI thread (the badges build widgets).

// The flag values of an entry's metadata map; a value of another kind counts as absent.
bool isReceivedShare(const StrategyMetadata& entry);
bool isHalfFieldMode(const StrategyMetadata& entry);

// "Shared with you" (or the share's name) for a received share, else "Modified: " and the
// relative date of the last change (the creation when never changed).
QString strategyBrowserSubtitle(const StrategyMetadata& entry);
// Top left the received-share or imported badge, top right the half-field badge and preset
// chip together, bottom left the modified-date chip.
QList<BrowserBadge> strategyBrowserBadges(const StrategyMetadata& entry);
BrowserItem strategyBrowserItem(
    const StrategyMetadata& entry, QList<BrowserBadge> badges, QString subtitle);
// The item with its own badges and subtitle.
BrowserItem strategyBrowserItem(const StrategyMetadata& entry);

BrowserFolder browserFolderOf(const StrategyGroup& group);

// "select", "edit", "rename", "duplicate", "delete"; a received share only selects and deletes.
std::vector<ItemAction> strategyBrowserActions(bool receivedShare);
// "rename", "delete".
std::vector<ItemAction> strategyFolderActions();

// The label and look of a received play's badge: "STATIC" for a static copy, else "SHARED"
// until share statuses are known.
struct ReceivedShareBadgeLook {
    QString text;
    char32_t icon = 0;
    QColor color;
};
ReceivedShareBadgeLook receivedShareBadgeLook(const StrategyMetadata& entry);

} // namespace velmora
