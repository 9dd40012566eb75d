#pragma once

#include "presentation/theme/tones.h"

#include "data/models/team/team_models.h"
#include "data/services/team/team_member_rules.h"

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

class ItemActionsButton;

// A role's name on a rounded label in the container of the role's colour on the ground it stands
// on (the member card by default): amber for the owner, the primary for a coach, the muted text
// for a player. UI thread.
class MemberRoleBadge : public QLabel {
public:
    explicit MemberRoleBadge(TeamRole role, QWidget* parent = nullptr);
    MemberRoleBadge(TeamRole role, const QColor& ground, QWidget* parent = nullptr);
    // The amber the owner's badge is drawn from.
    static constexpr QRgb ownerAmber = 0xFFFF6F00;
    QColor textColour() const { return m_colours.ink; }
    QColor fillColour() const { return m_colours.fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ContainerColours m_colours;
};

// One member of the team's list: avatar by role, label and role badge, the join text and the
// position chips, and the actions button the viewer's rights give. Every action goes back
// through the callbacks. UI thread.
class TeamMemberCard : public QFrame {
public:
    struct Callbacks {
        std::function<void()> onRemove;
        std::function<void(TeamRole)> onRoleChange;
        std::function<void()> onTransfer; // none: no "Make owner"
        std::function<void()> onPositions; // none: no "Assign positions"
    };

    TeamMemberCard(const TeamMember& member, MemberCardRights rights, Callbacks callbacks,
        QStringList positionLabels, const DateTime& now, QWidget* parent = nullptr);

    // None when the viewer may do nothing to this member.
    ItemActionsButton* actionsButton() const { return m_actions; }
    // Runs the action of `id` as the sheet would.
    void choose(const QString& id);

private:
    Callbacks m_callbacks;
    ItemActionsButton* m_actions = nullptr;
};

// The viewer's way out of the team, under a "Danger zone" heading: the owner hands the team over
// (when there is anyone to take it) or dissolves it; everyone else leaves. UI thread.
QWidget* teamDangerZone(const TeamMember& viewer, bool hasOtherMembers,
    std::function<void()> onLeave, std::function<void()> onTransfer,
    std::function<void()> onDissolve, QWidget* parent);

} // namespace velmora
