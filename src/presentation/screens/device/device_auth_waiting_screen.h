#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/date_time.h"
#include "core/subscription.h"
#include "data/models/device_models.h"
#include "presentation/widgets/holder_widget.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class DeviceAuthService;
class DeviceIdService;
class DeviceKeyHandover;
class IconLabel;
class ProgressMark;

// The new device's page at "/devices/waiting/:requestId": submits this device for the request
// whose trusted device's temporary key and expiry came as navigation extra, waits with a
// countdown for approval, rejection or expiry, and on approval installs the received keys,
// registers this device and goes to "/coach". Once left, a flow still running changes nothing
// on the screen. UI thread.
class DeviceAuthWaitingScreen : public HolderWidget {
public:
    enum class View { waiting, submitting, completing, error };
    static constexpr int64_t kDefaultSeconds = 300;

    // `extra` is the map form of the request's QR payload ("tempPublicKey", "expiresAt").
    DeviceAuthWaitingScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString requestId, QVariantMap extra, QWidget* parent = nullptr);
    ~DeviceAuthWaitingScreen() override;

    View view() const { return m_view; }
    AuthRequestStatus status() const { return m_status; }
    // "05:00", or "Expired" once no time is left.
    QString timeText() const;
    const std::optional<QString>& errorText() const { return m_error; }

    Task<void> submitForApproval();
    Task<void> completeAuthorization();

    static void registerRoute();

private:
    void start();
    void showView();
    void subscribeToStatus();
    void startCountdown();
    void tick();
    void onStatus(AuthRequestStatus status);
    void handleRejection();
    void handleExpiration();
    void leave();
    bool isOpen();
    void updateRemaining();
    Task<void> registerAndFinish();

    routing::AppRouter* m_router;
    QString m_requestId;
    QVariantMap m_extra;
    std::shared_ptr<DeviceAuthService> m_service;
    std::shared_ptr<DeviceKeyHandover> m_handover;
    std::shared_ptr<DeviceIdService> m_deviceIds;

    AuthRequestStatus m_status = AuthRequestStatus::pending;
    int64_t m_remainingMicroseconds = kDefaultSeconds * 1'000'000;
    bool m_submitting = false;
    bool m_completing = false;
    // The received keys are in place; only the registration is left to retry.
    bool m_keysInstalled = false;
    std::optional<QString> m_error;
    std::optional<QString> m_tempPublicKey;
    std::optional<DateTime> m_expiresAt;
    Subscription m_statusSubscription;
    TimerHandle m_countdown;
    bool m_left = false;
    View m_view = View::waiting;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_waitingPage = nullptr;
    IconLabel* m_statusIcon = nullptr;
    QWidget* m_statusCircle = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_timeBox = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_timeValue = nullptr;
    QLabel* m_stepNumbers[3] = { nullptr, nullptr, nullptr };
    QLabel* m_stepTexts[3] = { nullptr, nullptr, nullptr };
    ProgressMark* m_stepMark = nullptr;
    ProgressMark* m_submittingMark = nullptr;
    ProgressMark* m_completingMark = nullptr;
    QWidget* m_submittingPage = nullptr;
    QWidget* m_completingPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QLabel* m_errorLabel = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
