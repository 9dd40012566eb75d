#pragma once

#include "presentation/providers/team/exercises/exercise_session.h"
#include "presentation/widgets/team/study/flow/study_flow_page.h"

#include "data/models/team/plan_study_models.h"
#include "data/models/training_plan_models.h"

#include <functional>
#include <optional>

namespace velmora {

// The page that opens a titled block: its title, minutes, steps, the coach's note, the stations
// of a simultaneous block and the block's sides.
class StudySectionPage : public StudyFlowPage {
public:
    StudySectionPage(state::ProviderContainer& container, QString planId,
        std::shared_ptr<const SectionStop> stop, int64_t stepCount, QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column) override;

private:
    std::shared_ptr<const SectionStop> m_stop;
    int64_t m_stepCount;
};

// A step without a play: it counts as seen once its page is current.
class StudyFreeStepPage : public StudyFlowPage {
public:
    StudyFreeStepPage(state::ProviderContainer& container, QString planId,
        std::shared_ptr<const FreeStepStop> stop, int64_t stepCount, QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column) override;

private:
    std::shared_ptr<const FreeStepStop> m_stop;
    int64_t m_stepCount;
};

// What the gate and summary pages can ask of the feed.
struct StudyFlowActions {
    std::function<void(int page)> jumpTo;
    std::function<void()> startCheck;
    std::function<void()> toSummary;
    std::function<void()> skipCheck; // only for an owner or coach of the team
    std::function<void()> backToSession;
    std::function<void()> askAboutSession;
};

// The last stop of the route: the plays still to watch, or the open check.
class StudyGatePage : public StudyFlowPage {
public:
    StudyGatePage(state::ProviderContainer& container, QString planId, StudyRoute route,
        std::optional<PlanStudyProgress> progress, StudyStage stage, StudyFlowActions actions,
        QWidget* parent = nullptr);

    // The route's plays not yet watched, in route order.
    static std::vector<const PlayStop*> leftOf(
        const StudyRoute& route, const PlanStudyProgress* progress);

protected:
    void build(QVBoxLayout* column) override;

private:
    StudyRoute m_route;
    std::optional<PlanStudyProgress> m_progress;
    StudyStage m_stage;
    StudyFlowActions m_actions;
};

// The end of a finished study: the check's score, the objectives, the plays to look at again
// and the next review date.
class StudySummaryPage : public StudyFlowPage {
public:
    StudySummaryPage(state::ProviderContainer& container, QString planId, TrainingPlan plan,
        StudyRoute route, ExerciseSessionState check, StudyFlowActions actions,
        QWidget* parent = nullptr);

    // The play steps whose check answers were not right, each once, in answer order.
    static std::vector<const PlayStop*> toRevisit(
        const StudyRoute& route, const ExerciseSessionState& check);

protected:
    void build(QVBoxLayout* column) override;

private:
    TrainingPlan m_plan;
    StudyRoute m_route;
    ExerciseSessionState m_check;
    StudyFlowActions m_actions;
};

} // namespace velmora
