/*
 * Connects push and local notifications to the platform and the backend through replaceable
 * entries. The facility and the messaging source are state that can be set later; the services
 * watch them, so installing a facility rebuilds the local notification service and, through it,
 * the push service. Device token rows go through a backend class that looks up the client service
 * at each call and keeps nothing itself.
 */
#include "data/providers/notification_providers.h"

#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/notifications/fcm_service.h"
#include "data/services/notifications/local_notification_service.h"

namespace velmora {

namespace {

// Stands in while no facility is installed: nothing can be shown.
class NoNotificationFacility final : public NotificationFacility {
public:
    // The error travels in the returned task, so callers meet it where they await and not at the
    // call.
    Task<void> initialize() override
    {
        return Task<void>::failed(StateError(QStringLiteral("No local notifications here")));
    }
    Task<uint32_t> show(QString, QString, QString) override
    {
        return Task<uint32_t>::failed(StateError(QStringLiteral("No local notifications here")));
    }
};

// The token rows through the backend client service.
class SupabasePushTokenBackend final : public PushTokenBackend {
public:
    bool hasSession() const override
    {
        // The order matters: instance() raises before initialisation, and the short circuit keeps
        // it from being reached.
        return SupabaseClientService::isInitialized()
            && SupabaseClientService::instance().auth().currentSession().has_value();
    }
    std::optional<QString> userId() const override
    {
        // Also covers the dereference below, which needs a session to be there.
        if (!hasSession())
            return std::nullopt;
        const QString id = SupabaseClientService::instance().auth().currentSession()->userId();
        // An empty id counts as no user, so callers need to test only for none.
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    Task<void> registerDeviceToken(Json params) override
    {
        Task<Json> call = SupabaseClientService::instance().client().rpc(
            QStringLiteral("register_device_token"), std::move(params));
        co_await call;
    }
    Task<void> removeDeviceToken(QString userId, QString deviceId) override
    {
        RestQuery query
            = SupabaseClientService::instance().client().from(QStringLiteral("device_tokens"));
        // Both filters are needed: with user_id alone the removal would take in the user's other
        // devices too. The chain changes query itself, which is why its result is unused and query
        // is executed next.
        query.remove()
            .eq(QStringLiteral("user_id"), userId.toStdString())
            .eq(QStringLiteral("device_id"), deviceId.toStdString());
        Task<RestResult> call = query.execute();
        co_await call;
    }
};

} // namespace

const state::StateProvider<std::shared_ptr<NotificationFacility>> notificationFacilityProvider {
    state::Lifetime::kept, std::shared_ptr<NotificationFacility>()
};

// Starts with an object, unlike the facility entry, which starts null and has its substitute
// chosen by the service entry below.
const state::StateProvider<std::shared_ptr<PushMessaging>> pushMessagingProvider {
    state::Lifetime::kept, std::shared_ptr<PushMessaging>(std::make_shared<NoPushMessaging>())
};

const state::Provider<std::shared_ptr<LocalNotificationService>> localNotificationServiceProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) {
        std::shared_ptr<NotificationFacility> facility = ref.watch(notificationFacilityProvider);
        // Applies again if the entry is later set back to null, so the service is given an object
        // in either case.
        if (!facility)
            facility = std::make_shared<NoNotificationFacility>();
        return std::make_shared<LocalNotificationService>(std::move(facility));
    }
};

const state::Provider<std::shared_ptr<PushTokenBackend>> pushTokenBackendProvider {
    state::Lifetime::kept,
    [](state::Ref&) {
        return std::shared_ptr<PushTokenBackend>(std::make_shared<SupabasePushTokenBackend>());
    }
};

const state::Provider<std::shared_ptr<FcmService>> fcmServiceProvider { state::Lifetime::kept,
    [](state::Ref& ref) {
        return std::make_shared<FcmService>(ref.watch(pushTokenBackendProvider),
            ref.watch(deviceIdServiceProvider), ref.watch(requestExecutorProvider),
            ref.watch(pushMessagingProvider), ref.watch(localNotificationServiceProvider));
    } };

} // namespace velmora
