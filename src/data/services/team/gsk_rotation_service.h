#pragma once

#include "data/models/team/team_models.h"
#include "data/services/crypto/encrypted_data.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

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
};

// Replaces a team's group key and re-keys everything it protects as one staged transaction on
// the backend: claim, an envelope per active member, every play's content key, plans, positions,
// thread messages (200 per call), the name and the folder manifest, then completion. Any
// failure stops it before the completion; nothing is kept on the device. Within the process,
// one rotation per team runs at a time: a second call joins it. UI thread.
class GskRotationService {
public:
    static constexpr int kThreadMessageBatch = 200;

    struct Parts {
        std::shared_ptr<RemoteTeamRepository> remote;
        std::shared_ptr<TeamCryptoService> teamCrypto;
        std::shared_ptr<TeamSharingService> sharing;
        std::shared_ptr<TrainingPlanService> plans;
        std::shared_ptr<MemberPositionService> positions;
        std::shared_ptr<TeamCommentService> comments;
    };

    explicit GskRotationService(Parts parts);

    Task<GskRotationOutcome> rotate(QByteArray currentGsk, int64_t currentVersion, Team team);

private:
    Task<GskRotationOutcome> runRotation(QByteArray oldGsk, int64_t oldVersion, Team team);
    Task<int64_t> stageStrategies(QString teamId, QByteArray newGsk, QByteArray oldGsk);
    Task<int64_t> stagePlans(QString teamId, QByteArray newGsk, QByteArray oldGsk);
    Task<int64_t> stagePositions(QString teamId, QByteArray newGsk, QByteArray oldGsk);
    Task<int64_t> stageThreadMessages(QString teamId, QByteArray newGsk, QByteArray oldGsk);
    Task<EncryptedData> reencryptName(Team team, QByteArray oldGsk, QByteArray newGsk);
    Task<std::optional<EncryptedData>> reencryptFolders(
        Team team, QByteArray oldGsk, QByteArray newGsk);

    Parts m;
};

} // namespace velmora
