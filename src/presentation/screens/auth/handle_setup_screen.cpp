/*
 * Builds a one-field form for the handle and runs its save. Enter in the field and a click on the
 * button both start submit(), which checks the field, sends the trimmed handle to the auth
 * service, clears the pending handle setup and only then navigates. A failure brings the notice
 * back and enables the form again. After the await, the code asks whether the screen is still
 * shown before it touches a widget or the router.
 */
#include "presentation/screens/auth/handle_setup_screen.h"

#include "core/platform_errors.h"
#include "core/text.h"
#include "core/utils/handle_utils.h"
#include "data/providers/auth_provider.h"
#include "data/services/auth/auth_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/handle_field.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

HandleSetupScreen::HandleSetupScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> returnPath, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_returnPath(std::move(returnPath))
{
    setObjectName(QStringLiteral("HandleSetupScreen"));
    const AppTheme& theme = currentTheme();
    AuthPage page = buildAuthPage(this, browserText("auth.handleSetupTitle"));
    QVBoxLayout* column = page.column;
    column->addWidget(authIcon(AuthIcons::alternateEmail, 64, theme.scheme.primary, page.body), 0,
        Qt::AlignHCenter);
    column->addWidget(authText(
        browserText("auth.handleSetupHeading"), theme.texts.headlineSmall, page.body, true));
    column->addWidget(authText(browserText("auth.handleSetupDescription"), theme.texts.bodyMedium,
        page.body, false, theme.scheme.onSurfaceVariant));
    m_errorBox = authNotice(AuthIcons::errorOutline, QString(), theme.scheme.error, page.body);
    // The notice must hold its text in a QLabel: submit() writes through this pointer without a
    // null check.
    m_error = m_errorBox->findChild<QLabel*>();
    m_errorBox->hide();
    column->addWidget(m_errorBox);
    m_handle = new HandleField({ .ask = HandleField::askBackend(container),
                                   .onTouched = {},
                                   .onSubmitted = [this] { runDetached(submit()); },
                                   .onStateChanged = {} },
        page.body);
    QObject::connect(m_handle->lineEdit(), &QLineEdit::textChanged, this, [this] {
        // Typing is checked here only after a first save attempt, so a half-typed handle is not
        // flagged early.
        if (m_submitted)
            m_handle->validate();
    });
    column->addWidget(m_handle);
    m_save = authButton(browserText("auth.handleSetupButton"), AuthButtonKind::filled, page.body);
    QObject::connect(m_save, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    column->addWidget(m_save);
    column->addStretch(1);

    const std::optional<BackendUser> user = container.read(currentUserProvider);
    if (user && user->displayName) {
        const QString suggestion = HandleUtils::suggestFromDisplayName(*user->displayName);
        // An empty suggestion leaves the field as it is. m_submitted is still false here, so
        // prefilling does not trigger the check above.
        if (!suggestion.isEmpty())
            m_handle->setText(suggestion);
    }
    Scheduler::current().addPostFrameCallback([field = QPointer(m_handle->lineEdit())] {
        if (field)
            field->setFocus();
    });
}

QString HandleSetupScreen::errorText() const
{
    // The label keeps its last text while the box is hidden, so the box decides. isHidden() reads
    // the box's own flag and, unlike isVisible(), does not depend on the window being on screen.
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

void HandleSetupScreen::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_handle->setEnabled(!submitting);
    setButtonBusy(m_save, submitting);
}

Task<void> HandleSetupScreen::submit()
{
    if (m_submitting)
        co_return;
    m_submitted = true;
    // A returned value is the error, so an empty result means the handle may be sent.
    if (m_handle->validate())
        co_return;
    setSubmitting(true);
    m_errorBox->hide();
    const auto shown = stillShown();
    try {
        // Fetched before the await, so that clearing the setup afterwards needs nothing from this
        // widget.
        const auto auth = container().notifier(authProvider);
        const auto service = auth->authService();
        if (!service)
            throw StateError(QStringLiteral("The backend is not available"));
        co_await service->setUserHandle(trimText(m_handle->text()));
        // Runs even if the user has left the screen, since the handle is saved by now. It comes
        // before go() because the pending setup is what holds the user here.
        auth->clearHandleSetup();
        if (shown)
            m_router->go(m_returnPath.value_or(QStringLiteral("/coach")));
    } catch (...) {
        if (!shown)
            co_return;
        m_error->setText(browserText("auth.handleTaken"));
        m_errorBox->show();
        m_handle->markUnavailable();
        setSubmitting(false);
    }
}

void HandleSetupScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("handle-setup"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new HandleSetupScreen(router.container(), router,
                routeLocation(arguments.value(QStringLiteral("returnLocation"))), parent);
        });
}

} // namespace velmora
