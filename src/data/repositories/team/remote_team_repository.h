#pragma once

#include "data/models/team/team_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/date_time.h"
#include "core/json.h"
#include "core/ordered_map.h"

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
    // Deletes the team row, as a failed creation takes it back.
    Task<void> deleteTeam(QString teamId);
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

    // ---- shared plays ----
    // Not deleted, newest shared first.
    Task<Json> fetchTeamStrategyListRows(QString teamId);
    // Not deleted, in no order.
    Task<Json> fetchTeamStrategyRows(QString teamId);
    Task<void> upsertTeamStrategy(Json row);
    Task<void> updateTeamStrategy(QString id, Json changes);
    // Archived, stamped now.
    Task<void> archiveTeamStrategy(QString id);
    // Active again; the stamp stays.
    Task<void> unarchiveTeamStrategy(QString id);
    Task<void> deleteTeamStrategy(QString id);
    // None puts the play at the top level.
    Task<void> setTeamStrategyFolder(QString id, std::optional<QString> folderId);

    // ---- folders ----
    struct TeamFoldersRow {
        std::optional<QString> encryptedFolders;
        std::optional<QString> nonce;
        int64_t version = 0;
    };
    // Nothing and version 0 without a row.
    Task<TeamFoldersRow> fetchTeamFolders(QString teamId);
    // The new version: the answer's "version" when it is an object, else 0. The backend refuses
    // a stale expected version with "Folder manifest conflict", and a manifest sealed under any
    // other key version than the team's (`gskVersion`) as a stale group key version.
    Task<int64_t> updateTeamFolders(QString teamId, QString encryptedFolders,
        int64_t expectedVersion, QString foldersNonce, int64_t gskVersion);

    // ---- plans, reminders, progress and results ----
    // Not deleted, soonest scheduled first.
    Task<Json> fetchTrainingPlanRows(QString teamId);
    Task<void> upsertTrainingPlan(Json row);
    Task<void> archiveTrainingPlan(QString id);
    Task<void> deleteTrainingPlan(QString id);
    Task<void> insertPlanReminder(Json row);
    Task<void> cancelPlanReminder(QString reminderId);
    // Neither fired nor cancelled, soonest first.
    Task<Json> fetchPlanReminders(QString planId);
    Task<void> upsertPlanProgress(Json row);
    // FormatError unless the function answers a list.
    Task<Json> fetchTeamPlanProgress(QString planId);
    Task<Json> fetchTeamPlanReadiness(QString planId);
    Task<void> insertExerciseResult(Json row);

    // ---- positions ----
    Task<Json> fetchMemberPositionRows(QString teamId);
    Task<void> upsertMemberPosition(Json row);
    Task<void> deleteMemberPosition(QString teamId, QString userId);

    // ---- threads ----
    // Latest message first.
    Task<Json> fetchThreadRows(QString teamId);
    // Thread id to the user's last read time; a row that does not read fails the operation.
    Task<OrderedMap<QString, DateTime>> fetchThreadReads(QString userId);
    // Oldest first.
    Task<Json> fetchThreadMessageRows(QString threadId);
    // Not deleted, in no order.
    Task<Json> fetchTeamThreadMessageRows(QString teamId);
    Task<Json> insertThread(Json row);
    Task<void> insertThreadMessage(Json row);
    Task<void> setThreadStatus(QString threadId, QString status);
    Task<void> upsertThreadRead(QString threadId, QString userId);

    // ---- group key rotation ----
    // Each fails with GskRotationException ("GSK_ROTATION_FAILED", operation "gsk_rotation")
    // carrying its own message and the caught error as cause.
    Task<void> claimGskRotation(QString teamId, int64_t fromVersion);
    Task<void> stageMemberEnvelope(QString teamId, QString userId, QString ephemeralKey,
        QString wrapNonce, QString wrappedGsk);
    Task<void> stageStrategyDek(
        QString teamId, QString strategyRowId, QString wrapNonce, QString wrappedDek);
    Task<void> stagePlanPayload(
        QString teamId, QString planId, QString dataNonce, QString encryptedData);
    Task<void> stagePositionPayload(
        QString teamId, QString userId, QString encryptedPosition, QString positionNonce);
    // "items": objects with "id", "body" and "nonce". The count staged; a null answer counts
    // every item sent.
    Task<int64_t> stageThreadMessages(QString teamId, Json items);
    // The number of invitations revoked; the folder and name arguments go only when present.
    // `left`: the rows (and the manifest or name) no key of the rotator opens, objects of "kind",
    // "id" and "nonce"; the backend completes past exactly those and leaves them as they are.
    // `nameReadNonce`: the nonce of the name that was opened and sealed again, so that a name
    // written since is refused rather than overwritten.
    Task<int64_t> completeGskRotation(QString teamId, std::optional<QString> encryptedFolders,
        std::optional<QString> encryptedName, std::optional<QString> foldersNonce,
        std::optional<QString> nameNonce, int64_t newVersion, Json left = Json::array(),
        std::optional<QString> nameReadNonce = std::nullopt);

    const RemoteBackend& backend() const { return m_backend; }

    // Runs one deferred backend call under its label (and direction), as every operation of
    // the team layer does.
    Task<Json> run(std::function<Task<Json>()> call, QString label, bool upload = false) const;

private:
    Task<std::vector<TeamMember>> readMembers(QString teamId);
    // A select of all columns with equality filters (and "status" not "deleted" when asked).
    Task<Json> selectRows(QString table, std::vector<std::pair<QString, Json>> equal,
        std::optional<std::pair<QString, bool>> orderBy, bool skipDeleted, QString label);
    Task<void> write(QString table, Json rows, bool upsert, QString label);
    Task<void> updateWhere(QString table, Json changes, QString idColumn, QString id, QString label,
        bool upload = true);
    // A delete that removes no row is refused, unless `passWhenNoneLeft` and the caller sees no
    // such row (clearing what is already clear).
    Task<void> deleteWhere(QString table, std::vector<std::pair<QString, Json>> equal,
        QString label, bool passWhenNoneLeft = false);
    Task<Json> rotationCall(QString teamId, const char* function, Json params, const char* label,
        QString failurePrefix, bool upload);
    Task<std::vector<TeamMember>> withNames(QString teamId, std::vector<TeamMember> members);

    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

} // namespace velmora
