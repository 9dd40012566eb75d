#include "presentation/widgets/team/team_doors.h"

#include "presentation/dialogs/sharing/encryption_unlock_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/team/join_team_dialog.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_hub_rules.h"

#include "core/links/link_secret_vault.h"

#include <QUrl>

namespace velmora {

namespace {

constexpr char32_t loginIcon = 0xEA77;

using routing::encodeComponent;

// Asks a guest to create an account first; true when the sign-up form was opened.
Task<bool> askForAccount(routing::AppRouter& router, QWidget* context, const char* messageKey)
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
    pushTeamRoute(router,
        QStringLiteral("/auth?tab=sign-up&return=") + encodeComponent(router.currentLocation()));
    co_return true;
}

} // namespace

bool hasTeamAccount(state::ProviderContainer& container)
{
    const state::AsyncValue<AuthState> auth = container.read(authProvider);
    const std::optional<AuthState>& state = auth.value();
    return state && state->user && !state->user->isAnonymous
        && (state->status == AuthStatus::authenticated || state->status == AuthStatus::unverified);
}

bool vaultOpen(routing::AppRouter& router)
{
    state::ProviderContainer& container = router.container();
    const std::shared_ptr<KeyManager> keys = container.read(backendKeyManagerProvider);
    if (keys && keys->hasActiveDek())
        return true;
    showUnlockDialog(router);
    return false;
}

void showUnlockDialog(routing::AppRouter& router)
{
    state::ProviderContainer& container = router.container();
    std::optional<QString> email;
    if (const std::optional<BackendUser> user = container.read(currentUserProvider);
        user && !user->email.isEmpty())
        email = user->email;
    EncryptionUnlockDialog::show(router, std::move(email)).then([](const Task<void>& done) {
        (void)done.error();
    });
}

Task<void> openTeamCreate(routing::AppRouter& router, QWidget* context)
{
    if (!hasTeamAccount(router.container())) {
        co_await askForAccount(router, context, "team.signInToCreateTeam");
        co_return;
    }
    if (vaultOpen(router))
        pushTeamRoute(router, QStringLiteral("/team/create"));
}

Task<void> openTeamJoin(routing::AppRouter& router, QWidget* context)
{
    if (!hasTeamAccount(router.container())) {
        co_await askForAccount(router, context, "team.signInToJoinTeam");
        co_return;
    }
    if (!vaultOpen(router))
        co_return;
    const StillShown shown(context);
    const std::optional<PastedInvite> invite = co_await JoinTeamDialog::show(context);
    if (!invite || !shown)
        co_return;
    // The token waits in the vault: it never stands in a location.
    QUrl join;
    join.setPath(QStringLiteral("/join"));
    join.setQuery(QStringLiteral("t=") + encodeComponent(invite->teamId));
    join.setFragment(invite->token);
    LinkSecretVault::instance().deposit(join);
    pushTeamRoute(router, QStringLiteral("/join?t=") + encodeComponent(invite->teamId));
}

QString teamPlanEditLocation(const QString& planId)
{
    return QStringLiteral("/training-plans/edit?id=") + encodeComponent(planId);
}

QString newTeamPlanLocation(
    const std::optional<QString>& copyOf, const std::optional<DateTime>& day)
{
    QStringList query;
    if (day)
        query.append(QStringLiteral("date=")
            + encodeComponent(day->toIso8601().section(QLatin1Char('T'), 0, 0)));
    if (copyOf)
        query.append(QStringLiteral("copy=") + encodeComponent(*copyOf));
    QString location = QStringLiteral("/training-plans/edit");
    if (!query.isEmpty())
        location += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return location;
}

void editTeamPlan(routing::AppRouter& router, const QString& planId)
{
    if (vaultOpen(router))
        pushTeamRoute(router, teamPlanEditLocation(planId));
}

void openNewTeamPlan(routing::AppRouter& router, QWidget* context,
    const std::optional<QString>& copyOf, const std::optional<DateTime>& day)
{
    openNewTeamPlanAt(router, context, newTeamPlanLocation(copyOf, day));
}

void openNewTeamPlanAt(routing::AppRouter& router, QWidget* context, const QString& location)
{
    const state::AsyncValue<std::optional<Team>> team
        = router.container().read(currentTeamProvider);
    if (team.value() && *team.value() && !TeamSunset::canWrite(**team.value(), DateTime::now())) {
        if (context)
            AppSnack::of(context).show(AppSnackKind::warning, teamText("team.ownerLeft.readOnly"));
        return;
    }
    if (vaultOpen(router))
        pushTeamRoute(router, location);
}

} // namespace velmora
