/*
 * Opens a play shared in a team in the editor, working from a local copy. The flow checks for a
 * usable copy, which decides only whether a decrypting notice appears, then obtains the copy,
 * looks up the member's role and pushes the editor route. A wait may outlast the screen that
 * asked, so the flow checks that it is still shown before going on. Failures end in the unlock
 * dialog or in an error whose retry runs the whole flow again.
 */
#include "presentation/providers/team/access/team_strategy_open_flow.h"

#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategy_access.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_parts.h"

#include "core/errors/business_exceptions.h"
#include "core/state/provider_container.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <any>

namespace velmora {

namespace {

// Rethrows the stored exception to examine its type, so `failure` must not be null. Denied access
// for another reason gives false, as does any other exception.
bool keysLocked(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TeamAccessDeniedException& e) {
        return e.reason() == QLatin1String("dek_unavailable");
    } catch (...) {
        return false;
    }
}

// The pointer is null both when no notice was shown and when the snack bar has already been
// destroyed, so callers need not tell these apart.
void closeNotice(const QPointer<SnackBar>& notice)
{
    if (notice)
        notice->close(SnackBar::Closed::removed);
}

} // namespace

// Copy c1 of record r1 in team t1 gives /strategy-editor/c1?teamStrategyId=r1&teamId=t1, then
// presetId if there is one, then the encoded return route.
QString TeamStrategyOpenFlow::editorLocation(const QString& copyId, const TeamStrategy& record,
    const QString& returnRoute, const std::optional<QString>& presetId)
{
    // Play and row ids come from other members' rows: none may add a segment or a parameter.
    QString location = QStringLiteral("/strategy-editor/") + routing::encodeComponent(copyId)
        + QStringLiteral("?teamStrategyId=") + routing::encodeComponent(record.id())
        + QStringLiteral("&teamId=") + routing::encodeComponent(record.teamId());
    if (presetId)
        location += QStringLiteral("&presetId=") + routing::encodeComponent(*presetId);
    return location + QStringLiteral("&return=") + routing::encodeComponent(returnRoute);
}

// An absent role compares unequal to player, so readOnly is false for it.
QVariantMap TeamStrategyOpenFlow::editorExtra(const std::optional<TeamRole>& role)
{
    // A player of the team views the play (and may ask about it); owners and coaches edit it.
    return { { QStringLiteral("readOnly"), role == TeamRole::player } };
}

Task<std::optional<TeamRole>> TeamStrategyOpenFlow::memberRole(
    state::ProviderContainer& container, QString teamId)
{
    // Holders disposed when unwatched: read once, the members would be fetched and dropped
    // before they came, and the role would read as none.
    const auto keepRole = container.listen(myTeamRoleProvider, [](const auto&, const auto&) {});
    const auto keepMembers
        = container.listen(teamMembersProvider(teamId), [](const auto&, const auto&) {});
    try {
        Task<std::optional<Team>> team = container.readFuture(currentTeamProvider);
        (void)co_await team;
        Task<std::vector<TeamMember>> members = container.readFuture(teamMembersProvider(teamId));
        (void)co_await members;
        // Read last, once the team and its members have arrived; the two subscriptions above last
        // until this coroutine ends.
        co_return container.read(myTeamRoleProvider);
    } catch (...) {
        // No role known: the editor follows the account's own role.
    }
    co_return std::nullopt;
}

// The record and strings are taken by value because they are used after waits. The router is a
// reference and must outlive the flow and its retry.
Task<void> TeamStrategyOpenFlow::open(routing::AppRouter& router, QWidget* context,
    TeamStrategy record, QString returnRoute, std::optional<QString> presetId)
{
    const StillShown shown(context);
    AppSnack snack = AppSnack::of(context);
    const std::shared_ptr<TeamStrategyAccess> access
        = router.container().read(teamStrategyAccessProvider);
    // Affects the notice alone: obtainLocalCopy() runs whether or not a copy was found.
    bool fresh = false;
    try {
        Task<std::optional<Strategy>> checking = access->cachedCopy(record);
        fresh = (co_await checking).has_value();
    } catch (...) {
        // Counted as no copy: the flow makes one.
    }
    QPointer<SnackBar> notice;
    if (!fresh && shown) {
        notice = snack.show(AppSnackKind::info, teamText("team.decryptingStrategy"), std::nullopt,
            Scheduler::Milliseconds { 10000 }, true);
        // Decrypting holds the loop: the window paints the notice first, or it never shows.
        Task<void> painting = Scheduler::current().delay(Scheduler::Milliseconds { 0 });
        co_await painting;
    }
    std::exception_ptr failure;
    // The try also covers the push, so a failure to open the editor route leads to the same error
    // handling as a failed copy.
    try {
        Task<Strategy> obtaining = access->obtainLocalCopy(record);
        const Strategy copy = co_await obtaining;
        // Closed before the check below, so the notice goes away even when the screen is no longer
        // shown.
        closeNotice(notice);
        if (!shown)
            co_return;
        const QString location = editorLocation(copy.id(), record, returnRoute, presetId);
        Task<std::optional<TeamRole>> asking = memberRole(router.container(), record.teamId());
        const std::optional<TeamRole> role = co_await asking;
        if (!shown)
            co_return;
        Task<std::any> editing = router.push(location, editorExtra(role));
        (void)co_await editing;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    closeNotice(notice);
    if (!shown)
        co_return;
    // Locked keys get the unlock dialog instead of a retry.
    if (keysLocked(failure)) {
        showUnlockDialog(router);
        co_return;
    }
    routing::AppRouter* const routerAt = &router;
    // The retry can run long after this coroutine has ended, so it holds copies and a guarded
    // pointer, and does nothing once the screen is destroyed.
    const QPointer<QWidget> screen(context);
    const auto retry = [routerAt, screen, record, returnRoute, presetId] {
        if (screen)
            runTeamAction(open(*routerAt, screen.data(), record, returnRoute, presetId));
    };
    snack.show(AppSnackKind::error, teamText("team.failedToOpenStrategy"),
        SnackAction { teamText("general.retry"), retry });
}

} // namespace velmora
