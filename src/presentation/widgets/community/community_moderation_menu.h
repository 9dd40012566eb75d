#pragma once

#include "data/models/community/community_enums.h"
#include "data/models/community/community_moderation_models.h"
#include "presentation/services/community/report_by_email.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QColor>

#include <functional>
#include <optional>

class QToolButton;

namespace velmora {

class AppSnack;

namespace routing {
class AppRouter;
}

// The label of a moderation state: empty for visible, "Hidden by moderation", "Removed by
// moderation".
QString moderationStateLabel(ModerationState state);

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

// The "More" menu of a post or profile: "Report post", "Report @x", "Block @x" (signed in only).
// Absent on the viewer's own post or profile and when it has no entry. UI thread.
class CommunityModerationMenu : public HolderWidget {
public:
    struct Config {
        std::optional<QString> handle {};
        std::optional<QString> authorId {};
        std::optional<QString> postId {};
        std::optional<QString> subject {};
        QColor iconColor = Qt::white;
        std::function<void()> onBlocked {};
    };
    enum class Item { reportPost, reportProfile, block };

    CommunityModerationMenu(state::ProviderContainer& container, routing::AppRouter* router,
        Config config, QWidget* parent = nullptr);

    // The entries offered now, in order.
    std::vector<Item> items() const;
    void choose(Item item);
    // Opens the entries as a popup under the button and runs the one chosen.
    Task<void> openMenu();
    QToolButton* button() const { return m_button; }

protected:
    void rebuild() override;

private:
    routing::AppRouter* m_router;
    Config m_config;
    QToolButton* m_button = nullptr;
};

// The band above a post that moderation hid or removed: the state, the reason and how to
// contest it. Nothing for a visible post. UI thread.
class ModerationBanner : public QWidget {
public:
    ModerationBanner(
        ModerationState state, std::optional<QString> reason, QWidget* parent = nullptr);
};

} // namespace velmora
