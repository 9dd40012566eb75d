#pragma once

#include "presentation/field_editor/derived_state.h"

#include "domain/planning/study_route.h"

#include "data/models/strategy.h"
#include "data/models/team/plan_readiness.h"
#include "data/models/team/plan_study_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/training_plan_models.h"

#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// One play of a plan with the shared record it points at.
struct PlanStudyEntry {
    TrainingPlanItem item;
    TeamStrategy teamStrategy;
    friend bool operator==(const PlanStudyEntry&, const PlanStudyEntry&) = default;
};

// A team plan with its plays resolved, in outline order; items whose play is gone are left out,
// so entry indices count the kept entries only.
struct PlanStudy {
    std::vector<PlanStudyEntry> entries;
    TrainingPlan plan;
    friend bool operator==(const PlanStudy&, const PlanStudy&) = default;
};

// What names a play within a plan: the item's uid, else its shared play's id.
QString studyItemKey(const TrainingPlanItem& item);
// The item keys of the entries in entry order (repeats kept).
QStringList studyKeysOf(const PlanStudy& study);

// One play ready to show: the line to start on, the user's own players, the play with the
// item's view applied.
struct StudyItem {
    QString branchId;
    PositionMatch highlight;
    TrainingPlanItem item;
    Strategy strategy;
    TeamStrategy teamStrategy;
    friend bool operator==(const StudyItem&, const StudyItem&) = default;
};

// The plan among the current team's plans; fails with "Plan <id> not found".
extern const state::FutureProviderFamily<PlanStudy, QString> planStudyProvider;
extern const state::FutureProviderFamily<StudyRoute, QString> studyRouteProvider;
// (0, toStudy, number of entries) without stored progress.
extern const state::FutureProviderFamily<StudyStanding, QString> planStudyStandingProvider;
// By (plan id, entry index); RangeError for an index outside the entries.
extern const state::FutureProviderFamily<StudyItem, std::pair<QString, int64_t>> studyItemProvider;
// How many active players finished the plan, for coaches; none on any failure or without a team.
extern const state::FutureProviderFamily<std::optional<TeamPlanTally>, QString>
    teamPlanTallyProvider;

// The texts a stage is shown with: the call to action and the status chip.
struct StudyStageCopy {
    static QString action(StudyStage stage);
    static QString status(StudyStage stage);
};

// Whether the board of the study and quiz screens is shown turned; starts false, lasts for the
// run. Kept.
class StudyViewTurned : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    bool toggle();
};
extern const state::NotifierProvider<StudyViewTurned> studyViewTurnedProvider;

} // namespace velmora
