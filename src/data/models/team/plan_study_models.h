/*
 * Holds two value records about a player's study: progress through one plan, and the memory of one
 * kind of question about one item. Each wraps a Fields struct that is filled once through the
 * constructor and then only read, so an update means calling copyWith with a Changes struct and
 * keeping the result. The study stage is not stored; standingOver derives it from the completed
 * and checked ids against whatever item list the caller passes, so it follows a plan whose items
 * have changed.
 */
#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// toCheck lies between completing and finishing: each item is completed, but at least one check is
// still open.
enum class StudyStage { toStudy, inProgress, toCheck, finished };

template<> struct EnumInfo<StudyStage> {
    static constexpr const char* typeName = "StudyStage";
    // The names stand in the order of the enumerators, so a new stage needs its name at the same
    // position and a larger array size.
    static constexpr std::array<const char*, 4> names { "toStudy", "inProgress", "toCheck",
        "finished" };
};

// How far a player got with a plan's items.
struct StudyStanding {
    // As filled by standingOver, done lies between 0 and total, and both count distinct ids.
    int64_t done = 0;
    StudyStage stage = StudyStage::toStudy;
    int64_t total = 0;
    friend bool operator==(const StudyStanding&, const StudyStanding&) = default;
};

// A player's own record of studying one team plan; kept on this device only, by plan id.
class PlanStudyProgress {
public:
    struct Fields {
        QString planId {};
        QString teamId {};
        // May hold ids that the plan no longer contains; they stay in the record but do not count
        // towards a standing.
        QStringList completedStrategyIds {};
        // Stored and written out only. standingOver takes its total from the ids it is given, not
        // from here.
        std::optional<int64_t> totalItems {};
        // Besides the time itself, its presence matters: with no checked items, it makes unsettled
        // accept the completed ids as checked.
        std::optional<DateTime> completedAt {};
        // copyWith does not touch this by itself, so a caller who wants a new time must pass it
        // along with the change.
        std::optional<DateTime> updatedAt {};
        QStringList seenSteps {};
        QStringList checkedItems {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    // The types differ on purpose: std::optional can only say "keep" or "replace", while CopyArg
    // is used for fields that may be empty themselves, where clearing must be told apart from
    // keeping.
    struct Changes {
        std::optional<QString> planId {};
        std::optional<QString> teamId {};
        std::optional<QStringList> completedStrategyIds {};
        CopyArg<int64_t> totalItems {};
        CopyArg<DateTime> completedAt {};
        CopyArg<DateTime> updatedAt {};
        std::optional<QStringList> seenSteps {};
        std::optional<QStringList> checkedItems {};
    };

    PlanStudyProgress() = default;
    explicit PlanStudyProgress(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& planId() const { return m.planId; }
    const QString& teamId() const { return m.teamId; }
    const QStringList& completedStrategyIds() const { return m.completedStrategyIds; }
    const std::optional<int64_t>& totalItems() const { return m.totalItems; }
    const std::optional<DateTime>& completedAt() const { return m.completedAt; }
    const std::optional<DateTime>& updatedAt() const { return m.updatedAt; }
    const QStringList& seenSteps() const { return m.seenSteps; }
    const QStringList& checkedItems() const { return m.checkedItems; }

    // Over a plan's study items, each counted once.
    StudyStanding standingOver(const QStringList& itemIds) const;
    // The given ids, in order, whose check is still open. Without any checked item, a finished
    // study counts every completed item as checked.
    QStringList unsettled(const QStringList& itemIds) const;

    PlanStudyProgress copyWith(const Changes& changes) const;
    Json toJson() const;

    friend bool operator==(const PlanStudyProgress&, const PlanStudyProgress&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The device's memory of one question kind about one item of one plan on the review schedule.
class ExerciseMemory {
public:
    struct Fields {
        QString planId {};
        QString teamId {};
        QString itemKey {};
        QString kind {};
        // The record computes no schedule. Box, due time and outcome are held exactly as given and
        // have to be changed together by the caller.
        int64_t box = 0;
        std::optional<DateTime> dueAt {};
        std::optional<QString> lastOutcome {};
        // Recording a correct answer means raising both answered and right in one copyWith;
        // neither is derived from the other.
        int64_t answered = 0;
        int64_t right = 0;
        std::optional<DateTime> lastAnsweredAt {};
        std::optional<DateTime> updatedAt {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    // The counters use std::optional, so an explicit 0 resets them while an unset one leaves them
    // alone.
    struct Changes {
        std::optional<QString> planId {};
        std::optional<QString> teamId {};
        std::optional<QString> itemKey {};
        std::optional<QString> kind {};
        std::optional<int64_t> box {};
        CopyArg<DateTime> dueAt {};
        CopyArg<QString> lastOutcome {};
        std::optional<int64_t> answered {};
        std::optional<int64_t> right {};
        CopyArg<DateTime> lastAnsweredAt {};
        CopyArg<DateTime> updatedAt {};
    };

    ExerciseMemory() = default;
    explicit ExerciseMemory(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& planId() const { return m.planId; }
    const QString& teamId() const { return m.teamId; }
    const QString& itemKey() const { return m.itemKey; }
    const QString& kind() const { return m.kind; }
    int64_t box() const { return m.box; }
    const std::optional<DateTime>& dueAt() const { return m.dueAt; }
    const std::optional<QString>& lastOutcome() const { return m.lastOutcome; }
    int64_t answered() const { return m.answered; }
    int64_t right() const { return m.right; }
    const std::optional<DateTime>& lastAnsweredAt() const { return m.lastAnsweredAt; }
    const std::optional<DateTime>& updatedAt() const { return m.updatedAt; }

    // "<plan id>|<item key>|<kind>": one memory per plan, item and kind.
    QString key() const;

    ExerciseMemory copyWith(const Changes& changes) const;
    Json toJson() const;

    friend bool operator==(const ExerciseMemory&, const ExerciseMemory&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
