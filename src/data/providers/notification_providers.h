#pragma once

#include "core/platform/notifications.h"
#include "core/state/provider.h"

#include <memory>

namespace velmora {

class FcmService;
class LocalNotificationService;
class PushTokenBackend;

// The platform's local notifications; none until start-up installs them (showing then fails
// quietly). Kept.
extern const state::StateProvider<std::shared_ptr<NotificationFacility>>
    notificationFacilityProvider;
// The platform's push messaging; here the one that denies permission. Kept.
extern const state::StateProvider<std::shared_ptr<PushMessaging>> pushMessagingProvider;
// One per container, over the installed facility.
extern const state::Provider<std::shared_ptr<LocalNotificationService>>
    localNotificationServiceProvider;
// The backend client service's session and token rows; signed out while it is not initialised.
extern const state::Provider<std::shared_ptr<PushTokenBackend>> pushTokenBackendProvider;
// One per container, rebuilt when the backend, the device ids, the local notifications, the
// push messaging or the request executor change.
extern const state::Provider<std::shared_ptr<FcmService>> fcmServiceProvider;

} // namespace velmora
