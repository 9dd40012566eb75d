#pragma once

#include "presentation/widgets/browser/browser_item.h"

namespace velmora {

// The items that pass the filter, sorted by `sort`. The query is trimmed and lower-cased and
// matched as a plain substring of the lower-cased name; an empty activity set lets every
// activity through. Unresolved items always pass; by name they follow the resolved ones,
// newest first. Items that compare equal keep their order.
BrowserItemList browserFilterSort(const BrowserItemList& items, const BrowserIdSet& activityIds,
    const QString& query, BrowserSortOption sort);

// The items with every folder reference that names none of `folders` cleared; the very same
// list when no item pointed at a missing folder.
BrowserItemList browserReconcileFolders(
    const BrowserItemList& items, const std::vector<BrowserFolder>& folders);

} // namespace velmora
