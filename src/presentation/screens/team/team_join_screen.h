#pragma once

#include "data/services/team/team_invite_service.h"

#include "core/async/task.h"
#include "presentation/routing/link_secret_receiver.h"
#include "presentation/widgets/holder_widget.h"

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// The screen at "/join": who invites the user to which team with which role, a way to sign
// in first (the token waits in the link-secret vault, never in a location), the join itself
// and its outcome. Without a team id or token the link reads as expired. A newer link to the
// same team, opened while the screen shows, brings its token here and is checked afresh.
// UI thread.
class TeamJoinScreen : public HolderWidget, public routing::LinkSecretReceiver {
public:
    TeamJoinScreen(state::ProviderContainer& container, routing::AppRouter& router, QString teamId,
        QString token, QWidget* parent = nullptr);

    bool hasInvite() const { return !m_teamId.isEmpty() && !m_token.isEmpty(); }
    bool invalid() const { return m_invalid; }
    bool joined() const { return m_joined; }
    const std::optional<QString>& errorText() const { return m_error; }
    const std::optional<TeamInvitePreview>& preview() const { return m_preview; }
    // None while the gate shows or once joined.
    QPushButton* joinButton() const { return m_join; }

    // Shows `preview` as the link's check gives it (scenes show the page without a backend).
    void showPreview(TeamInvitePreview preview);
    Task<void> joinTeam();
    void goToSignIn();
    // A new token is taken unless a join is running or done.
    bool receiveLinkSecret(const QString& token) override;

protected:
    void rebuild() override;

private:
    Task<void> loadPreview();
    void goToTeam();
    // The link's token waits in the link-secret vault (under the join location's path and
    // query) until this join is done or refused.
    QString vaultKey() const;
    void keepToken() const;

    routing::AppRouter* m_router;
    QString m_teamId;
    QString m_token;
    std::optional<TeamInvitePreview> m_preview;
    bool m_invalid = false;
    std::optional<QString> m_error;
    bool m_joining = false;
    bool m_joined = false;
    QVBoxLayout* m_outer;
    QWidget* m_body = nullptr;
    QPushButton* m_join = nullptr;
};

} // namespace velmora
