#pragma once

#include "data/models/team/team_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QHash>
#include <QString>

#include <cstdint>

#include <cstddef>

#include <optional>
#include <vector>

namespace velmora {

// The members of one team that are not removed, by joining time: from the backend (and stored
// on the device), else the stored list, else none. A change of any member row of the team
// reloads it and the current team. Disposed when unwatched.
extern const state::FutureProviderFamily<std::vector<TeamMember>, QString> teamMembersProvider;
// The signed-in user's role in the current team; none while anything is missing.
extern const state::Provider<std::optional<TeamRole>> myTeamRoleProvider;
// Whether that role is owner or coach.
extern const state::Provider<bool> isTeamCoachProvider;

// The label of a member's user id: "Former member" for none, "You" for the signed-in user,
// the member's display name (else its role's name) when the current team lists it, else the
// first 8 characters of the id.
struct OptionalUserIdHash {
    std::size_t operator()(const std::optional<QString>& userId) const
    {
        return userId ? static_cast<std::size_t>(qHash(*userId)) + 1 : 0;
    }
};
extern const state::ProviderFamily<QString, std::optional<QString>, OptionalUserIdHash>
    memberDisplayLabelProvider;

// What a removal did beyond removing the member.
struct MemberRemoval {
    // False when the key rotation after the removal failed: the member is gone, and the team's
    // key is renewed at a later team load (the backend keeps the team waiting for it).
    bool rekeyed = true;
    // The items the rotation could not carry over to the new key (left as they were).
    int64_t itemsLeft = 0;
    // The team name was one of them: it no longer opens under the team's key.
    bool nameLeft = false;
};

// The management actions on one team's members; each ends by reloading what it changed.
// Kept per team; UI thread.
class TeamMemberActions : public state::Notifier<bool> {
public:
    explicit TeamMemberActions(QString teamId);
    bool build() override { return false; }

    Task<void> changeRole(QString userId, TeamRole role);
    // Takes the key of the team's current version first: without it (keys locked, the device
    // behind) nobody is removed, TeamAccessDeniedException "Encryption keys not available.
    // Please unlock your account first." (reason "dek_unavailable"). After the removal the key
    // is rotated at once; a failed rotation does not undo the removal and is told in the
    // result, as are the items the rotation left under the old key.
    // Virtual so that screens can be shown with a removal that runs as long as they need.
    virtual Task<MemberRemoval> removeMember(QString userId);
    Task<void> transferOwnership(QString newOwnerId);

private:
    QString m_teamId;
};

extern const state::NotifierProviderFamily<TeamMemberActions, QString> teamMemberActionsProvider;

} // namespace velmora
