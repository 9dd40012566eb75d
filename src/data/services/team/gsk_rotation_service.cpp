/*
 * Moves a team's content from its old keys to a new one. A rotation claims the team, reads team
 * and members afresh, makes the key, stages one envelope per active member with a published key,
 * then the content rows, and reseals the name and folder manifest for the completion call. A
 * refused completion is mended by staging what its text names, for a bounded number of attempts.
 * What no held key opens does not stop the rotation; it is listed to the backend and in the
 * outcome. Running rotations sit in one unlocked map, so calls belong on one thread.
 */
#include "data/services/team/gsk_rotation_service.h"

#include "data/data_helpers.h"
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

#include "core/diagnostic_log.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/json.h"

#include <QStringList>

#include <array>
#include <map>

namespace velmora {

namespace {

// The rotation running for each team in this process, shared by every instance.
std::map<QString, Task<GskRotationOutcome>>& inFlight()
{
    // Built on first use and kept for the life of the process. rotate inserts an entry and the
    // task's own continuation erases it.
    static std::map<QString, Task<GskRotationOutcome>> rotations;
    return rotations;
}

// Gives failures raised here the same code and operation name, so a caller can recognise them
// without reading the message. The cause is optional because some failures, such as a missing
// ephemeral key, have no exception behind them.
GskRotationException rotationFailure(
    const QString& message, const QString& teamId, std::optional<ErrorCause> cause = {})
{
    return GskRotationException(message,
        { .code = QStringLiteral("GSK_ROTATION_FAILED"),
            .cause = std::move(cause),
            .teamId = teamId,
            .teamOperation = QStringLiteral("gsk_rotation") });
}

// A failure of re-keying the name or the folders as the rotation's failure named by `prefix`.
[[noreturn]] void raiseRekey(
    std::exception_ptr failure, const QString& prefix, const QString& teamId)
{
    // The cause goes in twice: as text at the end of the message for a reader, and as an object
    // for code that inspects it.
    const ErrorCause cause = ErrorCause::of(failure);
    throw rotationFailure(prefix + cause.text(), teamId, cause);
}

// Anything but an array, null included, counts as no rows. The result is a reference, so the empty
// array is static; a local one would be gone before the caller's loop began.
const Json& rowsOf(const Json& rows)
{
    static const Json empty = Json::array();
    return rows.is_array() ? rows : empty;
}

// An absent key throws here instead of giving an empty text, so a half-filled result is not
// staged.
QString textOf(const Json& object, const char* key)
{
    return readString(object.at(key), key);
}

// The backend's refusals of a completion that staging what they name mends.
constexpr const char* kMemberMissing = "Rotation incomplete: a member has no staged envelope";
// runRotation searches the refusal's text for these phrases, so they must match the backend's
// wording letter for letter. A reworded refusal would match no branch and end the rotation at
// once.
constexpr const char* kRowMissing = "Rotation incomplete: a row has no staged value";
constexpr const char* kFoldersChanged = "Folder manifest conflict";
constexpr const char* kNameChanged = "Team name changed during the rotation";

// The active members with a published public key, decoded from standard base64.
OrderedMap<QString, QByteArray> publicKeysOf(const std::vector<TeamMember>& members)
{
    // Members left out here get no envelope and are not counted as expected, so the size of this
    // map is the number of wraps runRotation demands.
    OrderedMap<QString, QByteArray> keys;
    for (const TeamMember& member : members) {
        if (member.status() != TeamMemberStatus::active || !member.publicKey())
            continue;
        keys.set(member.userId(), QByteArray::fromBase64(member.publicKey()->toLatin1()));
    }
    return keys;
}

// How the backend knows a row left behind: its kind, id and the nonce of its sealed value, so that
// a row written again meanwhile is not covered.
Json leftName(const char* kind, const QString& id, const QString& nonce)
{
    // The three fields go to the completion call as one entry of its list of rows left behind.
    return Json { { "kind", kind }, { "id", toJson(id) }, { "nonce", toJson(nonce) } };
}

// What `open` gives with the first of `keys` that opens the row; the last failure in `failure`
// when none does.
template<typename Open>
Json withAnyKey(const std::vector<QByteArray>& keys, std::exception_ptr* failure, Open&& open)
{
    // Keys are tried in the order given. The list must hold at least one: with none the loop does
    // not run, `failure` stays unset and callers would read the null result as success. rotate
    // meets this by putting the current key in first.
    for (const QByteArray& key : keys) {
        try {
            // The failure of an earlier key has to be cleared once a later one works. With two
            // keys where the first throws and the second opens, `failure` is set and then reset,
            // so the caller sees a success.
            Json opened = open(key);
            *failure = nullptr;
            return opened;
        } catch (...) {
            *failure = std::current_exception();
        }
    }
    // Reached when no key opened the row; callers test `failure`, not this null value.
    return Json();
}

// No value means that nothing was resealed, either because no held key opened it or because there
// was nothing stored. The completion call then gets no replacement.
std::optional<QString> packedOf(const std::optional<EncryptedData>& sealed)
{
    return sealed ? std::optional<QString>(sealed->packBase64()) : std::nullopt;
}

// Sent beside the packed form, and empty in exactly the same cases.
std::optional<QString> nonceOf(const std::optional<EncryptedData>& sealed)
{
    return sealed ? std::optional<QString>(sealed->nonceBase64()) : std::nullopt;
}

} // namespace

namespace {

// Needs a set `failure`, whose text ends the reason. The same reason is logged as a warning at
// once, so it is on record even if the rotation fails later and returns no outcome.
template<typename Row>
void noteUnopened(
    std::vector<Row>& unopened, std::exception_ptr failure, const QString& prefix, Json name)
{
    unopened.push_back({ prefix + ErrorCause::of(failure).text(), std::move(name) });
    DiagnosticLog::write(
        QStringLiteral("gsk_rotation"), DiagnosticLog::warning, unopened.back().reason);
}

// Two reasons "a" and "b" give "a; b"; no rows give an empty text.
template<typename Row> QString joined(const std::vector<Row>& rows)
{
    QStringList list;
    for (const Row& row : rows)
        list.append(row.reason);
    return list.join(QStringLiteral("; "));
}

} // namespace

GskRotationService::GskRotationService(Parts parts)
    : m(std::move(parts))
{
}

// A call for a team whose rotation is still running gets that rotation's task, and its own keys,
// version and team are ignored. Different teams rotate independently.
Task<GskRotationOutcome> GskRotationService::rotate(
    QByteArray currentGsk, int64_t currentVersion, Team team, std::vector<QByteArray> olderKeys)
{
    const QString teamId = team.id();
    auto& running = inFlight();
    if (const auto it = running.find(teamId); it != running.end())
        return it->second;
    // The current key goes first, so the older ones are tried only on what it does not open.
    std::vector<QByteArray> keys { currentGsk };
    keys.insert(keys.end(), olderKeys.begin(), olderKeys.end());
    Task<GskRotationOutcome> rotation
        = runRotation(std::move(keys), currentVersion, std::move(team));
    // A rotation that is ready already never enters the map, so no finished task is left there for
    // a later call to join.
    if (rotation.isReady())
        return rotation;
    running[teamId] = rotation;
    // The map is looked up afresh and the entry compared with this task, so the continuation
    // removes only its own rotation and not another one stored under the same team.
    rotation.then([teamId, rotation](const Task<GskRotationOutcome>&) {
        auto& map = inFlight();
        const auto it = map.find(teamId);
        if (it != map.end() && it->second == rotation)
            map.erase(it);
    });
    return rotation;
}

Task<GskRotationOutcome> GskRotationService::runRotation(
    std::vector<QByteArray> oldKeys, int64_t oldVersion, Team team)
{
    const QString teamId = team.id();
    // The claim precedes every read and every staging call, so when it throws, nothing has been
    // staged by this rotation.
    Task<void> step1 = m.remote->claimGskRotation(teamId, oldVersion);
    co_await step1;
    // The name as the backend holds it now, not as this device last read it.
    Task<Team> reading = currentTeam(team);
    team = co_await reading;

    Task<std::vector<TeamMember>> step2 = m.remote->getTeamMembersChecked(teamId);
    const std::vector<TeamMember> members = co_await step2;
    // The snapshot of members can go stale while rows are staged; the completion loop mends that
    // through stageMissingEnvelopes.
    const OrderedMap<QString, QByteArray> publicKeys = publicKeysOf(members);

    Task<GskRotationMaterial> step3 = m.teamCrypto->rotateGsk(teamId, oldVersion, publicKeys);
    GskRotationMaterial material = co_await step3;
    // Checked before the first envelope is staged. With three published keys and two wraps the
    // rotation fails with "(2/3)", since going on would leave a member without the new key.
    if (material.wrappedGsks.size() < publicKeys.size()) {
        throw rotationFailure(QStringLiteral("Could not wrap the new key for every member (%1/%2)")
                                  .arg(material.wrappedGsks.size())
                                  .arg(publicKeys.size()),
            teamId);
    }

    // Records who has an envelope. It is shared with stageMissingEnvelopes, which adds to it, so a
    // member served in one attempt is skipped in the next.
    const auto enveloped = std::make_shared<std::set<QString>>();
    for (const auto& [userId, wrapped] : material.wrappedGsks) {
        const QByteArray* ephemeral = material.ephemeralKeys.find(userId);
        if (!ephemeral)
            throw rotationFailure(
                QStringLiteral("Missing ephemeral key for member ") + userId, teamId);
        // The tag is appended to the ciphertext and both travel as one base64 text, with the nonce
        // apart. stageMissingEnvelopes must keep the same layout.
        Task<void> staging = m.remote->stageMemberEnvelope(teamId, userId, base64Text(*ephemeral),
            base64Text(wrapped.nonce), base64Text(wrapped.ciphertext + wrapped.tag));
        co_await staging;
        // Added only after the staging call has succeeded, so the set never names a member whose
        // envelope failed.
        enveloped->insert(userId);
    }

    auto unopened = std::make_shared<Unopened>();
    // The old keys are passed as a copy, not moved, because the name, the folders and any later
    // attempt need them again.
    Task<void> content = stageContent(teamId, material.newGsk, oldKeys, unopened);
    co_await content;
    Task<Resealed> step10 = reencryptName(team, oldKeys, material.newGsk);
    Resealed name = co_await step10;
    Task<Resealed> step11 = reencryptFolders(team, oldKeys, material.newGsk);
    Resealed folders = co_await step11;
    // What completes past as it is: the name and the manifest, when no held key opens them.
    const std::array<const Resealed*, 2> parts { &name, &folders };

    // A refusal names what changed while the rotation staged: stage that, then complete again.
    for (int attempt = 1;; ++attempt) {
        // C++ does not allow co_await inside a catch handler, so the refusal is kept here and
        // mended after the handler has ended.
        std::exception_ptr refused;
        try {
            // Rebuilt for each attempt, since a mending step may have replaced the unopened rows,
            // the name or the folders.
            Json left = Json::array();
            for (const LeftRow& row : *unopened)
                left.push_back(row.name);
            for (const Resealed* part : parts) {
                if (part->left)
                    left.push_back(part->left->name);
            }
            // Besides the new values this sends the nonce of the name that was opened, which tells
            // the backend which stored name the resealed one came from.
            Task<int64_t> step12 = m.remote->completeGskRotation(teamId, packedOf(folders.sealed),
                packedOf(name.sealed), nonceOf(folders.sealed), nonceOf(name.sealed),
                material.newVersion, std::move(left), name.readNonce);
            co_await step12;
        } catch (...) {
            refused = std::current_exception();
        }
        if (!refused)
            break;
        const QString text = ErrorCause::of(refused).text();
        const bool rowMissing = text.contains(QLatin1String(kRowMissing));
        // The refusal of the last attempt is not mended. Were the limit 3, the first two refusals
        // could be mended and the third would be thrown.
        if (attempt >= kCompletionAttempts) {
            // The missing row may be one that no held key opened, so the reasons are added to the
            // message. Other refusals are rethrown with their original type.
            if (rowMissing && !unopened->empty()) {
                throw rotationFailure(
                    text + QStringLiteral(" (") + joined(*unopened) + QLatin1Char(')'), teamId,
                    ErrorCause::of(refused));
            }
            std::rethrow_exception(refused);
        }
        if (text.contains(QLatin1String(kMemberMissing))) {
            Task<void> staging = stageMissingEnvelopes(teamId, material.newGsk, enveloped);
            co_await staging;
        } else if (rowMissing) {
            // A fresh list replaces the old one because stageContent goes through all rows again;
            // adding to the old list would name the same row twice.
            unopened = std::make_shared<Unopened>();
            Task<void> restaging = stageContent(teamId, material.newGsk, oldKeys, unopened);
            co_await restaging;
        } else if (text.contains(QLatin1String(kNameChanged))) {
            // The team must be read again first: reencryptName works on the name inside `team`,
            // and the old copy would only reseal the outdated name.
            Task<Team> rereading = currentTeam(team);
            team = co_await rereading;
            Task<Resealed> resealing = reencryptName(team, oldKeys, material.newGsk);
            name = co_await resealing;
        } else if (text.contains(QLatin1String(kFoldersChanged))) {
            // No separate read is needed here, as reencryptFolders fetches the manifest itself on
            // each call.
            Task<Resealed> resealing = reencryptFolders(team, oldKeys, material.newGsk);
            folders = co_await resealing;
        } else {
            // A refusal that names nothing this loop can stage again, or any other error of the
            // call, ends the rotation on its first occurrence.
            std::rethrow_exception(refused);
        }
    }
    // Reasons come in a fixed order: content rows, then the name, then the folders. An empty list
    // means that everything read was re-keyed.
    std::vector<QString> reasons;
    for (const LeftRow& row : *unopened)
        reasons.push_back(row.reason);
    for (const Resealed* part : parts) {
        if (part->left)
            reasons.push_back(part->left->reason);
    }
    // The last value tells the caller that the name is still sealed under a key other than the new
    // one.
    co_return GskRotationOutcome { material.newGsk, material.newVersion, std::move(reasons),
        name.left.has_value() };
}

// Serves members who became active or published a key after the first read. It wraps the key
// already made for this rotation; a second key would not open what is already staged.
Task<void> GskRotationService::stageMissingEnvelopes(
    QString teamId, QByteArray newGsk, std::shared_ptr<std::set<QString>> enveloped)
{
    Task<std::vector<TeamMember>> reading = m.remote->getTeamMembersChecked(teamId);
    const std::vector<TeamMember> members = co_await reading;
    for (const auto& [userId, publicKey] : publicKeysOf(members)) {
        if (enveloped->contains(userId))
            continue;
        std::exception_ptr failure;
        WrappedGsk wrapped;
        try {
            Task<WrappedGsk> wrapping
                = m.teamCrypto->wrapGskWithPublicKey(newGsk, publicKey, teamId);
            wrapped = co_await wrapping;
        } catch (...) {
            failure = std::current_exception();
        }
        // One member who cannot be wrapped for fails the rotation, as in the first round, with the
        // member's id in the message.
        if (failure) {
            throw rotationFailure(QStringLiteral("Could not wrap the new key for member ") + userId,
                teamId, ErrorCause::of(failure));
        }
        Task<void> staging = m.remote->stageMemberEnvelope(teamId, userId,
            base64Text(wrapped.ephemeralPublicKey), base64Text(wrapped.encrypted.nonce),
            base64Text(wrapped.encrypted.ciphertext + wrapped.encrypted.tag));
        co_await staging;
        enveloped->insert(userId);
    }
}

// The kinds are staged one after another and their counts are not used. A row no key opens is
// noted and passed over, while a failed fetch or staging call throws and leaves the later kinds
// unstaged.
Task<void> GskRotationService::stageContent(QString teamId, QByteArray newGsk,
    std::vector<QByteArray> oldKeys, std::shared_ptr<Unopened> unopened)
{
    Task<int64_t> step6 = stageStrategies(teamId, newGsk, oldKeys, unopened);
    co_await step6;
    Task<int64_t> step7 = stagePlans(teamId, newGsk, oldKeys, unopened);
    co_await step7;
    Task<int64_t> step8 = stagePositions(teamId, newGsk, oldKeys, unopened);
    co_await step8;
    Task<int64_t> step9 = stageThreadMessages(teamId, newGsk, oldKeys, unopened);
    co_await step9;
}

// Only the strategy's wrapped key and its nonce are staged; the strategy's content is not sent.
Task<int64_t> GskRotationService::stageStrategies(QString teamId, QByteArray newGsk,
    std::vector<QByteArray> oldKeys, std::shared_ptr<Unopened> unopened)
{
    Task<Json> fetching = m.remote->fetchTeamStrategyRows(teamId);
    const Json rows = co_await fetching;
    int64_t count = 0;
    for (const Json& row : rowsOf(rows)) {
        const TeamStrategy record = TeamStrategy::fromSupabase(row);
        std::exception_ptr failure;
        // The lambda may capture by reference because withAnyKey calls it before returning, with
        // no suspension in between.
        const Json rewrapped = withAnyKey(oldKeys, &failure,
            [&](const QByteArray& key) { return m.sharing->rewrapNow(newGsk, key, record); });
        if (failure) {
            noteUnopened(*unopened, failure,
                QStringLiteral("Strategy %1 cannot be re-keyed: ").arg(record.id()),
                leftName("strategy", record.id(), record.dekWrapNonce()));
            continue;
        }
        Task<void> staging = m.remote->stageStrategyDek(teamId, record.id(),
            textOf(rewrapped, "dek_wrap_nonce"), textOf(rewrapped, "wrapped_dek"));
        co_await staging;
        // Counts rows staged, not rows fetched: five rows with one unopened give 4.
        ++count;
    }
    co_return count;
}

Task<int64_t> GskRotationService::stagePlans(QString teamId, QByteArray newGsk,
    std::vector<QByteArray> oldKeys, std::shared_ptr<Unopened> unopened)
{
    Task<Json> fetching = m.remote->fetchTrainingPlanRows(teamId);
    const Json rows = co_await fetching;
    int64_t count = 0;
    for (const Json& row : rowsOf(rows)) {
        const EncryptedTrainingPlan plan = EncryptedTrainingPlan::fromSupabase(row);
        std::exception_ptr failure;
        // Unlike a strategy, a plan is staged with its whole encrypted payload and a nonce for it.
        const Json moved = withAnyKey(oldKeys, &failure, [&](const QByteArray& key) {
            return m.plans->reencryptNow(plan, newGsk, plan.gskVersion, key);
        });
        if (failure) {
            noteUnopened(*unopened, failure,
                QStringLiteral("Training plan %1 cannot be re-keyed: ").arg(plan.id),
                leftName("plan", plan.id, plan.dataNonce));
            continue;
        }
        Task<void> staging = m.remote->stagePlanPayload(
            teamId, plan.id, textOf(moved, "data_nonce"), textOf(moved, "encrypted_data"));
        co_await staging;
        ++count;
    }
    co_return count;
}

Task<int64_t> GskRotationService::stagePositions(QString teamId, QByteArray newGsk,
    std::vector<QByteArray> oldKeys, std::shared_ptr<Unopened> unopened)
{
    Task<Json> fetching = m.remote->fetchMemberPositionRows(teamId);
    const Json rows = co_await fetching;
    int64_t count = 0;
    for (const Json& row : rowsOf(rows)) {
        const EncryptedMemberPositions positions = EncryptedMemberPositions::fromSupabase(row);
        const QString prefix
            = QStringLiteral("Positions for %1 cannot be re-keyed: ").arg(positions.userId);
        std::exception_ptr failure;
        std::map<QString, QString> moved;
        // The same search as withAnyKey, written out because this re-encryption is a task that
        // must be awaited, while withAnyKey takes a callable that returns its result directly.
        for (const QByteArray& key : oldKeys) {
            try {
                Task<std::map<QString, QString>> reencrypting
                    = m.positions->reencrypt(positions, newGsk, key);
                moved = co_await reencrypting;
                // Clears what an earlier key left behind; otherwise a row opened by the second key
                // would still be noted as unopened.
                failure = nullptr;
                break;
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            noteUnopened(*unopened, failure, prefix,
                leftName("positions", positions.userId, positions.positionNonce));
            continue;
        }
        const auto sealed = moved.find(QStringLiteral("encrypted_position"));
        const auto nonce = moved.find(QStringLiteral("position_nonce"));
        // A row that did open but came back without both fields fails the whole rotation, instead
        // of being noted as left behind.
        if (sealed == moved.end() || nonce == moved.end())
            throw rotationFailure(prefix + QStringLiteral("no payload"), teamId);
        Task<void> staging = m.remote->stagePositionPayload(
            teamId, positions.userId, sealed->second, nonce->second);
        co_await staging;
        ++count;
    }
    co_return count;
}

// Messages are staged in groups rather than one call per row. Were the batch size 100, 250 opened
// messages would go as 100, 100 and 50; unopened ones take no place in a batch.
Task<int64_t> GskRotationService::stageThreadMessages(QString teamId, QByteArray newGsk,
    std::vector<QByteArray> oldKeys, std::shared_ptr<Unopened> unopened)
{
    Task<Json> fetching = m.remote->fetchTeamThreadMessageRows(teamId);
    const Json rows = co_await fetching;
    int64_t staged = 0;
    Json batch = Json::array();
    for (const Json& row : rowsOf(rows)) {
        const EncryptedTeamComment message = EncryptedTeamComment::fromSupabase(row);
        std::exception_ptr failure;
        Json item = withAnyKey(oldKeys, &failure,
            [&](const QByteArray& key) { return m.comments->reencryptNow(message, newGsk, key); });
        if (failure) {
            // A message without a body nonce is named with an empty one, since the entry needs a
            // text there.
            noteUnopened(*unopened, failure,
                QStringLiteral("Thread message %1 cannot be re-keyed: ").arg(message.id),
                leftName("message", message.id, message.bodyNonce.value_or(QString())));
            continue;
        }
        batch.push_back(std::move(item));
        if (batch.size() == static_cast<std::size_t>(kThreadMessageBatch)) {
            Task<int64_t> staging = m.remote->stageThreadMessages(teamId, std::move(batch));
            // Adds the number the call returns, not the size of the batch sent.
            staged += co_await staging;
            // The batch was moved from and its content is unspecified, so it needs a new array
            // before the next message is added.
            batch = Json::array();
        }
    }
    // Sends the remainder. When the messages fill the batches exactly, or there are none, no empty
    // call is made.
    if (!batch.empty()) {
        Task<int64_t> staging = m.remote->stageThreadMessages(teamId, std::move(batch));
        staged += co_await staging;
    }
    co_return staged;
}

// When the backend returns no team the given copy is used unchanged; a read that throws is passed
// on to the caller.
Task<Team> GskRotationService::currentTeam(Team team)
{
    Task<std::optional<Team>> reading = m.remote->getTeamChecked(team.id());
    const std::optional<Team> fresh = co_await reading;
    co_return fresh ? *fresh : team;
}

// Ends in one of three ways: `sealed` and `readNonce` set, `left` set because no key opened the
// name, or an exception because the opened name could not be sealed again.
Task<GskRotationService::Resealed> GskRotationService::reencryptName(
    Team team, std::vector<QByteArray> oldKeys, QByteArray newGsk)
{
    std::exception_ptr failure;
    std::optional<QString> name;
    for (const QByteArray& key : oldKeys) {
        try {
            // Unpacking is inside the try, so stored text that cannot be unpacked is treated like
            // a name no key opens and does not stop the rotation.
            const EncryptedData current
                = EncryptedData::unpackBase64(team.encryptedName(), team.nameNonce());
            Task<QString> opening = m.teamCrypto->decryptTeamName(current, key);
            name = co_await opening;
            failure = nullptr;
            break;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    Resealed out;
    if (!name) {
        // A name any coach may write, sealed under no key this device holds: left as it is, so
        // that it cannot keep a removed member on the team's key.
        std::vector<LeftRow> left;
        // Goes through a list of its own because noteUnopened appends to one. The entry stays out
        // of the shared list of rows, which is replaced when content is staged again.
        noteUnopened(left, failure, QStringLiteral("Team name cannot be re-keyed: "),
            leftName("name", team.id(), team.nameNonce()));
        out.left = std::move(left.front());
        co_return out;
    }
    // Taken from the same copy of the team that was opened, so it matches the name being resealed.
    out.readNonce = team.nameNonce();
    try {
        // Failing to seal is not tolerated as failing to open is: a fault with the new key
        // concerns the whole rotation.
        Task<EncryptedData> sealing = m.teamCrypto->encryptTeamName(*name, newGsk);
        out.sealed = co_await sealing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        raiseRekey(failure, QStringLiteral("Team name cannot be re-keyed: "), team.id());
    co_return out;
}

Task<GskRotationService::Resealed> GskRotationService::reencryptFolders(
    Team team, std::vector<QByteArray> oldKeys, QByteArray newGsk)
{
    Task<RemoteTeamRepository::TeamFoldersRow> fetching = m.remote->fetchTeamFolders(team.id());
    const RemoteTeamRepository::TeamFoldersRow row = co_await fetching;
    Resealed out;
    // A team without a stored manifest gives an empty result, neither sealed nor left, so the
    // completion call gets no folders and no entry about them.
    if (!row.encryptedFolders || !row.nonce)
        co_return out;
    std::exception_ptr failure;
    std::optional<TeamFolderManifest> manifest;
    for (const QByteArray& key : oldKeys) {
        try {
            const EncryptedData current
                = EncryptedData::unpackBase64(*row.encryptedFolders, *row.nonce);
            // The manifest is opened with the version from the same row as its text and nonce, so
            // the three always belong together.
            Task<TeamFolderManifest> opening
                = m.teamCrypto->decryptFolderManifest(current, key, row.version);
            manifest = co_await opening;
            failure = nullptr;
            break;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!manifest) {
        // Left as it is, like a row no held key opens: the tree stays unreadable, the team
        // does not stay on its key.
        std::vector<LeftRow> left;
        noteUnopened(left, failure, QStringLiteral("Team folders cannot be re-keyed: "),
            leftName("folders", team.id(), *row.nonce));
        // The caller reads this entry for the completion list and for the outcome's reasons, just
        // as it does for the name.
        out.left = std::move(left.front());
        co_return out;
    }
    try {
        Task<EncryptedData> sealing = m.teamCrypto->encryptFolderManifest(*manifest, newGsk);
        out.sealed = co_await sealing;
    } catch (...) {
        failure = std::current_exception();
    }
    // An opened manifest that cannot be sealed ends the rotation, so its folders are not reported
    // as unreadable when a held key does open them.
    if (failure)
        raiseRekey(failure, QStringLiteral("Team folders cannot be re-keyed: "), team.id());
    co_return out;
}

} // namespace velmora
