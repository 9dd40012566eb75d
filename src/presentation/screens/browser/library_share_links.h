#pragma once

#include "data/models/sharing/share_models.h"
#include "data/providers/sharing/received_shares_provider.h"

#include "core/date_time.h"

#include <QString>

#include <vector>

namespace velmora {

// What the library reads of the user's links: the owner's list (sharesProvider) before a
// delete, and a received play's update state (shareUpdateStatusProvider) for its badge.

// The open links among `shares` of the play (active, paused and at their view limit), the ids
// compared without a leading "strategy_".
int countOpenShareLinks(
    const std::vector<ShareInfo>& shares, const QString& strategyId, const DateTime& now);

} // namespace velmora
