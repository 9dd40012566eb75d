#include "data/services/team/gsk_rotation_service.h"

#include "data/models/team/member_position_models.h"
#include "data/models/team/team_comment_models.h"
#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/training_plan_models.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/crypto/team_crypto_service.h"
#include "data/services/team/member_position_service.h"
#include "data/services/team/team_comment_service.h"
#include "data/services/team/team_sharing_service.h"
#include "data/services/team/training_plan_service.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/json.h"

#include <map>

namespace velmora {

namespace {

// The rotation running for each team in this process, shared by every instance.
std::map<QString, Task<GskRotationOutcome>>& inFlight()
{
    static std::map<QString, Task<GskRotationOutcome>> rotations;
    return rotations;
}

GskRotationException rotationFailure(
    const QString& message, const QString& teamId, std::optional<ErrorCause> cause = {})
{
    return GskRotationException(message,
        { .code = QStringLiteral("GSK_ROTATION_FAILED"),
            .cause = std::move(cause),
            .teamId = teamId,
            .teamOperation = QStringLiteral("gsk_rotation") });
}

// A failure of re-keying one thing as the rotation's failure named by `prefix`.
[[noreturn]] void raiseRekey(
    std::exception_ptr failure, const QString& prefix, const QString& teamId)
{
    const ErrorCause cause = ErrorCause::of(failure);
    throw rotationFailure(prefix + cause.text(), teamId, cause);
}

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

const Json& rowsOf(const Json& rows)
{
    static const Json empty = Json::array();
    return rows.is_array() ? rows : empty;
}

QString textOf(const Json& object, const char* key)
{
    return readString(object.at(key), key);
}

} // namespace

GskRotationService::GskRotationService(Parts parts)
    : m(std::move(parts))
{
}

Task<GskRotationOutcome> GskRotationService::rotate(
    QByteArray currentGsk, int64_t currentVersion, Team team)
{
    const QString teamId = team.id();
    auto& running = inFlight();
    if (const auto it = running.find(teamId); it != running.end())
        return it->second;
    Task<GskRotationOutcome> rotation = runRotation(currentGsk, currentVersion, std::move(team));
    if (rotation.isReady())
        return rotation;
    running[teamId] = rotation;
    rotation.then([teamId, rotation](const Task<GskRotationOutcome>&) {
        auto& map = inFlight();
        const auto it = map.find(teamId);
        if (it != map.end() && it->second == rotation)
            map.erase(it);
    });
    return rotation;
}

Task<GskRotationOutcome> GskRotationService::runRotation(
    QByteArray oldGsk, int64_t oldVersion, Team team)
{
    const QString teamId = team.id();
    Task<void> step1 = m.remote->claimGskRotation(teamId, oldVersion);
    co_await step1;

    Task<std::vector<TeamMember>> step2 = m.remote->getTeamMembersChecked(teamId);
    const std::vector<TeamMember> members = co_await step2;
    OrderedMap<QString, QByteArray> publicKeys;
    for (const TeamMember& member : members) {
        if (member.status() != TeamMemberStatus::active || !member.publicKey())
            continue;
        publicKeys.set(member.userId(), QByteArray::fromBase64(member.publicKey()->toLatin1()));
    }

    Task<GskRotationMaterial> step3 = m.teamCrypto->rotateGsk(teamId, oldVersion, publicKeys);
    GskRotationMaterial material = co_await step3;
    if (material.wrappedGsks.size() < publicKeys.size()) {
        throw rotationFailure(QStringLiteral("Could not wrap the new key for every member (%1/%2)")
                                  .arg(material.wrappedGsks.size())
                                  .arg(publicKeys.size()),
            teamId);
    }

    for (const auto& [userId, wrapped] : material.wrappedGsks) {
        const QByteArray* ephemeral = material.ephemeralKeys.find(userId);
        if (!ephemeral)
            throw rotationFailure(
                QStringLiteral("Missing ephemeral key for member ") + userId, teamId);
        Task<void> staging = m.remote->stageMemberEnvelope(teamId, userId, base64(*ephemeral),
            base64(wrapped.nonce), base64(wrapped.ciphertext + wrapped.tag));
        co_await staging;
    }

    Task<int64_t> step6 = stageStrategies(teamId, material.newGsk, oldGsk);
    co_await step6;
    Task<int64_t> step7 = stagePlans(teamId, material.newGsk, oldGsk);
    co_await step7;
    Task<int64_t> step8 = stagePositions(teamId, material.newGsk, oldGsk);
    co_await step8;
    Task<int64_t> step9 = stageThreadMessages(teamId, material.newGsk, oldGsk);
    co_await step9;
    Task<EncryptedData> step10 = reencryptName(team, oldGsk, material.newGsk);
    const EncryptedData name = co_await step10;
    Task<std::optional<EncryptedData>> step11 = reencryptFolders(team, oldGsk, material.newGsk);
    const std::optional<EncryptedData> folders = co_await step11;

    Task<int64_t> step12 = m.remote->completeGskRotation(teamId,
        folders ? std::optional<QString>(folders->packBase64()) : std::nullopt, name.packBase64(),
        folders ? std::optional<QString>(folders->nonceBase64()) : std::nullopt, name.nonceBase64(),
        material.newVersion);
    co_await step12;
    co_return GskRotationOutcome { material.newGsk, material.newVersion };
}

Task<int64_t> GskRotationService::stageStrategies(
    QString teamId, QByteArray newGsk, QByteArray oldGsk)
{
    Task<Json> fetching = m.remote->fetchTeamStrategyRows(teamId);
    const Json rows = co_await fetching;
    int64_t count = 0;
    for (const Json& row : rowsOf(rows)) {
        const TeamStrategy record = TeamStrategy::fromSupabase(row);
        Json rewrapped;
        try {
            rewrapped = m.sharing->rewrapNow(newGsk, oldGsk, record);
        } catch (...) {
            raiseRekey(std::current_exception(),
                QStringLiteral("Strategy %1 cannot be re-keyed: ").arg(record.id()), teamId);
        }
        Task<void> staging = m.remote->stageStrategyDek(teamId, record.id(),
            textOf(rewrapped, "dek_wrap_nonce"), textOf(rewrapped, "wrapped_dek"));
        co_await staging;
        ++count;
    }
    co_return count;
}

Task<int64_t> GskRotationService::stagePlans(QString teamId, QByteArray newGsk, QByteArray oldGsk)
{
    Task<Json> fetching = m.remote->fetchTrainingPlanRows(teamId);
    const Json rows = co_await fetching;
    int64_t count = 0;
    for (const Json& row : rowsOf(rows)) {
        const EncryptedTrainingPlan plan = EncryptedTrainingPlan::fromSupabase(row);
        Json moved;
        try {
            moved = m.plans->reencryptNow(plan, newGsk, plan.gskVersion, oldGsk);
        } catch (...) {
            raiseRekey(std::current_exception(),
                QStringLiteral("Training plan %1 cannot be re-keyed: ").arg(plan.id), teamId);
        }
        Task<void> staging = m.remote->stagePlanPayload(
            teamId, plan.id, textOf(moved, "data_nonce"), textOf(moved, "encrypted_data"));
        co_await staging;
        ++count;
    }
    co_return count;
}

Task<int64_t> GskRotationService::stagePositions(
    QString teamId, QByteArray newGsk, QByteArray oldGsk)
{
    Task<Json> fetching = m.remote->fetchMemberPositionRows(teamId);
    const Json rows = co_await fetching;
    int64_t count = 0;
    for (const Json& row : rowsOf(rows)) {
        const EncryptedMemberPositions positions = EncryptedMemberPositions::fromSupabase(row);
        std::exception_ptr failure;
        std::map<QString, QString> moved;
        try {
            Task<std::map<QString, QString>> reencrypting
                = m.positions->reencrypt(positions, newGsk, oldGsk);
            moved = co_await reencrypting;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            raiseRekey(failure,
                QStringLiteral("Positions for %1 cannot be re-keyed: ").arg(positions.userId),
                teamId);
        }
        const auto sealed = moved.find(QStringLiteral("encrypted_position"));
        const auto nonce = moved.find(QStringLiteral("position_nonce"));
        if (sealed == moved.end() || nonce == moved.end()) {
            throw rotationFailure(QStringLiteral("Positions for %1 cannot be re-keyed: no payload")
                                      .arg(positions.userId),
                teamId);
        }
        Task<void> staging = m.remote->stagePositionPayload(
            teamId, positions.userId, sealed->second, nonce->second);
        co_await staging;
        ++count;
    }
    co_return count;
}

Task<int64_t> GskRotationService::stageThreadMessages(
    QString teamId, QByteArray newGsk, QByteArray oldGsk)
{
    Task<Json> fetching = m.remote->fetchTeamThreadMessageRows(teamId);
    const Json rows = co_await fetching;
    int64_t staged = 0;
    Json batch = Json::array();
    for (const Json& row : rowsOf(rows)) {
        const EncryptedTeamComment message = EncryptedTeamComment::fromSupabase(row);
        try {
            batch.push_back(m.comments->reencryptNow(message, newGsk, oldGsk));
        } catch (...) {
            raiseRekey(std::current_exception(),
                QStringLiteral("Thread message %1 cannot be re-keyed: ").arg(message.id), teamId);
        }
        if (batch.size() == static_cast<std::size_t>(kThreadMessageBatch)) {
            Task<int64_t> staging = m.remote->stageThreadMessages(teamId, std::move(batch));
            staged += co_await staging;
            batch = Json::array();
        }
    }
    if (!batch.empty()) {
        Task<int64_t> staging = m.remote->stageThreadMessages(teamId, std::move(batch));
        staged += co_await staging;
    }
    co_return staged;
}

Task<EncryptedData> GskRotationService::reencryptName(
    Team team, QByteArray oldGsk, QByteArray newGsk)
{
    std::exception_ptr failure;
    std::optional<EncryptedData> sealed;
    try {
        const EncryptedData current
            = EncryptedData::unpackBase64(team.encryptedName(), team.nameNonce());
        Task<QString> opening = m.teamCrypto->decryptTeamName(current, oldGsk);
        const QString name = co_await opening;
        Task<EncryptedData> sealing = m.teamCrypto->encryptTeamName(name, newGsk);
        sealed = co_await sealing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        raiseRekey(failure, QStringLiteral("Team name cannot be re-keyed: "), team.id());
    co_return std::move(*sealed);
}

Task<std::optional<EncryptedData>> GskRotationService::reencryptFolders(
    Team team, QByteArray oldGsk, QByteArray newGsk)
{
    Task<RemoteTeamRepository::TeamFoldersRow> fetching = m.remote->fetchTeamFolders(team.id());
    const RemoteTeamRepository::TeamFoldersRow row = co_await fetching;
    if (!row.encryptedFolders || !row.nonce)
        co_return std::nullopt;
    std::exception_ptr failure;
    std::optional<EncryptedData> sealed;
    try {
        const EncryptedData current
            = EncryptedData::unpackBase64(*row.encryptedFolders, *row.nonce);
        Task<TeamFolderManifest> opening
            = m.teamCrypto->decryptFolderManifest(current, oldGsk, row.version);
        TeamFolderManifest manifest = co_await opening;
        Task<EncryptedData> sealing = m.teamCrypto->encryptFolderManifest(manifest, newGsk);
        sealed = co_await sealing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        raiseRekey(failure, QStringLiteral("Team folders cannot be re-keyed: "), team.id());
    co_return sealed;
}

} // namespace velmora
