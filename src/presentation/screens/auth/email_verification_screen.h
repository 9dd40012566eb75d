#pragma once

#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

namespace routing {
class AppRouter;
}

// The page at "/auth/verify-email": where the link went, a check every 5 s whether the
// address is confirmed, a resend at most once a minute (or after the backend's own wait), and
// on confirmation the sign-in tab with the return path. UI thread; its timers stop with it.
class EmailVerificationScreen : public HolderWidget {
public:
    EmailVerificationScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> email, std::optional<QString> returnPath, QWidget* parent = nullptr);
    ~EmailVerificationScreen() override;

    int cooldown() const { return m_cooldown; }
    QPushButton* resendButton() const { return m_resend; }
    QString shownAddress() const;
    Task<void> resendEmail();
    void useDifferentEmail();

    // The wait of a text such as "... after 37 seconds", or none.
    static std::optional<int> parseRateLimitSeconds(const QString& text);
    // What a resend refused with the failure text `failure` shows: the bar's kind and text, how
    // long it stays (none: its kind's usual time) and the backend's wait, if it asked for one.
    struct ResendRefusal {
        AppSnackKind kind;
        QString text;
        std::optional<Scheduler::Milliseconds> duration;
        std::optional<int> wait;
    };
    // `failure` is the failure's text form, which the backend's wait and refusal are read
    // from; `shown` is what the red bar tells (the failure's text for people), `failure` when
    // not given.
    static ResendRefusal resendRefusal(
        const QString& failure, const std::optional<QString>& shown = std::nullopt);
    static void registerRoute();

protected:
    void rebuild() override;

private:
    void startPolling();
    Task<void> checkVerification();
    void onVerificationComplete();
    void startCooldown(int seconds);
    void showResendState();

    routing::AppRouter* m_router;
    std::optional<QString> m_email;
    QString m_returnPath;
    QLabel* m_address;
    QPushButton* m_resend;
    TimerHandle m_poll;
    TimerHandle m_countdown;
    int m_cooldown = 0;
    bool m_sending = false;
    bool m_done = false;
};

} // namespace velmora
