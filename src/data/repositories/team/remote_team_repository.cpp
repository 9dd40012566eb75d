/*
 * Reads and writes the team tables and calls the team functions on the server, with each request
 * wrapped in run, which hands it to the request runner under a label. Most table access goes
 * through selectRows, write, updateWhere and deleteWhere. Failures of team creation, member
 * removal and ownership calls become team exceptions through raiseMapped, and those of key
 * rotation through rotationCall. Where a read has a Checked twin, the twin lets errors out and the
 * plain one answers empty. Encrypted values are passed along; nothing here encrypts or decrypts.
 */
#include "data/repositories/team/remote_team_repository.h"

#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"
#include "data/services/backend/rest_rows.h"

#include "core/date_time.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/platform_errors.h"

#include <QHash>

namespace velmora {

namespace {

// One row of a failure table: when the error's text contains `marker` (none: any text), the
// exception below is raised.
struct FailureRule {
    const char* marker; // null: anything else
    // When set, raiseMapped throws TeamOwnershipRefusedException and does not look at message,
    // appendText or reason, so refusedOwner can leave message null.
    bool ownershipRefused;
    const char* message; // a fixed message, or a prefix followed by the error text
    bool appendText;
    const char* operation; // null: none recorded
    const char* reason; // null: none
    // When false, the exception carries no cause and the server's own error is not attached.
    bool keepCause;
};

// The first rule whose marker the error's text contains decides.
[[noreturn]] void raiseMapped(std::exception_ptr error, const QString& teamId,
    const std::vector<FailureRule>& rules, bool withTeam = true)
{
    const ErrorCause cause = ErrorCause::of(error);
    const QString errorText = cause.text();
    for (const FailureRule& rule : rules) {
        // A null marker matches any text, so such a rule must stand last: those after it would
        // never be reached. With removeMember's table, a text containing "Insufficient
        // permissions" gives the fixed message, while "timeout" gives "Failed to remove member:
        // timeout".
        if (rule.marker && !errorText.contains(QLatin1String(rule.marker)))
            continue;
        const std::optional<QString> team
            = withTeam ? std::optional<QString>(teamId) : std::nullopt;
        const std::optional<QString> operation
            = rule.operation ? std::optional<QString>(QLatin1String(rule.operation)) : std::nullopt;
        const std::optional<ErrorCause> kept
            = rule.keepCause ? std::optional<ErrorCause>(cause) : std::nullopt;
        if (rule.ownershipRefused) {
            throw TeamOwnershipRefusedException(OwnershipRefusal::hasOwner,
                { .cause = kept, .teamId = team, .teamOperation = operation });
        }
        QString message = QLatin1String(rule.message);
        if (rule.appendText)
            message += errorText;
        throw TeamAccessDeniedException(message,
            { .cause = kept,
                .teamId = team,
                .teamOperation = operation,
                .reason = rule.reason ? std::optional<QString>(QLatin1String(rule.reason))
                                      : std::nullopt });
    }
    // Reached when no rule matched; the error then goes on unchanged. A table that ends with an
    // otherwise rule never gets here.
    std::rethrow_exception(error);
}

// The marker is compared as literal, case-sensitive text, so it has to agree with the wording of
// the server's error.
constexpr FailureRule refusedOwner(const char* operation)
{
    return { "Team has an owner", true, nullptr, false, operation, nullptr, true };
}
constexpr FailureRule denied(const char* marker, const char* message, const char* operation,
    const char* reason, bool keepCause = true)
{
    return { marker, false, message, false, operation, reason, keepCause };
}
// The null marker makes this the catch-all of a table, with the error's text appended to the
// prefix. It belongs at the end.
constexpr FailureRule otherwise(const char* prefix, const char* operation)
{
    return { nullptr, false, prefix, true, operation, nullptr, true };
}

// Stands for a write that came back with neither an error nor a row. updateWhere and deleteWhere
// pass their request label as the operation, so teamOperation then holds a text such as
// "team.updateTeamStrategy".
TeamAccessDeniedException refusedWrite(const QString& operation)
{
    return TeamAccessDeniedException(
        QStringLiteral("Nothing was changed: your role in the team does not allow this change, or "
                       "the item is gone"),
        { .teamOperation = operation, .reason = QStringLiteral("insufficient_permissions") });
}

// Each row is a membership with its team nested under "teams", the shape that getUserTeamsChecked
// selects. An answer that is not a list gives an empty vector, and a row without the key is
// skipped.
std::vector<Team> teamsOfMemberships(const Json& rows)
{
    std::vector<Team> teams;
    if (!rows.is_array())
        return teams;
    for (const Json& row : rows) {
        try {
            if (!row.is_object() || !row.contains("teams"))
                continue;
            teams.push_back(Team::fromSupabase(row["teams"]));
        } catch (const std::exception&) {
            // One membership whose team does not read must not hide the others.
        }
    }
    return teams;
}

} // namespace

RemoteTeamRepository::RemoteTeamRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

Task<Json> RemoteTeamRepository::run(
    std::function<Task<Json>()> call, QString label, bool upload) const
{
    // The runner receives a function and not a started task, so the request is built when the
    // runner calls it. That is why the lambdas in this class capture their arguments by value. The
    // client is captured as a plain pointer and must outlive the request.
    RunOptions options;
    if (upload)
        options.direction = QStringLiteral("upload");
    Task<Json> step2 = m_runner.run<Json>(std::move(call), std::move(label), std::move(options));
    co_return co_await step2;
}

// ---- teams ----

Task<std::optional<Team>> RemoteTeamRepository::getTeamChecked(QString teamId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> step3 = run(
        [client, teamId] {
            return client->from(QStringLiteral("teams"))
                .select()
                .eq(QStringLiteral("id"), toJson(teamId))
                .maybeSingle();
        },
        QStringLiteral("getTeam"));
    const Json row = co_await step3;
    // A missing team is an ordinary answer here and gives nullopt. Errors of the request or of
    // reading the row leave as exceptions.
    if (row.is_null())
        co_return std::nullopt;
    co_return Team::fromSupabase(row);
}

// nullopt means either that there is no such team or that the read failed. Code that must tell the
// two apart, for instance before dropping a cached team, needs getTeamChecked.
Task<std::optional<Team>> RemoteTeamRepository::getTeam(QString teamId)
{
    try {
        Task<std::optional<Team>> step4 = getTeamChecked(teamId);
        co_return co_await step4;
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<std::vector<Team>> RemoteTeamRepository::getUserTeamsChecked()
{
    const std::optional<QString> userId = m_backend.currentUserId();
    // Being signed out counts as having no teams, even in this checked variant, and no request is
    // made.
    if (!userId)
        co_return std::vector<Team>();
    const BackendClient* client = m_backend.client;
    const QString user = *userId;
    Task<Json> step5 = run(
        [client, user] {
            RestQuery query = client->from(QStringLiteral("team_members"));
            // The nested teams(*) brings each team's row along with the membership, so one request
            // is enough.
            query.select(QStringLiteral("team_id, teams(*)"))
                .eq(QStringLiteral("user_id"), toJson(user))
                .eq(QStringLiteral("status"), "active");
            return restRows(std::move(query));
        },
        QStringLiteral("getUserTeams"));
    const Json rows = co_await step5;
    co_return teamsOfMemberships(rows);
}

// An empty vector can mean no memberships, no signed-in user or a failed request.
Task<std::vector<Team>> RemoteTeamRepository::getUserTeams()
{
    try {
        Task<std::vector<Team>> step6 = getUserTeamsChecked();
        co_return co_await step6;
    } catch (...) {
        co_return std::vector<Team>();
    }
}

// Makes three separate requests in order: the team row, the owner's member row and an audit entry.
// They do not share a transaction, so when the second or third fails the team row is deleted again
// before the error is reported. Failures, a missing user included, leave as
// TeamAccessDeniedException with the prefix "Failed to create team: ".
Task<Team> RemoteTeamRepository::createTeam(
    QString encryptedName, QString nameNonce, QString ownerPublicKey)
{
    std::exception_ptr failure;
    std::optional<Team> created;
    try {
        const std::optional<QString> userId = m_backend.currentUserId();
        if (!userId)
            throw StateError(QStringLiteral("No signed-in user"));
        const BackendClient* client = m_backend.client;
        const QString user = *userId;
        Json teamRow = Json::object();
        teamRow["owner_id"] = toJson(user);
        teamRow["encrypted_name"] = toJson(encryptedName);
        teamRow["name_nonce"] = toJson(nameNonce);
        Task<Json> step7 = run(
            [client, teamRow] {
                RestQuery query = client->from(QStringLiteral("teams"));
                // The inserted row is asked for because its id is needed for the two writes that
                // follow, and the returned Team is read from it as well.
                query.insert(teamRow).returning();
                return query.single();
            },
            QStringLiteral("createTeam.insertTeam"), true);
        const Json inserted = co_await step7;
        const QString teamId = readString(inserted.at("id"), "id");
        // The error is kept in a variable because C++ does not allow co_await inside a catch
        // block, and the rollback has to be awaited.
        std::exception_ptr seeding;
        try {
            Json member = Json::object();
            member["team_id"] = toJson(teamId);
            member["user_id"] = toJson(user);
            member["role"] = "owner";
            member["status"] = "active";
            member["public_key"] = toJson(ownerPublicKey);
            member["public_key_algorithm"] = "X25519";
            member["gsk_version"] = 1;
            member["joined_at"] = toJson(DateTime::nowUtc().toIso8601());
            Task<Json> step8 = run(
                [client, member] {
                    RestQuery query = client->from(QStringLiteral("team_members"));
                    query.insert(member);
                    return restRows(std::move(query));
                },
                QStringLiteral("createTeam.insertOwnerMember"), true);
            co_await step8;
            Json audit = Json::object();
            audit["team_id"] = toJson(teamId);
            audit["actor_id"] = toJson(user);
            audit["action"] = "team_created";
            audit["details"] = Json::object();
            Task<Json> step9 = run(
                [client, audit] {
                    RestQuery query = client->from(QStringLiteral("team_audit_log"));
                    query.insert(audit);
                    return restRows(std::move(query));
                },
                QStringLiteral("createTeam.audit"), true);
            co_await step9;
        } catch (...) {
            seeding = std::current_exception();
        }
        if (seeding) {
            try {
                Task<void> step10 = deleteTeam(teamId);
                co_await step10;
            } catch (...) {
                // The seeding's error is the one to report.
            }
            // This is still inside the outer try, so a seeding error gets the same mapping as a
            // failed team insert.
            std::rethrow_exception(seeding);
        }
        created = Team::fromSupabase(inserted);
    } catch (...) {
        failure = std::current_exception();
    }
    // The team id is left empty and withTeam is false, so the exception names no team.
    if (failure)
        raiseMapped(failure, {}, { otherwise("Failed to create team: ", "create") }, false);
    // created is set by the time this line runs: whatever was thrown before it was stored in
    // failure, and raiseMapped does not return.
    co_return *created;
}

Task<void> RemoteTeamRepository::updateTeam(QString teamId, std::optional<bool> leaderboardEnabled)
{
    Json changes = Json::object();
    if (leaderboardEnabled)
        changes["leaderboard_enabled"] = *leaderboardEnabled;
    // With no setting given there is nothing to change, and no request is sent.
    if (changes.empty())
        co_return;
    // Going through updateWhere means that an update which changes no row throws instead of
    // passing for a success.
    Task<void> step11 = updateWhere(QStringLiteral("teams"), std::move(changes),
        QStringLiteral("id"), std::move(teamId), QStringLiteral("updateTeam"), false);
    co_await step11;
}

// ---- members ----

Task<std::vector<TeamMember>> RemoteTeamRepository::readMembers(QString teamId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> step12 = run(
        [client, teamId] {
            RestQuery query = client->from(QStringLiteral("team_members"));
            query.select()
                .eq(QStringLiteral("team_id"), toJson(teamId))
                .neq(QStringLiteral("status"), "removed")
                .order(QStringLiteral("joined_at"), true);
            return restRows(std::move(query));
        },
        QStringLiteral("getTeamMembers"));
    const Json rows = co_await step12;
    // An answer of the wrong shape throws, where teamsOfMemberships would give an empty list. Rows
    // are not guarded one by one either: an error in reading a single member fails the whole load.
    if (!rows.is_array())
        throw FormatError(QStringLiteral("team_members did not answer a list"));
    std::vector<TeamMember> members;
    for (const Json& row : rows)
        members.push_back(TeamMember::fromSupabase(row));
    co_return members;
}

Task<std::vector<TeamMember>> RemoteTeamRepository::withNames(
    QString teamId, std::vector<TeamMember> members)
{
    // Names are an addition to a list that is already complete. They come from a second request,
    // and when it fails the members are returned without them, in the same order, so a naming
    // problem never hides the team.
    if (members.empty())
        co_return members;
    try {
        const BackendClient* client = m_backend.client;
        Json params = Json::object();
        params["p_team_id"] = toJson(teamId);
        Task<Json> step13 = run(
            [client, params] {
                return client->rpc(QStringLiteral("get_team_member_names"), params);
            },
            QStringLiteral("getTeamMemberNames"));
        const Json result = co_await step13;
        QHash<QString, QString> names;
        for (const Json& entry : result) {
            if (!entry.is_object() || !entry.contains("user_id") || !entry["user_id"].is_string())
                continue;
            const QString userId = readString(entry["user_id"], "user_id");
            const auto display = entry.find("display_name");
            const auto handle = entry.find("handle");
            // The display name wins over the handle. An entry whose display_name is null and whose
            // handle is "ace10" gives "@ace10". An entry with neither as text adds no name, and
            // that member keeps the value it had.
            if (display != entry.end() && display->is_string())
                names.insert(userId, readString(*display, "display_name"));
            else if (handle != entry.end() && handle->is_string())
                names.insert(userId, u'@' + readString(*handle, "handle"));
        }
        if (names.isEmpty())
            co_return members;
        std::vector<TeamMember> named;
        named.reserve(members.size());
        // The members are copied and not moved from, because the catch below may still have to
        // return the untouched list.
        for (const TeamMember& member : members) {
            const auto it = names.constFind(member.userId());
            named.push_back(
                it == names.constEnd() ? member : member.copyWith({ .displayName = *it }));
        }
        co_return named;
    } catch (...) {
        co_return members;
    }
}

// Errors come from the member read alone, since withNames falls back to the unnamed list by
// itself.
Task<std::vector<TeamMember>> RemoteTeamRepository::getTeamMembersChecked(QString teamId)
{
    Task<std::vector<TeamMember>> step14 = readMembers(teamId);
    std::vector<TeamMember> members = co_await step14;
    Task<std::vector<TeamMember>> step15 = withNames(teamId, std::move(members));
    co_return co_await step15;
}

Task<std::vector<TeamMember>> RemoteTeamRepository::getTeamMembers(QString teamId)
{
    std::vector<TeamMember> members;
    try {
        Task<std::vector<TeamMember>> step16 = readMembers(teamId);
        members = co_await step16;
    } catch (...) {
        co_return std::vector<TeamMember>();
    }
    // This stands outside the try because a naming failure must not empty the list: members that
    // were read are returned even when their names were not.
    Task<std::vector<TeamMember>> step17 = withNames(teamId, std::move(members));
    co_return co_await step17;
}

Task<std::optional<TeamMember>> RemoteTeamRepository::getMemberChecked(
    QString teamId, QString userId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> step18 = run(
        [client, teamId, userId] {
            RestQuery query = client->from(QStringLiteral("team_members"));
            // There is no filter on status, so the row of a removed member is found too, whereas
            // readMembers leaves those out. Check the status before treating the result as a
            // current member.
            query.select()
                .eq(QStringLiteral("team_id"), toJson(teamId))
                .eq(QStringLiteral("user_id"), toJson(userId));
            return query.maybeSingle();
        },
        QStringLiteral("getMember"));
    const Json row = co_await step18;
    if (row.is_null())
        co_return std::nullopt;
    co_return TeamMember::fromSupabase(row);
}

// nullopt covers both a user without a member row and a failed read; getMemberChecked keeps them
// apart.
Task<std::optional<TeamMember>> RemoteTeamRepository::getMember(QString teamId, QString userId)
{
    try {
        Task<std::optional<TeamMember>> step19 = getMemberChecked(teamId, userId);
        co_return co_await step19;
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<void> RemoteTeamRepository::updateMemberRole(QString teamId, QString userId, TeamRole role)
{
    // Errors of this call reach the caller as they are, without the mapping that removeMember
    // applies.
    const BackendClient* client = m_backend.client;
    Json params = Json::object();
    params["p_team_id"] = toJson(teamId);
    params["p_user_id"] = toJson(userId);
    params["p_new_role"] = toJson(enumName(role));
    Task<Json> step20
        = run([client, params] { return client->rpc(QStringLiteral("set_member_role"), params); },
            QStringLiteral("updateMemberRole"));
    co_await step20;
}

Task<Json> RemoteTeamRepository::removeMember(QString teamId, QString userId)
{
    std::exception_ptr failure;
    Json result;
    try {
        const BackendClient* client = m_backend.client;
        Json params = Json::object();
        params["p_team_id"] = toJson(teamId);
        params["p_user_id"] = toJson(userId);
        Task<Json> step21 = run(
            [client, params] { return client->rpc(QStringLiteral("remove_team_member"), params); },
            QStringLiteral("removeMember"));
        result = co_await step21;
        // Thrown inside the try, so an answer of the wrong shape is mapped like a failed request
        // and arrives as "Failed to remove member: " followed by this text.
        if (!result.is_object())
            throw FormatError(QStringLiteral("remove_team_member did not answer an object"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The permission rule records neither an operation nor the cause; the catch-all records
        // both. Code that handles the exception cannot count on teamOperation being set.
        raiseMapped(failure, teamId,
            { denied("Insufficient permissions", "You do not have permission to remove this member",
                  nullptr, "insufficient_permissions", false),
                otherwise("Failed to remove member: ", "remove_member") });
    }
    co_return result;
}

// ---- ownership ----

namespace {

// One ownership function of the team under its label; failures through `rules`.
Task<void> callMapped(const RemoteTeamRepository& repository, const char* function, Json params,
    const char* label, QString teamId, std::vector<FailureRule> rules)
{
    // A call that ends without an exception counts as success, and its answer is not looked at.
    // The id, params and rules are taken by value so that they live as long as the coroutine;
    // repository is a reference and must outlive the task.
    std::exception_ptr failure;
    try {
        const BackendClient* client = repository.backend().client;
        const QString name = QLatin1String(function);
        Task<Json> step22 = repository.run(
            [client, name, params] { return client->rpc(name, params); }, QLatin1String(label));
        co_await step22;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        raiseMapped(failure, teamId, rules);
}

Json teamParams(const QString& teamId)
{
    Json params = Json::object();
    params["p_team_id"] = toJson(teamId);
    return params;
}

} // namespace

Task<void> RemoteTeamRepository::transferOwnership(QString teamId, QString newOwnerId)
{
    Json params = teamParams(teamId);
    params["p_new_owner_id"] = toJson(newOwnerId);
    // The first matching rule decides. "Team has an owner" gives TeamOwnershipRefusedException,
    // "Insufficient permissions" the fixed message with its reason, and other texts the prefix
    // followed by the text.
    const std::vector<FailureRule> rules { refusedOwner("transfer_ownership"),
        denied("Insufficient permissions", "Only the owner can transfer ownership",
            "transfer_ownership", "insufficient_permissions"),
        otherwise("Failed to transfer ownership: ", "transfer_ownership") };
    Task<void> step23
        = callMapped(*this, "transfer_ownership", params, "transferOwnership", teamId, rules);
    co_await step23;
}

Task<void> RemoteTeamRepository::claimTeam(QString teamId)
{
    // An owner who is already there is raised as its own exception type, so a caller can handle it
    // apart from a lack of permission.
    const std::vector<FailureRule> rules { refusedOwner("claim_team"),
        denied("Insufficient permissions", "Only an active member can claim the team", "claim_team",
            "insufficient_permissions"),
        otherwise("Failed to claim the team: ", "claim_team") };
    Task<void> step24
        = callMapped(*this, "claim_team", teamParams(teamId), "claimTeam", teamId, rules);
    co_await step24;
}

// Undoes the first insert of createTeam, hence the label. It deletes the row of teams directly,
// while dissolveTeam goes through a server function with its own failure table. Errors are not
// mapped here; createTeam drops them in favour of the seeding's error.
Task<void> RemoteTeamRepository::deleteTeam(QString teamId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> deleting = run(
        [client, teamId] {
            RestQuery query = client->from(QStringLiteral("teams"));
            query.remove().eq(QStringLiteral("id"), toJson(teamId));
            return restRows(std::move(query));
        },
        QStringLiteral("createTeam.rollback"), true);
    co_await deleting;
}

Task<void> RemoteTeamRepository::dissolveTeam(QString teamId)
{
    // Both rules give TeamAccessDeniedException. The permission case is told apart by its reason,
    // which the catch-all leaves unset.
    const std::vector<FailureRule> rules { denied("Insufficient permissions",
                                               "Only the owner can dissolve the team", "dissolve",
                                               "insufficient_permissions"),
        otherwise("Failed to dissolve team: ", "dissolve") };
    Task<void> step25
        = callMapped(*this, "dissolve_team", teamParams(teamId), "dissolveTeam", teamId, rules);
    co_await step25;
}

Task<void> RemoteTeamRepository::leaveTeam(QString teamId)
{
    // The two refusals have different reasons, owner_must_transfer and not_member, so a caller can
    // offer the right next step without comparing message texts.
    const std::vector<FailureRule> rules { denied("Owner cannot leave",
                                               "Transfer ownership or dissolve the team first",
                                               "leave", "owner_must_transfer"),
        denied("Not an active member", "You are not a member of this team", "leave", "not_member"),
        otherwise("Failed to leave team: ", "leave") };
    Task<void> step26
        = callMapped(*this, "leave_team", teamParams(teamId), "leaveTeam", teamId, rules);
    co_await step26;
}

// ---- keys and settings ----

Task<std::optional<Json>> RemoteTeamRepository::fetchUserEncryptedTeamKeys(QString userId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> step27 = run(
        [client, userId] {
            RestQuery query = client->from(QStringLiteral("user_encryption"));
            // Just these two columns are read, and the row is handed on in the form the server
            // gave it. nullopt means that the user has no row; a failed request throws.
            query.select(QStringLiteral("encrypted_team_keys, team_keys_nonce"))
                .eq(QStringLiteral("user_id"), toJson(userId));
            return query.maybeSingle();
        },
        QStringLiteral("team.fetchUserEncryptedTeamKeys"));
    const Json row = co_await step27;
    co_return row.is_null() ? std::nullopt : std::optional<Json>(row);
}

Task<std::optional<Json>> RemoteTeamRepository::fetchNotificationPrefs(
    QString teamId, QString userId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> step28 = run(
        [client, teamId, userId] {
            RestQuery query = client->from(QStringLiteral("team_notification_prefs"));
            // Team and user together pick the row, and at most one is expected for the pair.
            // nullopt means nothing has been stored for it, so any defaults are up to the caller.
            query.select()
                .eq(QStringLiteral("team_id"), toJson(teamId))
                .eq(QStringLiteral("user_id"), toJson(userId));
            return query.maybeSingle();
        },
        QStringLiteral("team.fetchNotificationPrefs"));
    const Json row = co_await step28;
    co_return row.is_null() ? std::nullopt : std::optional<Json>(row);
}

Task<void> RemoteTeamRepository::upsertNotificationPrefs(Json row)
{
    const BackendClient* client = m_backend.client;
    Task<Json> step29 = run(
        [client, row] {
            RestQuery query = client->from(QStringLiteral("team_notification_prefs"));
            // No conflict column is named here, so the row must itself carry the columns that
            // identify it.
            query.upsert(row);
            return restRows(std::move(query));
        },
        QStringLiteral("team.upsertNotificationPrefs"), true);
    co_await step29;
}

} // namespace velmora

namespace velmora {

namespace {

// UTC text for the times that the client sets itself, such as updated_at, canceled_at and
// last_read_at, so that devices in different time zones write comparable values.
QString nowText()
{
    return DateTime::nowUtc().toIso8601();
}

// Turns an answer of the wrong shape into an error such as "get_team_plan_progress did not answer
// a list". The second argument serves that text alone, which is why fetchThreadReads can pass a
// table name.
Json listResult(const Json& result, const char* function)
{
    if (!result.is_array())
        throw FormatError(QStringLiteral("%1 did not answer a list").arg(QLatin1String(function)));
    return result;
}

} // namespace

// ---- shared building blocks ----

Task<Json> RemoteTeamRepository::selectRows(QString table,
    std::vector<std::pair<QString, Json>> equal, std::optional<std::pair<QString, bool>> orderBy,
    bool skipDeleted, QString label)
{
    const BackendClient* client = m_backend.client;
    Task<Json> reading = run(
        [client, table, equal, orderBy, skipDeleted] {
            RestQuery query = client->from(table);
            query.select();
            // A row must meet all of the conditions to be returned.
            for (const auto& [column, value] : equal)
                query.eq(column, value);
            // For tables that mark rows as deleted instead of dropping them. Archived rows still
            // pass. In SQL a null status does not pass this test, so such a row would be left out
            // as well.
            if (skipDeleted)
                query.neq(QStringLiteral("status"), "deleted");
            // The pair is a column and the flag that order takes with it. Without a pair, the
            // order of the rows is left to the server and must not be relied on.
            if (orderBy)
                query.order(orderBy->first, orderBy->second);
            return restRows(std::move(query));
        },
        std::move(label));
    co_return co_await reading;
}

// Success here is the absence of an error: the answer is not examined, unlike in updateWhere. With
// upsert a stored row with the same key is overwritten; without it, the server reports the clash
// as an error.
Task<void> RemoteTeamRepository::write(QString table, Json rows, bool upsert, QString label)
{
    const BackendClient* client = m_backend.client;
    Task<Json> writing = run(
        [client, table, rows, upsert] {
            RestQuery query = client->from(table);
            if (upsert)
                query.upsert(rows);
            else
                query.insert(rows);
            return restRows(std::move(query));
        },
        std::move(label), true);
    co_await writing;
}

Task<void> RemoteTeamRepository::updateWhere(
    QString table, Json changes, QString idColumn, QString id, QString label, bool upload)
{
    const BackendClient* client = m_backend.client;
    Task<Json> writing = run(
        [client, table, changes, idColumn, id] {
            RestQuery query = client->from(table);
            // Asking for the id column back is how the method learns whether a row was changed.
            // Without it, a refused update would look the same as one that worked.
            query.update(changes).eq(idColumn, toJson(id)).returning(idColumn);
            return restRows(std::move(query));
        },
        label, upload);
    // label was copied into run and not moved, because it is needed again below for the exception.
    const Json rows = co_await writing;
    // The row rules answer a write they refuse (a role that may not make it, a row gone) with
    // no row and no error.
    if (!rows.is_array() || rows.empty())
        throw refusedWrite(label);
}

Task<void> RemoteTeamRepository::deleteWhere(QString table,
    std::vector<std::pair<QString, Json>> equal, QString label, bool passWhenNoneLeft)
{
    const BackendClient* client = m_backend.client;
    // equal must hold at least one condition, since front() on an empty vector is undefined. The
    // first column is also the one asked for in return, so its choice does not affect which rows
    // are deleted.
    const QString key = equal.front().first;
    Task<Json> deleting = run(
        [client, table, equal, key] {
            RestQuery query = client->from(table);
            query.remove();
            for (const auto& [column, value] : equal)
                query.eq(column, value);
            query.returning(key);
            return restRows(std::move(query));
        },
        label, true);
    const Json rows = co_await deleting;
    if (rows.is_array() && !rows.empty())
        co_return;
    // The row rules answer a delete they refuse with no row, as they answer one of nothing.
    if (passWhenNoneLeft) {
        // Reads with the same conditions to find out which case it was. If rows are still there,
        // the delete was refused and the exception follows; if none are left, the wanted state
        // already holds and the call succeeds.
        Task<Json> looking = selectRows(table, equal, std::nullopt, false, label);
        const Json left = co_await looking;
        if (!left.is_array() || left.empty())
            co_return;
    }
    throw refusedWrite(label);
}

// ---- shared plays ----

Task<Json> RemoteTeamRepository::fetchTeamStrategyListRows(QString teamId)
{
    // The wrappers of this kind are not coroutines: they return the helper's task, which holds its
    // parameters by value, so nothing refers to the wrapper's arguments after it returns. Archived
    // plays are part of the result, because skipDeleted drops the status "deleted" alone.
    return selectRows(QStringLiteral("team_strategies"),
        { { QStringLiteral("team_id"), toJson(teamId) } },
        std::pair(QStringLiteral("shared_at"), false), true,
        QStringLiteral("team.fetchTeamStrategyListRows"));
}

Task<Json> RemoteTeamRepository::fetchTeamStrategyRows(QString teamId)
{
    // Selects the same rows as fetchTeamStrategyListRows but asks for no order, so a caller that
    // needs one must sort.
    return selectRows(QStringLiteral("team_strategies"),
        { { QStringLiteral("team_id"), toJson(teamId) } }, std::nullopt, true,
        QStringLiteral("team.fetchTeamStrategyRows"));
}

Task<void> RemoteTeamRepository::upsertTeamStrategy(Json row)
{
    return write(QStringLiteral("team_strategies"), std::move(row), true,
        QStringLiteral("team.upsertTeamStrategy"));
}

Task<void> RemoteTeamRepository::updateTeamStrategy(QString id, Json changes)
{
    // The changes go out as given. No updated_at is added here, so a caller that wants it moved
    // must put it in.
    return updateWhere(QStringLiteral("team_strategies"), std::move(changes), QStringLiteral("id"),
        std::move(id), QStringLiteral("team.updateTeamStrategy"));
}

Task<void> RemoteTeamRepository::archiveTeamStrategy(QString id)
{
    // Archiving changes the status and keeps the row, so both fetches above still return the play
    // and the caller has to look at its status.
    Json changes = Json::object();
    changes["status"] = "archived";
    changes["updated_at"] = toJson(nowText());
    return updateWhere(QStringLiteral("team_strategies"), std::move(changes), QStringLiteral("id"),
        std::move(id), QStringLiteral("team.archiveTeamStrategy"));
}

Task<void> RemoteTeamRepository::unarchiveTeamStrategy(QString id)
{
    // Sets the status alone and leaves updated_at as archiving wrote it.
    Json changes = Json::object();
    changes["status"] = "active";
    return updateWhere(QStringLiteral("team_strategies"), std::move(changes), QStringLiteral("id"),
        std::move(id), QStringLiteral("unarchiveTeamStrategy"), false);
}

Task<void> RemoteTeamRepository::deleteTeamStrategy(QString id)
{
    return deleteWhere(QStringLiteral("team_strategies"), { { QStringLiteral("id"), toJson(id) } },
        QStringLiteral("team.deleteTeamStrategy"));
}

Task<void> RemoteTeamRepository::setTeamStrategyFolder(QString id, std::optional<QString> folderId)
{
    Json changes = Json::object();
    // No folder is sent as an explicit null, which empties the column. Leaving the key out would
    // keep the play in its old folder.
    changes["folder_id"] = folderId ? toJson(*folderId) : Json();
    return updateWhere(QStringLiteral("team_strategies"), std::move(changes), QStringLiteral("id"),
        std::move(id), QStringLiteral("setTeamStrategyFolder"), false);
}

// ---- folders ----

Task<RemoteTeamRepository::TeamFoldersRow> RemoteTeamRepository::fetchTeamFolders(QString teamId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> reading = run(
        [client, teamId] {
            RestQuery query = client->from(QStringLiteral("teams"));
            query.select(QStringLiteral("encrypted_folders, folders_nonce, folders_version"))
                .eq(QStringLiteral("id"), toJson(teamId));
            return query.maybeSingle();
        },
        QStringLiteral("fetchTeamFolders"));
    const Json row = co_await reading;
    TeamFoldersRow out;
    // A team that is not found gives the same empty result as a team whose three columns are null.
    if (!row.is_object())
        co_return out;
    // Turns a binary column into Base64 text. A missing or null column stays nullopt, so an absent
    // manifest is not confused with an empty one.
    const auto bytes = [&row](const char* column) -> std::optional<QString> {
        const auto it = row.find(column);
        if (it == row.end() || it->is_null())
            return std::nullopt;
        return pgByteaToBase64(*it);
    };
    out.encryptedFolders = bytes("encrypted_folders");
    out.nonce = bytes("folders_nonce");
    const auto version = row.find("folders_version");
    // A version is accepted only as a whole JSON number: 7 is taken, while "7" as text or 7.0
    // leaves the default in place without an error.
    if (version != row.end() && (version->is_number_integer() || version->is_number_unsigned()))
        out.version = version->get<int64_t>();
    co_return out;
}

Task<int64_t> RemoteTeamRepository::updateTeamFolders(QString teamId, QString encryptedFolders,
    int64_t expectedVersion, QString foldersNonce, int64_t gskVersion)
{
    const BackendClient* client = m_backend.client;
    Json params = Json::object();
    params["p_team_id"] = toJson(teamId);
    // The version the caller expects travels with the new content. This method compares nothing
    // itself, so the decision lies with the server function, and an error raised there passes
    // through unmapped.
    params["p_expected_version"] = expectedVersion;
    params["p_encrypted_folders"] = toJson(encryptedFolders);
    params["p_folders_nonce"] = toJson(foldersNonce);
    params["p_gsk_version"] = gskVersion;
    Task<Json> calling = run(
        [client, params] { return client->rpc(QStringLiteral("update_team_folders"), params); },
        QStringLiteral("updateTeamFolders"));
    const Json result = co_await calling;
    if (!result.is_object())
        co_return 0;
    const auto version = result.find("version");
    // 0 stands for an answer that names no version, because the key is missing or null, just as
    // for one that is not an object. An answer of {"version": 8} gives 8.
    co_return version == result.end() || version->is_null() ? 0 : readInt(*version, "version");
}

// ---- plans, reminders, progress and results ----

Task<Json> RemoteTeamRepository::fetchTrainingPlanRows(QString teamId)
{
    // Deleted plans are left out and archived ones are included, so the caller has to look at the
    // status.
    return selectRows(QStringLiteral("team_training_plans"),
        { { QStringLiteral("team_id"), toJson(teamId) } },
        std::pair(QStringLiteral("scheduled_at"), true), true,
        QStringLiteral("team.fetchTrainingPlanRows"));
}

Task<void> RemoteTeamRepository::upsertTrainingPlan(Json row)
{
    return write(QStringLiteral("team_training_plans"), std::move(row), true,
        QStringLiteral("team.upsertTrainingPlan"));
}

Task<void> RemoteTeamRepository::archiveTrainingPlan(QString id)
{
    // As with plays, archiving keeps the row: fetchTrainingPlanRows goes on returning the plan
    // with the status "archived".
    Json changes = Json::object();
    changes["status"] = "archived";
    changes["updated_at"] = toJson(nowText());
    return updateWhere(QStringLiteral("team_training_plans"), std::move(changes),
        QStringLiteral("id"), std::move(id), QStringLiteral("team.archiveTrainingPlan"));
}

Task<void> RemoteTeamRepository::deleteTrainingPlan(QString id)
{
    return deleteWhere(QStringLiteral("team_training_plans"),
        { { QStringLiteral("id"), toJson(id) } }, QStringLiteral("team.deleteTrainingPlan"));
}

Task<void> RemoteTeamRepository::insertPlanReminder(Json row)
{
    return write(QStringLiteral("team_plan_reminders"), std::move(row), false,
        QStringLiteral("team.insertPlanReminder"));
}

Task<void> RemoteTeamRepository::cancelPlanReminder(QString reminderId)
{
    // The reminder is kept and marked with the time of cancelling. fetchPlanReminders asks for
    // rows where this column is null, so from then on it no longer lists the reminder.
    Json changes = Json::object();
    changes["canceled_at"] = toJson(nowText());
    return updateWhere(QStringLiteral("team_plan_reminders"), std::move(changes),
        QStringLiteral("id"), std::move(reminderId), QStringLiteral("team.cancelPlanReminder"));
}

Task<Json> RemoteTeamRepository::fetchPlanReminders(QString planId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> reading = run(
        [client, planId] {
            RestQuery query = client->from(QStringLiteral("team_plan_reminders"));
            // A reminder is pending while both fired_at and canceled_at are null. The tests use
            // is, because in SQL an equality with null matches no row. selectRows offers equality
            // conditions only, so the query is built here.
            query.select()
                .eq(QStringLiteral("plan_id"), toJson(planId))
                .is(QStringLiteral("fired_at"), Json())
                .is(QStringLiteral("canceled_at"), Json())
                .order(QStringLiteral("remind_at"), true);
            return restRows(std::move(query));
        },
        QStringLiteral("team.fetchPlanReminders"));
    co_return co_await reading;
}

Task<void> RemoteTeamRepository::upsertPlanProgress(Json row)
{
    return write(QStringLiteral("team_plan_progress"), std::move(row), true,
        QStringLiteral("team.upsertPlanProgress"));
}

Task<Json> RemoteTeamRepository::fetchTeamPlanProgress(QString planId)
{
    const BackendClient* client = m_backend.client;
    Json params = Json::object();
    params["p_plan_id"] = toJson(planId);
    Task<Json> calling = run(
        [client, params] { return client->rpc(QStringLiteral("get_team_plan_progress"), params); },
        QStringLiteral("team.fetchTeamPlanProgress"));
    const Json result = co_await calling;
    // An empty list is a valid answer. Anything else that is not a list, null included, throws, so
    // that a broken answer is not shown as a plan without progress.
    co_return listResult(result, "get_team_plan_progress");
}

Task<Json> RemoteTeamRepository::fetchTeamPlanReadiness(QString planId)
{
    const BackendClient* client = m_backend.client;
    Json params = Json::object();
    params["p_plan_id"] = toJson(planId);
    Task<Json> calling = run(
        [client, params] { return client->rpc(QStringLiteral("get_team_plan_readiness"), params); },
        QStringLiteral("team.fetchTeamPlanReadiness"));
    const Json result = co_await calling;
    // Held to the same rule as the progress call; the function name in the error tells the two
    // apart.
    co_return listResult(result, "get_team_plan_readiness");
}

Task<void> RemoteTeamRepository::insertExerciseResult(Json row)
{
    // Inserted and not upserted, so an earlier result is never overwritten by this call.
    return write(QStringLiteral("team_exercise_results"), std::move(row), false,
        QStringLiteral("team.insertExerciseResult"));
}

// ---- positions ----

Task<Json> RemoteTeamRepository::fetchMemberPositionRows(QString teamId)
{
    // Rows of every status are returned and no order is asked for.
    return selectRows(QStringLiteral("team_member_positions"),
        { { QStringLiteral("team_id"), toJson(teamId) } }, std::nullopt, false,
        QStringLiteral("team.fetchMemberPositionRows"));
}

Task<void> RemoteTeamRepository::upsertMemberPosition(Json row)
{
    return write(QStringLiteral("team_member_positions"), std::move(row), true,
        QStringLiteral("team.upsertMemberPosition"));
}

Task<void> RemoteTeamRepository::deleteMemberPosition(QString teamId, QString userId)
{
    // A position belongs to a team and a user together, so both conditions are needed; with the
    // team alone, the whole team's positions would go. The final true lets the call succeed when
    // the member has no position left to delete.
    return deleteWhere(QStringLiteral("team_member_positions"),
        { { QStringLiteral("team_id"), toJson(teamId) },
            { QStringLiteral("user_id"), toJson(userId) } },
        QStringLiteral("team.deleteMemberPosition"), true);
}

// ---- threads ----

Task<Json> RemoteTeamRepository::fetchThreadRows(QString teamId)
{
    // Threads of every status are returned, so telling open from closed ones is up to the caller.
    return selectRows(QStringLiteral("team_threads"),
        { { QStringLiteral("team_id"), toJson(teamId) } },
        std::pair(QStringLiteral("last_message_at"), false), false,
        QStringLiteral("team.fetchThreadRows"));
}

Task<OrderedMap<QString, DateTime>> RemoteTeamRepository::fetchThreadReads(QString userId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> reading = run(
        [client, userId] {
            RestQuery query = client->from(QStringLiteral("team_thread_reads"));
            query.select(QStringLiteral("thread_id, last_read_at"))
                .eq(QStringLiteral("user_id"), toJson(userId));
            return restRows(std::move(query));
        },
        QStringLiteral("team.fetchThreadReads"));
    const Json rows = co_await reading;
    OrderedMap<QString, DateTime> reads;
    // listResult returns a copy, which the loop keeps alive until it ends. A single entry of the
    // wrong shape fails the whole call, so the caller never works with part of the read marks.
    for (const Json& row : listResult(rows, "team_thread_reads")) {
        if (!row.is_object())
            throw FormatError(QStringLiteral("A read mark is not an object"));
        // value supplies null for a missing key, so a missing column and a null one meet the same
        // check in readString, under the column's name.
        reads.set(readString(row.value("thread_id", Json()), "thread_id"),
            DateTime::parse(readString(row.value("last_read_at", Json()), "last_read_at")));
    }
    co_return reads;
}

Task<Json> RemoteTeamRepository::fetchThreadMessageRows(QString threadId)
{
    // Messages with deleted_at set are included here, unlike in fetchTeamThreadMessageRows, so the
    // caller has to deal with them.
    return selectRows(QStringLiteral("team_thread_messages"),
        { { QStringLiteral("thread_id"), toJson(threadId) } },
        std::pair(QStringLiteral("created_at"), true), false,
        QStringLiteral("team.fetchThreadMessageRows"));
}

Task<Json> RemoteTeamRepository::fetchTeamThreadMessageRows(QString teamId)
{
    const BackendClient* client = m_backend.client;
    Task<Json> reading = run(
        [client, teamId] {
            RestQuery query = client->from(QStringLiteral("team_thread_messages"));
            // Covers the messages of all the team's threads in one read, without the deleted ones.
            // No order is asked for, so messages of different threads may come mixed.
            query.select()
                .eq(QStringLiteral("team_id"), toJson(teamId))
                .is(QStringLiteral("deleted_at"), Json());
            return restRows(std::move(query));
        },
        QStringLiteral("team.fetchTeamThreadMessageRows"));
    co_return co_await reading;
}

Task<Json> RemoteTeamRepository::insertThread(Json row)
{
    const BackendClient* client = m_backend.client;
    Task<Json> writing = run(
        [client, row] {
            RestQuery query = client->from(QStringLiteral("team_threads"));
            // The stored row is returned, which write would not do, so the caller also sees the
            // columns that the server filled in.
            query.insert(row).returning();
            return query.single();
        },
        QStringLiteral("team.insertThread"), true);
    co_return co_await writing;
}

Task<void> RemoteTeamRepository::insertThreadMessage(Json row)
{
    return write(QStringLiteral("team_thread_messages"), std::move(row), false,
        QStringLiteral("team.insertThreadMessage"));
}

Task<void> RemoteTeamRepository::setThreadStatus(QString threadId, QString status)
{
    Json changes = Json::object();
    // The status is sent as given and is not compared with a list of known values here.
    changes["status"] = toJson(status);
    return updateWhere(QStringLiteral("team_threads"), std::move(changes), QStringLiteral("id"),
        std::move(threadId), QStringLiteral("team.setThreadStatus"));
}

Task<void> RemoteTeamRepository::upsertThreadRead(QString threadId, QString userId)
{
    Json row = Json::object();
    row["thread_id"] = toJson(threadId);
    row["user_id"] = toJson(userId);
    // The mark is the moment of this call and not the time of the last message: reading at 10:05 a
    // message sent at 10:00 stores 10:05. A later call for the same thread and user is meant to
    // replace it, hence the upsert.
    row["last_read_at"] = toJson(nowText());
    return write(QStringLiteral("team_thread_reads"), std::move(row), true,
        QStringLiteral("team.upsertThreadRead"));
}

// ---- group key rotation ----

Task<Json> RemoteTeamRepository::rotationCall(QString teamId, const char* function, Json params,
    const char* label, QString failurePrefix, bool upload)
{
    // Runs one rotation function and gives its failures a single form: GskRotationException with
    // the caller's prefix, the error's text, the cause and the team. There is no table of rules as
    // in raiseMapped, so a refusal and a lost connection differ only in text and cause. For a plan
    // p1 the message could read "Could not stage plan p1: timeout".
    std::exception_ptr failure;
    Json result;
    try {
        const BackendClient* client = m_backend.client;
        const QString name = QLatin1String(function);
        Task<Json> calling = run([client, name, params] { return client->rpc(name, params); },
            QLatin1String(label), upload);
        result = co_await calling;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const ErrorCause cause = ErrorCause::of(failure);
        throw GskRotationException(failurePrefix + cause.text(),
            { .cause = cause, .teamId = teamId, .teamOperation = QStringLiteral("gsk_rotation") });
    }
    co_return result;
}

Task<void> RemoteTeamRepository::claimGskRotation(QString teamId, int64_t fromVersion)
{
    Json params = teamParams(teamId);
    // This call names the version rotated from, and completeGskRotation names the new one. The
    // stage methods send no version, so they rely on the server to know which rotation they belong
    // to.
    params["p_from_version"] = fromVersion;
    Task<Json> calling = rotationCall(teamId, "claim_gsk_rotation", params, "claimGskRotation",
        QStringLiteral("Could not claim GSK rotation: "), false);
    co_await calling;
}

Task<void> RemoteTeamRepository::stageMemberEnvelope(
    QString teamId, QString userId, QString ephemeralKey, QString wrapNonce, QString wrappedGsk)
{
    // The server matches parameters by name, so their order here is free. The C++ arguments are
    // all QString, however, and the compiler will not notice a swapped ephemeralKey, wrapNonce and
    // wrappedGsk.
    Json params = teamParams(teamId);
    params["p_user_id"] = toJson(userId);
    params["p_wrapped_gsk"] = toJson(wrappedGsk);
    params["p_gsk_wrap_nonce"] = toJson(wrapNonce);
    params["p_ephemeral_key"] = toJson(ephemeralKey);
    Task<Json> calling
        = rotationCall(teamId, "stage_member_envelope", params, "stageMemberEnvelope",
            QStringLiteral("Could not stage envelope for ") + userId + QStringLiteral(": "), true);
    co_await calling;
}

Task<void> RemoteTeamRepository::stageStrategyDek(
    QString teamId, QString strategyRowId, QString wrapNonce, QString wrappedDek)
{
    // Sends the wrapped key and its nonce but none of the play's content. The id is put into the
    // failure prefix, so the message names the play at which staging stopped.
    Json params = teamParams(teamId);
    params["p_strategy_id"] = toJson(strategyRowId);
    params["p_wrapped_dek"] = toJson(wrappedDek);
    params["p_dek_wrap_nonce"] = toJson(wrapNonce);
    Task<Json> calling = rotationCall(teamId, "stage_strategy_dek", params, "stageStrategyDek",
        QStringLiteral("Could not stage strategy ") + strategyRowId + QStringLiteral(": "), true);
    co_await calling;
}

Task<void> RemoteTeamRepository::stagePlanPayload(
    QString teamId, QString planId, QString dataNonce, QString encryptedData)
{
    // A plan is sent as its whole encrypted data, where a play needs just its wrapped key. The
    // nonce comes before the data in the argument list.
    Json params = teamParams(teamId);
    params["p_plan_id"] = toJson(planId);
    params["p_encrypted_data"] = toJson(encryptedData);
    params["p_data_nonce"] = toJson(dataNonce);
    Task<Json> calling = rotationCall(teamId, "stage_plan_payload", params, "stagePlanPayload",
        QStringLiteral("Could not stage plan ") + planId + QStringLiteral(": "), true);
    co_await calling;
}

Task<void> RemoteTeamRepository::stagePositionPayload(
    QString teamId, QString userId, QString encryptedPosition, QString positionNonce)
{
    // Here the encrypted text comes before its nonce, the reverse of stagePlanPayload. Both are
    // QString, so a swapped pair still compiles.
    Json params = teamParams(teamId);
    params["p_user_id"] = toJson(userId);
    params["p_encrypted_position"] = toJson(encryptedPosition);
    params["p_position_nonce"] = toJson(positionNonce);
    Task<Json> calling
        = rotationCall(teamId, "stage_position_payload", params, "stagePositionPayload",
            QStringLiteral("Could not stage positions for ") + userId + QStringLiteral(": "), true);
    co_await calling;
}

Task<int64_t> RemoteTeamRepository::stageThreadMessages(QString teamId, Json items)
{
    const QString prefix = QStringLiteral("Could not stage thread messages: ");
    // Counted now because items is moved into params below and can no longer be asked for its
    // size. A value that is not a list counts as 0.
    const int64_t sent = items.is_array() ? static_cast<int64_t>(items.size()) : 0;
    Json params = teamParams(teamId);
    params["p_items"] = std::move(items);
    Task<Json> calling = rotationCall(
        teamId, "stage_thread_messages", params, "stageThreadMessages", prefix, true);
    const Json result = co_await calling;
    // An answer of null is taken to mean that all items were staged. For 40 items sent, null gives
    // 40, while an answer of 38 gives 38, which lets the caller notice a difference.
    if (result.is_null())
        co_return sent;
    if (!result.is_number()) {
        // Has the same type, prefix and operation as the failures of rotationCall, so a caller
        // handles both in one place. There is no cause, since the request itself did not fail.
        throw GskRotationException(prefix + QStringLiteral("unexpected answer"),
            { .teamId = teamId, .teamOperation = QStringLiteral("gsk_rotation") });
    }
    co_return readInt(result, "staged");
}

Task<int64_t> RemoteTeamRepository::completeGskRotation(QString teamId,
    std::optional<QString> encryptedFolders, std::optional<QString> encryptedName,
    std::optional<QString> foldersNonce, std::optional<QString> nameNonce, int64_t newVersion,
    Json left, std::optional<QString> nameReadNonce)
{
    // The arguments list both encrypted texts first and then both nonces, folders before name each
    // time. All four have the same type, so each text has to be matched with its nonce by hand.
    Json params = teamParams(teamId);
    params["p_new_version"] = newVersion;
    // The name and its nonce are always sent, as null when absent. The parameters below are left
    // out altogether when absent, so the server function must accept a call without them.
    params["p_encrypted_name"] = encryptedName ? toJson(*encryptedName) : Json();
    params["p_name_nonce"] = nameNonce ? toJson(*nameNonce) : Json();
    if (encryptedFolders)
        params["p_encrypted_folders"] = toJson(*encryptedFolders);
    if (foldersNonce)
        params["p_folders_nonce"] = toJson(*foldersNonce);
    // An empty list is treated like no list, and the parameter is not sent.
    if (left.is_array() && !left.empty())
        params["p_left"] = std::move(left);
    if (nameReadNonce)
        params["p_name_read_nonce"] = toJson(*nameReadNonce);
    Task<Json> calling = rotationCall(teamId, "complete_gsk_rotation", params,
        "completeGskRotation", QStringLiteral("Could not complete GSK rotation: "), false);
    const Json result = co_await calling;
    // The rotation has completed without an error by now, so an answer without a count gives 0 and
    // does not throw. {"invitations_revoked": 3} gives 3.
    if (!result.is_object())
        co_return 0;
    const auto revoked = result.find("invitations_revoked");
    co_return revoked == result.end() || revoked->is_null() ? 0 : readInt(*revoked, "revoked");
}

} // namespace velmora
