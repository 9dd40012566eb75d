#pragma once

#include "data/models/strategy.h"
#include "data/models/team/team_strategy_models.h"

#include "core/async/task.h"
#include "core/state/provider.h"
#include "core/state/ref.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// The decrypted local copy of a team play in the user's own library ("teamcopy_<play id>"),
// reused while the shared row's content checksum is unchanged. Bound to its container; UI
// thread.
class TeamStrategyAccess {
public:
    explicit TeamStrategyAccess(state::Ref ref);

    // "teamcopy_" followed by `playId` without a leading "strategy_".
    static QString localCopyIdFor(const QString& playId);
    static QString localCopyId(const TeamStrategy& record);
    // Whether `copy` is the copy of `record`'s current content.
    static bool isFresh(const Strategy& copy, const TeamStrategy& record);

    // The fresh copy, or one decrypted and stored now (replacing a stale one). StorageException
    // "Storage repository not initialized. Call initialize() first." (NOT_INITIALIZED);
    // TeamAccessDeniedException "Encryption keys not available. Please unlock your account
    // first." (reason "dek_unavailable") when a copy must be made while the account's keys are
    // locked; the team's decryption refusals pass unchanged.
    Task<Strategy> obtainLocalCopy(TeamStrategy record);
    // The fresh copy or none; never decrypts, raises only storage failures.
    Task<std::optional<Strategy>> cachedCopy(TeamStrategy record);
    // The name the shared play has by the team's key, else that of its local copy of any age;
    // none when neither gives a name. Never fails.
    Task<std::optional<QString>> displayName(TeamStrategy record);

private:
    state::Ref m_ref;
};

// Kept.
extern const state::Provider<std::shared_ptr<TeamStrategyAccess>> teamStrategyAccessProvider;

} // namespace velmora
