#pragma once

#include "data/models/team/team_models.h"

#include "core/async/task.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/holder_widget.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// The screen at "/team/invite": a new invitation's role, expiry and use limit, the link of the
// one just made (or shown again) as text and QR code, and the team's open invitations with
// show-again and revoke. The link is held only while the screen shows it. UI thread.
class TeamInviteScreen : public HolderWidget {
public:
    TeamInviteScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    TeamRole role() const { return m_role; }
    int64_t maxUses() const { return m_maxUses; }
    std::chrono::seconds expiry() const { return m_expiry; }
    bool generating() const { return m_generating; }
    // The link the card shows now, empty when no card is shown.
    QString shownLink() const;

    void setRole(TeamRole role);
    void setExpiry(std::chrono::seconds expiry);
    void stepUses(int delta);
    Task<void> generateInvite();
    Task<void> showLinkAgain(TeamInvitation invitation);
    Task<void> confirmRevoke(QString invitationId);
    // Puts `invitation` and its link in the link card and scrolls it into view.
    void showInvitation(TeamInvitation invitation, QString link);

protected:
    void rebuild() override;

private:
    struct Shown {
        TeamInvitation invitation;
        QString link;
    };
    bool requireUnlocked();
    QWidget* buildConfig(QWidget* parent);
    void scrollCardIntoView(QScrollArea* scroll, QWidget* card);
    QWidget* buildLinkCard(const TeamInvitation& invitation, const QString& link,
        const std::optional<QString>& teamName, QWidget* parent);
    QWidget* buildInvitations(const QString& teamId, const DateTime& now,
        const std::optional<QString>& selectedId, QWidget* parent);

    routing::AppRouter* m_router;
    QVBoxLayout* m_outer;
    QWidget* m_body = nullptr;
    QWidget* m_bar = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_linkCard = nullptr;
    TeamRole m_role = TeamRole::player;
    int64_t m_maxUses = 1;
    std::chrono::seconds m_expiry { 604800 };
    bool m_generating = false;
    std::optional<Shown> m_shown;
    QString m_shownLinkNow;
    bool m_scrollToCard = false;
    // The page's scroll, moved to bring a new link card into view.
    Tweened<int> m_cardScroll { 0, std::chrono::milliseconds(300), Curves::easeOut };
    QSet<QString> m_watchedTeams;
    // The team the page shows: a reload of the current team keeps the page as it is.
    std::optional<QString> m_shownTeamId;
};

} // namespace velmora
