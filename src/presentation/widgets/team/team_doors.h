#pragma once

#include "core/async/task.h"
#include "core/date_time.h"

#include <QString>

#include <optional>

class QWidget;

namespace velmora {

namespace state {
class ProviderContainer;
}
namespace routing {
class AppRouter;
}

// The checks every way into creating or joining a team and into editing a team plan passes
// first. A door that refuses shows its prompt and leaves the current route as it is; the action
// is not resumed afterwards, the user starts it again. UI thread.

// A signed-in account, confirmed or not; a guest and a signed-out user have none.
bool hasTeamAccount(state::ProviderContainer& container);

// True when the account's data key is unlocked. Otherwise shows the unlock dialog for the
// signed-in address (not awaited) and answers false.
bool vaultOpen(routing::AppRouter& router);
// The unlock dialog for the signed-in address, over the router's window; not awaited.
void showUnlockDialog(routing::AppRouter& router);

// "/team/create" for an account whose keys are open; a guest is asked to create an account
// first (the sign-up form, back where they were afterwards).
Task<void> openTeamCreate(routing::AppRouter& router, QWidget* context);
// The join dialog under the same checks; the pasted token waits in the link vault.
Task<void> openTeamJoin(routing::AppRouter& router, QWidget* context);

// The team plan editor on the plan `planId`, when the keys are open.
void editTeamPlan(routing::AppRouter& router, const QString& planId);
// The team plan editor on a new plan, a copy of `copyOf` or on the day `day` when given. A team
// that no longer accepts writes gets a short notice instead.
void openNewTeamPlan(routing::AppRouter& router, QWidget* context,
    const std::optional<QString>& copyOf = std::nullopt,
    const std::optional<DateTime>& day = std::nullopt);
// The same door onto a new plan's editor `location` built by the caller (the coach home's day at
// 18:00): the notice for a team that no longer accepts writes, then the key check.
void openNewTeamPlanAt(routing::AppRouter& router, QWidget* context, const QString& location);

// The editor locations the plan doors open, each value encoded as one URI component.
QString teamPlanEditLocation(const QString& planId);
QString newTeamPlanLocation(
    const std::optional<QString>& copyOf, const std::optional<DateTime>& day);

} // namespace velmora
