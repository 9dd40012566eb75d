#pragma once

#include "data/models/team/team_models.h"

#include "core/date_time.h"

#include <QFrame>

#include <functional>

class QToolButton;

namespace velmora {

// One invitation: its role, "used/total used" and the time left; a QR button when it can be
// shown again and a revoke button when it can be revoked. A press on the tile shows it again.
// UI thread.
class InvitationTile : public QFrame {
public:
    InvitationTile(const TeamInvitation& invitation, const DateTime& now, bool selected,
        std::function<void()> onShowLink, std::function<void()> onRevoke,
        QWidget* parent = nullptr);

    QToolButton* showLinkButton() const { return m_showLink; }
    QToolButton* revokeButton() const { return m_revoke; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onShowLink;
    QToolButton* m_showLink = nullptr;
    QToolButton* m_revoke = nullptr;
};

} // namespace velmora
