/*
 * Draws the locked-keys prompt and turns its two buttons into route changes. show notes where the
 * router stands, builds the dialog around that path and waits until its route is popped. Later
 * pops the dialog and nothing more, while Unlock pops it and then pushes the address that
 * unlockLocation makes from the stored e-mail and path.
 */
#include "presentation/dialogs/sharing/encryption_unlock_dialog.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/routing/route_location.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

// An absent and an empty e-mail count the same: the email parameter is left out and return follows
// tab directly. Encoding keeps a character such as & inside a value from starting a new parameter.
QString unlockLocation(const std::optional<QString>& email, const QString& returnPath)
{
    QString location = QStringLiteral("/auth?tab=sign-in");
    if (email && !email->isEmpty())
        location += QStringLiteral("&email=") + routing::encodeComponent(*email);
    return location + QStringLiteral("&return=") + routing::encodeComponent(returnPath);
}

EncryptionUnlockDialog::EncryptionUnlockDialog(
    routing::AppRouter& router, std::optional<QString> email, QString returnPath, QWidget* parent)
    : QWidget(parent)
    , m_router(&router)
    , m_email(std::move(email))
    , m_returnPath(std::move(returnPath))
{
    setObjectName(QStringLiteral("encryption_unlock_dialog"));
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    SharingParts::paintDialogGround(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    setPalette(palette);
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(12);
    auto* lock = new IconLabel(Icons::lock, 48, this);
    lock->setColor(scheme.onSurface);
    column->addWidget(lock, 0, Qt::AlignHCenter);
    QLabel* title = SharingParts::label(
        SharingParts::text("encryption.locked"), scheme.onSurface, 20, 700, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* body = SharingParts::label(
        SharingParts::text("encryption.lockedDesc"), scheme.onSurfaceVariant, 14, 400, this);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* later = SharingParts::textButton(SharingParts::text("general.later"), 0, this);
    // setStyleSheet replaces the whole sheet, so the button's own rules are read back and the
    // colour rule is added at the end.
    later->setStyleSheet(later->styleSheet()
        + QStringLiteral("QPushButton { color: %1; }").arg(scheme.onSurfaceVariant.name()));
    QObject::connect(later, &QPushButton::clicked, this, [this] {
        if (routing::Navigator* navigator = m_router->navigator())
            navigator->popRoute(this);
    });
    row->addWidget(later);
    QPushButton* unlock
        = SharingParts::filledButton(SharingParts::text("general.unlock"), Icons::lockOpen, this);
    QObject::connect(unlock, &QPushButton::clicked, this, [this] {
        // The router and the location are taken into locals before popRoute, since the dialog may
        // be on its way out afterwards and its members should not be read then.
        routing::AppRouter* router = m_router;
        const QString location = unlockLocation(m_email, m_returnPath);
        if (routing::Navigator* navigator = router->navigator())
            navigator->popRoute(this);
        // Pushed over the current page: only a successful sign-in moves to the return path.
        router->push(location).then([](const Task<std::any>& done) { (void)done.error(); });
    });
    row->addWidget(unlock);
    row->addStretch(1);
    column->addLayout(row);
    adjustSize();
}

Task<void> EncryptionUnlockDialog::show(routing::AppRouter& router, std::optional<QString> email)
{
    routing::Navigator* navigator = router.navigator();
    if (!navigator)
        co_return;
    // Only the path is kept as the way back; a query on the current location, as in /teams?tab=2,
    // is not carried along.
    const QString path = routing::RouteLocation::parse(router.currentLocation()).path;
    auto* dialog = new EncryptionUnlockDialog(router, std::move(email), path);
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("encryption-unlock"), dialog, true);
    // The result is dropped, so a caller learns that the dialog has closed but not which button
    // closed it.
    co_await shown;
}

} // namespace velmora
