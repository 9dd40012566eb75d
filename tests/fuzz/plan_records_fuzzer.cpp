// Arbitrary input into the plan records' readers of outside data. The first byte chooses: 0, the
// rest is a stored box value (the team and personal plan records and their enumerations); 1, a
// "training_plans" or "personal_plans" row as JSON; 2, a byte column value as JSON; 3, a plan or
// item as JSON; 4, an opened plan payload. A reader may refuse its input with an exception but
// never crash; a stored record that reads must write and read back the same.

#include "data/models/box/plan_type_adapters.h"
#include "data/models/personal_plan_models.h"
#include "data/models/plan_layout_models.h"
#include "data/models/plan_payload.h"
#include "data/models/team/pg_bytea.h"
#include "data/models/training_plan_models.h"

#include "box_store/box_store.h"
#include "core/json.h"

#include "record_fuzz_support.h"

#include <string_view>

using namespace velmora;

namespace {

using Stored = fuzz::StoredRecords<TrainingPlanTypeAdapters, PersonalPlanTypeAdapters>;

using fuzz::quietly;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    const int choice = data[0] % 5;
    if (choice == 0) {
        Stored::check<TrainingPlan, TrainingPlanItem, PersonalPlan, PersonalPlanItem, PlanLayout,
            PlanBlock, PlanFreeStep, PlanSide>(rest, restSize);
        return 0;
    }
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(rest), restSize));
    } catch (const std::exception&) {
        return 0;
    }
    switch (choice) {
    case 1:
        quietly([&] { (void)EncryptedTrainingPlan::fromSupabase(json); });
        quietly([&] { (void)EncryptedPersonalPlan::fromSupabase(json); });
        break;
    case 2:
        quietly([&] { (void)pgByteaToBase64(json); });
        break;
    case 3:
        quietly([&] { (void)PersonalPlan::fromJson(json).toJson(); });
        quietly([&] { (void)TrainingPlanItem::fromJson(json).toJson(); });
        quietly([&] { (void)PersonalPlanItem::fromJson(json).toJson(); });
        quietly([&] { (void)PlanLayout::fromJson(json).toJson(); });
        quietly([&] { (void)planLayoutFromPayload(json); });
        break;
    default:
        quietly([&] {
            TrainingPlan::Fields team;
            plan_payload::read<TrainingPlanItem>(json, team, QStringLiteral("Training Plan"));
        });
        quietly([&] {
            PersonalPlan::Fields personal;
            plan_payload::read<PersonalPlanItem>(json, personal, QStringLiteral("Training Plan"));
        });
        break;
    }
    return 0;
}
