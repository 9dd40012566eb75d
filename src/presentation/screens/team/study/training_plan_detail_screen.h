#pragma once

#include "presentation/widgets/planner/planner_parts.h"

#include "data/models/plan_layout_models.h"
#include "data/models/training_plan_models.h"

#include <QString>

namespace velmora {

// "/training-plans/:id": one team plan read-only (type, status, description, date, total time),
// the study button for a published plan with items, for a coach of a published plan the
// players' readiness, the objectives and the programme, each play opening in the editor through
// the team's open flow. A coach also prints the session sheet, duplicates, edits and adjusts a
// section's sides in place. "Plan Not Found" when the team's plans hold no such id. Follows the
// plans, the coach flag, the plays' names and the study standing. UI thread.
class TrainingPlanDetailScreen : public PlannerPage {
public:
    TrainingPlanDetailScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString planId, QWidget* parent = nullptr);

    static void registerRoute();

protected:
    void rebuild() override;

private:
    QWidget* studyButton(const TrainingPlan& plan, QWidget* parent);
    QWidget* stepCard(const TrainingPlanItem& item, int position,
        const OrderedMap<QString, std::optional<QString>>& names);
    Task<void> openStrategy(TrainingPlanItem item);
    Task<void> printSheet();
    Task<void> adjustSides(PlanBlock block);

    QString m_planId;
};

} // namespace velmora
