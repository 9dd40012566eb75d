/*
 * Turns a plan into a database row and back. On the way out the plan becomes JSON text, the key
 * manager encrypts its bytes, and ciphertext, tag and nonce go into the row as base64 beside a few
 * readable columns. On the way back the sealed part is decrypted and planOf joins it with those
 * columns. Both coroutines keep whatever exception occurs and let raiseWrapped decide whether it
 * passes or is wrapped. The row's dates are written in UTC and come back as local time.
 */
#include "data/services/planner/personal_plan_service.h"

#include "data/models/enum_names.h"
#include "data/models/personal_plan_models.h"
#include "data/models/plan_layout_models.h"
#include "data/models/plan_payload.h"
#include "data/services/crypto/encrypted_data.h"
#include "data/services/crypto/key_manager.h"

#include "core/date_time.h"
#include "core/errors/base_exception.h"
#include "core/errors/error_cause.h"
#include "core/errors/security_exceptions.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

namespace {

// Copies the bytes with their size and without any conversion, which suits only ASCII such as
// base64.
Json ascii(const QByteArray& value)
{
    return std::string(value.constData(), static_cast<std::size_t>(value.size()));
}

std::optional<DateTime> localOf(const std::optional<QString>& iso)
{
    if (!iso)
        return std::nullopt;
    return DateTime::parse(*iso).toLocal();
}

// Inside a catch block: an AppException passes unchanged, anything else is wrapped.
[[noreturn]] void raiseWrapped(const QString& prefix)
{
    // The bare throw re-raises the exception being handled so that its type can be matched here.
    // Called with none being handled, it would end the process.
    try {
        throw;
    } catch (const AppException&) {
        throw;
    } catch (...) {
        const ErrorCause cause = ErrorCause::of(std::current_exception());
        throw EncryptionException(prefix + cause.text(), { .cause = cause });
    }
}

PersonalPlan planOf(const EncryptedPersonalPlan& row, const QByteArray& plain)
{
    const Json payload
        = parseJson(std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())));
    PersonalPlan::Fields f;
    f.id = row.id;
    f.ownerId = row.userId;
    plan_payload::read<PersonalPlanItem>(payload, f, QString());
    // Set after the payload is read, so the columns decide the type and the dates whatever the
    // payload holds. A type name that is not known becomes training instead of failing the whole
    // plan.
    f.type = enumFromName<TrainingPlanType>(row.planType).value_or(TrainingPlanType::training);
    f.scheduledAt = localOf(row.scheduledAt);
    f.createdAt = DateTime::parse(row.createdAt).toLocal();
    f.updatedAt = localOf(row.updatedAt);
    return PersonalPlan(std::move(f));
}

} // namespace

PersonalPlanService::PersonalPlanService(std::shared_ptr<KeyManager> keys)
    : m_keys(std::move(keys))
{
}

Json PersonalPlanService::payloadOf(const PersonalPlan& plan)
{
    return plan_payload::of(plan);
}

Task<Json> PersonalPlanService::buildPlanRow(PersonalPlan plan) const
{
    std::exception_ptr failure;
    try {
        const std::string json = plan_payload::text(plan);
        const QByteArray bytes(json.data(), static_cast<qsizetype>(json.size()));
        Task<EncryptedData> sealing = m_keys->encryptWithDek(bytes, true);
        const EncryptedData sealed = co_await sealing;
        Json row = Json::object();
        row["id"] = toJson(plan.id());
        row["user_id"] = toJson(plan.ownerId());
        // The packed columns as EncryptedData writes them, straight from the bytes: base64 is
        // ASCII, and a sealed plan is kilobytes long.
        row["encrypted_data"] = ascii((sealed.ciphertext + sealed.tag).toBase64());
        row["data_nonce"] = ascii(sealed.nonce.toBase64());
        // Counts the JSON text before encryption, not the stored column: 3000 bytes of text give
        // 3000 here, however long the base64 becomes.
        row["data_size_bytes"] = static_cast<int64_t>(bytes.size());
        row["plan_type"] = toJson(enumName(plan.type()));
        row["scheduled_at"]
            = plan.scheduledAt() ? toJson(plan.scheduledAt()->toUtc().toIso8601()) : Json();
        row["created_at"] = toJson(plan.createdAt().toUtc().toIso8601());
        // The time of building, not the plan's own updatedAt, so two rows built from one unchanged
        // plan can differ here.
        row["updated_at"] = toJson(DateTime::nowUtc().toIso8601());
        co_return row;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // Makes the kept exception current again, which raiseWrapped needs. As that never returns,
        // the coroutine cannot run off its end without a row.
        std::rethrow_exception(failure);
    } catch (...) {
        raiseWrapped(QStringLiteral("Failed to encrypt personal plan: "));
    }
}

Task<PersonalPlan> PersonalPlanService::decryptPlan(EncryptedPersonalPlan row) const
{
    std::exception_ptr failure;
    try {
        // Unpacking sits inside the try as well, so an exception from it takes the same path as
        // one from the decryption.
        const EncryptedData sealed
            = EncryptedData::unpackBase64(row.encryptedData, row.dataNonce, 2);
        Task<QByteArray> opening = m_keys->decryptWithDek(sealed);
        const QByteArray plain = co_await opening;
        co_return planOf(row, plain);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        raiseWrapped(
            QStringLiteral("Failed to decrypt personal plan ") + row.id + QStringLiteral(": "));
    }
}

PersonalPlan PersonalPlanService::createNewPlan(QString ownerId) const
{
    // Fields not named here keep their defaults. The creation time is UTC, while a decrypted plan
    // carries local time.
    return PersonalPlan({ .id = randomUuidV4(),
        .ownerId = std::move(ownerId),
        .type = TrainingPlanType::training,
        .createdAt = DateTime::nowUtc() });
}

} // namespace velmora
