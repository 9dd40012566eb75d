/*
 * Runs the dialogs, requests, analytics events and messages around reporting, blocking and
 * unblocking. Each flow is a coroutine that takes its snack bar from the context widget before the
 * first wait, because the widget may be destroyed while a dialog or request is pending. The
 * outcome then goes to one of the say functions or straight to the snack bar. Exceptions from the
 * block list end here as an error message and do not reach the caller.
 */
#include "presentation/services/community/moderation_actions.h"

#include "core/analytics/analytics_service.h"
#include "core/support/support_mailto.h"
#include "core/utils/handle_utils.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/services/community/community_share_service.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/services/community/report_by_email.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_report_sheet.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/state/provider_container.h"

#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Selects the look of the confirming button: the destructive style, or a filled button with a mail
// icon.
enum class Confirm { destructive, withMail };

// A small question with a text Cancel and a filled confirming button; true when confirmed.
Task<bool> ask(QWidget* context, const QString& title, const QString& body,
    const QString& confirmLabel, Confirm kind)
{
    // The dialog deletes itself on closing, so it is held weakly and not touched after the wait;
    // the answer comes from the awaited code. The texts are references and are read only before
    // that wait. A null context gives a dialog without a parent.
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    paintRoundedDialogGround(dialog, 28);
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(CommunityParts::plainLabel(title, theme.scheme.onSurface, 18, 700, dialog));
    auto* text = CommunityParts::plainLabel(body, theme.scheme.onSurfaceVariant, 14, 400, dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(CommunityParts::text("general.cancel"), dialog);
    cancel->setProperty("buttonKind", QStringLiteral("text"));
    auto* confirm = new QPushButton(confirmLabel, dialog);
    if (kind == Confirm::destructive) {
        confirm->setProperty("buttonKind", QStringLiteral("destructive"));
    } else {
        confirm->setProperty("buttonKind", QStringLiteral("filled"));
        confirm->setIcon(iconOfGlyph(ShellIcons::mail, theme.scheme.onPrimary, 18));
        confirm->setIconSize(QSize(18, 18));
    }
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    const int code = co_await openDialog(*dialog);
    // QDialog::accept() finishes with Accepted and reject() with Rejected, so only the confirming
    // button leads to true.
    co_return code == QDialog::Accepted;
}

// The switch has no default, which lets compilers warn when a new reason is added without a text.
// A value outside the listed reasons gives an empty string.
QString refusalText(ReportRefusal reason)
{
    switch (reason) {
    case ReportRefusal::notFound:
        return CommunityParts::text("community.moderation.refusedNotFound");
    case ReportRefusal::ownContent:
        return CommunityParts::text("community.moderation.refusedOwnContent");
    case ReportRefusal::duplicate:
        return CommunityParts::text("community.moderation.refusedDuplicate");
    case ReportRefusal::rateLimited:
        return CommunityParts::text("community.moderation.refusedRateLimited");
    }
    return {};
}

QString blockRefusalText(BlockRefusal reason)
{
    switch (reason) {
    case BlockRefusal::notFound:
        return CommunityParts::text("community.moderation.blockRefusedNotFound");
    case BlockRefusal::self:
        return CommunityParts::text("community.moderation.blockRefusedSelf");
    case BlockRefusal::limit:
        return CommunityParts::text("community.moderation.blockRefusedLimit");
    }
    return {};
}

} // namespace

QString ModerationActions::mailSubject(const ReportTarget& target)
{
    // EmailReport::mailto writes the same prefix itself, so a changed wording has to be changed in
    // both places to stay equal.
    return QStringLiteral("Report: ") + EmailReport::describe(target);
}

// The target, subject and mail sender are taken by value because they are used after a wait. The
// container and router are not copied, so both must live until the task ends.
Task<void> ModerationActions::report(QWidget* context, state::ProviderContainer& container,
    routing::AppRouter* router, ReportTarget target, std::optional<QString> subject,
    EmailReport emailReport)
{
    // Tells after the question whether the widget still exists; `context` itself would then be a
    // dangling pointer.
    QPointer<QWidget> shown = context;
    AppSnack snack = AppSnack::of(context);
    if (!container.read(currentUserIdProvider)) {
        if (!co_await ask(context, CommunityParts::text("community.moderation.reportTitle"),
                CommunityParts::text("community.moderation.signInToReport"),
                CommunityParts::text("community.moderation.emailReport"), Confirm::withMail))
            co_return;
        // send() takes its own snack bar from the widget, so a widget that has gone means no mail
        // is opened.
        if (shown)
            emailReport.send(context, target);
        co_return;
    }
    const bool isPost = std::holds_alternative<ReportPostTarget>(target);
    const std::optional<ReportOutcome> outcome
        = co_await CommunityReportSheet::show(context, container, std::move(subject), target);
    // An empty outcome ends the flow silently, with no event and no message.
    if (!outcome)
        co_return;
    // Only a submitted report is counted. A refused one skips the event but still gets its message
    // below.
    if (const auto* sent = std::get_if<ReportSubmitted>(&*outcome))
        track(analytics::CommunityReportSent(
            isPost ? QStringLiteral("post") : QStringLiteral("profile"), wireName(sent->category)));
    sayReportOutcome(snack, router, *outcome);
}

void ModerationActions::sayReportOutcome(
    AppSnack& snack, routing::AppRouter* router, const ReportOutcome& outcome)
{
    if (std::holds_alternative<ReportSubmitted>(outcome)) {
        std::optional<SnackAction> view;
        // The action appears only when there is a router. It keeps the plain pointer, so the
        // router must outlive the snack bar.
        if (router)
            view = SnackAction { CommunityParts::text("community.moderation.viewReports"),
                [router] { (void)router->push(QStringLiteral("/community/my-reports")); } };
        snack.show(AppSnackKind::success, CommunityParts::text("community.moderation.sent"), view);
        return;
    }
    // std::get throws for any alternative but ReportRefused, so a further kind of outcome would
    // need its own branch above this line.
    snack.show(AppSnackKind::warning, refusalText(std::get<ReportRefused>(outcome).reason));
}

void ModerationActions::sayBlockOutcome(
    AppSnack& snack, const QString& handle, const std::optional<BlockOutcome>& outcome)
{
    // An empty optional stands for a request that threw, as block() sets it; a refusal is an
    // answer and gets a warning with its reason instead.
    if (!outcome) {
        snack.show(AppSnackKind::error, CommunityParts::text("community.moderation.blockFailed"));
        return;
    }
    if (const auto* refused = std::get_if<BlockRefused>(&*outcome)) {
        snack.show(AppSnackKind::warning, blockRefusalText(refused->reason));
        return;
    }
    // Everything not refused ends here, including a block that was already in place.
    snack.show(AppSnackKind::success,
        CommunityParts::text("community.moderation.blocked",
            { { QStringLiteral("handle"), HandleUtils::formatForDisplay(handle) } }));
}

// Confirms, sends the request, counts it, tells the outcome and then calls back, in that order.
// The container is held by reference across both waits and must outlive them.
Task<void> ModerationActions::block(QWidget* context, state::ProviderContainer& container,
    QString handle, std::function<void()> onBlocked)
{
    QPointer<QWidget> shown = context;
    AppSnack snack = AppSnack::of(context);
    const QString shownHandle = HandleUtils::formatForDisplay(handle);
    const QString title = CommunityParts::text(
        "community.moderation.blockConfirmTitle", { { QStringLiteral("handle"), shownHandle } });
    const bool confirmed = co_await ask(context, title,
        CommunityParts::text("community.moderation.blockConfirmBody"),
        CommunityParts::text("community.moderation.blockAction"), Confirm::destructive);
    // A screen closed while the question stood blocks nobody.
    if (!confirmed || !shown)
        co_return;
    std::optional<BlockOutcome> outcome;
    // A failure of the request is turned into an empty outcome, so the code below has one path for
    // applied, refused and failed blocks.
    try {
        Task<BlockOutcome> blocking = container.notifier(myBlocksProvider)->block(handle);
        outcome = co_await blocking;
    } catch (...) {
        outcome.reset();
    }
    // Null for a refused or failed block. With `already` true, no event is recorded, yet the
    // success message is shown and onBlocked runs; with `already` false all three happen.
    const auto* applied = outcome ? std::get_if<BlockApplied>(&*outcome) : nullptr;
    if (applied && !applied->already)
        track(analytics::CommunityUserBlocked());
    sayBlockOutcome(snack, handle, outcome);
    // The callback can run after the context widget has gone, since the request took time, so it
    // must guard whatever it captures.
    if (applied && onBlocked)
        onBlocked();
}

Task<bool> ModerationActions::confirmDestructive(
    QWidget* context, const QString& title, const QString& body, const QString& confirmLabel)
{
    // Not a coroutine itself: it passes on the task of ask(), whose dialog block() uses as well.
    return ask(context, title, body, confirmLabel, Confirm::destructive);
}

Task<void> ModerationActions::unblock(
    QWidget* context, state::ProviderContainer& container, BlockedUser user)
{
    // Taken before the wait: the outcome is told over the window even if the screen has gone.
    AppSnack snack = AppSnack::of(context);
    // The name is settled before the request. A missing handle and an empty one are treated alike,
    // and both give the former member text.
    const QString handle = user.handle && !user.handle->isEmpty()
        ? HandleUtils::formatForDisplay(*user.handle)
        : CommunityParts::text("community.moderation.formerMember");
    try {
        Task<bool> unblocking = container.notifier(myBlocksProvider)->unblock(user);
        co_await unblocking;
    } catch (...) {
        snack.showOutcome(
            AppSnackKind::error, CommunityParts::text("community.moderation.unblockFailed"));
        co_return;
    }
    // Reached only when the request threw nothing, so a failed unblock leaves no event.
    track(analytics::CommunityUserUnblocked());
    snack.showOutcome(AppSnackKind::success,
        CommunityParts::text(
            "community.moderation.unblocked", { { QStringLiteral("handle"), handle } }));
}

} // namespace velmora
