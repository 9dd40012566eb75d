#pragma once

#include "data/providers/auth_provider.h"

#include "core/async/task.h"
#include "domain/analytics/analytics_events.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class HolderWidget;

namespace routing {
class AppRouter;
}

// Signed in, but the encryption keys are locked: sync waits for an unlock.
bool isSyncLocked(const std::optional<AuthState>& auth);

// The sign-in route that comes back to `currentLocation`'s path (its query dropped), with the
// state's e-mail filled in when it knows one.
QString syncSignInLocation(const std::optional<AuthState>& auth, const QString& currentLocation);

// Unlocks the keys with the stored quick-unlock key, or leads to sign-in when there is none, the
// device was revoked or the keys stay locked. With `recordStages` the "sync_unlock" event notes
// the prompt and its outcome (source "banner"). Nothing happens after `view` has gone; without
// a router there is no sign-in to lead to. UI thread.
Task<void> unlockSync(HolderWidget* view, routing::AppRouter* router, bool recordStages);

// How an unlock started elsewhere goes on.
struct SyncUnlockOptions {
    bool recordStages = true;
    analytics::SyncUnlockSource source = analytics::SyncUnlockSource::banner;
    // Where the password path leads; the default is syncSignInLocation.
    std::function<QString(const std::optional<AuthState>&)> signInLocation {};
};
// As unlockSync; true when the keys are unlocked at the end (false also after `view` went).
Task<bool> unlockSyncWith(
    HolderWidget* view, routing::AppRouter* router, SyncUnlockOptions options);

} // namespace velmora
