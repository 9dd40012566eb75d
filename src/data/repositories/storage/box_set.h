#pragma once

#include "core/ordered_map.h"

#include <QHashFunctions>
#include <QString>

#include <memory>

namespace velmora::box_store {
class Box;
}

namespace velmora {

// The open boxes of a storage repository by name, in the order they were opened.
using BoxSet = OrderedMap<QString, std::shared_ptr<box_store::Box>>;

// The named box; throws StateError when the set does not hold it.
std::shared_ptr<box_store::Box> boxFrom(const BoxSet& boxes, const QString& name);

} // namespace velmora
