#pragma once

#include "data/models/community/community_moderation_models.h"
#include "presentation/services/community/report_by_email.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class AppSnack;

namespace routing {
class AppRouter;
}
namespace state {
class ProviderContainer;
}

// What reporting and blocking do around their sheets: sign-in or mail for a report, the
// outcome's message, the block confirmation and its message. UI thread.
namespace ModerationActions {
// Signed in: the report sheet, then "Report sent..." with "View" (to my reports) or the
// refusal's text; signed out: the offer to report by mail, sent through `emailReport`.
Task<void> report(QWidget* context, state::ProviderContainer& container, routing::AppRouter* router,
    ReportTarget target, std::optional<QString> subject, EmailReport emailReport = EmailReport());
// Asks "Block @x?", blocks through the user's block list, and says so; `onBlocked` runs once a
// block was applied.
Task<void> block(QWidget* context, state::ProviderContainer& container, QString handle,
    std::function<void()> onBlocked);
// Unblocks through the user's block list and says so, naming the member by handle or as a
// former member; a failure says the unblock failed.
Task<void> unblock(QWidget* context, state::ProviderContainer& container, BlockedUser user);
// A question with a text Cancel and a destructive `confirmLabel`, as blocking asks it; true when
// confirmed (Escape and the window's close answer no).
Task<bool> confirmDestructive(
    QWidget* context, const QString& title, const QString& body, const QString& confirmLabel);
// "Report: " and what is reported: the post's web address without its scheme, or "@handle".
QString mailSubject(const ReportTarget& target);
// The messages that follow a sent report and a block (none: the block failed).
void sayReportOutcome(AppSnack& snack, routing::AppRouter* router, const ReportOutcome& outcome);
void sayBlockOutcome(
    AppSnack& snack, const QString& handle, const std::optional<BlockOutcome>& outcome);
} // namespace ModerationActions

} // namespace velmora
