/*
 * Works out what a team's member list shows: labels, the join text, the actions on each card, the
 * order and the filters. Nothing here keeps state; each result follows from the arguments, with
 * the current time passed in and shown wording fetched through teamServiceText. The filters keep
 * the order of the list they are given, so a list is put through sortedByRole first and then
 * narrowed by visibleMembers or transferCandidates.
 */
#include "data/services/team/team_member_rules.h"

#include "data/models/enum_names.h"

#include "data/services/team/team_texts.h"

#include <algorithm>

namespace velmora {

namespace {

// Sort key of a role, smallest first. A value outside the enum falls through to 3 and so lands
// after the players.
int rankOf(TeamRole role)
{
    switch (role) {
    case TeamRole::owner:
        return 0;
    case TeamRole::coach:
        return 1;
    case TeamRole::player:
        return 2;
    }
    return 3;
}

constexpr int64_t kDayMicroseconds = 86'400'000'000LL;

} // namespace

QString memberShortId(const QString& userId)
{
    return userId.size() <= 8 ? userId : userId.left(8);
}

QString memberDialogLabel(const TeamMember& member)
{
    if (member.displayName())
        return *member.displayName();
    return teamServiceText(
        "team.memberDisplayName", { { QStringLiteral("id"), memberShortId(member.userId()) } });
}

QString memberCardLabel(const TeamMember& member, bool isSelf)
{
    return isSelf ? teamServiceText("gamification.you") : memberDialogLabel(member);
}

QString memberStatusText(const TeamMember& member, const DateTime& now)
{
    // Days are elapsed spans of 24 hours, not calendar days: joined at 23:00 and viewed at 01:00
    // is 2 hours, which divides to 0 and reads as today; 47 hours gives 1.
    if (!member.joinedAt())
        return enumName(member.status());
    // A clock behind the server's would give a negative count.
    const int64_t days = std::max<int64_t>(0,
        (now.microsecondsSinceEpoch - member.joinedAt()->microsecondsSinceEpoch)
            / kDayMicroseconds);
    if (days == 0)
        return teamServiceText("team.joinedToday");
    if (days == 1)
        return teamServiceText("team.joinedYesterday");
    return teamServiceText("team.joinedDaysAgo", { { QStringLiteral("n"), days } });
}

QString teamRoleName(TeamRole role)
{
    switch (role) {
    case TeamRole::owner:
        return teamServiceText("team.roleOwner");
    case TeamRole::coach:
        return teamServiceText("team.roleCoach");
    case TeamRole::player:
        break;
    }
    // Players and values outside the enum share this return, so an unknown role gets the least
    // privileged name.
    return teamServiceText("team.rolePlayer");
}

std::vector<QString> memberCardActions(const TeamMember& member, const MemberCardRights& rights)
{
    if (!rights.mayManage)
        return {};
    bool acts = true;
    // Nobody acts on an owner's card or on their own, and only an owner acts on a coach. A coach
    // who manages therefore acts on players alone.
    if (member.role() == TeamRole::owner || rights.isSelf)
        acts = false;
    else if (member.role() == TeamRole::coach)
        acts = rights.viewerIsOwner;
    std::vector<QString> ids;
    if (acts && rights.viewerIsOwner && member.role() == TeamRole::player)
        ids.push_back(QStringLiteral("promote"));
    if (acts && rights.viewerIsOwner && member.role() == TeamRole::coach)
        ids.push_back(QStringLiteral("demote"));
    // Not tied to `acts`: a manager can assign positions on their own card or an owner's, where
    // this may be the single entry. An owner viewing a player with both screen actions gets
    // promote, assign_positions, make_owner, remove.
    if (rights.canAssignPositions)
        ids.push_back(QStringLiteral("assign_positions"));
    if (acts && rights.canTransfer)
        ids.push_back(QStringLiteral("make_owner"));
    if (acts)
        ids.push_back(QStringLiteral("remove"));
    return ids;
}

std::vector<TeamMember> sortedByRole(std::vector<TeamMember> members)
{
    // The sort has to be stable, because rankOf ties for members of one role and their incoming
    // order must survive.
    std::stable_sort(members.begin(), members.end(), [](const TeamMember& a, const TeamMember& b) {
        return rankOf(a.role()) < rankOf(b.role());
    });
    return members;
}

std::vector<TeamMember> visibleMembers(const std::vector<TeamMember>& sorted,
    const std::optional<TeamRole>& role, const QString& query)
{
    const QString wanted = query.toLower();
    std::vector<TeamMember> out;
    for (const TeamMember& member : sorted) {
        if (role && member.role() != *role)
            continue;
        // Without a display name the search runs over the whole user id, so it can match
        // characters beyond the 8 that the label shows.
        const QString name = member.displayName().value_or(member.userId()).toLower();
        if (!wanted.isEmpty() && !name.contains(wanted))
            continue;
        out.push_back(member);
    }
    return out;
}

std::vector<TeamMember> transferCandidates(
    const std::vector<TeamMember>& sorted, const std::optional<QString>& viewerId)
{
    std::vector<TeamMember> out;
    for (const TeamMember& member : sorted) {
        // An empty `viewerId` compares unequal to every user id, so then no active member is left
        // out.
        if (member.status() == TeamMemberStatus::active && member.userId() != viewerId)
            out.push_back(member);
    }
    return out;
}

} // namespace velmora
