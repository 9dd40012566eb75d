#pragma once

#include "presentation/widgets/planner/planner_parts.h"

#include "data/models/plan_layout_models.h"

namespace velmora {

// "/planner/:id": one personal session read-only (type, description, schedule, total time,
// objectives, programme), with its session sheet, duplicate and edit actions and each section's
// sides adjustable in place; "Session Not Found" when the
// plans hold no such id. Follows the personal plans and the library's names. UI thread.
class PersonalPlanDetailScreen : public PlannerPage {
public:
    PersonalPlanDetailScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString planId, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    Task<void> printSheet();
    Task<void> adjustSides(PlanBlock block);

    QString m_planId;
};

} // namespace velmora
