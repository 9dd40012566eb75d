#pragma once

#include "data/repositories/recovery/crash_recovery_service.h"

#include "core/state/future_provider.h"
#include "core/state/provider.h"

namespace velmora {

// The start-up reconciliation of the crash-backup copies of the current role's library: fails
// with "NOT_INITIALIZED" while that storage is not open. Runs again when the role changes.
// Kept. UI thread.
extern const state::FutureProvider<CrashRecoveryResult> crashRecoveryProvider;

// Whether the library has told the user about recovered plays in this run; false at first.
class RecoveryBannerShown : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void markShown() { setState(true); }
};
// Kept.
extern const state::NotifierProvider<RecoveryBannerShown> recoveryBannerShownProvider;

} // namespace velmora
