/*
 * Turns three watched states, initialisation, chosen activity and role, into one move of the
 * router. Each rebuild ends in one of three ways: the first error is shown, nothing happens while
 * a state is loading, or a decision is queued for after the frame. That decision may wait for the
 * consent question, so it checks again after each wait that the screen is still shown. The outside
 * hooks live in one set shared by all instances, and the start-up veil is lifted on every path
 * that shows the user something.
 */
#include "presentation/screens/initialization_screen.h"

#include "core/async/scheduler.h"
#include "core/errors/base_exception.h"
#include "core/network/error_text.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/consent_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/brand/startup_veil_lifted.h"
#include "presentation/widgets/common/error_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A function-local static, so hooks set before any screen exists are kept; the reference lets
// setSeams replace them in place.
InitializationScreen::Seams& seams()
{
    static InitializationScreen::Seams held;
    return held;
}

// Calling an empty std::function throws std::bad_function_call, and each hook may be empty.
void call(const std::function<void()>& step)
{
    if (step)
        step();
}

QString textOr(const QString& key, const QString& fallback)
{
    const QString text = i18n::currentText(key);
    return text.isEmpty() ? fallback : text;
}

} // namespace

// Replaces all three hooks at once: a member left empty drops the hook set before.
void InitializationScreen::setSeams(Seams held)
{
    seams() = std::move(held);
}

void InitializationScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("initialization"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent)
            -> QWidget* { return new InitializationScreen(router.container(), router, parent); });
}

InitializationScreen::InitializationScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("InitializationScreen"));
    // Installs itself as this widget's layout; buildErrorView fetches it through layout(), so it
    // has to come first.
    new QVBoxLayout(this);
    // Built up front: widgets made during a rebuild post events, and those drain the microtasks.
    buildErrorView();
    rebuild();
}

// Queued post-frame callbacks hold their own copy of the m_alive pointer and can outlive the
// screen; they read false here instead of touching a destroyed object.
InitializationScreen::~InitializationScreen()
{
    *m_alive = false;
    unwatchAll();
}

void InitializationScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFF0D0B1F));
}

void InitializationScreen::rebuild()
{
    clearWatches();
    const auto initialization = watch(appInitializationProvider);
    const auto activity = watch(activityPreferenceProvider);
    const auto role = watch(userRoleManagerProvider);
    // Only the first error, in this order, is shown.
    for (const std::exception_ptr& error :
        { initialization.error(), activity.error(), role.error() }) {
        if (error) {
            showError(userErrorText(error));
            return;
        }
    }
    // No error now: an error shown by an earlier build goes.
    m_errorView->hide();
    // A state reloading decides nothing yet: its value may be about to change.
    if (!initialization.hasValue() || !activity.hasValue() || !role.hasValue()
        || initialization.isLoading() || activity.isLoading() || role.isLoading()) {
        return;
    }
    // The checks above cover the outer value only. The optional taken out can still be empty,
    // which means nothing is chosen and is decided on, not waited for.
    const std::optional<QString> activityId = *activity.value();
    const std::optional<UserRole> roleValue = *role.value();
    const std::optional<int> roleIndex
        = roleValue ? std::optional<int>(int(*roleValue)) : std::nullopt;
    // The values are captured by copy, as the states may change before the callback runs. The flag
    // is tested before stillShown(), which is itself a call on this object.
    Scheduler::current().addPostFrameCallback([this, alive = m_alive, activityId, roleIndex] {
        if (!*alive || !stillShown())
            return;
        // Nobody waits for this task; its error is read and dropped.
        decide(activityId, roleIndex).then([](const Task<void>& done) { (void)done.error(); });
    });
}

// The container and router are taken into locals first, because the screen may be gone when the
// coroutine resumes after a wait.
Task<void> InitializationScreen::decide(std::optional<QString> activity, std::optional<int> role)
{
    const StillShown shown = stillShown();
    state::ProviderContainer& held = container();
    routing::AppRouter* router = m_router;
    const auto lift = [&held] { held.notifier(startupVeilLiftedProvider)->lift(); };
    // A missing activity wins over a missing role: with neither set the user goes to
    // "/activity-selection", with only the role missing to "/". The consent question is not
    // reached from here.
    if (!activity || !role) {
        call(seams().markNotificationsReady);
        router->go(activity ? QStringLiteral("/") : QStringLiteral("/activity-selection"));
        call(seams().releasePendingLinks);
        lift();
        co_return;
    }
    // A lookup that throws counts as asked, so a failure leads to the home and not to the dialog.
    bool asked = true;
    try {
        asked = co_await held.notifier(analyticsConsentManagerProvider)->wasConsentAsked();
    } catch (...) {
        asked = true;
    }
    if (!asked) {
        if (!shown)
            co_return;
        // Lifted before the dialog, which the veil would otherwise cover; the lift further down
        // then runs a second time.
        lift();
        co_await AnalyticsConsentDialog::show(held, window());
    }
    if (!shown)
        co_return;
    router->go(
        UserRole(*role) == UserRole::coach ? QStringLiteral("/coach") : QStringLiteral("/player"));
    // Links are released only after the move to the home, and the pending tap comes last, once the
    // veil is lifted.
    call(seams().releasePendingLinks);
    lift();
    call(seams().dispatchPendingTap);
}

void InitializationScreen::buildErrorView()
{
    m_errorView = new QWidget(this);
    m_errorView->setObjectName(QStringLiteral("InitializationError"));
    static_cast<QVBoxLayout*>(layout())->addWidget(m_errorView, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(m_errorView);
    auto* icon = new QLabel(m_errorView);
    icon->setPixmap(errorOutlineIcon(64));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(textOr(QStringLiteral("home.initializationFailed"),
                                 QStringLiteral("Initialization Failed")),
        m_errorView);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 20pt;"));
    m_errorText = new QLabel(m_errorView);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    // Plain text, so markup characters in an error message appear as written.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    m_tryAgain = new QPushButton(
        textOr(QStringLiteral("general.tryAgain"), QStringLiteral("Try Again")), m_errorView);
    m_tryAgain->setObjectName(QStringLiteral("tryAgain"));
    QObject::connect(
        m_tryAgain, &QPushButton::clicked, this, [this] { m_router->go(QStringLiteral("/")); });
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(m_errorText);
    column->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    // Sets the explicit hidden state that showsError() reads, so its answer does not depend on the
    // screen itself being visible.
    m_errorView->hide();
}

void InitializationScreen::showError(const QString& text)
{
    m_errorText->setText(text);
    m_errorView->show();
    if (m_errorShown)
        return;
    // Not reset afterwards: a later error changes the text but queues no second lift.
    m_errorShown = true;
    // The veil goes once the error has been drawn, so that the user sees it.
    Scheduler::current().addPostFrameCallback([this, alive = m_alive] {
        if (*alive)
            container().notifier(startupVeilLiftedProvider)->lift();
    });
}

} // namespace velmora
