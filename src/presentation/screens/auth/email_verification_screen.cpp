/*
 * Waits for an e-mail address to be confirmed and lets the user request the message again. Two
 * periodic timers drive it: one asks the auth service for the state, the other counts down until a
 * resend is allowed. The resend button is drawn from m_cooldown and m_sending together, so code
 * that changes either must call showResendState() afterwards, directly or through startCooldown().
 * A confirmed address stops the polling and leads to the sign-in tab, which receives the return
 * path.
 */
#include "presentation/screens/auth/email_verification_screen.h"

#include "core/errors/base_exception.h"
#include "core/network/error_text.h"
#include "data/providers/auth_provider.h"
#include "data/services/auth/auth_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/route_location.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A failure as the red bar tells it: its own message when that is written for people, else the
// plain words of its kind.
QString shownFailure(const std::exception_ptr& failure)
{
    // Rethrowing is how the concrete type is recovered from an exception_ptr. The pointer must not
    // be null. Other exception types, and an AppException without a message for people, continue
    // to the last line.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        if (const std::optional<QString> message = messageForPeople(e))
            return *message;
    } catch (...) {
    }
    return userErrorText(failure);
}

} // namespace

// `email` may be absent, in which case the address shown is that of the current user. A missing
// return path becomes "/settings" at once, so later code need not test for it.
EmailVerificationScreen::EmailVerificationScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> email, std::optional<QString> returnPath,
    QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_email(std::move(email))
    , m_returnPath(returnPath.value_or(QStringLiteral("/settings")))
{
    setObjectName(QStringLiteral("EmailVerificationScreen"));
    const AppTheme& theme = currentTheme();
    const QColor muted = theme.scheme.onSurfaceVariant;
    // A page that can be left: its back arrow returns whence it came.
    AuthPage page = buildAuthPage(this, browserText("auth.emailVerification.title"), [this] {
        if (m_router)
            leaveScreen(*m_router, QStringLiteral("/settings"));
    });
    QVBoxLayout* column = page.column;
    column->addStretch(1);
    column->addWidget(
        authIcon(outlined(AuthIcons::unreadMail), 80, theme.scheme.primary, page.body), 0,
        Qt::AlignHCenter);
    column->addWidget(authText(
        browserText("auth.emailVerification.heading"), theme.texts.headlineSmall, page.body, true));
    column->addWidget(authText(browserText("auth.emailVerification.sentTo"), theme.texts.bodyMedium,
        page.body, false, muted));
    m_address = authText(QString(), theme.texts.titleMedium, page.body, true);
    m_address->setObjectName(QStringLiteral("verificationAddress"));
    column->addWidget(m_address);
    column->addWidget(authText(browserText("auth.emailVerification.instructions"),
        theme.texts.bodyMedium, page.body, false, muted));
    // Created without text; startCooldown() at the end of the constructor gives it its first
    // label.
    m_resend = authButton(QString(), AuthButtonKind::tonal, page.body);
    m_resend->setObjectName(QStringLiteral("resendButton"));
    QObject::connect(m_resend, &QPushButton::clicked, this, [this] { runDetached(resendEmail()); });
    column->addWidget(m_resend);
    auto* other = authButton(
        browserText("auth.emailVerification.useDifferentEmail"), AuthButtonKind::text, page.body);
    QObject::connect(other, &QPushButton::clicked, this, [this] { useDifferentEmail(); });
    column->addWidget(other, 0, Qt::AlignHCenter);
    auto* waiting = new QHBoxLayout;
    waiting->addStretch(1);
    auto* ring = new ProgressMark(16, page.body);
    ring->setRunning(true);
    waiting->addWidget(ring);
    waiting->addSpacing(8);
    // One line beside its ring: between the stretches a wrapping label is squeezed to two.
    QLabel* waitingText = authText(browserText("auth.emailVerification.waitingIndicator"),
        theme.texts.bodySmall, page.body, false, muted);
    waitingText->setWordWrap(false);
    waiting->addWidget(waitingText);
    waiting->addStretch(1);
    column->addLayout(waiting);
    column->addStretch(2);
    // Needs m_address, which rebuild() writes to.
    rebuildNow();
    startPolling();
    // The button starts out locked, so the first resend is possible a minute after the page opens.
    startCooldown(60);
}

EmailVerificationScreen::~EmailVerificationScreen()
{
    // The timer callbacks hold a plain `this`, so both timers have to stop before the members go
    // away.
    m_poll.cancel();
    m_countdown.cancel();
}

void EmailVerificationScreen::rebuild()
{
    clearWatches();
    // An address passed in is fixed, so nothing is watched. Otherwise the label follows the
    // current user and is empty while there is none.
    if (m_email) {
        m_address->setText(*m_email);
        return;
    }
    const std::optional<BackendUser> user = watch(currentUserProvider);
    m_address->setText(user ? user->email : QString());
}

QString EmailVerificationScreen::shownAddress() const
{
    return m_address->text();
}

void EmailVerificationScreen::startPolling()
{
    // Ticks do not wait for one another: a check that takes longer than 5 seconds overlaps the
    // next one. onVerificationComplete() allows for this with m_done.
    m_poll = Scheduler::current().periodic(Scheduler::Milliseconds { 5000 },
        [this] { checkVerification().then([](const Task<void>&) {}); });
}

Task<void> EmailVerificationScreen::checkVerification()
{
    // Without an address there is nothing to ask about, and the tick ends before any request.
    if (!m_email || m_email->isEmpty())
        co_return;
    const auto shown = stillShown();
    try {
        const auto service = container().notifier(authProvider)->authService();
        if (!service)
            co_return;
        const bool verified = co_await service->checkEmailVerified(*m_email);
        // `shown` is tested after the co_await, as the screen may have closed while the answer was
        // on its way.
        if (verified && shown)
            onVerificationComplete();
    } catch (...) {
        // Counts as not yet verified; the next tick asks again.
    }
}

void EmailVerificationScreen::onVerificationComplete()
{
    // Stops further ticks, but a check already under way can still answer. m_done makes sure that
    // such a late answer does not show the message and navigate a second time.
    m_poll.cancel();
    if (m_done || !stillShown())
        return;
    m_done = true;
    AppSnack::of(this).showOutcome(
        AppSnackKind::success, browserText("auth.emailVerification.successMessage"));
    // The path is encoded because it may carry a query of its own. In "/notes?id=3&tab=a" a bare
    // "&" would end the `return` value after "id=3".
    m_router->go(
        QStringLiteral("/auth?tab=signin&return=") + routing::encodeComponent(m_returnPath));
}

void EmailVerificationScreen::startCooldown(int seconds)
{
    // A countdown still running would otherwise tick alongside the new one and take off two
    // seconds each second.
    m_countdown.cancel();
    m_cooldown = seconds;
    // Shows the full number at once instead of after the first tick.
    showResendState();
    m_countdown = Scheduler::current().periodic(
        Scheduler::Milliseconds { 1000 }, [this](const TimerHandle& timer) {
            // From 60, the sixtieth tick reaches 0 and unlocks the button; the next one finds 0
            // here and stops the timer.
            if (m_cooldown <= 0) {
                timer.cancel();
                return;
            }
            --m_cooldown;
            showResendState();
        });
}

void EmailVerificationScreen::showResendState()
{
    setButtonBusy(m_resend, m_sending);
    // Both conditions must hold: the wait is over and no request is under way.
    m_resend->setEnabled(m_cooldown <= 0 && !m_sending);
    // The label is left alone while sending; the call made after the request sets the right one.
    if (m_sending)
        return;
    if (m_cooldown <= 0)
        m_resend->setText(browserText("auth.emailVerification.resendButton"));
    else
        m_resend->setText(browserText("auth.emailVerification.resendButtonCooldown",
            { { QStringLiteral("seconds"), QString::number(m_cooldown) } }));
}

Task<void> EmailVerificationScreen::resendEmail()
{
    // The button is disabled in these states too, but the method is public and can be called
    // without it.
    if (m_cooldown > 0 || m_sending)
        co_return;
    m_sending = true;
    showResendState();
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    try {
        co_await container().notifier(authProvider)->resendVerificationEmail(m_email);
        if (!shown)
            co_return;
        // Cleared before startCooldown(), which redraws the button from this flag; in the other
        // order the button would still look busy.
        m_sending = false;
        startCooldown(60);
        snack.showOutcome(
            AppSnackKind::success, browserText("auth.emailVerification.resendSuccess"));
    } catch (...) {
        if (!shown)
            co_return;
        m_sending = false;
        // Kept in two forms: failureText() is searched for known refusals, while shownFailure()
        // supplies wording for the user.
        const std::exception_ptr failure = std::current_exception();
        const ResendRefusal refusal = resendRefusal(failureText(failure), shownFailure(failure));
        // startCooldown() redraws the button itself. Without a wait, showResendState() has to do
        // it, or the button would stay busy.
        if (refusal.wait)
            startCooldown(*refusal.wait);
        else
            showResendState();
        snack.showOutcome(refusal.kind, refusal.text, 0, refusal.duration);
    }
}

EmailVerificationScreen::ResendRefusal EmailVerificationScreen::resendRefusal(
    const QString& failure, const std::optional<QString>& shown)
{
    // Tested first, so a text that names a wait counts as a rate limit whatever else it contains.
    // "after 37 seconds" gives a warning with 37 in it, and the same 37 goes back as the new
    // cooldown.
    if (const std::optional<int> wait = parseRateLimitSeconds(failure)) {
        return { AppSnackKind::warning,
            browserText("auth.emailVerification.rateLimitMessage",
                { { QStringLiteral("seconds"), QString::number(*wait) } }),
            std::nullopt, wait };
    }
    // contains() is case-sensitive, hence both spellings of the code. The sentence is matched in
    // two halves because the address itself may stand between them.
    if (failure.contains(QStringLiteral("email_address_invalid"))
        || failure.contains(QStringLiteral("EMAIL_ADDRESS_INVALID"))
        || (failure.contains(QStringLiteral("Email address"))
            && failure.contains(QStringLiteral("is invalid")))) {
        return { AppSnackKind::error, browserText("auth.emailVerification.addressRejected"),
            Scheduler::Milliseconds { 8000 }, std::nullopt };
    }
    // Any other failure is quoted inside a general message, preferably in the wording meant for
    // people.
    return { AppSnackKind::error,
        browserText("auth.emailVerification.sendError",
            { { QStringLiteral("error"), shown.value_or(failure) } }),
        std::nullopt, std::nullopt };
}

void EmailVerificationScreen::useDifferentEmail()
{
    m_router->go(QStringLiteral("/auth"));
}

std::optional<int> EmailVerificationScreen::parseRateLimitSeconds(const QString& text)
{
    // Static, so the pattern is built only once. It needs the plural: "after 37 seconds" yields
    // 37, while "after 1 second" yields none.
    static const QRegularExpression pattern(QStringLiteral("after (\\d+) seconds"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // toInt() fails on a number too large for an int, such as 99999999999, and the text then
    // counts as having no wait.
    const int seconds = match.captured(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return seconds;
}

// Has to run before the router can build this screen by name. Both route arguments are optional,
// and the constructor handles their absence.
void EmailVerificationScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("email-verification"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new EmailVerificationScreen(router.container(), router,
                routeLocation(arguments.value(QStringLiteral("email"))),
                routeLocation(arguments.value(QStringLiteral("returnLocation"))), parent);
        });
}

} // namespace velmora
