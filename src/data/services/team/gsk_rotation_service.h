#pragma once

#include "data/models/team/team_models.h"
#include "data/services/crypto/encrypted_data.h"

#include "core/async/task.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace velmora {

class MemberPositionService;
class RemoteTeamRepository;
class TeamCommentService;
class TeamCryptoService;
class TeamSharingService;
class TrainingPlanService;

struct GskRotationOutcome {
    QByteArray newGsk;
    int64_t newVersion = 0;
    // The rows (and the folder manifest) the rotation could not open with any key it was given,
    // each named with its reason ("Thread message <id> cannot be re-keyed: ..."): they stay as
    // they are, under the version they were written with, and the backend was told of them.
    std::vector<QString> unopened;
    // The team name was among them: it stays as written, unreadable under the new key.
    bool nameLeft = false;
};

// Replaces a team's group key and re-keys everything it protects as one staged transaction on
// the backend: claim, an envelope per active member, every play's content key, plans, positions,
// thread messages (200 per call), the name and the folder manifest, then completion. A row the
// given keys do not open (one sealed under a key this device never held) is left as it is and
// named to the backend and in the outcome instead of stopping the rotation; the folder manifest
// and the team name likewise. A completion the backend refuses because a
// member joined, a row was written or the folders changed meanwhile stages what is missing and
// completes again. Any other failure stops it before the completion; nothing is kept on the
// device. Within the process, one rotation per team runs at a time: a second call joins it.
// UI thread.
class GskRotationService {
public:
    static constexpr int kThreadMessageBatch = 200;
    // Completions tried in one rotation, each after staging what the refusal before it named.
    static constexpr int kCompletionAttempts = 3;

    struct Parts {
        std::shared_ptr<RemoteTeamRepository> remote;
        std::shared_ptr<TeamCryptoService> teamCrypto;
        std::shared_ptr<TeamSharingService> sharing;
        std::shared_ptr<TrainingPlanService> plans;
        std::shared_ptr<MemberPositionService> positions;
        std::shared_ptr<TeamCommentService> comments;
    };

    explicit GskRotationService(Parts parts);

    // `olderKeys`: keys of earlier versions this device still holds, newest first; a row written
    // under one of them is re-keyed too.
    Task<GskRotationOutcome> rotate(QByteArray currentGsk, int64_t currentVersion, Team team,
        std::vector<QByteArray> olderKeys = {});

private:
    // A row that did not open: why, and its name for the backend ("kind", "id", "nonce").
    struct LeftRow {
        QString reason;
        Json name;
    };
    // The rows of one staging pass that did not open.
    using Unopened = std::vector<LeftRow>;
    // The name or manifest under the new key, or left as it is, or neither (no manifest).
    struct Resealed {
        std::optional<EncryptedData> sealed;
        std::optional<LeftRow> left;
        // The nonce of what was opened and sealed again.
        std::optional<QString> readNonce;
    };

    // `oldKeys`: the current key first, then older ones.
    Task<GskRotationOutcome> runRotation(
        std::vector<QByteArray> oldKeys, int64_t oldVersion, Team team);
    // Envelopes for the active members with a public key that `enveloped` does not hold yet;
    // adds them to it.
    Task<void> stageMissingEnvelopes(
        QString teamId, QByteArray newGsk, std::shared_ptr<std::set<QString>> enveloped);
    // The four content stages in order; what did not open lands in `unopened`.
    Task<void> stageContent(QString teamId, QByteArray newGsk, std::vector<QByteArray> oldKeys,
        std::shared_ptr<Unopened> unopened);
    Task<int64_t> stageStrategies(QString teamId, QByteArray newGsk,
        std::vector<QByteArray> oldKeys, std::shared_ptr<Unopened> unopened);
    Task<int64_t> stagePlans(QString teamId, QByteArray newGsk, std::vector<QByteArray> oldKeys,
        std::shared_ptr<Unopened> unopened);
    Task<int64_t> stagePositions(QString teamId, QByteArray newGsk, std::vector<QByteArray> oldKeys,
        std::shared_ptr<Unopened> unopened);
    Task<int64_t> stageThreadMessages(QString teamId, QByteArray newGsk,
        std::vector<QByteArray> oldKeys, std::shared_ptr<Unopened> unopened);
    // The team's row as the backend holds it, or `team` when it reads none.
    Task<Team> currentTeam(Team team);
    Task<Resealed> reencryptName(Team team, std::vector<QByteArray> oldKeys, QByteArray newGsk);
    Task<Resealed> reencryptFolders(Team team, std::vector<QByteArray> oldKeys, QByteArray newGsk);

    Parts m;
};

} // namespace velmora
