/*
 * Binds the generic outline code to the two plan kinds, so that a plan can be opened as ordered
 * blocks and written back from them. Two shared templates do the work, and the public methods
 * differ in the item functions they pass.
 */
#include "domain/planning/plan_outlines.h"

#include <type_traits>

namespace velmora {

namespace {

// The unnamed argument matters only for its type, whose static functions are passed on as
// pointers.
template<typename Plan, typename Fn> auto outlineOfPlan(const Plan& plan, Fn)
{
    return PlanOutline<typename std::decay_t<decltype(plan.items())>::value_type>::resolve(
        plan.items(), plan.layout(), &Fn::key, &Fn::order);
}

template<typename Plan, typename Outline, typename Fn>
Plan planWithOutline(const Plan& plan, const Outline& outline, Fn)
{
    auto written = outline.write(&Fn::key, &Fn::renumber);
    // A flat outline passes an explicit nullopt, which is what removes a layout the plan had
    // before.
    CopyArg<PlanLayout> layout = written.layout ? CopyArg<PlanLayout>(std::move(*written.layout))
                                                : CopyArg<PlanLayout>(std::nullopt);
    return plan.copyWith({ .items = std::move(written.items), .layout = std::move(layout) });
}

} // namespace

TrainingOutline TrainingPlanOutline::outline(const TrainingPlan& plan)
{
    return outlineOfPlan(plan, TrainingItemFunctions {});
}

TrainingPlan TrainingPlanOutline::withOutline(
    const TrainingPlan& plan, const TrainingOutline& outline)
{
    return planWithOutline(plan, outline, TrainingItemFunctions {});
}

int64_t TrainingPlanOutline::totalMinutes(const TrainingPlan& plan)
{
    // Resolved first because a simultaneous block counts only its longest step: 10 and 15 minutes
    // add 15, not 25.
    return outline(plan).totalMinutes(&TrainingItemFunctions::minutes);
}

PersonalOutline PersonalPlanOutline::outline(const PersonalPlan& plan)
{
    return outlineOfPlan(plan, PersonalItemFunctions {});
}

PersonalPlan PersonalPlanOutline::withOutline(
    const PersonalPlan& plan, const PersonalOutline& outline)
{
    return planWithOutline(plan, outline, PersonalItemFunctions {});
}

int64_t PersonalPlanOutline::totalMinutes(const PersonalPlan& plan)
{
    return outline(plan).totalMinutes(&PersonalItemFunctions::minutes);
}

} // namespace velmora
