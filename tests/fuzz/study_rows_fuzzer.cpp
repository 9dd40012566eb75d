// Arbitrary input into the readers of the study's rows. The first byte chooses: 0, the rest is a
// stored box value (a player's plan progress or exercise memory; the memories go into the memory
// map the quiz plans from); otherwise the rest is JSON read as the rows of the plan's progress
// (the coach's tally and each row's standing, and the players' lines over a fixed team) and as
// the rows of the readiness call. A reader may refuse its input with an exception but never
// crash; a stored record that reads must write and read back the same; a tally never counts
// more finished players than it counts.

#include "domain/services/exercises/session_planner.h"

#include "data/models/box/team_type_adapters.h"
#include "data/models/team/plan_readiness.h"
#include "data/models/team/plan_study_models.h"
#include "data/models/team/team_models.h"

#include "box_store/box_store.h"
#include "core/json.h"

#include "record_fuzz_support.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string_view>

using namespace velmora;

namespace {

using Stored = fuzz::StoredRecords<PlanStudyTypeAdapters>;

const std::vector<TeamMember>& team()
{
    static const std::vector<TeamMember> members = [] {
        std::vector<TeamMember> out;
        for (const char* id : { "a", "b", "c" })
            out.push_back(TeamMember(TeamMember::Fields { .userId = QString::fromLatin1(id),
                .role = TeamRole::player,
                .status = TeamMemberStatus::active }));
        return out;
    }();
    return members;
}

using fuzz::quietly;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    if (data[0] % 2 == 0) {
        const std::optional<box_store::BoxValue> stored
            = Stored::check<PlanStudyProgress, ExerciseMemory>(rest, restSize);
        if (!stored)
            return 0;
        const box_store::BoxValue& value = *stored;
        if (const ExerciseMemory* memory = value.objectAs<ExerciseMemory>())
            quietly([&] { (void)exercises::memoryMapOf({ *memory, *memory }); });
        quietly([&] {
            std::vector<ExerciseMemory> memories;
            for (const box_store::BoxValue& each : value.toList())
                if (const ExerciseMemory* memory = each.objectAs<ExerciseMemory>())
                    memories.push_back(*memory);
            (void)exercises::memoryMapOf(memories);
        });
        return 0;
    }
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(rest), restSize));
    } catch (const std::exception&) {
        return 0;
    }
    quietly([&] {
        for (const auto& players : { std::optional<std::vector<QString>>(),
                 std::optional<std::vector<QString>>(
                     std::vector<QString> { QStringLiteral("a") }) }) {
            const TeamPlanTally tally = tallyOf(json, players);
            if (tally.studied < 0 || tally.studied > tally.total)
                std::abort();
        }
    });
    if (json.is_array())
        for (const Json& row : json)
            quietly([&] {
                const StudyStanding standing = standingOfRow(&row);
                if (standing.stage == StudyStage::toStudy && standing.done != 0)
                    std::abort();
            });
    std::optional<ReadinessMap> readiness;
    quietly([&] { readiness = readinessFromRows(json); });
    quietly([&] {
        const std::vector<PlayerLine> lines = playerLines(team(), readiness, json);
        if (lines.size() != team().size())
            std::abort();
        if (readiness && readyCount(*readiness, std::nullopt) > int64_t(readiness->size()))
            std::abort();
    });
    return 0;
}
