#pragma once

#include "data/models/strategy_object.h"

#include "core/ordered_map.h"
#include "core/state/provider.h"

#include <QString>

#include <vector>

namespace velmora::editor {

// One row of the layers list: an object of the open play and whether it is shown at all.
struct ObjectListItem {
    QString objectId;
    StrategyObject object;
    bool visible = true;

    friend bool operator==(const ObjectListItem&, const ObjectListItem&) = default;
};

// Kinds in the order of each kind's first object in the document.
using GroupedObjects = OrderedMap<StrategyObjectType, std::vector<ObjectListItem>>;

// The live document's objects grouped by kind, each with its global visibility (an object the
// visibility holder has no entry for is visible). An object that cannot be read is left out;
// within a kind the rows come by colour (ARGB as an unsigned 32-bit value, ascending), then by
// name. Empty while no play is loaded. Disposed when unwatched. UI thread only.
extern const state::Provider<GroupedObjects> groupedObjectsWithVisibilityProvider;

// The grouping itself, for a document map (anything but a map with "objects" gives none).
GroupedObjects groupObjectsWithVisibility(
    const Json& document, const OrderedMap<QString, bool>& visibility);

} // namespace velmora::editor
