#pragma once

#include "data/models/json_fwd.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace velmora {

// The drill facts of a community post whose content is an exercise.
class ExerciseMetadata {
public:
    struct Fields {
        QString targetSkill {};
        QString intensity = QStringLiteral("medium"); // the form offers low, medium, high
        int64_t playerCount = 0;
        QString spaceRequired {};
        int64_t durationMinutes = 0;
        QString ageGroup {};
        QStringList equipment {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    ExerciseMetadata() = default;
    explicit ExerciseMetadata(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& targetSkill() const { return m.targetSkill; }
    const QString& intensity() const { return m.intensity; }
    int64_t playerCount() const { return m.playerCount; }
    const QString& spaceRequired() const { return m.spaceRequired; }
    int64_t durationMinutes() const { return m.durationMinutes; }
    const QString& ageGroup() const { return m.ageGroup; }
    const QStringList& equipment() const { return m.equipment; }

    // 7 keys in field order; also the `exercise_metadata` column of a post row.
    Json toJson() const;
    // Only targetSkill is required; counts take any number, truncated toward zero.
    static ExerciseMetadata fromJson(const Json& json);

    friend bool operator==(const ExerciseMetadata&, const ExerciseMetadata&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
