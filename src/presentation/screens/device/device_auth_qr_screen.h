#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/subscription.h"
#include "data/models/device_models.h"
#include "presentation/widgets/holder_widget.h"

#include <QString>

#include <any>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class DeviceAuthService;
class DeviceKeyHandover;
class IconLabel;
class ProgressMark;
class QrCodeView;

// The password confirmation of an approval: the entered password is checked by `verify`;
// a failure shows "Incorrect password" and keeps the dialog. Closes with true when confirmed,
// false on Cancel; a tap outside does not close it. The text is cleared when it closes.
class DevicePasswordConfirm : public QWidget {
public:
    DevicePasswordConfirm(std::function<Task<void>(QString)> verify, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QString errorText() const;
    Task<void> submit();

private:
    std::function<Task<void>(QString)> m_verify;
    QLineEdit* m_field;
    QLabel* m_error;
    QPushButton* m_approve;
    bool m_checking = false;
};

// The trusted device's page at "/devices/authorize": creates an authorisation request, shows
// it as a QR code with a countdown, shows the new device once it has submitted itself and lets
// the user approve (after confirming with fprintd or the password) or reject. It closes with
// true after approval, false after rejection, close or cancel, and nothing at expiry. Leaving
// forgets the temporary key pair. UI thread.
class DeviceAuthQrScreen : public HolderWidget {
public:
    enum class View { creating, error, qr, approval };

    DeviceAuthQrScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~DeviceAuthQrScreen() override;

    View view() const { return m_view; }
    const std::optional<QrAuthPayload>& payload() const { return m_payload; }
    // The countdown as shown ("04:59"; "Expired" at zero).
    QString countdownText() const;
    bool isApproving() const { return m_approving; }

    // Opening, and "Try Again": a new key pair and a new row.
    Task<void> createAuthRequest();
    Task<void> approveRequest();
    void rejectRequest();

    // The id as the approval view shows it: the first 16 characters and "..." when longer.
    static QString shortDeviceId(const QString& id);

    static void registerRoute();

private:
    void showView();
    void startCountdown();
    void tick();
    void handleExpiration();
    void subscribeToUpdates();
    void onRequest(const std::optional<DeviceAuthRequest>& request);
    void handleCompletion(AuthRequestStatus status);
    Task<bool> confirmWithPassword();
    void close(std::any result);
    bool isOpen();

    routing::AppRouter* m_router;
    std::shared_ptr<DeviceAuthService> m_service;
    std::shared_ptr<DeviceKeyHandover> m_handover;
    std::optional<QrAuthPayload> m_payload;
    Subscription m_watch;
    std::optional<DeviceAuthRequest> m_latest;
    TimerHandle m_countdown;
    int64_t m_remainingSeconds = 0;
    bool m_creating = true;
    std::optional<QString> m_error;
    bool m_approving = false;
    bool m_closed = false;
    View m_view = View::creating;

    QStackedLayout* m_stack = nullptr;
    ProgressMark* m_creatingMark = nullptr;
    QWidget* m_errorPage = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_qrPage = nullptr;
    QrCodeView* m_qr = nullptr;
    IconLabel* m_timerIcon = nullptr;
    QLabel* m_timerText = nullptr;
    ProgressMark* m_waitingMark = nullptr;
    QWidget* m_approvalPage = nullptr;
    QLabel* m_deviceName = nullptr;
    QLabel* m_deviceId = nullptr;
    QPushButton* m_reject = nullptr;
    QPushButton* m_approve = nullptr;
    ProgressMark* m_approveMark = nullptr;
    QLabel* m_timeRemaining = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
