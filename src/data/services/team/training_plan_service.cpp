/*
 * Seals the payload text of a plan into two row columns and opens it again, for reading or for a
 * change of the group key. Reading and key change both unpack through envelopeOf(), so they expect
 * the columns in the form savePlan() and reencryptNow() write. Type, status and times are also
 * kept in plain columns, and decryptNow() takes them from there. Times are written in UTC and read
 * back as local time. The Task methods contain no await, so their work runs in one go on the
 * thread that runs them.
 */
#include "data/services/team/training_plan_service.h"

#include "data/models/plan_layout_models.h"
#include "data/models/plan_payload.h"
#include "data/models/training_plan_models.h"
#include "data/services/crypto/crypto_service.h"

#include "core/date_time.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/platform_errors.h"
#include "data/services/team/internal/sharing_failure.h"

namespace velmora {

namespace {

// A missing time becomes an explicit null, so the column is still part of the row and can
// overwrite an earlier value.
Json utcOrNull(const std::optional<DateTime>& time)
{
    return time ? toJson(time->toUtc().toIso8601()) : Json();
}

// The way back from utcOrNull(): a stored 16:00 UTC reads as 18:00 where local time is two hours
// ahead.
std::optional<DateTime> localOf(const std::optional<QString>& iso)
{
    if (!iso)
        return std::nullopt;
    return DateTime::parse(*iso).toLocal();
}

EncryptedData envelopeOf(const EncryptedTrainingPlan& row)
{
    return EncryptedData::unpackBase64(row.encryptedData, row.dataNonce, 2);
}

} // namespace

TrainingPlanService::TrainingPlanService(std::shared_ptr<CryptoService> crypto)
    : m_crypto(std::move(crypto))
{
}

Json TrainingPlanService::payloadOf(const TrainingPlan& plan)
{
    return plan_payload::of(plan);
}

Task<Json> TrainingPlanService::savePlan(
    QByteArray gsk, int64_t gskVersion, TrainingPlan plan) const
{
    try {
        const std::string json = plan_payload::text(plan);
        const QByteArray bytes(json.data(), static_cast<qsizetype>(json.size()));
        // reencryptNow() passes the same last argument; keep the two alike, so that saved and
        // re-encrypted rows have the same form.
        const EncryptedData sealed = m_crypto->encryptNow(bytes, gsk, true);
        Json row = Json::object();
        row["id"] = toJson(plan.id());
        row["team_id"] = toJson(plan.teamId());
        row["encrypted_data"] = toJson(sealed.packBase64());
        row["data_nonce"] = toJson(sealed.nonceBase64());
        // Taken from the argument, not from the plan. It has to be the version of the `gsk` passed
        // in; nothing here checks that the two belong together.
        row["gsk_version"] = gskVersion;
        // The size of the payload text before sealing, not the length of "encrypted_data".
        row["data_size_bytes"] = static_cast<int64_t>(bytes.size());
        row["plan_type"] = toJson(enumName(plan.type()));
        row["status"] = toJson(enumName(plan.status()));
        row["scheduled_at"] = utcOrNull(plan.scheduledAt());
        row["published_at"] = utcOrNull(plan.publishedAt());
        row["created_by"] = plan.createdBy() ? toJson(*plan.createdBy()) : Json();
        row["created_at"] = toJson(plan.createdAt().toUtc().toIso8601());
        // The moment of this save; the value the plan carries is not used.
        row["updated_at"] = toJson(DateTime::nowUtc().toIso8601());
        co_return row;
    } catch (...) {
        team_internal::raiseSharingFailure("Failed to encrypt training plan: ", plan.teamId());
    }
}

TrainingPlan TrainingPlanService::decryptNow(
    const EncryptedTrainingPlan& row, const QByteArray& gsk) const
{
    try {
        const QByteArray plain = m_crypto->decryptNow(envelopeOf(row), gsk);
        const Json payload = parseJson(
            std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())));
        TrainingPlan::Fields f;
        f.id = row.id;
        f.teamId = row.teamId;
        f.createdBy = row.createdBy;
        f.gskVersion = row.gskVersion;
        plan_payload::read<TrainingPlanItem>(payload, f, QStringLiteral("Untitled Plan"));
        // Set after read(), so the plain columns have the last word on the fields below. An
        // unknown name does not fail the plan: an unknown type reads as training, an unknown
        // status as draft.
        f.type = enumFromName<TrainingPlanType>(row.planType).value_or(TrainingPlanType::training);
        f.status = enumFromName<TrainingPlanStatus>(row.status).value_or(TrainingPlanStatus::draft);
        f.scheduledAt = localOf(row.scheduledAt);
        f.publishedAt = localOf(row.publishedAt);
        f.updatedAt = localOf(row.updatedAt);
        f.createdAt = DateTime::parse(row.createdAt).toLocal();
        return TrainingPlan(std::move(f));
    } catch (...) {
        team_internal::raiseSharingFailure("Failed to decrypt training plan: ", row.teamId);
    }
}

Task<TrainingPlan> TrainingPlanService::decryptPlan(EncryptedTrainingPlan row, QByteArray gsk) const
{
    co_return decryptNow(row, gsk);
}

TrainingPlan TrainingPlanService::createNewPlan(
    QString createdBy, int64_t gskVersion, QString teamId) const
{
    // Fields not named here keep their defaults. The creation time is UTC at this point, while
    // decryptNow() gives it as local time.
    return TrainingPlan({ .id = randomUuidV4(),
        .teamId = std::move(teamId),
        .createdBy = std::move(createdBy),
        .gskVersion = gskVersion,
        .createdAt = DateTime::nowUtc() });
}

// The plaintext is passed on as bytes and never parsed, so the payload stays the same to the last
// byte, including keys this build does not know.
Json TrainingPlanService::reencryptNow(const EncryptedTrainingPlan& row, const QByteArray& newGsk,
    int64_t newVersion, const QByteArray& oldGsk) const
{
    QByteArray plain = m_crypto->decryptNow(envelopeOf(row), oldGsk);
    // Declared outside the try so that the result outlives it, while the plaintext is wiped both
    // when sealing throws and when it succeeds.
    std::optional<EncryptedData> sealed;
    try {
        sealed = m_crypto->encryptNow(plain, newGsk, true);
    } catch (...) {
        m_crypto->secureWipe(plain);
        throw;
    }
    m_crypto->secureWipe(plain);
    // Holds only the columns that change with the key. "data_size_bytes" can stay as stored, since
    // the plaintext has the same length.
    Json out = Json::object();
    out["encrypted_data"] = toJson(sealed->packBase64());
    out["data_nonce"] = toJson(sealed->nonceBase64());
    out["gsk_version"] = newVersion;
    return out;
}

Task<Json> TrainingPlanService::reencryptPlan(
    EncryptedTrainingPlan row, QByteArray newGsk, int64_t newVersion, QByteArray oldGsk) const
{
    co_return reencryptNow(row, newGsk, newVersion, oldGsk);
}

} // namespace velmora
