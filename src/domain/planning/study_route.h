#pragma once

#include "data/models/training_plan_models.h"
#include "domain/planning/plan_outlines.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class PlanStudyProgress;
class StudyStep;

// One page of a player's path through a team plan. Stops are compared by identity: a route
// holds each as a shared pointer, and `StudyRoute::stopOf` finds a stop of its own only.
class StudyStop {
public:
    enum class Kind { play, freeStep, section, gate };
    virtual ~StudyStop() = default;

    Kind kind() const { return m_kind; }
    // The stop's block; none for a plain block and for the gate.
    const std::optional<PlanBlock>& block() const { return m_block; }

protected:
    StudyStop(Kind kind, std::optional<PlanBlock> block)
        : m_kind(kind)
        , m_block(std::move(block))
    {
    }

private:
    Kind m_kind;
    std::optional<PlanBlock> m_block;
};

// A numbered stop: a play or a free step.
class StudyStep : public StudyStop {
public:
    int64_t number() const { return m_number; }
    // A play is done when the progress lists its key as completed, a free step when it lists
    // the step's id as seen; nothing is done without progress.
    bool doneIn(const PlanStudyProgress* progress) const;

protected:
    StudyStep(Kind kind, std::optional<PlanBlock> block, int64_t number)
        : StudyStop(kind, std::move(block))
        , m_number(number)
    {
    }

private:
    int64_t m_number;
};

class PlayStop : public StudyStep {
public:
    PlayStop(std::optional<PlanBlock> block, int64_t number, TrainingPlanItem item, int64_t index)
        : StudyStep(Kind::play, std::move(block), number)
        , m_item(std::move(item))
        , m_index(index)
    {
    }
    const TrainingPlanItem& item() const { return m_item; }
    // The item's position in the studyable items the route was made from.
    int64_t index() const { return m_index; }
    // The item's uid, else its team strategy id.
    QString playKey() const;

private:
    TrainingPlanItem m_item;
    int64_t m_index;
};

class FreeStepStop : public StudyStep {
public:
    FreeStepStop(std::optional<PlanBlock> block, int64_t number, PlanFreeStep step)
        : StudyStep(Kind::freeStep, std::move(block), number)
        , m_step(std::move(step))
    {
    }
    const PlanFreeStep& step() const { return m_step; }

private:
    PlanFreeStep m_step;
};

// The page that opens a section that is not plain.
class SectionStop : public StudyStop {
public:
    SectionStop(
        PlanBlock block, std::vector<std::shared_ptr<const StudyStep>> steps, int64_t minutes)
        : StudyStop(Kind::section, std::move(block))
        , m_steps(std::move(steps))
        , m_minutes(minutes)
    {
    }
    const std::vector<std::shared_ptr<const StudyStep>>& steps() const { return m_steps; }
    // Of the whole block, left-out plays included.
    int64_t minutes() const { return m_minutes; }

private:
    std::vector<std::shared_ptr<const StudyStep>> m_steps;
    int64_t m_minutes;
};

// The last page; one instance for every route.
class GateStop : public StudyStop {
public:
    static const std::shared_ptr<const GateStop>& instance();

private:
    GateStop()
        : StudyStop(Kind::gate, std::nullopt)
    {
    }
};

class StudyRoute {
public:
    // Plays that do not equal the next studyable item (in outline order) are left out and the
    // numbers close up; a block without stops adds nothing; the gate comes last.
    static StudyRoute of(
        const TrainingOutline& outline, const std::vector<TrainingPlanItem>& studyable);

    const std::vector<std::shared_ptr<const StudyStop>>& stops() const { return m_stops; }
    const std::vector<std::shared_ptr<const StudyStep>>& steps() const { return m_steps; }

    // The index of that very stop, or -1.
    int stopOf(const StudyStop* stop) const;
    const PlayStop* playOf(const QString& playKey) const;
    const StudyStep* firstUndone(const PlanStudyProgress* progress) const;
    // The first undone step once anything is done; none before that and when all are done.
    const StudyStep* resumeAt(const PlanStudyProgress* progress) const;
    // The stop to open: that step's, or its section's page when it opens the section; else 0.
    int resumeStop(const PlanStudyProgress* progress) const;

    // The very same stops (stops compare by identity).
    friend bool operator==(const StudyRoute&, const StudyRoute&) = default;

private:
    std::vector<std::shared_ptr<const StudyStop>> m_stops;
    std::vector<std::shared_ptr<const StudyStep>> m_steps;
};

} // namespace velmora
