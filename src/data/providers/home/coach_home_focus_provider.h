#pragma once

#include "domain/home/coach_home_focus.h"

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <vector>

namespace velmora {

// The week the coach home shows; starts at the week of now. UI thread.
class FocusedWeek : public state::Notifier<PlannerWeek> {
public:
    PlannerWeek build() override;
    // Back to the week that holds now.
    void reset();
    void set(PlannerWeek week) { setState(week); }
};

// Disposed when unwatched, so each visit of the home starts at the current week.
extern const state::NotifierProvider<FocusedWeek> focusedWeekProvider;

// The coach's focus from the merged calendar, the library and the current team: FocusLoading
// until the three have a value (a value is kept through refreshes and later errors). Disposed
// when unwatched.
extern const state::Provider<CoachHomeFocus> coachHomeFocusProvider;

// The merged sessions of the focused week, by start; empty until the calendar has a value.
// Disposed when unwatched.
extern const state::Provider<std::vector<ScheduledSession>> focusedWeekSessionsProvider;

} // namespace velmora
