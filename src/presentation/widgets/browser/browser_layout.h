#pragma once

#include "presentation/widgets/browser/browser_item.h"

#include <QHash>

#include <optional>
#include <vector>

namespace velmora {

// What the list and grid views lay out, decided before any row or card is built: the views
// build only the rows that scroll into view from these lightweight entries.

struct BrowserListRow {
    enum class Kind { folder, item, uncategorized };
    Kind kind = Kind::item;
    const BrowserFolder* folder = nullptr; // for a folder row
    std::size_t item = 0; // index into the items, for an item row
    int depth = 0; // folder rows: nesting; item rows: indentation steps of 20 px
    int count = 0; // folder rows: items directly inside; the header: top-level items
    bool open = false;
    // "item:" + id or "folder:" + id; the uncategorized header has its own.
    QString key {};
};

// The indented tree: top-level folders by sortOrder, each open folder followed by its items
// and then its subfolders, then (when there are folders and top-level items) the
// "Uncategorized" header and the top-level items. A folder missing from `expanded` takes its
// own isExpanded. `items` and `folders` must outlive the rows.
std::vector<BrowserListRow> browserListRows(const BrowserItemList& items,
    const std::vector<BrowserFolder>& folders, const QHash<QString, bool>& expanded);

struct BrowserGridEntry {
    const BrowserFolder* folder = nullptr; // a folder card, else an item card
    std::size_t item = 0;
    int subfolders = 0; // folder cards: direct subfolders in the whole folder list
    std::vector<QString> shownIds {}; // a folder's first four items, or the item itself
    QString key {};
};

// One level of the tree: the folders whose parent is `scopeFolderId` in the order given, then
// the items in that folder (no folder at the top level) in the order given.
std::vector<BrowserGridEntry> browserGridEntries(const BrowserItemList& items,
    const std::vector<BrowserFolder>& folders,
    const QHash<QString, std::vector<QString>>& itemIdsByFolder,
    const std::optional<QString>& scopeFolderId);

// The widest a grid card may be: 220 above 1200, 210 above 840, else 200.
int browserGridMaxCardWidth(double availableWidth);
// How many columns keep every card at most that wide (at least one), 12 px apart.
int browserGridColumns(double availableWidth);

} // namespace velmora
