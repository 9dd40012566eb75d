/*
 * Walks the user through turning on quick unlock with a stack of four views: choice, password
 * form, waiting and success. The value of a SetupStep doubles as its index in the stack, so the
 * order in which the constructor adds the views must match the enum. confirmEnable() moves from
 * the form to the waiting view and then to success, or back to the form with an error. Both skip()
 * and the pause after success end in navigateAway(). rebuild() fills in the icon and texts that
 * depend on the watched unlock method, so it needs the widgets the constructor creates.
 */
#include "presentation/screens/auth/biometric_setup_screen.h"

#include "core/errors/auth_exceptions.h"
#include "core/errors/base_exception.h"
#include "data/providers/auth_provider.h"
#include "data/providers/biometric_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/auth/quick_unlock_method_x.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// `title` and `description` are text keys, resolved here by browserText(), not finished sentences.
// The icon is aligned to the top so that it stays level with the title when the text column grows
// taller.
QWidget* benefit(char32_t glyph, const char* title, const char* description, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    line->addWidget(authIcon(glyph, 24, theme.scheme.primary, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        authText(browserText(title), theme.texts.titleSmall, row, true, std::nullopt, false));
    texts->addWidget(authText(browserText(description), theme.texts.bodySmall, row, false,
        theme.scheme.onSurfaceVariant, false));
    line->addLayout(texts, 1);
    return row;
}

// The new view joins the stack before its layout is returned, so its index is the number of views
// added earlier. The constructor relies on this when it fetches the views back with widget(0),
// widget(1) and widget(3).
QVBoxLayout* page(QStackedWidget* views)
{
    auto* view = new QWidget(views);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    views->addWidget(view);
    return column;
}

} // namespace

BiometricSetupScreen::BiometricSetupScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> returnPath, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_returnPath(std::move(returnPath))
{
    setObjectName(QStringLiteral("BiometricSetupScreen"));
    const AppTheme& theme = currentTheme();
    const QColor muted = theme.scheme.onSurfaceVariant;
    // Stays an empty function when the router has nothing to pop. The question is asked once,
    // while the page is being built.
    std::function<void()> onBack;
    if (router.canPop())
        onBack = [this] { m_router->pop(); };
    AuthPage frame = buildAuthPage(this, browserText("auth.quickUnlock.title"), onBack);
    m_skip = authButton(browserText("auth.quickUnlock.skip"), AuthButtonKind::text, frame.bar);
    QObject::connect(m_skip, &QPushButton::clicked, this, [this] { skip(); });
    frame.barLine->addWidget(m_skip);
    m_views = new QStackedWidget(frame.body);
    frame.column->addWidget(m_views);

    // Added first, so it gets index 0, the value of SetupStep::choice.
    QVBoxLayout* choice = page(m_views);
    QWidget* choiceView = m_views->widget(0);
    m_methodIcon = authIcon(AuthIcons::fingerprint, 72, theme.scheme.primary, choiceView);
    choice->addWidget(m_methodIcon, 0, Qt::AlignHCenter);
    choice->addWidget(authText(
        browserText("auth.quickUnlock.enablePrompt"), theme.texts.headlineSmall, choiceView, true));
    // Starts empty because the sentence names the unlock method; rebuild() fills it in.
    m_description = authText(QString(), theme.texts.bodyMedium, choiceView, false, muted);
    choice->addWidget(m_description);
    auto* enable = authButton(
        browserText("auth.quickUnlock.enableButton"), AuthButtonKind::filled, choiceView);
    QObject::connect(
        enable, &QPushButton::clicked, this, [this] { showStep(SetupStep::enterPassword); });
    choice->addWidget(enable);
    auto* card = new QFrame(choiceView);
    // The style sheet below selects the frame by this name. A rule without a selector would also
    // reach the child widgets and give them the same background and corners.
    card->setObjectName(QStringLiteral("benefitsCard"));
    card->setStyleSheet(QStringLiteral("#benefitsCard { background: %1; border-radius: 12px; }")
                            .arg(theme.scheme.surfaceContainer.name()));
    auto* benefits = new QVBoxLayout(card);
    benefits->setContentsMargins(16, 12, 16, 12);
    benefits->addWidget(benefit(AuthIcons::bolt, "auth.quickUnlock.instantAccessTitle",
        "auth.quickUnlock.instantAccessDesc", card));
    benefits->addWidget(benefit(
        AuthIcons::security, "auth.quickUnlock.secureTitle", "auth.quickUnlock.secureDesc", card));
    benefits->addWidget(benefit(AuthIcons::keyOff, "auth.quickUnlock.noPasswordTitle",
        "auth.quickUnlock.noPasswordDesc", card));
    benefits->addWidget(benefit(outlined(AuthIcons::shield), "auth.quickUnlock.trustedDeviceTitle",
        "auth.quickUnlock.trustedDeviceDesc", card));
    choice->addWidget(card);
    auto* later
        = authButton(browserText("auth.quickUnlock.skipForNow"), AuthButtonKind::text, choiceView);
    QObject::connect(later, &QPushButton::clicked, this, [this] { skip(); });
    choice->addWidget(later, 0, Qt::AlignHCenter);
    choice->addStretch(1);

    QVBoxLayout* password = page(m_views);
    QWidget* passwordView = m_views->widget(1);
    password->addWidget(
        authIcon(AuthIcons::lock, 56, theme.scheme.primary, passwordView), 0, Qt::AlignHCenter);
    password->addWidget(authText(browserText("auth.quickUnlock.confirmPasswordTitle"),
        theme.texts.headlineSmall, passwordView, true));
    password->addWidget(authText(browserText("auth.quickUnlock.confirmPasswordDesc"),
        theme.texts.bodyMedium, passwordView, false, muted));
    // Pressing Enter in the field and clicking the confirm button both start confirmEnable(),
    // which ignores a second start while the first is still waiting.
    m_password = new PasswordField(
        { .label = std::nullopt,
            .validator = [](const QString& value) -> std::optional<QString> {
                // Only emptiness is judged locally. Whether the password is right is known once
                // enableBiometricWithPassword() has answered.
                if (value.isEmpty())
                    return browserText("auth.passwordRequired");
                return std::nullopt;
            },
            .onChanged = {},
            .onSubmitted = [this](const QString&) { runDetached(confirmEnable()); } },
        passwordView);
    password->addWidget(m_password);
    m_error = authText(QString(), theme.texts.bodySmall, passwordView, false, theme.scheme.error);
    m_error->setObjectName(QStringLiteral("quickUnlockError"));
    // Hidden rather than just empty, since errorText() goes by the hidden flag.
    m_error->hide();
    password->addWidget(m_error);
    auto* confirm
        = authButton(browserText("general.confirm"), AuthButtonKind::filled, passwordView);
    QObject::connect(
        confirm, &QPushButton::clicked, this, [this] { runDetached(confirmEnable()); });
    password->addWidget(confirm);
    auto* back = authButton(browserText("navigation.back"), AuthButtonKind::text, passwordView);
    // Clears the old failure so that it does not greet the user on the next visit to the password
    // form.
    QObject::connect(back, &QPushButton::clicked, this, [this] {
        m_error->clear();
        m_error->hide();
        showStep(SetupStep::choice);
    });
    password->addWidget(back, 0, Qt::AlignHCenter);
    password->addStretch(1);

    // Takes index 2, SetupStep::loading. It has to be added between the password and success
    // views, or widget(3) below would not find the success view.
    m_views->addWidget(
        authWaitingView(m_views, QString(), browserText("auth.quickUnlock.loading")));

    QVBoxLayout* success = page(m_views);
    QWidget* successView = m_views->widget(3);
    success->addStretch(1);
    success->addWidget(
        authIcon(AuthIcons::checkCircleOutline, 80, authGreen(), successView), 0, Qt::AlignHCenter);
    success->addWidget(authText(browserText("auth.quickUnlock.successTitle"),
        theme.texts.headlineSmall, successView, true));
    m_successMessage = authText(QString(), theme.texts.bodyMedium, successView, false, muted);
    success->addWidget(m_successMessage);
    success->addStretch(1);

    // Must come after all the views are built: rebuild() writes to m_methodIcon, m_description and
    // m_successMessage, which have no value until then.
    rebuildNow();
    // m_step already holds this value, but the call also brings the stack and the Skip button in
    // line with it.
    showStep(SetupStep::choice);
}

// Runs again when the watched method changes, so it only updates existing widgets and creates
// none.
void BiometricSetupScreen::rebuild()
{
    // Earlier watches are dropped before watch() registers a new one, so repeated runs do not pile
    // them up.
    clearWatches();
    const QuickUnlockMethod method = quickUnlockMethodFrom(watch(quickUnlockMethodProvider));
    const QString label = quickUnlockLabel(method);
    m_methodIcon->setCodePoint(quickUnlockGlyph(method));
    m_description->setText(
        browserText("auth.quickUnlock.description", { { QStringLiteral("method"), label } }));
    m_successMessage->setText(
        browserText("auth.quickUnlock.successMessage", { { QStringLiteral("method"), label } }));
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while a
// parent is not on screen, and a pending error would then read as empty.
QString BiometricSetupScreen::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void BiometricSetupScreen::showStep(SetupStep step)
{
    m_step = step;
    // The cast gives choice 0, enterPassword 1, loading 2 and success 3. Reordering either the
    // enum or the views without the other shows the wrong page.
    m_views->setCurrentIndex(static_cast<int>(step));
    // Skip disappears while the request runs and after success, when the screen leaves by itself.
    m_skip->setVisible(step == SetupStep::choice || step == SetupStep::enterPassword);
    // Focus is given after the page has become the current one, because a widget on a hidden page
    // cannot take it yet.
    if (step == SetupStep::enterPassword)
        m_password->lineEdit()->setFocus();
}

Task<void> BiometricSetupScreen::confirmEnable()
{
    // validate() returns the error, if there is one, so a filled result means stop. The step is
    // tested first, so a repeated Enter during loading neither validates again nor sends a second
    // request.
    if (m_step != SetupStep::enterPassword || m_password->validate())
        co_return;
    m_error->clear();
    m_error->hide();
    // Set before the first co_await, as this change of step is what turns away a second call.
    showStep(SetupStep::loading);
    // Taken while the screen still exists. After each co_await it has to be tested before a member
    // is touched, because the screen may have been closed in the meantime.
    const auto shown = stillShown();
    try {
        co_await container()
            .notifier(authProvider)
            ->enableBiometricWithPassword(m_password->text());
        if (!shown)
            co_return;
        showStep(SetupStep::success);
        // Leaves the success message up for 1.5 seconds. The user can leave during the pause,
        // hence the second test of `shown` before navigating.
        const Scheduler::Milliseconds pause(1500);
        co_await Scheduler::current().delay(pause);
        if (shown)
            navigateAway();
    } catch (const AuthenticationException&) {
        // A wrong password returns to the form with its error, ready for another try.
        if (!shown)
            co_return;
        m_error->setText(browserText("auth.incorrectPassword"));
        m_error->show();
        showStep(SetupStep::enterPassword);
    } catch (...) {
        // Failures of other types share this one message, and the form comes back so the user can
        // retry.
        if (!shown)
            co_return;
        m_error->setText(browserText("auth.authErrors.networkError"));
        m_error->show();
        showStep(SetupStep::enterPassword);
    }
}

// Serves both the button in the top bar and the one below the benefits card.
void BiometricSetupScreen::skip()
{
    navigateAway();
}

void BiometricSetupScreen::navigateAway()
{
    // A screen opened with the return path "/notes" goes there; one opened without a path goes to
    // "/settings".
    m_router->go(m_returnPath.value_or(QStringLiteral("/settings")));
}

// Has to run before the router can build this screen by name. The return path is read from the
// route's "returnLocation" argument and may be absent.
void BiometricSetupScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("biometric-setup"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new BiometricSetupScreen(router.container(), router,
                routeLocation(arguments.value(QStringLiteral("returnLocation"))), parent);
        });
}

} // namespace velmora
