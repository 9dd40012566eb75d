#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/training_plan_models.h"
#include "presentation/widgets/planner/plan_calendar.h"

#include "core/date_time.h"

#include <vector>

namespace velmora {

namespace routing {
class AppRouter;
}

// The calendar entries of the team's plans a member may see: players get published and
// archived plans only, organisers see drafts marked. Plans without a date are left out.
std::vector<PlanCalendarEntry> teamCalendarEntries(
    const std::vector<TrainingPlan>& plans, bool coach);

// The team's plans on the month calendar; an empty month while they load or failed. Entries
// open their plan, "View All" the plan list, and organisers plan a new session on a chosen day.
// UI thread.
class TrainingCalendarSection : public HolderWidget {
public:
    TrainingCalendarSection(state::ProviderContainer& container, routing::AppRouter& router,
        bool coach, DateTime now, bool showTitle, QWidget* parent = nullptr);

    PlanCalendar* calendar() const { return m_calendar; }

protected:
    void rebuild() override;

private:
    bool m_coach;
    PlanCalendar* m_calendar = nullptr;
};

} // namespace velmora
