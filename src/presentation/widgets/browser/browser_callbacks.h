#pragma once

#include "presentation/widgets/browser/browser_item.h"

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

// What a browser view reports back to its owner; the views and cards keep no data of their
// own. The members marked required must be set; an absent optional member switches its
// gesture off (no folder actions, no drops on folders or items).
struct BrowserCallbacks {
    // required: an item tapped while nothing is selected.
    std::function<void(const QString& itemId)> onOpen;
    // required: an action chosen from an item's sheet; a tap during a selection sends "select".
    std::function<void(const QString& actionId, const QString& itemId)> onItemAction;
    // required
    std::function<std::vector<ItemAction>(const QString& itemId)> itemActions;
    std::function<void(const QString& folderId)> onOpenFolder;
    // required
    std::function<void(const QString& folderId)> onToggleFolder;
    std::function<void(const QString& actionId, const QString& folderId)> onFolderAction;
    std::function<std::vector<ItemAction>(const QString& folderId)> folderActions;
    // The target folder is absent for the root.
    std::function<void(const BrowserIdSet& ids, const std::optional<QString>& folderId)>
        onDropOnFolder;
    std::function<void(const QString& targetId, const BrowserIdSet& ids)> onDropOnItem;
    // None means accept; a batch holding the target is refused before this is asked.
    std::function<std::optional<bool>(const QString& targetId, const BrowserIdSet& ids)>
        canDropOnItem;
    std::function<void(const QString& itemId)> onItemShown;
    // `dragged` is the widget being dragged (the auto-scroller finds its list from it).
    std::function<void(const QString& itemId, QWidget* dragged)> onDragStarted;
    std::function<void()> onDragEnded;
    // None (or an absent member) gives the plural text strategies.folderStrategiesCount.
    std::function<std::optional<QString>(int count)> folderCountLabel;

    // A copy with only the two drag hooks replaced.
    BrowserCallbacks withDragHooks(std::function<void()> dragEnded,
        std::function<void(const QString& itemId, QWidget* dragged)> dragStarted) const
    {
        BrowserCallbacks copy = *this;
        copy.onDragEnded = std::move(dragEnded);
        copy.onDragStarted = std::move(dragStarted);
        return copy;
    }
};

} // namespace velmora
