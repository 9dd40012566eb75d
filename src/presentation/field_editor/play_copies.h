#pragma once

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {

class BranchAwareFrameStore;

// Copies of the live play for editing: edits change a copy and hand it to the document, never
// the live map itself. Maps are copied all the way down; a list found inside a map is copied one
// level only (its elements stay as they were), which is how the editor's consumers expect it.
// JSON values share nothing, so "shared" elements are equal values here.
Json deepCopyStrategy(const Json* play);
Json deepCopyList(const Json& list);
Json deepCopyMap(const Json& map);

// The branches that inherit frame `frameNumber` of `branchId`: every branch forking from it at
// that frame or later, depth first, each before its own descendants.
std::vector<QString> descendantBranches(
    const QString& branchId, int64_t frameNumber, const BranchAwareFrameStore& store);

} // namespace velmora
