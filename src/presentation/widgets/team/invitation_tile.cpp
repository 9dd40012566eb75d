/*
 * Lays out one invitation as a row of role glyph, two lines of text and up to two glyph buttons,
 * coloured from the theme as it is at construction. The callbacks decide what the tile offers: an
 * empty one leaves its button out, and the accessor then returns null. Showing the link can be
 * reached from its button or from a left click on the tile, while revoking is reached only through
 * its own button.
 */
#include "presentation/widgets/team/invitation_tile.h"

#include "data/services/team/team_hub_rules.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/team_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QToolButton* invitationGlyphButton(char32_t icon, const QString& tip, QColor color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // The icon is one code point of the icon font; fromUcs4 also handles those above U+FFFF, which
    // take two QChars.
    button->setText(QString::fromUcs4(&icon, 1));
    button->setFont(iconFont(22));
    button->setToolTip(tip);
    // The button's text is a bare glyph that says nothing to a screen reader, so the tip doubles
    // as its name.
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; padding: 6px; }").arg(color.name()));
    return button;
}

} // namespace

InvitationTile::InvitationTile(const TeamInvitation& invitation, const DateTime& now, bool selected,
    std::function<void()> onShowLink, std::function<void()> onRevoke, QWidget* parent)
    : QFrame(parent)
    , m_onShowLink(std::move(onShowLink))
{
    setObjectName(QStringLiteral("invitationTile"));
    const AppTheme& theme = currentTheme();
    QColor highlight = theme.scheme.primary;
    highlight.setAlphaF(0.12);
    // The selector names the tile because QLabel is a QFrame too: a plain `QFrame` rule would
    // paint the highlight behind the labels as well. HexArgb keeps the 0.12 alpha, which the
    // default colour name drops.
    setStyleSheet(
        QStringLiteral("QFrame#invitationTile { background: %1; border-radius: 12px; }")
            .arg(selected ? highlight.name(QColor::HexArgb) : QStringLiteral("transparent")));
    if (m_onShowLink)
        setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 4, 8);
    line->setSpacing(12);
    const bool coach = invitation.role() == TeamRole::coach;
    auto* glyph = new IconLabel(coach ? team_icons::admin : team_icons::person, 24, this);
    glyph->setColor(theme.readableInkOnTint(theme.scheme.primary, 0.12));
    line->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    ThemeTextStyle title = theme.texts.titleSmall;
    title.weight = 600;
    texts->addWidget(teamLabel(teamText("team.inviteDescription",
                                   { { QStringLiteral("role"), displayName(invitation.role()) } }),
        title, this, {}, false));
    texts->addWidget(
        teamLabel(teamText("team.usageStatus",
                      { { QStringLiteral("used"), invitation.currentUses() },
                          { QStringLiteral("total"), invitation.maxUses() },
                          { QStringLiteral("expiry"), inviteExpiryLabel(invitation, now) } }),
            theme.texts.bodySmall, this, theme.scheme.onSurfaceVariant, false));
    line->addLayout(texts, 1);
    if (m_onShowLink) {
        m_showLink = invitationGlyphButton(
            team_icons::qrCode, teamText("sharing.showLink"), theme.scheme.onSurface, this);
        // Goes through the member instead of moving the callback away, since mouseReleaseEvent()
        // calls the same one.
        QObject::connect(m_showLink, &QToolButton::clicked, this, [this] { m_onShowLink(); });
        line->addWidget(m_showLink);
    }
    if (onRevoke) {
        // On the selected tile's tint of the accent, the error's shade that reads there.
        const auto tinted = [&](const QColor& ground) {
            return Tones::blend(theme.scheme.primary, 0.12, ground);
        };
        // The highlight is translucent, so its final colour depends on what lies beneath the tile.
        // The ink is therefore chosen against the tint blended over three possible grounds; an
        // unselected tile has no tint and takes the theme's ordinary readable ink.
        const QColor revokeInk = selected ? Tones::readableOn(theme.scheme.error,
                                     { tinted(theme.baseSurface), tinted(theme.scaffoldBackground),
                                         tinted(theme.scheme.surfaceContainer) })
                                          : theme.readableInk(theme.scheme.error);
        m_revoke = invitationGlyphButton(
            team_icons::deleteIcon, teamText("general.revoke"), revokeInk, this);
        // The callback moves into the connection and is not kept by the tile, so it lives as long
        // as that connection.
        QObject::connect(m_revoke, &QToolButton::clicked, this, std::move(onRevoke));
        line->addWidget(m_revoke);
    }
}

void InvitationTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release and only inside the tile, so a press can be cancelled by dragging off before
    // letting go. Other mouse buttons, and a tile without a callback, just fall through to QFrame.
    if (event->button() == Qt::LeftButton && m_onShowLink
        && rect().contains(event->position().toPoint()))
        m_onShowLink();
    QFrame::mouseReleaseEvent(event);
}

} // namespace velmora
