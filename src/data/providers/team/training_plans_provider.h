#pragma once

#include "data/models/training_plan_models.h"

#include "core/async/task.h"
#include "core/date_time.h"
#include "core/ordered_map.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// The current team's training plans, session time ascending, each opened with the team's key
// of its version; a plan that does not open is left out here and in the cache. Written to the
// local plan cache after each load; without a key, or when the backend cannot be read, the
// cached plans of the team. Never an error; empty without a team. Kept.
extern const state::FutureProvider<std::vector<TrainingPlan>> trainingPlansProvider;

// Writing the current team's plans; each ends by reloading the list. UI thread.
class TrainingPlanActions : public state::Notifier<bool> {
public:
    bool build() override { return false; }

    // TeamSharingException "No active team" (NO_TEAM), TeamReadOnlyException "Team is
    // read-only: its owner left" (TEAM_READ_ONLY), TeamSharingException "GSK not available"
    // (NO_GSK), or the encryption or backend failure; the list is then left as it was.
    // Virtual so that screens can be shown with a save that runs as long as they need.
    virtual Task<void> savePlan(TrainingPlan plan);
    // Neither asks whether the team accepts writes; a backend failure passes unchanged.
    Task<void> deletePlan(QString planId);
    Task<void> archivePlan(QString planId);
};

extern const state::NotifierProvider<TrainingPlanActions> trainingPlanActionsProvider;

// By plan id: each item's team play id to the play's name, none until the play is resolved (it
// is then asked for) or when the play is not shared with the team; empty without the plan or
// the plays. Disposed when unwatched.
extern const state::ProviderFamily<OrderedMap<QString, std::optional<QString>>, QString>
    planItemNamesProvider;

// One pending reminder of a plan.
struct PlanReminder {
    QString id;
    std::optional<int64_t> offsetMinutes; // set when relative to the session
    DateTime remindAt; // local time

    friend bool operator==(const PlanReminder&, const PlanReminder&) = default;
};

// A plan's reminders that neither fired nor were cancelled, soonest first; a failed read is the
// entry's error. Disposed when unwatched.
extern const state::FutureProviderFamily<std::vector<PlanReminder>, QString> planRemindersProvider;

// Adding and cancelling one plan's reminders; each ends by reloading its list. UI thread.
class PlanReminderActions : public state::Notifier<bool> {
public:
    explicit PlanReminderActions(QString planId);
    bool build() override { return false; }

    // With an offset the reminder is that many minutes before `sessionTime` (nothing happens
    // without one); without an offset it is `remindAt`. Nothing happens while signed out.
    // True when a reminder was stored.
    Task<bool> addReminder(std::optional<int64_t> offsetMinutes, std::optional<DateTime> remindAt,
        std::optional<DateTime> sessionTime, QString teamId);
    Task<void> cancelReminder(QString reminderId);

private:
    QString m_planId;
};

extern const state::NotifierProviderFamily<PlanReminderActions, QString>
    planReminderActionsProvider;

} // namespace velmora
