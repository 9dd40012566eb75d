#include "presentation/widgets/team/team_member_card.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/team/team_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t arrowUp = 0xE5D8;
constexpr char32_t arrowDown = 0xE5DB;

constexpr char32_t swapIcon = 0xE8D4;
constexpr char32_t deleteForever = 0xE92B;
constexpr char32_t logOut = 0xE9BA;

char32_t avatarGlyph(TeamRole role)
{
    switch (role) {
    case TeamRole::owner:
        return ShellIcons::star;
    case TeamRole::coach:
        return team_icons::admin;
    case TeamRole::player:
        break;
    }
    return team_icons::person;
}

// A round ground with the role's glyph: the container of the glyph's colour (amber for the
// owner's star, the muted text for the others) on the member card.
class RoleAvatar : public QWidget {
public:
    RoleAvatar(TeamRole role, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("memberAvatar"));
        setFixedSize(40, 40);
        const AppTheme& theme = currentTheme();
        m_colours = Tones::containerOn(
            role == TeamRole::owner ? QColor::fromRgba(0xFFFFA000) : theme.scheme.onSurfaceVariant,
            theme.scheme.surfaceContainer);
        auto* glyph = new IconLabel(avatarGlyph(role), 22, this);
        glyph->setColor(m_colours.ink);
        glyph->setGeometry(9, 9, 22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_colours.outline ? QPen(*m_colours.outline, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_colours.fill);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    ContainerColours m_colours;
};

// The member's name: as wide as it reads while there is room, then cut with an ellipsis so
// the role badge stays beside it.
class MemberName final : public ElidedLabel {
public:
    using ElidedLabel::ElidedLabel;
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        return { fontMetrics().horizontalAdvance(fullText()) + margins.left() + margins.right() + 2,
            ElidedLabel::sizeHint().height() };
    }
};

ItemAction actionOf(const QString& id)
{
    struct Row {
        const char* id;
        char32_t icon;
        const char* label;
        bool destructive;
    };
    static const Row rows[] = {
        { "promote", arrowUp, "team.promoteToCoach", false },
        { "demote", arrowDown, "team.changeToPlayer", false },
        { "assign_positions", ShellIcons::sports, "team.assignPositions", false },
        { "make_owner", ShellIcons::starOutline, "team.makeOwner", false },
        { "remove", ShellIcons::personRemove, "team.remove", true },
    };
    for (const Row& row : rows) {
        if (id == QLatin1String(row.id))
            return ItemAction { .id = id,
                .icon = row.icon,
                .label = teamText(row.label),
                .destructive = row.destructive };
    }
    return ItemAction { .id = id };
}

// The theme's outlined button (its shape, height and border width, as "Transfer ownership"
// beside it) in the error colour.
QPushButton* dangerButton(const QString& label, char32_t icon, QWidget* parent)
{
    QPushButton* button = teamButton(label, "outlined", parent);
    const QColor error = currentTheme().scheme.error;
    button->setIcon(iconOfGlyph(icon, error, 18));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(error.name()));
    return button;
}

} // namespace

MemberRoleBadge::MemberRoleBadge(TeamRole role, QWidget* parent)
    : MemberRoleBadge(role, currentTheme().scheme.surfaceContainer, parent)
{
}

MemberRoleBadge::MemberRoleBadge(TeamRole role, const QColor& ground, QWidget* parent)
    : QLabel(parent)
{
    const AppTheme& theme = currentTheme();
    const QColor colour = role == TeamRole::owner ? QColor::fromRgba(ownerAmber)
        : role == TeamRole::coach                 ? theme.scheme.primary
                                                  : theme.scheme.onSurfaceVariant;
    m_colours = Tones::containerOn(colour, ground);
    setObjectName(QStringLiteral("memberRoleBadge"));
    setTextFormat(Qt::PlainText);
    setText(teamRoleName(role));
    ThemeTextStyle style = theme.texts.labelSmall;
    style.weight = 600;
    setFont(style.font());
    setContentsMargins(8, 2, 8, 2);
    setAlignment(Qt::AlignCenter);
}

void MemberRoleBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_colours.outline ? QPen(*m_colours.outline, 1) : QPen(Qt::NoPen));
    painter.setBrush(m_colours.fill);
    const qreal radius = std::min(12.0, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(m_colours.ink);
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}

TeamMemberCard::TeamMemberCard(const TeamMember& member, MemberCardRights rights,
    Callbacks callbacks, QStringList positionLabels, const DateTime& now, QWidget* parent)
    : QFrame(parent)
    , m_callbacks(std::move(callbacks))
{
    styleTeamCard(this, QStringLiteral("teamMemberCard"));
    const AppTheme& theme = currentTheme();
    const QString label = memberCardLabel(member, rights.isSelf);
    const QString status = memberStatusText(member, now);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 10, 8, 10);
    line->setSpacing(12);
    line->addWidget(new RoleAvatar(member.role(), this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    ThemeTextStyle nameStyle = theme.texts.titleSmall;
    nameStyle.weight = 600;
    auto* name = new MemberName(label, this);
    name->setFont(nameStyle.font());
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    name->setObjectName(QStringLiteral("memberLabel"));
    title->addWidget(name, 0);
    title->addWidget(new MemberRoleBadge(member.role(), this), 0);
    title->addStretch(1);
    texts->addLayout(title);
    texts->addWidget(
        teamLabel(status, theme.texts.bodySmall, this, theme.scheme.onSurfaceVariant, false));
    if (!positionLabels.isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        // Secondary-container chips on the card's own ground.
        const ContainerColours wash
            = Tones::containerOn(theme.scheme.secondary, theme.scheme.surfaceContainer);
        for (const QString& position : positionLabels) {
            QLabel* chip = teamLabel(position, theme.texts.labelSmall, this, wash.ink, false);
            chip->setObjectName(QStringLiteral("positionChip"));
            chip->setStyleSheet(QStringLiteral("QLabel#positionChip { %1 border-radius: 8px; "
                                               "padding: 2px 8px; }")
                                    .arg(Tones::containerRules(wash)));
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        texts->addLayout(chips);
    }
    line->addLayout(texts, 1);
    QStringList spoken { label, teamRoleName(member.role()), status };
    spoken.append(positionLabels);
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    markAsOneNode(this);

    rights.canTransfer = static_cast<bool>(m_callbacks.onTransfer);
    rights.canAssignPositions = static_cast<bool>(m_callbacks.onPositions);
    const std::vector<QString> ids = memberCardActions(member, rights);
    if (ids.empty())
        return;
    std::vector<ItemAction> actions;
    for (const QString& id : ids)
        actions.push_back(actionOf(id));
    m_actions = new ItemActionsButton(teamText("fieldEditor.moreOptions"), this);
    m_actions->setObjectName(QStringLiteral("memberActions"));
    m_actions->setAccessibleName(label + QStringLiteral(" ") + teamText("fieldEditor.moreOptions"));
    m_actions->setActions(std::move(actions));
    m_actions->setHeader(label, teamRoleName(member.role()));
    // The header's round avatar: the admin glyph for a coach, a person for anyone else.
    const TeamRole shownAs = member.role() == TeamRole::coach ? TeamRole::coach : TeamRole::player;
    m_actions->setHeaderLeading([shownAs] { return new RoleAvatar(shownAs, nullptr); });
    m_actions->onSelected([this](const QString& id) { choose(id); });
    line->addWidget(m_actions, 0, Qt::AlignVCenter);
}

void TeamMemberCard::choose(const QString& id)
{
    if (id == QStringLiteral("promote") && m_callbacks.onRoleChange)
        m_callbacks.onRoleChange(TeamRole::coach);
    else if (id == QStringLiteral("demote") && m_callbacks.onRoleChange)
        m_callbacks.onRoleChange(TeamRole::player);
    else if (id == QStringLiteral("assign_positions") && m_callbacks.onPositions)
        m_callbacks.onPositions();
    else if (id == QStringLiteral("make_owner") && m_callbacks.onTransfer)
        m_callbacks.onTransfer();
    else if (id == QStringLiteral("remove") && m_callbacks.onRemove)
        m_callbacks.onRemove();
}

QWidget* teamDangerZone(const TeamMember& viewer, bool hasOtherMembers,
    std::function<void()> onLeave, std::function<void()> onTransfer,
    std::function<void()> onDissolve, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* zone = new QWidget(parent);
    zone->setObjectName(QStringLiteral("teamDangerZone"));
    auto* column = new QVBoxLayout(zone);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    ThemeTextStyle heading = theme.texts.titleSmall;
    heading.weight = 600;
    column->addWidget(teamLabel(teamText("team.dangerZone"), heading, zone, theme.scheme.error));
    auto* card = new QFrame(zone);
    card->setObjectName(QStringLiteral("dangerCard"));
    QColor border = theme.scheme.error;
    border.setAlphaF(0.4);
    card->setStyleSheet(
        QStringLiteral("QFrame#dangerCard { border: 1px solid %1; border-radius: 12px; }")
            .arg(border.name(QColor::HexArgb)));
    // Keeps its own warning outline; only rises with high contrast.
    raiseContrastCard(card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 14, 16, 14);
    inner->setSpacing(12);
    if (viewer.role() == TeamRole::owner) {
        inner->addWidget(
            teamLabel(teamText("team.leaveTeamOwnerHint"), theme.texts.bodyMedium, card));
        if (!hasOtherMembers) {
            inner->addWidget(teamLabel(teamText("team.noOtherMembersToTransfer"),
                theme.texts.bodySmall, card, theme.scheme.onSurfaceVariant));
        } else {
            QPushButton* transfer
                = teamButton(teamText("team.transferOwnership"), "outlined", card);
            transfer->setIcon(iconOfGlyph(swapIcon, theme.scheme.onSurface, 18));
            QObject::connect(transfer, &QPushButton::clicked, card, std::move(onTransfer));
            inner->addWidget(transfer, 0, Qt::AlignLeft);
        }
        QPushButton* dissolve = dangerButton(teamText("team.dissolveTeam"), deleteForever, card);
        QObject::connect(dissolve, &QPushButton::clicked, card, std::move(onDissolve));
        inner->addWidget(dissolve, 0, Qt::AlignLeft);
    } else {
        inner->addWidget(
            teamLabel(teamText("team.leaveTeamWarning"), theme.texts.bodyMedium, card));
        QPushButton* leave = dangerButton(teamText("team.leaveTeam"), logOut, card);
        QObject::connect(leave, &QPushButton::clicked, card, std::move(onLeave));
        inner->addWidget(leave, 0, Qt::AlignLeft);
    }
    column->addWidget(card);
    return zone;
}

} // namespace velmora
