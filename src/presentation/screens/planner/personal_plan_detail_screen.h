#pragma once

#include "presentation/widgets/planner/planner_parts.h"

namespace velmora {

// "/planner/:id": one personal session read-only (type, description, schedule, total time,
// objectives, programme), with its duplicate and edit actions; "Session Not Found" when the
// plans hold no such id. Follows the personal plans and the library's names. UI thread.
class PersonalPlanDetailScreen : public PlannerPage {
public:
    PersonalPlanDetailScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString planId, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    QString m_planId;
};

} // namespace velmora
