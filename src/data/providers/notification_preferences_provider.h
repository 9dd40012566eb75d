#pragma once

#include "data/models/notification_preferences.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <cstdint>

namespace velmora {

// The notification preferences of the signed-in user in the current team: the defaults
// without a team or a user, and whenever the row cannot be read. Loaded again when the team or
// the user changes. UI thread.
class NotificationPreferencesController : public state::AsyncNotifier<NotificationPreferences> {
public:
    Task<NotificationPreferences> build() override;
    // Shows `preferences` at once and upserts them; nothing without a team or a user. After a
    // read that failed only the flags changed from what is shown are written, so the stored
    // ones stay. A failure puts back the value from before this save unless a later save has
    // started since, then raises.
    Task<void> save(NotificationPreferences preferences);

private:
    bool m_readFailed = false;
    uint64_t m_saves = 0;
};

// Kept.
extern const state::AsyncNotifierProvider<NotificationPreferencesController>
    notificationPreferencesControllerProvider;

} // namespace velmora
