/*
 * Builds a card from the texts of a team whose owner left and runs the takeover its button starts.
 * The constructor fixes texts and colours once; a click then hands the task of claim() to
 * runTeamAction, so nobody waits for it. After the user confirms, claim() has the current team's
 * notifier claim the team, marks the member list stale and shows a notice. The banner can
 * disappear while claim() is suspended, so what is needed later is copied to locals first and
 * `shown` is tested before members are touched again.
 */
#include "presentation/widgets/team/team_owner_left_banner.h"

#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/services/team/team_hub_rules.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/team_parts.h"

#include "core/errors/business_exceptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TeamOwnerLeftBanner::TeamOwnerLeftBanner(
    state::ProviderContainer& container, Team team, QWidget* parent)
    : HolderWidget(container, parent)
    , m_team(std::move(team))
{
    setObjectName(QStringLiteral("TeamOwnerLeftBanner"));
    const AppTheme& theme = currentTheme();
    // The clock is read only here, so the phase, its texts and its colours stay as built for the
    // life of this banner.
    const OwnerLeftTexts texts = ownerLeftTexts(m_team, DateTime::now());
    // Locked: the error's container on the page the banner stands on, its ink readable.
    const ContainerColours locked
        = Tones::containerOn(theme.scheme.error, theme.scaffoldBackground);
    const QColor fill = texts.locked ? locked.fill : theme.scheme.surfaceContainerHighest;
    const QColor ink = texts.locked ? locked.ink : theme.scheme.onSurfaceVariant;
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("ownerLeftCard"));
    // The selector names the card, so the labels and the button inside do not take on its
    // background and radius.
    card->setStyleSheet(
        QStringLiteral("QFrame#ownerLeftCard { background: %1; border-radius: 16px; }")
            .arg(fill.name()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* glyph = new IconLabel(texts.locked ? team_icons::lock : ShellIcons::archive, 22, card);
    glyph->setColor(ink);
    head->addWidget(glyph, 0, Qt::AlignTop);
    ThemeTextStyle title = theme.texts.titleSmall;
    title.weight = 700;
    // When not locked, the invalid QColor makes teamLabel fall back to the theme's onSurface,
    // while the body and the glyph still use `ink`.
    head->addWidget(teamLabel(texts.title, title, card, texts.locked ? ink : QColor()), 1);
    column->addLayout(head);
    column->addWidget(teamLabel(texts.body, theme.texts.bodySmall, card, ink));
    m_claim = teamButton(teamText("team.ownerLeft.claim"), "tonal", card);
    m_claim->setIcon(iconOfGlyph(ShellIcons::starOutline, theme.scheme.onSurface, 20));
    m_claim->setObjectName(QStringLiteral("claimTeam"));
    // With `this` as context the connection ends with the banner, so the lambda cannot run on a
    // destroyed one.
    QObject::connect(m_claim, &QPushButton::clicked, this, [this] { runTeamAction(claim()); });
    column->addWidget(m_claim, 0, Qt::AlignRight);
}

void TeamOwnerLeftBanner::setClaiming(bool claiming)
{
    m_claiming = claiming;
    // The spinner stands where the star was; the label stays.
    setButtonIconBusy(m_claim, claiming);
}

Task<void> TeamOwnerLeftBanner::claim()
{
    // A call made while a claim is running ends here, before a second question is asked.
    if (m_claiming)
        co_return;
    // Must be taken before the first co_await: afterwards `this` may be gone and could no longer
    // be asked.
    const auto shown = stillShown();
    ConfirmRequest request;
    request.title = teamText("team.ownerLeft.claimQuestion");
    request.message = teamText("team.ownerLeft.claimWarning");
    request.confirmLabel = teamText("team.ownerLeft.claimConfirm");
    request.icon = ShellIcons::starOutline;
    const bool confirmed = co_await showConfirm(this, request);
    if (!confirmed || !shown)
        co_return;
    // Gathered while the banner is known to exist. The invalidation and the success notice below
    // use only these locals, so they also work when the banner went during the claim.
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = container();
    const QString teamId = m_team.id();
    setClaiming(true);
    try {
        Task<void> claiming = held.notifier(currentTeamProvider)->claimTeam();
        co_await claiming;
        // Reached only when the claim succeeded, since an exception jumps past it; the members are
        // then read afresh with their new roles.
        held.invalidate(teamMembersProvider(teamId));
        // The banner goes as soon as the team has its owner again: the notice is the window's.
        snack.show(AppSnackKind::success, teamText("team.ownerLeft.claimed"));
    } catch (const TeamOwnershipRefusedException& refused) {
        if (shown)
            snack.showOutcome(AppSnackKind::error,
                refused.refusal() == OwnershipRefusal::hasOwner
                    ? teamText("team.ownerLeft.claimHasOwner")
                    : teamText("team.ownerLeft.claimFailed",
                        { { QStringLiteral("error"), refused.toString() } }));
    } catch (...) {
        // Catches whatever else was thrown, so the reset below is reached after a failure too.
        if (shown)
            snack.showOutcome(AppSnackKind::error,
                teamText("team.ownerLeft.claimFailed",
                    { { QStringLiteral("error"), teamFailureText(std::current_exception()) } }));
    }
    // The flag and the button belong to the banner, so they are reset only while it still stands.
    if (shown)
        setClaiming(false);
}

} // namespace velmora
