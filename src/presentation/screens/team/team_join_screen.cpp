/*
 * Checks an invitation link, shows which team it leads to and lets the user join, after a sign-in
 * or unlock if need be. The token comes with the constructor or later through receiveLinkSecret;
 * either way loadPreview checks it and rebuild draws the state the fields then hold. Before the
 * user is sent away to sign in or unlock, the token is put in the LinkSecretVault, and it is
 * discarded there once the link has been used or refused. Requests may outlast the screen, so
 * their results reach the fields only while it still stands.
 */
#include "presentation/screens/team/team_join_screen.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_data_providers.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_hub_rules.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_parts.h"

#include "core/analytics/analytics_service.h"
#include "core/errors/business_exceptions.h"
#include "core/links/link_secret_vault.h"
#include "domain/analytics/analytics_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kTeamTab = QStringLiteral("/strategy-browser?tab=team");

// `other` leaves the switch by its break and shares the last return with any value not listed.
// Without a default, compilers can warn when a new refusal has no case.
analytics::TeamJoinOutcome outcomeOf(JoinRefusal refusal)
{
    switch (refusal) {
    case JoinRefusal::expired:
        return analytics::TeamJoinOutcome::expired;
    case JoinRefusal::alreadyMember:
        return analytics::TeamJoinOutcome::alreadyMember;
    case JoinRefusal::maxUses:
        return analytics::TeamJoinOutcome::maxUses;
    case JoinRefusal::other:
        break;
    }
    return analytics::TeamJoinOutcome::other;
}

} // namespace

// The key names the team and not the token, so two links to the same team share one key.
// loadPreview has to allow for this before it discards anything.
QString TeamJoinScreen::vaultKey() const
{
    return LinkSecretVault::keyFor(
        QStringLiteral("/join"), QStringLiteral("t=") + routing::encodeComponent(m_teamId));
}

void TeamJoinScreen::keepToken() const
{
    LinkSecretVault::instance().depositKey(vaultKey(), m_token);
}

TeamJoinScreen::TeamJoinScreen(state::ProviderContainer& container, routing::AppRouter& router,
    QString teamId, QString token, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_teamId(std::move(teamId))
    , m_token(std::move(token))
{
    setObjectName(QStringLiteral("TeamJoinScreen"));
    setAutoFillBackground(true);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    watch(isSignedInProvider);
    // The first page is drawn without a preview, in general words; loadPreview redraws it once it
    // has an answer.
    rebuildNow();
    runTeamAction(loadPreview());
}

// Takes over the token of a newer link and returns whether it did. An empty or unchanged token is
// ignored, and so is one that comes during or after a join, since that outcome belongs to the
// token already sent.
bool TeamJoinScreen::receiveLinkSecret(const QString& token)
{
    if (token.isEmpty() || token == m_token || m_joining || m_joined)
        return false;
    m_token = token;
    // The old token's answers go with it. A leftover m_invalid would keep joinTeam from running
    // for the new link.
    m_preview.reset();
    m_invalid = false;
    m_error.reset();
    // Like the link that built the screen, the token waits in the vault until joined or refused.
    keepToken();
    rebuildNow();
    runTeamAction(loadPreview());
    return true;
}

// Ends in a preview, in an invalid link with its text, or without a change when the check failed
// for another reason. joinTeam doesn't wait for it.
Task<void> TeamJoinScreen::loadPreview()
{
    const auto shown = stillShown();
    // m_token may change during the wait; this copy tells whether the answer still belongs to the
    // token on the screen.
    const QString token = m_token;
    // Read before the screen may be gone.
    const QString kept = vaultKey();
    // When hasInvite says no, the service isn't asked and the page shows the expired text at once.
    if (!hasInvite()) {
        m_invalid = true;
        m_error = teamText("team.inviteExpired");
        rebuildNow();
        co_return;
    }
    try {
        const std::shared_ptr<TeamInviteService> invites
            = container().read(teamInviteServiceProvider);
        Task<TeamInvitePreview> asking = invites->previewInvite(m_teamId, token);
        TeamInvitePreview preview = co_await asking;
        // A newer link's token took this one's place meanwhile; its own check answers.
        if (!shown || token != m_token)
            co_return;
        m_preview = std::move(preview);
    } catch (const TeamInviteExpiredException& refusal) {
        // The old and the newer token share the team's vault key, so a late refusal of the old one
        // must return before the discard or it would remove the newer one. `shown` is tested first
        // because m_token can't be read once the screen is gone.
        if (shown && token != m_token)
            co_return;
        LinkSecretVault::instance().discardKey(kept);
        if (!shown)
            co_return;
        m_invalid = true;
        m_error = refusedInviteText(refusal);
    } catch (...) {
        // Any other failure leaves the plain texts; joining stays possible.
        co_return;
    }
    rebuildNow();
}

// Sets the preview without asking the service, and leaves m_invalid and m_error as they are.
void TeamJoinScreen::showPreview(TeamInvitePreview preview)
{
    m_preview = std::move(preview);
    rebuildNow();
}

void TeamJoinScreen::goToTeam()
{
    m_router->go(kTeamTab);
}

void TeamJoinScreen::goToSignIn()
{
    // The return address below names only the team, so the token has to be in the vault before the
    // user leaves.
    keepToken();
    const QString back = QStringLiteral("/join?t=") + m_teamId;
    // The return address has a query of its own, so it is encoded to pass as a single value inside
    // the outer one.
    pushTeamRoute(*m_router, QStringLiteral("/auth?return=") + routing::encodeComponent(back));
}

Task<void> TeamJoinScreen::joinTeam()
{
    if (m_joining || m_invalid || !hasInvite())
        co_return;
    const std::shared_ptr<KeyManager> keys = container().read(backendKeyManagerProvider);
    if (!keys || !keys->hasActiveDek()) {
        // The unlock dialog explains why; its way to unlock (a sign-in) comes back here, and the
        // token waits in the vault meanwhile. The user presses Join again after unlocking.
        keepToken();
        showUnlockDialog(*m_router);
        co_return;
    }
    const auto shown = stillShown();
    // Worked out before the wait, because the vault is cleared even when the screen, and m_teamId
    // with it, is gone.
    const QString kept = vaultKey();
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = container();
    m_joining = true;
    m_error.reset();
    rebuildNow();
    try {
        const std::shared_ptr<TeamInviteService> invites = held.read(teamInviteServiceProvider);
        Task<TeamJoinResult> joining = invites->joinTeam(m_teamId, m_token);
        const TeamJoinResult result = co_await joining;
        // The join holds even if the user has left the screen, so the token is discarded and the
        // success tracked before `shown` is looked at.
        LinkSecretVault::instance().discardKey(kept);
        track(analytics::TeamJoinAttempt(analytics::TeamJoinOutcome::success));
        if (!shown)
            co_return;
        m_joining = false;
        // From here on receiveLinkSecret turns new tokens away, and a rebuild draws the welcome
        // page in place of the join button.
        m_joined = true;
        // The current team may have been read before the join, so it is marked stale before the
        // team tab opens.
        held.invalidate(currentTeamProvider);
        snack.show(AppSnackKind::success,
            teamText("team.joinedTeamAs",
                { { QStringLiteral("role"), displayName(result.member.role()) } }));
        goToTeam();
        co_return;
    } catch (...) {
        const JoinRefusalText refusal = classifyJoinFailure(std::current_exception());
        // A refused link is done with; after any other failure the same link may be tried again.
        if (refusal.refusal != JoinRefusal::other)
            LinkSecretVault::instance().discardKey(kept);
        // Tracked also when the screen is gone; only the message needs a page to stand on.
        track(analytics::TeamJoinAttempt(outcomeOf(refusal.refusal)));
        if (shown)
            m_error = refusal.message;
    }
    // A successful join has returned above, so this is the way out after a failure: the rebuild
    // shows the message and ends the button's busy state.
    if (shown) {
        m_joining = false;
        rebuildNow();
    }
}

// Replaces the whole body from the fields. Signed out, it ends after the sign-in page; signed in,
// m_joined, m_preview and m_error choose what is shown.
void TeamJoinScreen::rebuild()
{
    const bool signedIn = container().read(isSignedInProvider);
    if (m_body) {
        m_outer->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // The old button goes with the old body. The pointer stays null on pages without a join
    // button, that is when signed out or already joined.
    m_join = nullptr;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_outer->addWidget(m_body, 1);
    column->addWidget(teamTitleBar(m_body, teamText("team.joinTeam"), [this] { goToTeam(); }));
    const AppTheme& theme = currentTheme();
    auto* middle = new QWidget(m_body);
    auto* centring = new QHBoxLayout(middle);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* page = new QWidget(middle);
    page->setMaximumWidth(480);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setSpacing(16);
    // Each branch below ends with a matching stretch, and the two together keep the content in the
    // vertical middle.
    pageColumn->addStretch(1);
    centring->addWidget(page, 1);
    column->addWidget(middle, 1);

    // Empty without a preview; both uses below check m_preview first.
    const QString invitedNamed = m_preview ? teamText("team.invitedToJoinNamed",
                                     { { QStringLiteral("name"), m_preview->teamName },
                                         { QStringLiteral("role"), displayName(m_preview->role) } })
                                           : QString();
    ThemeTextStyle headingStyle = theme.texts.headlineSmall;
    headingStyle.weight = 700;
    // This helper and the next capture locals by reference, which holds because they are called
    // only within this function.
    auto addCentred = [&](QWidget* widget) { pageColumn->addWidget(widget, 0, Qt::AlignHCenter); };
    auto centredLabel = [&](const QString& text, const ThemeTextStyle& style, QColor color = {}) {
        QLabel* label = teamLabel(text, style, page, color);
        label->setAlignment(Qt::AlignCenter);
        pageColumn->addWidget(label);
        return label;
    };
    // With a preview at hand even the signed-out page names the team and the role, so the user
    // sees what the sign-in is for.
    if (!signedIn) {
        auto* icon = new IconLabel(m_preview ? team_icons::groupAdd : team_icons::lock, 72, page);
        icon->setColor(theme.accentText());
        addCentred(icon);
        centredLabel(
            m_preview ? m_preview->teamName : teamText("team.signInRequired"), headingStyle);
        if (m_preview)
            centredLabel(invitedNamed, theme.texts.bodyLarge);
        centredLabel(teamText("team.signInToJoinTeam"), theme.texts.bodyMedium,
            theme.scheme.onSurfaceVariant);
        QPushButton* signIn = teamButton(teamText("general.signIn"), page);
        signIn->setMinimumHeight(48);
        signIn->setIcon(iconOfGlyph(team_icons::login, theme.scheme.onPrimary, 20));
        QObject::connect(signIn, &QPushButton::clicked, this, [this] { goToSignIn(); });
        pageColumn->addWidget(signIn);
        pageColumn->addStretch(1);
        return;
    }
    auto* icon = new IconLabel(m_joined ? team_icons::checkCircle : team_icons::groupAdd, 72, page);
    QColor tint = theme.accentText();
    if (!m_joined)
        tint.setAlphaF(0.5);
    icon->setColor(tint);
    addCentred(icon);
    centredLabel(m_joined ? teamText("team.welcomeToTeam")
                          : (m_preview ? m_preview->teamName : teamText("team.joinTeam")),
        headingStyle);
    centredLabel(m_joined ? teamText("team.joinedSuccessfully")
                          : (m_preview ? invitedNamed : teamText("team.invitedToJoin")),
        theme.texts.bodyLarge, theme.scheme.onSurfaceVariant);
    if (m_error) {
        QFrame* card = new QFrame(page);
        card->setObjectName(QStringLiteral("joinError"));
        QColor fill = theme.scheme.error;
        fill.setAlphaF(0.12);
        // HexArgb keeps the 0.12 opacity in the colour's name; the default form leaves the alpha
        // out and would paint the card at full strength.
        card->setStyleSheet(
            QStringLiteral("QFrame#joinError { background: %1; border-radius: 12px; }")
                .arg(fill.name(QColor::HexArgb)));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(16, 12, 16, 12);
        auto* glyph = new IconLabel(team_icons::error, 22, card);
        glyph->setColor(theme.scheme.error);
        line->addWidget(glyph, 0, Qt::AlignTop);
        line->addWidget(teamLabel(*m_error, theme.texts.bodyMedium, card, theme.scheme.error), 1);
        pageColumn->addWidget(card);
    }
    if (!m_joined) {
        m_join = teamButton(teamText("team.joinTeam"), page);
        m_join->setObjectName(QStringLiteral("joinTeamButton"));
        m_join->setMinimumHeight(48);
        m_join->setIcon(iconOfGlyph(team_icons::check, theme.scheme.onPrimary, 20));
        // These are the conditions joinTeam checks first, apart from m_joining, which the next
        // line shows as the busy state.
        m_join->setEnabled(!m_invalid && hasInvite());
        setButtonBusy(m_join, m_joining);
        QObject::connect(
            m_join, &QPushButton::clicked, this, [this] { runTeamAction(joinTeam()); });
        pageColumn->addWidget(m_join);
    } else {
        QPushButton* go = teamButton(teamText("team.goToTeam"), page);
        go->setMinimumHeight(48);
        QObject::connect(go, &QPushButton::clicked, this, [this] { goToTeam(); });
        pageColumn->addWidget(go);
    }
    pageColumn->addStretch(1);
}

} // namespace velmora
