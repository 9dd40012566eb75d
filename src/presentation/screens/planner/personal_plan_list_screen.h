#pragma once

#include "data/models/personal_plan_models.h"
#include "presentation/widgets/planner/planner_parts.h"

#include <vector>

namespace velmora {

// The planner's three shelves at one moment: undated plans by last touch (newest first),
// upcoming ones soonest first, and past ones (at `now` or before) most recent first.
struct PlannerShelves {
    std::vector<PersonalPlan> undated;
    std::vector<PersonalPlan> upcoming;
    std::vector<PersonalPlan> past;

    static PlannerShelves of(const std::vector<PersonalPlan>& plans, const DateTime& now);
};

// "/planner": the user's personal sessions on their shelves; a card opens its detail, "New
// Session" the editor. Follows the personal plans holder. UI thread.
class PersonalPlanListScreen : public PlannerPage {
public:
    PersonalPlanListScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    // The card's second line: the day and the number of plays, each when there is one.
    static QString cardSubtitle(const PersonalPlan& plan);
    // Registers the three planner routes' screens and the team's plan list.
    static void registerRoutes();

protected:
    void rebuild() override;
};

} // namespace velmora
