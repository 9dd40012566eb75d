#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace velmora {

namespace routing {
class AppRouter;
}

class AuthErrorBanner;
class EmailField;
class PasswordField;
class SignUpForm;

// The sign-in form: e-mail and password, or quick unlock when this device holds a key for the
// account; on the way in it leads to the e-mail verification or, once per account on a capable
// device, to the quick-unlock offer, else calls `onSuccess`. UI thread.
class SignInForm : public HolderWidget {
public:
    struct Options {
        std::optional<QString> returnPath;
        std::function<void()> onSuccess;
        std::optional<QString> initialEmail;
        std::function<void()> onSwitchToSignUp {};
    };
    SignInForm(state::ProviderContainer& container, routing::AppRouter& router, Options options,
        QWidget* parent = nullptr);

    EmailField* emailField() const { return m_email; }
    PasswordField* passwordField() const { return m_password; }
    AuthErrorBanner* errorBanner() const { return m_banner; }
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* quickUnlockButton() const { return m_quickUnlock; }
    bool isLoading() const { return m_loading; }

    Task<void> signIn();
    Task<void> signInWithQuickUnlock();
    void forgotPassword();

protected:
    void rebuild() override;

private:
    void setLoading(bool loading);

    routing::AppRouter* m_router;
    Options m_options;
    EmailField* m_email;
    PasswordField* m_password;
    AuthErrorBanner* m_banner;
    QPushButton* m_forgot;
    QPushButton* m_signIn;
    QWidget* m_quickUnlockRow;
    QPushButton* m_quickUnlock;
    QPushButton* m_toSignUp;
    bool m_loading = false;
};

// The page at "/auth": the title "Account" over the sign-in and sign-up tabs, a back arrow to
// the return path when one is given; success goes to the return path or leaves the screen.
// Only the tab value "sign-up" opens the sign-up tab. UI thread.
class AuthScreen : public HolderWidget {
public:
    AuthScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> returnPath, std::optional<QString> email, QString tab = {},
        QWidget* parent = nullptr);

    SignInForm* signInForm() const { return m_form; }
    // Made when first asked for or shown: most visits only sign in.
    SignUpForm* signUpForm();
    QTabBar* tabBar() const { return m_tabs; }
    int currentTab() const;
    void showTab(int index);

    // Installs this screen and every authentication page on their routes.
    static void registerRoute();

private:
    void handleAuthSuccess();

    routing::AppRouter* m_router;
    std::optional<QString> m_returnPath;
    SignInForm* m_form;
    SignUpForm* m_signUp = nullptr;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
};

} // namespace velmora
