#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"
#include "presentation/widgets/auth/auth_fields.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

namespace routing {
class AppRouter;
}

class HandleField;
class LivePasswordEvaluation;
class PasswordStrengthIndicator;

// The sign-up tab: display name, handle, e-mail, password with its strength, confirmation and
// the legal documents' check box. An anonymous user is turned into an e-mail account in place;
// either way the user is sent on to the e-mail verification with the return path. UI thread.
class SignUpForm : public HolderWidget {
public:
    struct Options {
        std::optional<QString> returnPath;
        std::function<void()> onSwitchToSignIn;
    };
    SignUpForm(state::ProviderContainer& container, routing::AppRouter& router, Options options,
        QWidget* parent = nullptr);
    ~SignUpForm() override;

    QLineEdit* displayNameField() const { return m_displayName; }
    HandleField* handleField() const { return m_handle; }
    EmailField* emailField() const { return m_email; }
    PasswordField* passwordField() const { return m_password; }
    PasswordField* confirmField() const { return m_confirm; }
    PasswordStrengthIndicator* strengthIndicator() const { return m_strength; }
    QCheckBox* termsBox() const { return m_terms; }
    AuthErrorBanner* errorBanner() const { return m_banner; }
    QPushButton* createButton() const { return m_create; }
    bool isLoading() const { return m_loading; }

    Task<void> signUp();
    // Shows "terms_of_service" or "privacy_policy" in the current language, titled `title`.
    Task<void> showLegalDocument(QString title, QString name);
    // The asset path of a legal document for a language code ("fr" reads the French one).
    static QString legalDocumentPath(const QString& name, const QString& languageCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setError(AuthError error);
    void setLoading(bool loading);
    void onDisplayNameChanged();
    void onPasswordChanged(const QString& text);
    bool validateAll();

    routing::AppRouter* m_router;
    Options m_options;
    AuthErrorBanner* m_banner;
    QLineEdit* m_displayName;
    HandleField* m_handle = nullptr;
    EmailField* m_email;
    PasswordField* m_password;
    PasswordStrengthIndicator* m_strength;
    PasswordField* m_confirm;
    QCheckBox* m_terms;
    QLabel* m_termsPrefix;
    QPushButton* m_termsLink;
    QPushButton* m_privacyLink;
    QPushButton* m_create;
    QPushButton* m_signIn;
    std::unique_ptr<LivePasswordEvaluation> m_evaluation;
    bool m_loading = false;
    bool m_submitted = false;
    bool m_handleTouched = false;
    // A press into the untouched suggestion: its release selects the whole handle.
    bool m_selectSuggestion = false;
};

} // namespace velmora
