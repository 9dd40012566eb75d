#pragma once

#include "data/models/sharing/received_share_models.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "presentation/widgets/browser/browser_item.h"
#include "presentation/widgets/browser/parts/browser_badges.h"
#include "presentation/widgets/holder_widget.h"

#include <optional>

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
// chip together, bottom left the modified-date chip. With `container` the received-share badge
// follows the share's update state.
QList<BrowserBadge> strategyBrowserBadges(
    const StrategyMetadata& entry, state::ProviderContainer* container = nullptr);
BrowserItem strategyBrowserItem(
    const StrategyMetadata& entry, QList<BrowserBadge> badges, QString subtitle);
// The item with its own badges and subtitle.
BrowserItem strategyBrowserItem(
    const StrategyMetadata& entry, state::ProviderContainer* container = nullptr);

BrowserFolder browserFolderOf(const StrategyGroup& group);
BrowserFolder browserFolderOf(const TemplateGroup& group);

// "select", "edit", "rename", "duplicate", "delete"; a received share only selects and deletes.
std::vector<ItemAction> strategyBrowserActions(bool receivedShare);
// "rename", "delete".
std::vector<ItemAction> strategyFolderActions();

// The label and look of a received play's badge: "STATIC" for a static copy whatever the share
// does, else "UPDATE", "REVOKED", "EXPIRED" or "PAUSED" by the share's state, else "SHARED".
struct ReceivedShareBadgeLook {
    QString text;
    char32_t icon = 0;
    QColor color;
};
ReceivedShareBadgeLook receivedShareBadgeLook(
    const StrategyMetadata& entry, std::optional<ShareUpdateStatus> status);

// The top-left badge of a received play; it follows the share's state. UI thread.
class ReceivedShareBadge : public HolderWidget {
public:
    ReceivedShareBadge(
        state::ProviderContainer& container, StrategyMetadata entry, QWidget* parent = nullptr);
    const BrowserBadgeLabel::Look& look() const { return m_label->look(); }
    static BrowserBadgeLabel::Look lookFor(const ReceivedShareBadgeLook& look);

protected:
    void rebuild() override;

private:
    StrategyMetadata m_entry;
    std::optional<ShareUpdateStatus> m_status;
    BrowserBadgeLabel* m_label = nullptr;
};

} // namespace velmora
