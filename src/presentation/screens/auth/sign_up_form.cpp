/*
 * Collects the sign-up fields, checks them and creates the account. Edits flow through signals:
 * the display name proposes a handle until the user takes that field over, and the password feeds
 * a live evaluation that updates the strength indicator. Field errors wait for the first submit,
 * after which m_submitted makes edits validate again. signUp() passes its checks in order, locks
 * the form through setLoading(), awaits the auth notifier and then either routes to the e-mail
 * verification or puts the exception into the banner.
 */
#include "presentation/screens/auth/sign_up_form.h"
#include "presentation/theme/rounded_clip.h"

#include "core/analytics/analytics_service.h"
#include "core/assets/asset_bundle.h"
#include "core/text.h"
#include "core/utils/handle_utils.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/services/auth/auth_service.h"
#include "domain/analytics/analytics_events.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/handle_field.h"
#include "presentation/widgets/auth/password_strength_indicator.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/busy_ring.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Compared with the trimmed password, so spaces at the ends do not count: 13 characters and a
// trailing space are still too short.
constexpr int signUpMinimumLength = 14;

// A button that looks like a link within a sentence: padding and minimum size are set to zero so
// that it lines up with the labels beside it. The colour is read from the theme once, when the
// button is made.
QPushButton* linkButton(const QString& text, QWidget* parent)
{
    auto* link = new QPushButton(text, parent);
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    link->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                       "padding: 0; min-width: 0; min-height: 0; color: %1; "
                                       "text-decoration: underline; font-weight: 400; }")
                            .arg(currentTheme().accentText().name()));
    return link;
}

QLabel* bodyLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(currentTheme().texts.bodyMedium.font());
    return label;
}

} // namespace

SignUpForm::SignUpForm(state::ProviderContainer& container, routing::AppRouter& router,
    Options options, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("SignUpForm"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(
        authText(browserText("auth.createAccount"), theme.texts.headlineSmall, this, true));
    column->addWidget(authText(browserText("auth.createSubtitle"), theme.texts.bodyMedium, this,
        false, theme.scheme.onSurfaceVariant));
    m_banner = new AuthErrorBanner(this);
    // Dismissing goes through setError() with the empty alternative, the same way signUp() clears
    // an old message before a new attempt.
    m_banner->setOnDismiss([this] { setError(std::monostate {}); });
    column->addWidget(m_banner);

    auto* nameBox = new QWidget(this);
    m_displayName = authfields::labelledLineEdit(
        nameBox, browserText("auth.displayNameLabel"), AuthIcons::person);
    m_displayName->setObjectName(QStringLiteral("displayNameField"));
    m_displayName->setPlaceholderText(browserText("auth.displayNameHint"));
    // The handle is updated first, so the validation that follows judges the new suggestion and
    // not the one before it.
    QObject::connect(m_displayName, &QLineEdit::textChanged, this, [this] {
        onDisplayNameChanged();
        if (m_submitted)
            validateAll();
    });
    column->addWidget(nameBox);

    // The callbacks reach m_email, which is created further down. They read the member when they
    // run, so they must not fire before the constructor has got that far.
    m_handle = new HandleField({ .ask = HandleField::askBackend(container),
                                   .onTouched = [this] { m_handleTouched = true; },
                                   .onSubmitted = [this] { m_email->lineEdit()->setFocus(); },
                                   .onStateChanged = {} },
        this);
    QObject::connect(m_handle->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (m_submitted)
            m_handle->validate();
    });
    // A handle typed by the user, also after reaching the field by the keyboard, is the user's:
    // the display name no longer replaces it.
    QObject::connect(
        m_handle->lineEdit(), &QLineEdit::textEdited, this, [this] { m_handleTouched = true; });
    // The first click into a suggested handle selects it, so that typing replaces it instead of
    // running on from it.
    m_handle->lineEdit()->installEventFilter(this);
    // setText() on a QLineEdit emits textChanged but not textEdited. A suggestion written by
    // onDisplayNameChanged() is therefore validated after a submit, yet does not mark the handle
    // as touched.
    column->addWidget(m_handle);
    // Return in the name goes on to the handle.
    QObject::connect(m_displayName, &QLineEdit::returnPressed, m_handle,
        [this] { m_handle->lineEdit()->setFocus(Qt::TabFocusReason); });

    m_email = new EmailField(
        { .extraValidator = &EmailField::validateDeliverable,
            .onSubmitted = [this](const QString&) { m_password->lineEdit()->setFocus(); } },
        this);
    QObject::connect(m_email->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (m_submitted)
            m_email->validate();
    });
    column->addWidget(m_email);

    // The second callback uses m_strength, which is assigned only below, so the password text must
    // not change before the indicator exists. The validation service is read from the container
    // through the first callback and not stored in the form.
    m_evaluation = std::make_unique<LivePasswordEvaluation>(LivePasswordEvaluation::through([this] {
        return this->container().read(passwordValidationProvider);
    }),
        [this] { m_strength->setInputs(m_evaluation->inputs()); });
    m_password = new PasswordField(
        { .label = std::nullopt,
            .validator = [](const QString& value) -> std::optional<QString> {
                const QString trimmed = trimText(value);
                if (trimmed.isEmpty())
                    return browserText("auth.passwordRequired");
                if (trimmed.size() < signUpMinimumLength)
                    return browserText("auth.passwordMinLength");
                return std::nullopt;
            },
            .onChanged = [this](const QString& text) { onPasswordChanged(text); },
            .onSubmitted = [this](const QString&) { m_confirm->lineEdit()->setFocus(); } },
        this);
    column->addWidget(m_password);
    m_strength = new PasswordStrengthIndicator(this);
    // Hidden while the password is empty; onPasswordChanged() shows it with the first character
    // and hides it when the field is cleared.
    m_strength->hide();
    column->addWidget(m_strength);

    // The validator reads the password field at the time it runs, so its verdict can change
    // without an edit here. That is why onPasswordChanged() validates this field as well.
    m_confirm = new PasswordField(
        { .label = browserText("auth.confirmPassword"),
            .validator = [this](const QString& value) -> std::optional<QString> {
                if (value.isEmpty())
                    return browserText("auth.confirmPasswordRequired");
                if (trimText(value) != trimText(m_password->text()))
                    return browserText("auth.passwordsMismatch");
                return std::nullopt;
            },
            .onChanged =
                [this](const QString&) {
                    if (m_submitted)
                        m_confirm->validate();
                },
            .onSubmitted = [this](const QString&) { runDetached(signUp()); } },
        this);
    m_confirm->lineEdit()->setAccessibleName(browserText("auth.confirmPassword"));
    column->addWidget(m_confirm);

    auto* terms = new QHBoxLayout;
    terms->setSpacing(0);
    m_terms = new QCheckBox(this);
    // The box has no text of its own, as the sentence beside it is made of separate labels and
    // links. Without this name a screen reader would have nothing to announce.
    m_terms->setAccessibleName(browserText("auth.agreeToTermsPrefix").trimmed());
    m_terms->setCursor(Qt::PointingHandCursor);
    terms->addWidget(m_terms);
    terms->addSpacing(6);
    m_termsPrefix = bodyLabel(browserText("auth.agreeToTermsPrefix"), this);
    m_termsPrefix->setCursor(Qt::PointingHandCursor);
    // A plain QLabel does not toggle the box, so eventFilter() handles the click on it. The two
    // links keep their own click action.
    m_termsPrefix->installEventFilter(this);
    terms->addWidget(m_termsPrefix);
    m_termsLink = linkButton(browserText("auth.termsOfService"), this);
    QObject::connect(m_termsLink, &QPushButton::clicked, this, [this] {
        runDetached(showLegalDocument(
            browserText("auth.termsOfService"), QStringLiteral("terms_of_service")));
    });
    terms->addWidget(m_termsLink);
    terms->addWidget(bodyLabel(browserText("auth.andSeparator"), this));
    m_privacyLink = linkButton(browserText("auth.privacyPolicy"), this);
    QObject::connect(m_privacyLink, &QPushButton::clicked, this, [this] {
        runDetached(
            showLegalDocument(browserText("auth.privacyPolicy"), QStringLiteral("privacy_policy")));
    });
    terms->addWidget(m_privacyLink);
    terms->addStretch(1);
    column->addLayout(terms);

    m_create = authButton(browserText("auth.createButton"), AuthButtonKind::filled, this);
    m_create->setObjectName(QStringLiteral("createAccountButton"));
    QObject::connect(m_create, &QPushButton::clicked, this, [this] { runDetached(signUp()); });
    column->addWidget(m_create);

    auto* switchRow = new QHBoxLayout;
    switchRow->addStretch(1);
    switchRow->addWidget(bodyLabel(browserText("auth.alreadyHaveAccount"), this));
    m_signIn = authButton(browserText("auth.signIn"), AuthButtonKind::text, this);
    QObject::connect(m_signIn, &QPushButton::clicked, this, [this] {
        if (m_options.onSwitchToSignIn)
            m_options.onSwitchToSignIn();
    });
    switchRow->addWidget(m_signIn);
    switchRow->addStretch(1);
    column->addLayout(switchRow);
    column->addStretch(1);
}

// Defined here because the header only forward-declares LivePasswordEvaluation, and the unique_ptr
// needs the complete type to delete it.
SignUpForm::~SignUpForm() = default;

bool SignUpForm::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on two widgets, the handle's line edit and the terms label. Events
    // of the line edit are only observed and then passed on, so the cursor and the focus behave as
    // usual.
    if (m_handle && watched == m_handle->lineEdit()) {
        // The decision is made on the press, but the selection waits for the release, since the
        // line edit's own handling of the press places the cursor and would clear it. With an
        // untouched "jane" in the field, the press sets the flag and the release selects all four
        // letters; an empty or touched handle gets a plain click.
        if (event->type() == QEvent::MouseButtonPress)
            m_selectSuggestion = !m_handleTouched && !m_handle->text().isEmpty();
        else if (event->type() == QEvent::MouseButtonRelease && m_selectSuggestion) {
            m_selectSuggestion = false;
            m_handle->lineEdit()->selectAll();
        }
        return HolderWidget::eventFilter(watched, event);
    }
    // An event filter sees mouse events before a disabled widget discards them, so the enabled
    // state is tested here. Otherwise the box could be toggled while the form is loading.
    if (watched == m_termsPrefix && event->type() == QEvent::MouseButtonRelease
        && m_termsPrefix->isEnabled()) {
        m_terms->toggle();
        return true;
    }
    return HolderWidget::eventFilter(watched, event);
}

void SignUpForm::setError(AuthError error)
{
    m_banner->setError(error);
}

void SignUpForm::setLoading(bool loading)
{
    // m_loading stops a second signUp() at its start, whichever way it is triggered, while
    // disabling the controls keeps the fields as they were submitted. Both are undone together
    // once the attempt is over.
    m_loading = loading;
    for (QWidget* control :
        std::initializer_list<QWidget*> { m_displayName, m_handle, m_email, m_password, m_confirm,
            m_terms, m_termsPrefix, m_termsLink, m_privacyLink, m_create, m_signIn })
        control->setEnabled(!loading);
    setButtonBusy(m_create, loading);
}

void SignUpForm::onDisplayNameChanged()
{
    // Once the user has taken over the handle, no later change of the display name may overwrite
    // it.
    if (m_handleTouched)
        return;
    const QString suggestion = HandleUtils::suggestFromDisplayName(m_displayName->text());
    // A name that yields no suggestion, such as a cleared one, leaves the last handle in place. An
    // equal suggestion is not written again, so it sets off no further change.
    if (!suggestion.isEmpty() && suggestion != m_handle->text())
        m_handle->setText(suggestion);
}

void SignUpForm::onPasswordChanged(const QString& text)
{
    m_strength->setVisible(!text.isEmpty());
    m_evaluation->textChanged(text);
    // The confirmation is checked along with the password: editing the password can make a
    // matching confirmation wrong, or a wrong one right.
    if (m_submitted) {
        m_password->validate();
        m_confirm->validate();
    }
}

bool SignUpForm::validateAll()
{
    // The &= operator does not short-circuit, so all four fields are validated even after one has
    // failed, and each can report its own problem in one go. The display name is left out because
    // it is optional.
    bool valid = true;
    valid &= !m_handle->validate().has_value();
    valid &= !m_email->validate().has_value();
    valid &= !m_password->validate().has_value();
    valid &= !m_confirm->validate().has_value();
    return valid;
}

// Started by the create button and by Return in the confirmation field. There is no suspension
// between the m_loading test and setLoading(true), so two starts in a row cannot both reach the
// backend call.
Task<void> SignUpForm::signUp()
{
    if (m_loading)
        co_return;
    // Set before validating, so that even a refused attempt turns on validation while typing.
    m_submitted = true;
    if (!validateAll())
        co_return;
    if (!m_terms->isChecked()) {
        setError(browserText("auth.agreeToTermsError"));
        co_return;
    }
    // Uses what the live evaluation holds, which is fed by onPasswordChanged(); that handler has
    // to see the edits for this test to concern the password in the field.
    if (m_evaluation->inputs().isBreached) {
        setError(browserText("auth.passwordBreached"));
        co_return;
    }
    setLoading(true);
    setError(std::monostate {});
    // Tested after the await, when the form may be gone. Members such as m_router, m_options and
    // the banner are used there only if it still holds.
    const auto shown = stillShown();
    // Declared outside the try block because the catch block reports it too. If reading the
    // anonymous state throws, the failure is tracked as a plain e-mail sign-up.
    analytics::SignUpMethod method = analytics::SignUpMethod::email;
    // Marked before the call: the new session is acted on (keeping this device's earlier events)
    // as soon as it arrives, before this step resumes.
    const auto service = container().read(analyticsServiceProvider);
    if (service)
        service->markAccountCreatedHere();
    try {
        const bool anonymous = container().read(isAnonymousProvider);
        method = anonymous ? analytics::SignUpMethod::emailUpgrade : analytics::SignUpMethod::email;
        const QString name = trimText(m_displayName->text());
        const QString handle = trimText(m_handle->text());
        // An empty name or handle is passed on as "not given" and not as an empty string.
        const std::optional<QString> displayName
            = name.isEmpty() ? std::nullopt : std::optional(name);
        const std::optional<QString> chosenHandle
            = handle.isEmpty() ? std::nullopt : std::optional(handle);
        // Normalized once, so that the account and the verification route carry the same address.
        const QString email = AuthService::normalizeEmail(m_email->text());
        const QString password = m_password->text();
        const auto auth = container().notifier(authProvider);
        if (anonymous)
            co_await auth->upgradeToEmail(displayName, email, chosenHandle, password);
        else
            co_await auth->signUpWithEmail(displayName, email, chosenHandle, password);
        // The outcome is tracked whether or not the form is still shown; only the navigation
        // depends on that.
        track(analytics::SignUpResult(method, analytics::Outcome::success));
        // Both values are encoded separately, so that a return path with a query of its own stays
        // one parameter. Without a return path, "/settings" is used.
        if (shown)
            m_router->go(QStringLiteral("/auth/verify-email?email=")
                + routing::encodeComponent(email) + QStringLiteral("&return=")
                + routing::encodeComponent(
                    m_options.returnPath.value_or(QStringLiteral("/settings"))));
    } catch (...) {
        // Takes back the mark set before the call, since no account came of it and a later session
        // must not be treated as one created here.
        if (service)
            service->forgetAccountCreatedHere();
        track(analytics::SignUpResult(method, analytics::Outcome::failure));
        // std::current_exception() is valid only inside the handler, so the error is handed to the
        // banner here and not after the block.
        if (shown)
            setError(std::current_exception());
    }
    // Runs after success and failure alike. The test is repeated because the navigation above may
    // have taken the form down.
    if (shown)
        setLoading(false);
}

QString SignUpForm::legalDocumentPath(const QString& name, const QString& languageCode)
{
    // For "terms_of_service", the code "fr" gives "assets/terms_of_service_fr.md"; any other code,
    // such as "de", gives "assets/terms_of_service.md".
    return QStringLiteral("assets/") + name
        + (languageCode == QStringLiteral("fr") ? QStringLiteral("_fr") : QString())
        + QStringLiteral(".md");
}

// The strings are taken by value, so the coroutine frame owns them and does not depend on the
// caller's temporaries.
Task<void> SignUpForm::showLegalDocument(QString title, QString name)
{
    QString text;
    try {
        text = AssetBundle::root()->readText(legalDocumentPath(
            name, i18n::languageCode(i18n::LocaleSettings::instance().currentLocale())));
    } catch (...) {
        // A document that cannot be read opens no dialog, and the error does not reach the caller.
        co_return;
    }
    // The window is the parent, not the form, so the dialog is not destroyed along with the form
    // if the page changes while it is open.
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("legalDocumentDialog"));
    dialog->setWindowTitle(title);
    // The dialog deletes itself when closed, so nothing after the final await may use the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(560, 560);
    paintRoundedDialogGround(dialog, 28);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(authText(title, currentTheme().texts.titleLarge, dialog, true, {}, false));
    auto* document = new QTextBrowser(dialog);
    document->setObjectName(QStringLiteral("legalDocument"));
    document->setOpenExternalLinks(false);
    document->setMarkdown(text);
    column->addWidget(document, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = authButton(browserText("general.ok"), AuthButtonKind::text, dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    co_await openDialog(*dialog);
}

} // namespace velmora
