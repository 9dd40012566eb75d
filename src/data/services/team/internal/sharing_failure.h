#pragma once

#include <QString>

namespace velmora::team_internal {

// Inside a catch block: a team exception passes unchanged; any other failure becomes the
// TeamSharingException "<prefix><its text>" ("TEAM_SHARING_FAILED", operation "sharing") of
// `teamId`, with the failure as cause.
[[noreturn]] void raiseSharingFailure(const char* prefix, const QString& teamId);

} // namespace velmora::team_internal
