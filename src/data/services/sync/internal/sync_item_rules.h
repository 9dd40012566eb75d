#pragma once

// Rules the sync passes of plays and templates share.

#include "core/json.h"
#include "data/models/strategy.h"

#include <QString>

namespace velmora::sync_items {

// The owner written on a local copy that another account's pull replaced.
inline const QString kAnotherAccount = QStringLiteral("another-account");

// A copy received through a share: its metadata says so with a JSON true.
inline bool isReceivedShare(const Strategy& item)
{
    const Json& metadata = item.metadata().json();
    if (!metadata.is_object())
        return false;
    const auto it = metadata.find("isReceivedShare");
    return it != metadata.end() && it->is_boolean() && it->get<bool>();
}

inline Strategy withOwner(const Strategy& item, const QString& owner)
{
    Strategy::Changes changes;
    changes.ownerUserId = owner;
    return item.copyWith(changes);
}

} // namespace velmora::sync_items
