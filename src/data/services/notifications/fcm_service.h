#pragma once

#include "core/async/task.h"
#include "core/json.h"
#include "core/platform/notifications.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class DeviceIdService;
class LocalNotificationService;
class RequestExecutor;

// The backend's side of push tokens: the session, the signed-in user and the token rows.
class PushTokenBackend {
public:
    virtual ~PushTokenBackend() = default;
    virtual bool hasSession() const = 0;
    // The signed-in user's id, none while signed out.
    virtual std::optional<QString> userId() const = 0;
    // The function "register_device_token" with `params`.
    virtual Task<void> registerDeviceToken(Json params) = 0;
    // Removes the rows of "device_tokens" of that user and device.
    virtual Task<void> removeDeviceToken(QString userId, QString deviceId) = 0;
};

// Push messages for the signed-in user: installs the listeners of the platform's push service
// once (after the user allows notifications), shows a local notification for each foreground
// message that has a notification part, hands opened messages to the tap handler, and keeps this
// device's token registered with the backend. Every failure is swallowed: the application works
// without push. UI thread.
class FcmService {
public:
    using TapHandler = std::function<void(const NotificationData&)>;

    FcmService(std::shared_ptr<PushTokenBackend> backend,
        std::shared_ptr<DeviceIdService> deviceIds, std::shared_ptr<RequestExecutor> executor,
        std::shared_ptr<PushMessaging> push, std::shared_ptr<LocalNotificationService> local);
    ~FcmService();

    // Never fails.
    Task<void> initialize();
    Task<void> registerToken(QString token);
    // Sign-out calls it first, before any key is cleared.
    Task<void> removeToken();
    void setTapHandler(TapHandler handler) { m_onTap = std::move(handler); }

    bool isInitialized() const { return m_initialized; }

private:
    Task<void> install();
    void tap(const NotificationData& data) const;

    std::shared_ptr<PushTokenBackend> m_backend;
    std::shared_ptr<DeviceIdService> m_deviceIds;
    std::shared_ptr<RequestExecutor> m_executor;
    std::shared_ptr<PushMessaging> m_push;
    std::shared_ptr<LocalNotificationService> m_local;
    TapHandler m_onTap;
    bool m_initialized = false;
    // A second run that starts while the first installs waits for it instead of installing again.
    std::optional<Task<void>> m_installing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
