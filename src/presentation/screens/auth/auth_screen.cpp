/*
 * Runs the sign-in form and the tabbed page that holds it. Pressing a button or submitting the
 * password starts a detached coroutine, which locks the controls, awaits the authentication holder
 * and then either navigates, reports success or shows the failure in the banner. The loading flag
 * is shared by both ways of signing in, so one attempt runs at a time in a form. Because the form
 * may go away during a wait, the later steps on the screen first test a guard taken before it. The
 * page wires the form's callbacks to its own tabs and router, and creates the sign-up form on
 * demand.
 */
#include "presentation/screens/auth/auth_screen.h"

#include "core/analytics/analytics_service.h"
#include "data/providers/auth_provider.h"
#include "data/providers/biometric_providers.h"
#include "data/services/auth/auth_service.h"
#include "data/services/auth/biometric_service.h"
#include "data/services/crypto/key_manager.h"
#include "domain/auth/quick_unlock_method.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/route_location.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/auth/biometric_setup_screen.h"
#include "presentation/screens/auth/change_password_screen.h"
#include "presentation/screens/auth/email_verification_screen.h"
#include "presentation/screens/auth/handle_setup_screen.h"
#include "presentation/screens/auth/new_password_screen.h"
#include "presentation/screens/auth/password_reset_screen.h"
#include "presentation/screens/auth/recovery_codes_screen.h"
#include "presentation/screens/auth/sign_up_form.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/auth/quick_unlock_method_x.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QLabel* centred(const QString& text, const ThemeTextStyle& style, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = style.font();
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

SignInForm::SignInForm(state::ProviderContainer& container, routing::AppRouter& router,
    Options options, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("SignInForm"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(
        centred(browserText("auth.welcomeBack"), theme.texts.headlineSmall, true, this));
    auto* subtitle
        = centred(browserText("auth.signInSubtitle"), theme.texts.bodyMedium, false, this);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    column->addWidget(subtitle);
    m_banner = new AuthErrorBanner(this);
    m_banner->setOnDismiss([this] { m_banner->setError(std::monostate {}); });
    column->addWidget(m_banner);
    // The submit callback uses `m_password`, which is created further down. That works because it
    // runs on the user's submit, after the constructor has finished.
    m_email = new EmailField(
        { .extraValidator = {},
            .onSubmitted = [this](const QString&) { m_password->lineEdit()->setFocus(); } },
        this);
    if (m_options.initialEmail)
        m_email->setText(*m_options.initialEmail);
    column->addWidget(m_email);
    m_password
        = new PasswordField({ .label = std::nullopt,
                                .validator = [](const QString& value) -> std::optional<QString> {
                                    // Trimming serves this test alone. Three spaces count as
                                    // missing, but " abc " passes and signIn sends it with its
                                    // spaces, since they may belong to the password.
                                    if (value.trimmed().isEmpty())
                                        return browserText("auth.passwordRequired");
                                    return std::nullopt;
                                },
                                .onChanged = {},
                                .onSubmitted = [this](const QString&) { runDetached(signIn()); } },
            this);
    column->addWidget(m_password);
    m_forgot = new QPushButton(browserText("auth.forgotPassword"), this);
    m_forgot->setProperty("buttonKind", QStringLiteral("text"));
    m_forgot->setCursor(Qt::PointingHandCursor);
    QObject::connect(m_forgot, &QPushButton::clicked, this, [this] { forgotPassword(); });
    column->addWidget(m_forgot, 0, Qt::AlignRight);
    m_signIn = new QPushButton(browserText("auth.signIn"), this);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setProperty("buttonKind", QStringLiteral("filled"));
    m_signIn->setMinimumHeight(44);
    m_signIn->setCursor(Qt::PointingHandCursor);
    QObject::connect(m_signIn, &QPushButton::clicked, this, [this] { runDetached(signIn()); });
    column->addWidget(m_signIn);

    // The divider and the button share one container, so rebuild can show or hide them, and the
    // room they take, with a single call.
    m_quickUnlockRow = new QWidget(this);
    auto* quick = new QVBoxLayout(m_quickUnlockRow);
    quick->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QHBoxLayout;
    const auto rule = [this] {
        auto* line = new QFrame(m_quickUnlockRow);
        line->setFrameShape(QFrame::HLine);
        return line;
    };
    divider->addWidget(rule(), 1);
    divider->addWidget(new QLabel(browserText("auth.orContinueWith"), m_quickUnlockRow));
    divider->addWidget(rule(), 1);
    quick->addLayout(divider);
    m_quickUnlock = new QPushButton(m_quickUnlockRow);
    m_quickUnlock->setObjectName(QStringLiteral("quickUnlockButton"));
    m_quickUnlock->setMinimumHeight(44);
    m_quickUnlock->setProperty("buttonKind", QStringLiteral("outlined"));
    m_quickUnlock->setCursor(Qt::PointingHandCursor);
    QObject::connect(m_quickUnlock, &QPushButton::clicked, this,
        [this] { runDetached(signInWithQuickUnlock()); });
    quick->addWidget(m_quickUnlock);
    column->addWidget(m_quickUnlockRow);
    auto* switchRow = new QHBoxLayout;
    switchRow->addStretch(1);
    auto* prompt = new QLabel(browserText("auth.noAccount"), this);
    prompt->setFont(theme.texts.bodyMedium.font());
    switchRow->addWidget(prompt);
    m_toSignUp = new QPushButton(browserText("auth.signUp"), this);
    m_toSignUp->setProperty("buttonKind", QStringLiteral("text"));
    m_toSignUp->setCursor(Qt::PointingHandCursor);
    QObject::connect(m_toSignUp, &QPushButton::clicked, this, [this] {
        if (m_options.onSwitchToSignUp)
            m_options.onSwitchToSignUp();
    });
    switchRow->addWidget(m_toSignUp);
    switchRow->addStretch(1);
    column->addLayout(switchRow);
    column->addStretch(1);
    // Comes last because rebuild works on the quick-unlock row and its button, which must exist by
    // then.
    rebuildNow();
}

void SignInForm::rebuild()
{
    // Old watches are dropped before new ones are taken, as each run may need a different set: the
    // quick-unlock method is read only while quick unlock is available.
    clearWatches();
    const auto auth = watch(authProvider);
    // While the authentication state has no value, the row stays hidden; value() is not touched in
    // that case.
    const bool available = auth.hasValue() && auth.value()->biometricAvailable;
    m_quickUnlockRow->setVisible(available);
    if (available) {
        const QuickUnlockMethod shown = quickUnlockMethodFrom(watch(quickUnlockMethodProvider));
        m_quickUnlock->setText(browserText(
            "auth.useQuickUnlock", { { QStringLiteral("method"), quickUnlockLabel(shown) } }));
        QPixmap mark(20, 20);
        mark.fill(Qt::transparent);
        QPainter painter(&mark);
        paintIcon(painter, QRectF(0, 0, 20, 20), quickUnlockGlyph(shown),
            currentTheme().accentText(), 20);
        // Painting has to end before the pixmap is copied into the icon below.
        painter.end();
        m_quickUnlock->setIcon(QIcon(mark));
    }
}

// Sets the flag that both sign-in coroutines test on entry and disables the controls with it. The
// links to the password reset and to sign-up are locked too, so they cannot lead away in the
// middle of an attempt.
void SignInForm::setLoading(bool loading)
{
    m_loading = loading;
    for (QWidget* control : std::initializer_list<QWidget*> {
             m_email, m_password, m_forgot, m_signIn, m_quickUnlock, m_toSignUp })
        control->setEnabled(!loading);
    setButtonBusy(m_signIn, loading);
}

// Carries over whatever has been typed, without validating it; an empty field gives an empty
// parameter. The encoding keeps a character such as & in the address from being read as the start
// of another parameter.
void SignInForm::forgotPassword()
{
    m_router->push(QStringLiteral("/auth/reset-password?email=")
        + routing::encodeComponent(AuthService::normalizeEmail(m_email->text())));
}

// Ends in one of four ways: the verification page, the quick-unlock offer, `onSuccess`, or an
// error in the banner. The first two leave by the router and do not call `onSuccess`.
Task<void> SignInForm::signIn()
{
    if (m_loading)
        co_return;
    // Both checks run before either result is tested. Joining the calls directly with || would
    // skip the password check whenever the e-mail is bad.
    const bool emailBad = m_email->validate().has_value();
    const bool passwordBad = m_password->validate().has_value();
    if (emailBad || passwordBad)
        co_return;
    setLoading(true);
    m_banner->setError(std::monostate {});
    // Taken before the first co_await, while the form surely exists. After each wait it tells
    // whether the router, the banner and the controls may still be used from here.
    const auto shown = stillShown();
    // The inputs are copied into the coroutine, so the values sent are those present at the press,
    // whatever happens to the fields during the waits.
    const QString email = AuthService::normalizeEmail(m_email->text());
    const QString password = m_password->text();
    try {
        const auto biometric = container().read(biometricServiceProvider);
        // A missing biometric service counts as a device that cannot authenticate, which rules out
        // the offer further down but does not stop the password sign-in.
        const bool capable = biometric ? co_await biometric->canAuthenticate() : false;
        const auto auth = container().notifier(authProvider);
        co_await auth->signInWithEmail(email, password);
        const QString back = m_options.returnPath.value_or(QString());
        // An unverified address goes to its verification, or nowhere once the form has gone; it
        // is never offered quick unlock.
        if (container().read(needsEmailVerificationProvider)) {
            if (shown)
                m_router->go(QStringLiteral("/auth/verify-email?email=")
                    + routing::encodeComponent(email) + QStringLiteral("&return=")
                    + routing::encodeComponent(
                        m_options.returnPath.value_or(QStringLiteral("/settings"))));
        } else {
            // Read after the sign-in has completed. Without an authentication service there is no
            // key manager, and the offer is skipped.
            const auto keys = auth->authService() ? auth->authService()->keyManager() : nullptr;
            bool offer = false;
            if (capable && keys) {
                const bool hasKey = co_await keys->hasConvenienceKey();
                // An existing key already settles the matter, so the stored flag is read only
                // without one. No key and no flag gives an offer; no key but a set flag gives
                // none; a key gives none, whatever the flag says.
                const bool offered = hasKey ? true : co_await keys->hasBiometricOfferFlag();
                offer = !hasKey && !offered;
            }
            if (offer) {
                // Stored before the page opens, so a later sign-in that finds the flag does not
                // offer again, whatever the user chooses there. If storing it throws, the handler
                // below takes over and the offer page does not open.
                co_await keys->setBiometricOfferFlag();
                if (shown)
                    m_router->go(QStringLiteral("/auth/biometric-setup?return=")
                        + routing::encodeComponent(
                            m_options.returnPath.value_or(QStringLiteral("/coach"))));
            } else if (shown) {
                // Reached when neither verification nor the offer took over, so the event counts
                // just the password sign-ins that finish here.
                track(
                    QStringLiteral("sign_in"), nlohmann::ordered_json { { "method", "password" } });
                if (m_options.onSuccess)
                    m_options.onSuccess();
            }
        }
    } catch (...) {
        // Catches failures from every wait above, including the key checks that follow a
        // successful sign-in, and hands the exception itself to the banner.
        if (shown)
            m_banner->setError(std::current_exception());
    }
    // Tested anew because `onSuccess` or a navigation may have removed the form since the last
    // test. Both success and failure pass here, so a form that remains is unlocked again.
    if (shown)
        setLoading(false);
}

// Needs no input from the fields, so it validates nothing, and it goes straight to `onSuccess`
// without the verification and offer steps of signIn.
Task<void> SignInForm::signInWithQuickUnlock()
{
    if (m_loading)
        co_return;
    setLoading(true);
    m_banner->setError(std::monostate {});
    const auto shown = stillShown();
    try {
        co_await container().notifier(authProvider)->signInWithBiometric();
        if (shown) {
            track(QStringLiteral("sign_in"), nlohmann::ordered_json { { "method", "biometric" } });
            if (m_options.onSuccess)
                m_options.onSuccess();
        }
    } catch (...) {
        if (shown)
            m_banner->setError(std::current_exception());
    }
    if (shown)
        setLoading(false);
}

AuthScreen::AuthScreen(state::ProviderContainer& container, routing::AppRouter& router,
    std::optional<QString> returnPath, std::optional<QString> email, QString tab, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_returnPath(std::move(returnPath))
{
    setObjectName(QStringLiteral("AuthScreen"));
    const AppTheme& theme = currentTheme();
    QVBoxLayout* outer = authScreenColumn(this);
    std::function<void()> onBack;
    // The back arrow exists only with a return path, and buildAuthTitleBar takes an empty function
    // to mean no arrow. The path is copied into the callback.
    if (m_returnPath) {
        const QString target = *m_returnPath;
        onBack = [this, target] { m_router->go(target); };
    }
    buildAuthTitleBar(this, outer, browserText("auth.account"), onBack);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("authTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(true);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(browserText("auth.signIn"));
    m_tabs->addTab(browserText("auth.signUp"));
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 12px 24px; color: %1; background: transparent; "
                       "border: none; border-bottom: 2px solid transparent; min-width: 120px; }"
                       "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
            .arg(theme.scheme.onSurfaceVariant.name(), theme.accentText().name()));
    outer->addWidget(m_tabs);

    m_pages = new QStackedWidget(this);
    // The form is made without a parent; authScrollArea adopts it below. The e-mail is moved, so
    // the constructor must not use it after this point.
    m_form = new SignInForm(container, router,
        { .returnPath = m_returnPath,
            .onSuccess = [this] { handleAuthSuccess(); },
            .initialEmail = std::move(email),
            .onSwitchToSignUp = [this] { showTab(1); } },
        nullptr);
    m_pages->addWidget(authScrollArea(m_form, m_pages));
    outer->addWidget(m_pages, 1);
    // Connected after the tabs were added and the stack was filled: the first addTab already
    // changes the current index, and the handler needs `m_pages` to exist.
    QObject::connect(m_tabs, &QTabBar::currentChanged, m_pages, [this](int index) {
        // The sign-up page must be in the stack before it is selected, since QStackedWidget
        // ignores an index it has no page for.
        if (index == 1)
            signUpForm();
        m_pages->setCurrentIndex(index);
    });
    showTab(tab == QStringLiteral("sign-up") ? 1 : 0);
}

// Creates the form once and returns the same one afterwards. The constructor puts the sign-in page
// at index 0, so this page gets index 1, which keeps tab and page numbers equal.
SignUpForm* AuthScreen::signUpForm()
{
    if (!m_signUp) {
        m_signUp = new SignUpForm(container(), *m_router,
            { .returnPath = m_returnPath, .onSwitchToSignIn = [this] { showTab(0); } }, nullptr);
        m_pages->addWidget(authScrollArea(m_signUp, m_pages));
    }
    return m_signUp;
}

int AuthScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

// Sets the stack directly as well, because the tab bar signals only a change: showTab(0) on a new
// page finds tab 0 already current and emits nothing.
void AuthScreen::showTab(int index)
{
    if (index == 1)
        signUpForm();
    m_tabs->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
}

// Replaces the location with the return path when there is one, the same target the back arrow
// uses; otherwise the choice of where to go is left to leaveScreen.
void AuthScreen::handleAuthSuccess()
{
    if (m_returnPath)
        m_router->go(*m_returnPath);
    else
        leaveScreen(*m_router);
}

// Registers the related pages before its own factory, so one call makes the routes that signIn and
// forgotPassword navigate to available. The new screen belongs to the `parent` the router passes
// in.
void AuthScreen::registerRoute()
{
    EmailVerificationScreen::registerRoute();
    PasswordResetScreen::registerRoute();
    ChangePasswordScreen::registerRoute();
    NewPasswordScreen::registerRoute();
    RecoveryCodesScreen::registerRoute();
    HandleSetupScreen::registerRoute();
    BiometricSetupScreen::registerRoute();
    routing::AppRouter::setScreenFactory(QStringLiteral("auth"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            const QVariant back = arguments.value(QStringLiteral("returnLocation"));
            const QVariant email = arguments.value(QStringLiteral("email"));
            return new AuthScreen(router.container(), router,
                back.isNull() || back.toString().isEmpty() ? std::nullopt
                                                           : std::optional(back.toString()),
                email.isNull() ? std::nullopt : std::optional(email.toString()),
                arguments.value(QStringLiteral("initialTab")).toString(), parent);
        });
}

} // namespace velmora
