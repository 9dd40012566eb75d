/*
 * Derives the signed-in user's id from the auth state and, for each user that id names, points
 * push taps at the notification router and queues the start of the push service. The second
 * provider watches the first, not the auth state itself, so other changes to that state do not
 * start push again.
 */
#include "presentation/services/push_registration.h"

#include "core/async/microtask_queue.h"
#include "data/providers/auth_provider.h"
#include "data/providers/notification_providers.h"
#include "data/services/notifications/fcm_service.h"
#include "presentation/services/notification_router.h"

namespace velmora {

const state::Provider<std::optional<QString>> signedInUserIdProvider { state::Lifetime::kept,
    [](state::Ref& ref) -> std::optional<QString> {
        const state::AsyncValue<AuthState> auth = ref.watch(authProvider);
        // As long as the auth state has no value, the user counts as signed out.
        if (!auth.hasValue() || !auth.value()->user)
            return std::nullopt;
        return auth.value()->user->id;
    } };

const state::Provider<std::optional<QString>> pushRegistrationProvider { state::Lifetime::kept,
    [](state::Ref& ref) -> std::optional<QString> {
        const std::optional<QString> user = ref.watch(signedInUserIdProvider);
        if (!user)
            return std::nullopt;
        const std::shared_ptr<FcmService> push = ref.read(fcmServiceProvider);
        const std::shared_ptr<NotificationRouter> router = ref.read(notificationRouterProvider);
        push->setTapHandler([router](const NotificationData& data) { router->handleTap(data); });
        // Queued after the tap handler is set, so the handler is in place before initialize()
        // runs.
        scheduleMicrotask([push] { push->initialize(); });
        return user;
    } };

} // namespace velmora
