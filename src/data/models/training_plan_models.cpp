/*
 * Implements team plans, their steps and the encrypted rows they are stored in. Plans and steps
 * are values: copyWith and withIdentity return new objects and leave the original alone. A step
 * describes its fields once, in fieldsOf, and its JSON, streamed text, hash and text form all run
 * over that description; a plan lists its fields separately in each method. EncryptedTrainingPlan
 * only checks and carries a row, so the payload is still sealed when fromSupabase returns.
 */
#include "data/models/training_plan_models.h"

#include "data/models/json_text_writer.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/record_fields.h"
#include "data/models/internal/text_form.h"

#include "core/ids.h"
#include "core/platform_errors.h"
#include "i18n/locale_settings.h"

#include <QByteArray>

namespace velmora {

using namespace models_internal;

namespace {

// Falls back to the key path itself when there is no translation, so a missing entry shows as
// "training.typeMatch" instead of blank text.
QString planTextAt(const char16_t* keyPath)
{
    const QStringView key(keyPath);
    return i18n::translationOrNull(key).value_or(key.toString());
}

} // namespace

QString displayName(TrainingPlanType type)
{
    // The training case breaks out to the final return, so every path returns a text, even for a
    // value outside the enum. Without a default label, compilers can warn when a new enumerator is
    // not handled.
    switch (type) {
    case TrainingPlanType::match:
        return planTextAt(u"training.typeMatch");
    case TrainingPlanType::review:
        return planTextAt(u"training.typeReview");
    case TrainingPlanType::training:
        break;
    }
    return planTextAt(u"training.typeTraining");
}

QString displayName(TrainingPlanStatus status)
{
    // Built like the overload above, with draft as the case that falls to the last return.
    switch (status) {
    case TrainingPlanStatus::published:
        return planTextAt(u"training.statusPublished");
    case TrainingPlanStatus::archived:
        return planTextAt(u"training.statusArchived");
    case TrainingPlanStatus::draft:
        break;
    }
    return planTextAt(u"training.statusDraft");
}

// ---- TrainingPlanItem ----

TrainingPlanItem TrainingPlanItem::withIdentity() const
{
    // Calling this again on its own result keeps the uid. On a step without one, each call draws a
    // different UUID, so the caller has to keep the returned copy for the identity to last.
    if (!m.uid.isEmpty())
        return *this;
    Fields f = m;
    f.uid = randomUuidV4();
    return TrainingPlanItem(std::move(f));
}

TrainingPlanItem TrainingPlanItem::copyWith(const Changes& c) const
{
    // The uid is copied along with the rest, so a changed step stays the same step unless c.uid
    // replaces it. The order is not checked against other steps.
    Fields f = m;
    change(f.teamStrategyId, c.teamStrategyId);
    change(f.order, c.order);
    change(f.notes, c.notes);
    change(f.difficulty, c.difficulty);
    change(f.estimatedMinutes, c.estimatedMinutes);
    change(f.presetId, c.presetId);
    change(f.uid, c.uid);
    return TrainingPlanItem(std::move(f));
}

namespace {

// The item's stored fields in their order, for its JSON map and its streamed text alike.
auto fieldsOf(const TrainingPlanItem::Fields& m)
{
    // The returned visitor refers to m and does not copy it, so it must be used while those fields
    // are alive; the methods below pass it straight on within one expression. Names and order here
    // decide the JSON, and a field left out would also be missing from the hash and the text form.
    return [&m](auto&& visit) {
        visit("teamStrategyId", m.teamStrategyId);
        visit("order", m.order);
        visit("notes", m.notes);
        visit("difficulty", m.difficulty);
        visit("estimatedMinutes", m.estimatedMinutes);
        visit("presetId", m.presetId);
        visit("uid", m.uid);
    };
}

} // namespace

Json TrainingPlanItem::toJson() const
{
    // The 7 matches the number of visits in fieldsOf and changes with it.
    return fieldsJson(fieldsOf(m), 7);
}

void TrainingPlanItem::writeJson(JsonTextWriter& out) const
{
    // Running the same visitor as toJson keeps the names and order of both outputs equal.
    out.object(fieldsOf(m));
}

TrainingPlanItem TrainingPlanItem::fromJson(const Json& json)
{
    expectRecordObject(json, "TrainingPlanItem");
    // The fallbacks 3 and 10 repeat the defaults in Fields and have to stay equal to them. For
    // example, a step with just a teamStrategyId and order 0 reads as difficulty 3, 10 minutes, no
    // preset and an empty uid. No uid is made up here; that is left to withIdentity.
    return TrainingPlanItem({
        .teamStrategyId = requiredString(json, "teamStrategyId"),
        .order = requiredInt(json, "order"),
        .notes = stringOr(json, "notes", {}),
        .difficulty = intOr(json, "difficulty", 3),
        .estimatedMinutes = intOr(json, "estimatedMinutes", 10),
        .presetId = readOptionalString(json, "presetId"),
        .uid = stringOr(json, "uid", {}),
    });
}

std::size_t TrainingPlanItem::hash() const
{
    return fieldsHash(fieldsOf(m), "TrainingPlanItem");
}

QString TrainingPlanItem::toString() const
{
    return fieldsText(fieldsOf(m), "TrainingPlanItem");
}

// ---- TrainingPlan ----

TrainingPlan TrainingPlan::copyWith(const Changes& c) const
{
    // Fields are independent: setting status to published does not fill publishedAt, and no edit
    // touches updatedAt by itself. The caller passes those along in the same Changes.
    Fields f = m;
    change(f.id, c.id);
    change(f.teamId, c.teamId);
    change(f.name, c.name);
    change(f.description, c.description);
    change(f.items, c.items);
    change(f.objectives, c.objectives);
    change(f.type, c.type);
    change(f.status, c.status);
    change(f.scheduledAt, c.scheduledAt);
    change(f.publishedAt, c.publishedAt);
    change(f.createdBy, c.createdBy);
    change(f.gskVersion, c.gskVersion);
    change(f.createdAt, c.createdAt);
    change(f.updatedAt, c.updatedAt);
    change(f.layout, c.layout);
    return TrainingPlan(std::move(f));
}

Json TrainingPlan::toJson() const
{
    // Type and status are written by their EnumInfo names, so renaming an entry there changes the
    // stored form. An absent layout is written as null, which keeps the key present.
    return ObjectWriter(15)
        .add("id", jsonText(m.id))
        .add("teamId", jsonText(m.teamId))
        .add("name", jsonText(m.name))
        .add("description", jsonText(m.description))
        .add("items", writeRecordList(m.items))
        .add("objectives", jsonStringList(m.objectives))
        .add("type", jsonText(enumName(m.type)))
        .add("status", jsonText(enumName(m.status)))
        .add("scheduledAt", jsonOptionalDateTime(m.scheduledAt))
        .add("publishedAt", jsonOptionalDateTime(m.publishedAt))
        .add("createdBy", jsonOptionalText(m.createdBy))
        .add("gskVersion", m.gskVersion)
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("updatedAt", jsonOptionalDateTime(m.updatedAt))
        .add("layout", m.layout ? m.layout->toJson() : Json())
        .take();
}

std::size_t TrainingPlan::hash() const
{
    // Must not use anything that operator== ignores, or equal plans could hash differently.
    return hashRecord("TrainingPlan", m.id, m.teamId, m.name, m.description, m.items, m.objectives,
        m.type, m.status, m.scheduledAt, m.publishedAt, m.createdBy, m.gskVersion, m.createdAt,
        m.updatedAt, m.layout);
}

QString TrainingPlan::toString() const
{
    return TextForm("TrainingPlan")
        .field("id", m.id)
        .field("teamId", m.teamId)
        .field("name", m.name)
        .field("description", m.description)
        .field("items", m.items)
        .field("objectives", m.objectives)
        .field("type", m.type)
        .field("status", m.status)
        .field("scheduledAt", m.scheduledAt)
        .field("publishedAt", m.publishedAt)
        .field("createdBy", m.createdBy)
        .field("gskVersion", m.gskVersion)
        .field("createdAt", m.createdAt)
        .field("updatedAt", m.updatedAt)
        .field("layout", m.layout)
        .text();
}

// ---- filters ----

std::vector<TrainingPlan> TrainingPlanFilters::visibleTo(
    const std::vector<TrainingPlan>& plans, bool isCoach)
{
    // The test below excludes drafts and does not list the allowed states, so a status added to
    // the enum would be visible to everyone until it is excluded here too.
    if (isCoach)
        return plans;
    std::vector<TrainingPlan> visible;
    for (const TrainingPlan& plan : plans)
        if (plan.status() != TrainingPlanStatus::draft)
            visible.push_back(plan);
    return visible;
}

// ---- rows ----

EncryptedTrainingPlan EncryptedTrainingPlan::fromSupabase(const Json& row)
{
    expectRecordObject(row, "EncryptedTrainingPlan");
    EncryptedTrainingPlan plan;
    plan.id = requiredString(row, "id");
    plan.teamId = requiredString(row, "team_id");
    // A missing column is passed on as a JSON null, so absent and null values take the same path
    // through pgByteaToBase64, which decides how they fail.
    const Json* data = member(row, "encrypted_data");
    plan.encryptedData = pgByteaToBase64(data ? *data : Json());
    const Json* nonce = member(row, "data_nonce");
    plan.dataNonce = pgByteaToBase64(nonce ? *nonce : Json());
    const Json& version = required(row, "gsk_version");
    // Checked by hand so that no number is converted silently: 3 is accepted, while 3.0 and "3"
    // are refused.
    if (!version.is_number_integer())
        throw FormatError(QStringLiteral("\"gsk_version\" must be an integer"));
    plan.gskVersion = version.get<int64_t>();
    // The fallback is the member's own initial value, so the defaults "training" and "draft" are
    // kept in the struct alone. The text is not matched against the enum names here.
    plan.planType = stringOr(row, "plan_type", plan.planType);
    plan.status = stringOr(row, "status", plan.status);
    plan.scheduledAt = readOptionalString(row, "scheduled_at");
    plan.publishedAt = readOptionalString(row, "published_at");
    plan.createdBy = readOptionalString(row, "created_by");
    plan.createdAt = requiredString(row, "created_at");
    plan.updatedAt = readOptionalString(row, "updated_at");
    return plan;
}

} // namespace velmora
