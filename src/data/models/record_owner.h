#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The one rule of who may see a local record by its owner stamp: a record without a stamp is
// everyone's; a stamped one is its account's alone, and hidden while nobody is signed in.
struct RecordOwner {
    static bool isVisibleTo(
        const std::optional<QString>& ownerStamp, const std::optional<QString>& viewerId)
    {
        if (!ownerStamp || ownerStamp->isEmpty())
            return true;
        if (!viewerId || viewerId->isEmpty())
            return false;
        return *ownerStamp == *viewerId;
    }
};

} // namespace velmora
