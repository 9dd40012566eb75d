/*
 * Converts the drill facts of a post to and from JSON and gives their hash and text forms. toJson
 * and fromJson use the same seven keys, so a key renamed in one must be renamed in the other.
 */
#include "data/models/community/exercise_metadata.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

Json ExerciseMetadata::toJson() const
{
    return ObjectWriter(7)
        .add("targetSkill", jsonText(m.targetSkill))
        .add("intensity", jsonText(m.intensity))
        .add("playerCount", m.playerCount)
        .add("spaceRequired", jsonText(m.spaceRequired))
        .add("durationMinutes", m.durationMinutes)
        .add("ageGroup", jsonText(m.ageGroup))
        .add("equipment", jsonStringList(m.equipment))
        .take();
}

ExerciseMetadata ExerciseMetadata::fromJson(const Json& json)
{
    // Rejects anything but an object before the first key is looked up.
    expectRecordObject(json, "ExerciseMetadata");
    // The initializers must stay in the declaration order of Fields, as C++ demands for designated
    // ones; they also run in that order, so a missing targetSkill fails first. An object with only
    // targetSkill "passing" gets intensity medium, both counts 0 and empty texts. The medium here
    // repeats the default in Fields, so change the two together.
    return ExerciseMetadata({
        .targetSkill = requiredString(json, "targetSkill"),
        .intensity = stringOr(json, "intensity", QStringLiteral("medium")),
        .playerCount = intOr(json, "playerCount", 0),
        .spaceRequired = stringOr(json, "spaceRequired", {}),
        .durationMinutes = intOr(json, "durationMinutes", 0),
        .ageGroup = stringOr(json, "ageGroup", {}),
        .equipment = stringListOr(json, "equipment"),
    });
}

std::size_t ExerciseMetadata::hash() const
{
    // Covers the same fields as operator==, so equal records hash alike.
    return hashRecord("ExerciseMetadata", m.targetSkill, m.intensity, m.playerCount,
        m.spaceRequired, m.durationMinutes, m.ageGroup, m.equipment);
}

QString ExerciseMetadata::toString() const
{
    return TextForm("ExerciseMetadata")
        .field("targetSkill", m.targetSkill)
        .field("intensity", m.intensity)
        .field("playerCount", m.playerCount)
        .field("spaceRequired", m.spaceRequired)
        .field("durationMinutes", m.durationMinutes)
        .field("ageGroup", m.ageGroup)
        .field("equipment", m.equipment)
        .text();
}

} // namespace velmora
