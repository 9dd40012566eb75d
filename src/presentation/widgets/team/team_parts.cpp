#include "presentation/widgets/team/team_parts.h"

#include "data/providers/auth_provider.h"
#include "data/services/crypto/key_manager.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/team/join_team_dialog.h"

#include "core/links/link_secret_vault.h"
#include "core/network/error_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace velmora {

namespace {

constexpr char32_t loginIcon = 0xEA77;

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

enum class Standing { guest, locked, ready };

Standing standingOf(state::ProviderContainer& container)
{
    const state::AsyncValue<AuthState> auth = container.read(authProvider);
    const std::optional<AuthState>& state = auth.value();
    const bool account = state && state->user && !state->user->isAnonymous
        && (state->status == AuthStatus::authenticated || state->status == AuthStatus::unverified);
    if (!account)
        return Standing::guest;
    const std::shared_ptr<KeyManager> keys = container.read(backendKeyManagerProvider);
    return keys && keys->hasActiveDek() ? Standing::ready : Standing::locked;
}

// The sign-in form with the account's address, back on the team once the keys are open.
void goUnlock(routing::AppRouter& router)
{
    const std::optional<BackendUser> user = router.container().read(currentUserProvider);
    QString location = QStringLiteral("/auth?");
    if (user && !user->email.isEmpty())
        location += QStringLiteral("email=") + encoded(user->email) + QLatin1Char('&');
    location += QStringLiteral("return=") + encoded(router.currentLocation());
    pushTeamRoute(router, location);
}

// Asks a guest to sign in first; true when the sign-in form was opened.
Task<bool> askGuest(routing::AppRouter& router, QWidget* context, const char* messageKey)
{
    const StillShown shown(context);
    ConfirmRequest request;
    request.title = teamText("team.signInRequired");
    request.message = teamText(messageKey);
    request.confirmLabel = teamText("general.signIn");
    request.icon = loginIcon;
    const bool confirmed = co_await showConfirm(context, request);
    if (!confirmed || !shown)
        co_return false;
    pushTeamRoute(router, QStringLiteral("/auth?return=") + encoded(router.currentLocation()));
    co_return true;
}

} // namespace

QString teamText(const char* keyPath, const i18n::TextArgs& args)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(keyPath)];
    if (value.isNull())
        return QString::fromLatin1(keyPath);
    return value.isFunction() ? value(args) : value.toText();
}

QString teamFailureText(const std::exception_ptr& failure)
{
    return errorText(failure);
}

QLabel* teamLabel(
    const QString& text, const TextStyle& style, QWidget* parent, QColor color, bool wrap)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.font());
    label->setWordWrap(wrap);
    const QColor shown = color.isValid() ? color : currentTheme().scheme.onSurface;
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(shown.name()));
    return label;
}

QPushButton* teamButton(const QString& label, const char* kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setCursor(Qt::PointingHandCursor);
    if (QString::fromLatin1(kind) != QStringLiteral("filled"))
        button->setProperty("buttonKind", QString::fromLatin1(kind));
    return button;
}

PressFrame::PressFrame(std::function<void()> onPressed, QWidget* parent)
    : QFrame(parent)
    , m_onPressed(std::move(onPressed))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void PressFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onPressed
        && rect().contains(event->position().toPoint()))
        m_onPressed();
}

void PressFrame::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onPressed) {
        m_onPressed();
        return;
    }
    QFrame::keyPressEvent(event);
}

QWidget* teamIconTile(char32_t icon, QColor tint, int size, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("teamIconTile"));
    tile->setFixedSize(size, size);
    QColor fill = tint;
    fill.setAlphaF(0.15);
    tile->setStyleSheet(
        QStringLiteral("QFrame#teamIconTile { background: %1; border-radius: %2px; }")
            .arg(fill.name(QColor::HexArgb))
            .arg(size / 4));
    const int glyphSize = size * 11 / 20;
    auto* glyph = new IconLabel(icon, glyphSize, tile);
    glyph->setColor(tint);
    glyph->setGeometry((size - glyphSize) / 2, (size - glyphSize) / 2, glyphSize, glyphSize);
    glyph->setAccessibleName(QString());
    return tile;
}

QFrame* teamCard(QWidget* parent, const QString& objectName)
{
    auto* card = new QFrame(parent);
    const QString name = objectName.isEmpty() ? QStringLiteral("teamCard") : objectName;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 16px; }")
                            .arg(name, currentTheme().scheme.surfaceContainer.name()));
    return card;
}

QWidget* teamTitleBar(QWidget* parent, const QString& title, std::function<void()> onBack)
{
    return makeTitleBar(parent, title, std::move(onBack));
}

void pushTeamRoute(routing::AppRouter& router, const QString& location)
{
    router.push(location).then([](const Task<std::any>& done) { (void)done.error(); });
}

void runTeamAction(Task<void> task)
{
    task.then([](const Task<void>& done) { (void)done.error(); });
}

Task<void> openTeamCreate(routing::AppRouter& router, QWidget* context)
{
    switch (standingOf(router.container())) {
    case Standing::guest:
        co_await askGuest(router, context, "team.signInToCreateTeam");
        co_return;
    case Standing::locked:
        goUnlock(router);
        co_return;
    case Standing::ready:
        break;
    }
    pushTeamRoute(router, QStringLiteral("/team/create"));
}

Task<void> openTeamJoin(routing::AppRouter& router, QWidget* context)
{
    switch (standingOf(router.container())) {
    case Standing::guest:
        co_await askGuest(router, context, "team.signInToJoinTeam");
        co_return;
    case Standing::locked:
        goUnlock(router);
        co_return;
    case Standing::ready:
        break;
    }
    const StillShown shown(context);
    const std::optional<PastedInvite> invite = co_await JoinTeamDialog::show(context);
    if (!invite || !shown)
        co_return;
    // The token waits in the vault: it never stands in a location.
    QUrl join;
    join.setPath(QStringLiteral("/join"));
    join.setQuery(QStringLiteral("t=") + encoded(invite->teamId));
    join.setFragment(invite->token);
    LinkSecretVault::instance().deposit(join);
    pushTeamRoute(router, QStringLiteral("/join?t=") + encoded(invite->teamId));
}

} // namespace velmora
