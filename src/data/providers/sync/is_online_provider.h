#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/subscription.h"

namespace velmora {

// Whether the backend is reachable: the backend client's online flag and each change of it;
// false before the client exists. Disposed when unwatched. UI thread.
class IsOnlineNotifier : public state::Notifier<bool> {
public:
    bool build() override;

private:
    Subscription m_subscription;
};

extern const state::NotifierProvider<IsOnlineNotifier> isOnlineProvider;

} // namespace velmora
