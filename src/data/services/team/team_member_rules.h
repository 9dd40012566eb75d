#pragma once

#include "data/models/team/team_models.h"

#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

// The rules of the team's member list as its management screen shows it: labels, the join
// text, who may do what to whom, sorting and filtering. Pure functions; any thread.

// The first 8 characters of a user id, or the whole id when it is no longer.
QString memberShortId(const QString& userId);
// "You" on the viewer's own card, else the display name, else "Member " + the short id.
QString memberCardLabel(const TeamMember& member, bool isSelf);
// The member's label in dialogs: the display name, else "Member " + the short id.
QString memberDialogLabel(const TeamMember& member);
// "Joined today", "Joined yesterday", "Joined {n} days ago" by whole days since joining; a join
// time ahead of the clock counts as today. Without a join time the stored status name.
QString memberStatusText(const TeamMember& member, const DateTime& now);
// The role's shown name: "Owner", "Coach", "Player".
QString teamRoleName(TeamRole role);

// What the viewer's card of a member offers.
struct MemberCardRights {
    bool mayManage = false;
    bool viewerIsOwner = false;
    bool isSelf = false;
    bool canTransfer = false; // the screen gives a transfer action
    bool canAssignPositions = false; // the screen gives a positions action
};
// The ids of the card's actions in order ("promote", "demote", "assign_positions",
// "make_owner", "remove"); empty: no actions button.
std::vector<QString> memberCardActions(const TeamMember& member, const MemberCardRights& rights);

// Owners, then coaches, then players; list order kept within one role.
std::vector<TeamMember> sortedByRole(std::vector<TeamMember> members);
// Those of `sorted` with the role (none: any) whose display name, or user id when there is none,
// contains the query, both lower-cased.
std::vector<TeamMember> visibleMembers(const std::vector<TeamMember>& sorted,
    const std::optional<TeamRole>& role, const QString& query);
// The active members other than the viewer, in list order.
std::vector<TeamMember> transferCandidates(
    const std::vector<TeamMember>& sorted, const std::optional<QString>& viewerId);
// Search and role chips show from this many members on.
inline constexpr std::size_t kMemberSearchFrom = 6;

} // namespace velmora
