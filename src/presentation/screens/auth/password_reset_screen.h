#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

class AuthErrorBanner;
class EmailField;

// The page at "/auth/reset-password": asks the backend to mail a recovery link for the address
// and then says where it went; the new password is set after the link comes back. UI thread.
class PasswordResetScreen : public HolderWidget {
public:
    PasswordResetScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> email, QWidget* parent = nullptr);

    EmailField* emailField() const { return m_email; }
    AuthErrorBanner* errorBanner() const { return m_banner; }
    QPushButton* sendButton() const { return m_send; }
    bool isSent() const { return m_sent; }
    QString sentToText() const;

    Task<void> sendResetEmail();
    // The confirmation view (true) or the form again with the address kept.
    void showSent(bool sent);
    static void registerRoute();

private:
    void setSending(bool sending);

    routing::AppRouter* m_router;
    QStackedWidget* m_views;
    EmailField* m_email;
    AuthErrorBanner* m_banner;
    QPushButton* m_send;
    QLabel* m_sentTo;
    bool m_sending = false;
    bool m_sent = false;
};

} // namespace velmora
