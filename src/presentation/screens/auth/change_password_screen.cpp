/*
 * Shows a password change form, a waiting view and a success view in one stack, indexed by the
 * State value. submit() validates the three fields, consults the live evaluation for a breach, and
 * then hands the change to the account notifier. Errors found outside the fields are stored in
 * m_currentError or m_newError, and validating again makes the field's own validator show them.
 * Editing a field drops its stored error. Failures that belong to no field go to a snack bar.
 */
#include "presentation/screens/auth/change_password_screen.h"

#include "core/errors/auth_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/text.h"
#include "data/providers/auth_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/auth/password_strength_indicator.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic
// plane, such as most emoji, counts as two.
constexpr int minimumPasswordLength = 14;

} // namespace

ChangePasswordScreen::ChangePasswordScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("ChangePasswordScreen"));
    const AppTheme& theme = currentTheme();
    // pop() reports whether there was a page to return to; if not, the settings page is opened
    // instead.
    AuthPage page = buildAuthPage(this, browserText("auth.changePassword"), [this] {
        if (!m_router->pop())
            m_router->go(QStringLiteral("/settings"));
    });
    m_back = page.back;
    m_views = new QStackedWidget(page.body);
    page.column->addWidget(m_views);

    auto* form = new QWidget(m_views);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(authText(browserText("auth.changePasswordDescription"),
        theme.texts.bodyMedium, form, false, theme.scheme.onSurfaceVariant, false));
    // The validator ends by returning m_currentError, which is how a rejection by the account
    // layer appears under this field. Typing resets it, since it concerned the earlier text.
    m_current = new PasswordField(
        { .label = browserText("auth.currentPassword"),
            .validator = [this](const QString& value) -> std::optional<QString> {
                if (value.isEmpty())
                    return browserText("auth.currentPasswordRequired");
                return m_currentError;
            },
            .onChanged = [this](const QString&) { m_currentError.reset(); },
            .onSubmitted = [this](const QString&) { m_new->lineEdit()->setFocus(); } },
        form);
    column->addWidget(m_current);
    // The callbacks read the members when they are called, not here. m_strength is created further
    // down, so no result may be delivered before the constructor has got that far.
    m_evaluation = std::make_unique<LivePasswordEvaluation>(LivePasswordEvaluation::through([this] {
        // `this->` is needed because the constructor's parameter `container` hides the method of
        // the same name.
        return this->container().read(passwordValidationProvider);
    }),
        [this] { m_strength->setInputs(m_evaluation->inputs()); });
    m_new = new PasswordField(
        { .label = browserText("auth.newPassword"),
            .validator = [this](const QString& value) -> std::optional<QString> {
                // The order of the checks decides which message wins. With "abc" in both the
                // current and the new field, the user is told that the passwords must differ, not
                // that three characters are too few. The stored error comes last, so it shows only
                // once the local rules are met.
                const QString trimmed = trimText(value);
                if (trimmed.isEmpty())
                    return browserText("auth.newPasswordRequired");
                if (trimmed == trimText(m_current->text()))
                    return browserText("auth.newPasswordDifferent");
                if (trimmed.size() < minimumPasswordLength)
                    return browserText("auth.passwordMinLength");
                return m_newError;
            },
            .onChanged =
                [this](const QString& text) {
                    // The stored error belonged to the previous text. The strength display is
                    // shown only while there is text to rate.
                    m_newError.reset();
                    m_strength->setVisible(!text.isEmpty());
                    m_evaluation->textChanged(text);
                },
            .onSubmitted = [this](const QString&) { m_confirm->lineEdit()->setFocus(); } },
        form);
    column->addWidget(m_new);
    m_strength = new PasswordStrengthIndicator(form);
    m_strength->hide();
    column->addWidget(m_strength);
    m_confirm = new PasswordField(
        { .label = browserText("auth.confirmNewPassword"),
            .validator = [this](const QString& value) -> std::optional<QString> {
                if (value.isEmpty())
                    return browserText("auth.confirmNewPasswordRequired");
                // Both sides are trimmed, as in the check of the new password, so the two fields
                // are compared by the same rule.
                if (trimText(value) != trimText(m_new->text()))
                    return browserText("auth.passwordsMismatch");
                return std::nullopt;
            },
            .onChanged = {},
            .onSubmitted = [this](const QString&) { runDetached(submit()); } },
        form);
    column->addWidget(m_confirm);
    m_submit = authButton(browserText("auth.changePassword"), AuthButtonKind::filled, form);
    m_submit->setObjectName(QStringLiteral("changePasswordButton"));
    QObject::connect(m_submit, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    column->addWidget(m_submit);
    column->addStretch(1);
    m_views->addWidget(form);

    // Index 1, State::loading; the form before it is 0 and the success view after it is 2.
    m_views->addWidget(authWaitingView(m_views));

    auto* done = new QWidget(m_views);
    auto* success = new QVBoxLayout(done);
    success->setSpacing(14);
    success->addStretch(1);
    success->addWidget(authIcon(AuthIcons::checkCircleOutline, 80, QColor(0x4C, 0xAF, 0x50), done),
        0, Qt::AlignHCenter);
    success->addWidget(
        authText(browserText("auth.passwordChanged"), theme.texts.headlineSmall, done, true));
    success->addWidget(authText(browserText("auth.passwordChangedMessage"), theme.texts.bodyMedium,
        done, false, theme.scheme.onSurfaceVariant));
    auto* finish = authButton(browserText("general.done"), AuthButtonKind::filled, done);
    QObject::connect(finish, &QPushButton::clicked, this, [this] {
        if (!m_router->pop())
            m_router->go(QStringLiteral("/settings"));
    });
    success->addWidget(finish);
    success->addStretch(1);
    m_views->addWidget(done);
    showState(State::idle);
}

// Defined here because the header only forward-declares LivePasswordEvaluation, and destroying the
// unique_ptr needs the complete type.
ChangePasswordScreen::~ChangePasswordScreen() = default;

void ChangePasswordScreen::showState(State state)
{
    m_state = state;
    m_views->setCurrentIndex(static_cast<int>(state));
    // The back arrow is taken away while a request is running, so the page cannot be left through
    // it halfway.
    if (m_back)
        m_back->setVisible(state != State::loading);
}

bool ChangePasswordScreen::validateAll()
{
    bool valid = true;
    // `&=` does not short-circuit, so each field validates and shows its own error. With `&&`, an
    // error in the first field would keep the others from being checked.
    valid &= !m_current->validate().has_value();
    valid &= !m_new->validate().has_value();
    valid &= !m_confirm->validate().has_value();
    return valid;
}

Task<void> ChangePasswordScreen::submit()
{
    // A second Enter or click during the request, or after success, ends here.
    if (m_state != State::idle)
        co_return;
    // Errors of the last attempt are dropped first. Otherwise the validators would return them
    // again and block a retry with unchanged text.
    m_currentError.reset();
    m_newError.reset();
    if (!validateAll())
        co_return;
    // Uses the latest result of the live evaluation. The second validateAll() is what displays the
    // message: the new password has just passed the local rules, so its validator reaches
    // m_newError.
    if (m_evaluation->inputs().isBreached) {
        m_newError = browserText("auth.passwordBreachedShort");
        validateAll();
        co_return;
    }
    showState(State::loading);
    const auto shown = stillShown();
    // Obtained before the co_await, while the screen is known to exist.
    AppSnack snack = AppSnack::of(this);
    try {
        co_await container()
            .notifier(authProvider)
            ->changePassword(m_current->text(), m_new->text());
        if (shown)
            showState(State::success);
    } catch (const AuthenticationException&) {
        if (!shown)
            co_return;
        // The form is brought back first, then the stored error is set, and validating again puts
        // it under the current password.
        showState(State::idle);
        m_currentError = browserText("auth.incorrectPassword");
        validateAll();
    } catch (const ValidationException& e) {
        if (!shown)
            co_return;
        showState(State::idle);
        // The exception's own message is shown under the new password.
        m_newError = e.message();
        validateAll();
    } catch (...) {
        if (!shown)
            co_return;
        showState(State::idle);
        // Nothing ties this failure to a field, so it is told in the snack bar and the form stays
        // ready for another try.
        snack.show(AppSnackKind::error, browserText("auth.passwordChangeFailed"));
    }
}

void ChangePasswordScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("change-password"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new ChangePasswordScreen(router.container(), router, parent);
        });
}

} // namespace velmora
