#pragma once

#include "data/models/json_fwd.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace velmora {

class CryptoService;
class TrainingPlan;
struct EncryptedTrainingPlan;

// The one place where a team plan and its "team_training_plans" row meet: the content travels
// as one deflated payload sealed under the group key; only what the backend filters, orders and
// reminds by stays in plain columns. Stateless; UI thread.
class TrainingPlanService {
public:
    explicit TrainingPlanService(std::shared_ptr<CryptoService> crypto);

    // The row; TeamSharingException "Failed to encrypt training plan: ..." on a failure that
    // is not already a team exception.
    Task<Json> savePlan(QByteArray gsk, int64_t gskVersion, TrainingPlan plan) const;
    // TeamSharingException "Failed to decrypt training plan: ..." for a wrong key, damaged
    // data or a payload of the wrong shape.
    Task<TrainingPlan> decryptPlan(EncryptedTrainingPlan row, QByteArray gsk) const;
    TrainingPlan decryptNow(const EncryptedTrainingPlan& row, const QByteArray& gsk) const;
    // An empty draft with a fresh id; nothing is stored.
    TrainingPlan createNewPlan(QString createdBy, int64_t gskVersion, QString teamId) const;
    // {"encrypted_data", "data_nonce", "gsk_version"} of the same plaintext under `newGsk`;
    // failures pass unchanged.
    Task<Json> reencryptPlan(
        EncryptedTrainingPlan row, QByteArray newGsk, int64_t newVersion, QByteArray oldGsk) const;
    Json reencryptNow(const EncryptedTrainingPlan& row, const QByteArray& newGsk,
        int64_t newVersion, const QByteArray& oldGsk) const;

    // The payload object of a plan, in its key order.
    static Json payloadOf(const TrainingPlan& plan);

private:
    std::shared_ptr<CryptoService> m_crypto;
};

} // namespace velmora
