#pragma once

#include "data/models/team/team_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The team layer's gateway to the backend's team tables and functions. Stateless; every call
// runs through the request executor under its label. Membership and ownership functions fail
// with TeamAccessDeniedException or TeamOwnershipRefusedException; the plain reads give nothing
// or an empty list on any failure, while their "Checked" forms let the failure through, so a
// caller can tell a failed request from an answer without rows. UI thread.
class RemoteTeamRepository {
public:
    RemoteTeamRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);

    // ---- teams ----
    Task<std::optional<Team>> getTeam(QString teamId);
    // None only when the backend answered without a row; a row that does not parse or a
    // failed request raises.
    Task<std::optional<Team>> getTeamChecked(QString teamId);
    // The signed-in user's active memberships' teams; a membership whose team does not parse is
    // skipped. Empty while signed out and on any failure.
    Task<std::vector<Team>> getUserTeams();
    // Empty only while signed out or when the backend answered without a membership.
    Task<std::vector<Team>> getUserTeamsChecked();
    // The team row, the owner's member row and the audit row; the team row goes again when a
    // later step fails. TeamAccessDeniedException "Failed to create team: ...".
    Task<Team> createTeam(QString encryptedName, QString nameNonce, QString ownerPublicKey);
    // Sends nothing without a change.
    Task<void> updateTeam(QString teamId, std::optional<bool> leaderboardEnabled);

    // ---- members ----
    // The members not removed, by joining time, named from the member-names lookup; empty on
    // a failed read, unnamed on a failed lookup.
    Task<std::vector<TeamMember>> getTeamMembers(QString teamId);
    // As getTeamMembers, but a failed read of the rows raises.
    Task<std::vector<TeamMember>> getTeamMembersChecked(QString teamId);
    Task<std::optional<TeamMember>> getMember(QString teamId, QString userId);
    Task<std::optional<TeamMember>> getMemberChecked(QString teamId, QString userId);
    Task<void> updateMemberRole(QString teamId, QString userId, TeamRole role);
    Task<Json> removeMember(QString teamId, QString userId);

    // ---- ownership ----
    Task<void> transferOwnership(QString teamId, QString newOwnerId);
    Task<void> dissolveTeam(QString teamId);
    Task<void> leaveTeam(QString teamId);
    Task<void> claimTeam(QString teamId);

    // ---- keys and settings ----
    // The row's "encrypted_team_keys" and "team_keys_nonce", or none.
    Task<std::optional<Json>> fetchUserEncryptedTeamKeys(QString userId);
    Task<std::optional<Json>> fetchNotificationPrefs(QString teamId, QString userId);
    Task<void> upsertNotificationPrefs(Json row);

    const RemoteBackend& backend() const { return m_backend; }

    // Runs one deferred backend call under its label (and direction), as every operation of
    // the team layer does.
    Task<Json> run(std::function<Task<Json>()> call, QString label, bool upload = false) const;

private:
    Task<std::vector<TeamMember>> readMembers(QString teamId);
    Task<std::vector<TeamMember>> withNames(QString teamId, std::vector<TeamMember> members);

    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

} // namespace velmora
