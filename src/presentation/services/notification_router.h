#pragma once

#include "core/platform/notifications.h"
#include "core/state/provider.h"
#include "data/repositories/storage/user_role.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Turns a tap on a notification into a router location. Taps that arrive before the start-up
// screen has decided where the user goes wait as one pending tap (a newer one replaces it); a
// tap whose role is not known yet waits until `retryPending`, `dispatchPending` or
// `attachNavigator`. UI thread.
class NotificationRouter {
public:
    using Navigate = std::function<void(const QString& location)>;
    // The user's role; none while it is not known yet.
    using RoleResolver = std::function<std::optional<UserRole>()>;

    explicit NotificationRouter(RoleResolver resolver = {});

    // The location of a tap for a user of `role`, or none for a type that opens nothing or a
    // plan tap without a plan id. The plan id is percent-encoded, so it stays one path segment.
    static std::optional<QString> locationFor(const NotificationData& data, UserRole role);
    // Whether the type names a plan, whose location depends on the role.
    static bool isPlanType(const QString& type);

    void handleTap(const NotificationData& data);
    // Stores the navigate function; when already ready, retries the pending tap.
    void attachNavigator(Navigate navigate);
    // Sets ready and drops the pending tap (the user was sent to activity or role selection).
    void markReady();
    // Sets ready, then handles the pending tap; true when there was one and it did not become
    // pending again.
    bool dispatchPending();
    // When ready, handles the pending tap again.
    void retryPending();

    bool isReady() const { return m_ready; }
    const std::optional<NotificationData>& pending() const { return m_pending; }

private:
    Navigate m_navigate;
    RoleResolver m_resolver;
    bool m_ready = false;
    std::optional<NotificationData> m_pending;
};

// One router per container; its role is the user's required role (coach while none is known).
extern const state::Provider<std::shared_ptr<NotificationRouter>> notificationRouterProvider;

} // namespace velmora
