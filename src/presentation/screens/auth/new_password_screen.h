#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class AuthErrorBanner;
class PasswordField;

// How the data key survives a password recovery, best first.
enum class RecoveryMode { trustedDevice, recoveryCode, dataLoss };

// The page at "/auth/new-password" the router holds the user on after a recovery link: it
// works out how the encrypted data can be kept, then sets the new password. A password the
// backend refuses leaves the key row as it found it. UI thread.
class NewPasswordScreen : public HolderWidget {
public:
    NewPasswordScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    bool isDetecting() const { return m_detecting; }
    RecoveryMode mode() const { return m_mode; }
    PasswordField* passwordField() const { return m_password; }
    PasswordField* confirmField() const { return m_confirm; }
    QPlainTextEdit* codeField() const { return m_code; }
    AuthErrorBanner* errorBanner() const { return m_banner; }
    QPushButton* submitButton() const { return m_submit; }

    Task<void> detectRecoveryMode();
    // Ends detection with `mode`.
    void applyMode(RecoveryMode mode);
    Task<void> submit();
    Task<void> cancel();
    // The modal notice of a used code's replacement; completes when it is closed.
    Task<void> showReplacementCodeDialog(QString code);
    static void registerRoute();

private:
    void showMode();
    void setSubmitting(bool submitting);
    bool validateAll();
    Task<std::optional<QString>> recoverViaCode(QByteArray passwordKey, QString saltBase64);

    routing::AppRouter* m_router;
    QStackedWidget* m_views;
    QVBoxLayout* m_cardSlot;
    QWidget* m_card = nullptr;
    AuthErrorBanner* m_banner;
    QWidget* m_codeBox;
    QPlainTextEdit* m_code;
    QLabel* m_codeError;
    PasswordField* m_password;
    PasswordField* m_confirm;
    QPushButton* m_submit;
    QPushButton* m_cancel;
    bool m_detecting = true;
    bool m_submitting = false;
    RecoveryMode m_mode = RecoveryMode::dataLoss;
};

} // namespace velmora
