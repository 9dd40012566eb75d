/*
 * Asks for an email address, has the backend send a reset link to it, and then swaps the form for
 * a confirmation page. Both pages live in one stacked widget and showSent() moves between them, so
 * going back keeps the typed address. Enter and the send button both start sendResetEmail(), which
 * blocks a second start while one is running. It shows errors in the banner on the form page and
 * does nothing more to the widgets if the screen has gone by the time the backend answers.
 */
#include "presentation/screens/auth/password_reset_screen.h"

#include "core/async/scheduler.h"
#include "core/env_config.h"
#include "core/platform_errors.h"
#include "core/text.h"
#include "data/providers/network_providers.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

PasswordResetScreen::PasswordResetScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> email, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("PasswordResetScreen"));
    const AppTheme& theme = currentTheme();
    const QColor muted = theme.scheme.onSurfaceVariant;
    AuthPage page = buildAuthPage(this, browserText("auth.resetPassword"));
    m_views = new QStackedWidget(page.body);
    page.column->addWidget(m_views);

    auto* form = new QWidget(m_views);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(
        authIcon(AuthIcons::lockReset, 64, theme.scheme.primary, form), 0, Qt::AlignHCenter);
    column->addWidget(
        authText(browserText("auth.forgotPassword"), theme.texts.headlineSmall, form, true));
    column->addWidget(authText(
        browserText("auth.resetPasswordDescription"), theme.texts.bodyMedium, form, false, muted));
    m_banner = new AuthErrorBanner(form);
    // Dismissing sets the empty alternative, the same value sendResetEmail() uses to clear an old
    // error.
    m_banner->setOnDismiss([this] { m_banner->setError(std::monostate {}); });
    column->addWidget(m_banner);
    m_email = new EmailField(
        { .extraValidator = {},
            .onSubmitted = [this](const QString&) { runDetached(sendResetEmail()); } },
        form);
    // An address passed in by the route is filled in but not sent; the user still has to confirm
    // it.
    if (email)
        m_email->setText(*email);
    column->addWidget(m_email);
    m_send = authButton(browserText("auth.sendResetLink"), AuthButtonKind::filled, form);
    QObject::connect(
        m_send, &QPushButton::clicked, this, [this] { runDetached(sendResetEmail()); });
    column->addWidget(m_send);
    auto* back = authButton(browserText("auth.backToSignIn"), AuthButtonKind::text, form);
    QObject::connect(
        back, &QPushButton::clicked, this, [this] { m_router->go(QStringLiteral("/auth")); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Added first, so the form is page 0 and the confirmation page 1. showSent() depends on these
    // positions.
    m_views->addWidget(form);

    auto* done = new QWidget(m_views);
    auto* sent = new QVBoxLayout(done);
    sent->setContentsMargins(0, 0, 0, 0);
    sent->setSpacing(16);
    sent->addWidget(
        authIcon(outlined(AuthIcons::readMail), 80, authGreen(), done), 0, Qt::AlignHCenter);
    sent->addWidget(
        authText(browserText("auth.checkYourEmail"), theme.texts.headlineSmall, done, true));
    sent->addWidget(
        authText(browserText("auth.resetLinkSentTo"), theme.texts.bodyMedium, done, false, muted));
    // Starts empty; showSent() fills in the address when a send succeeds.
    m_sentTo = authText(QString(), theme.texts.titleMedium, done, true);
    m_sentTo->setObjectName(QStringLiteral("resetAddress"));
    sent->addWidget(m_sentTo);
    sent->addWidget(authText(
        browserText("auth.resetLinkInstructions"), theme.texts.bodyMedium, done, false, muted));
    auto* backFilled = authButton(browserText("auth.backToSignIn"), AuthButtonKind::filled, done);
    QObject::connect(
        backFilled, &QPushButton::clicked, this, [this] { m_router->go(QStringLiteral("/auth")); });
    sent->addWidget(backFilled);
    auto* again = authButton(browserText("auth.didntReceiveEmail"), AuthButtonKind::text, done);
    // Sends nothing by itself: it returns to the form, where the address is still filled in and
    // can be corrected or sent again.
    QObject::connect(again, &QPushButton::clicked, this, [this] { showSent(false); });
    sent->addWidget(again, 0, Qt::AlignHCenter);
    sent->addStretch(1);
    m_views->addWidget(done);
    // Called after both pages exist, so the flag and the visible page start out in agreement.
    showSent(false);
    // With a prefilled address there is nothing to type, so the focus is left alone.
    if (!email) {
        // Focus once the page is shown; a widget not yet in a window cannot take it.
        Scheduler::current().addPostFrameCallback([field = QPointer(m_email->lineEdit())] {
            // The field may be destroyed before the callback runs, in which case the QPointer is
            // null.
            if (field)
                field->setFocus();
        });
    }
}

QString PasswordResetScreen::sentToText() const
{
    return m_sentTo->text();
}

void PasswordResetScreen::showSent(bool sent)
{
    m_sent = sent;
    // The address is copied only on the way to the confirmation page, and returning to the form
    // leaves the label unchanged. sentToText() therefore gives the last address sent to, even
    // while the form is on show.
    if (sent)
        m_sentTo->setText(m_email->text());
    m_views->setCurrentIndex(sent ? 1 : 0);
}

void PasswordResetScreen::setSending(bool sending)
{
    // The flag is what stops a second send; the disabled field also keeps the address from
    // changing before showSent() reads it.
    m_sending = sending;
    m_email->setEnabled(!sending);
    setButtonBusy(m_send, sending);
}

Task<void> PasswordResetScreen::sendResetEmail()
{
    if (m_sending)
        co_return;
    // A returned value is the error message, so an empty result lets the send go ahead.
    if (m_email->validate())
        co_return;
    setSending(true);
    m_banner->setError(std::monostate {});
    const auto shown = stillShown();
    try {
        // A missing client is thrown inside the try block, so it reaches the banner in the same
        // way as a refusal from the backend.
        BackendClient* client = container().read(supabaseClientProvider);
        if (!client)
            throw StateError(QStringLiteral("The backend is not available"));
        // The second argument is where the link in the email leads back to.
        co_await client->auth().resetPasswordForEmail(
            trimText(m_email->text()), EnvConfig::authCallbackUrl());
        if (!shown)
            co_return;
        // Enabled again before the page changes, so that a user who comes back to the form finds
        // it ready for another send.
        setSending(false);
        showSent(true);
    } catch (...) {
        // The banner and the button belong to the screen, so they must not be touched once it has
        // gone.
        if (!shown)
            co_return;
        m_banner->setError(std::current_exception());
        setSending(false);
    }
}

void PasswordResetScreen::registerRoute()
{
    // Must run before the router is asked for "password-reset". The new screen is handed its
    // parent, which owns it under Qt's rules, and a route without an email opens the form empty.
    routing::AppRouter::setScreenFactory(QStringLiteral("password-reset"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new PasswordResetScreen(router.container(), router,
                routeText(arguments.value(QStringLiteral("email"))), parent);
        });
}

} // namespace velmora
