/*
 * Lets the user set an invitation's role, expiry and use limit, creates it and shows its link
 * above the team's listed invitations. The setters store a choice and ask for a rebuild, which
 * draws the whole page anew from the stored fields and the watched providers. The asynchronous
 * actions take what they need before they wait, and touch the screen afterwards only while it
 * still stands. A link arrives through showInvitation, either for a new invitation or for an older
 * one asked for again; rebuild then decides whether its card is still shown.
 */
#include "presentation/screens/team/team_invite_screen.h"

#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/widgets/team/team_doors.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_invitations.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_hub_rules.h"
#include "data/services/team/team_invite_service.h"
#include "presentation/painting/qr_code.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/community/share_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sharing/qr_export.h"
#include "presentation/widgets/sharing/qr_widgets.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/team/invitation_tile.h"
#include "presentation/widgets/team/team_parts.h"

#include "core/analytics/analytics_service.h"
#include "domain/analytics/analytics_events.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

// `duration` is compared with m_expiry to mark the chosen chip and is handed to setExpiry on a
// click; `label` is the key that teamText turns into the visible words.
struct ExpiryOption {
    std::chrono::seconds duration;
    const char* label;
};
// The chips stand in this order. The last entry, 604800 seconds or seven days, equals the starting
// value of m_expiry, so a fresh page opens with that chip marked; a starting value missing from
// this table would leave them all unmarked.
constexpr ExpiryOption kExpiryOptions[] = {
    { std::chrono::seconds(3600), "team.oneHour" },
    { std::chrono::seconds(86400), "team.twentyFourHours" },
    { std::chrono::seconds(259200), "team.threeDays" },
    { std::chrono::seconds(604800), "team.sevenDays" },
};

// A choice button that reads as selected when checked.
QPushButton* choiceButton(const QString& label, bool selected, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPushButton* button = teamButton(label, "outlined", parent);
    button->setCheckable(true);
    button->setChecked(selected);
    // The primary's container on the card the choices stand on.
    const ContainerColours chosen = Tones::containerOn(scheme.primary, scheme.surfaceContainer);
    // Gives a look to the checked state only. The colours are written into the sheet when the
    // button is built, so the button keeps the theme of its own rebuild.
    button->setStyleSheet(
        QStringLiteral("QPushButton:checked { background: %1; color: %2; border-color: %3; }")
            .arg(chosen.fill.name(), chosen.ink.name(), scheme.primary.name()));
    return button;
}

// The title of a QR picture: the team's trimmed name, else "Invite Link".
QString qrTitle(const std::optional<QString>& teamName)
{
    const QString name = teamName ? teamName->trimmed() : QString();
    return name.isEmpty() ? teamText("team.inviteLink") : name;
}

} // namespace

TeamInviteScreen::TeamInviteScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("TeamInviteScreen"));
    setAutoFillBackground(true);
    // Holds one child at a time, the body that rebuild swaps, so it must exist before the first
    // rebuildNow below.
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    watch(currentTeamProvider);
    // The current user decides which invitations can show their link again, so a change of user
    // has to redraw the list.
    watch(currentUserIdProvider);
    rebuildNow();
}

// Reads the copy that rebuild sets, not m_shown: m_shown stays filled after its invitation has
// dropped off the page, while this copy is cleared by a redraw and set only when the card is
// built.
QString TeamInviteScreen::shownLink() const
{
    return m_shownLinkNow;
}

void TeamInviteScreen::setRole(TeamRole role)
{
    // An owner can't be invited from this screen: that role is turned away and the earlier choice
    // stands.
    if (role == TeamRole::owner || role == m_role)
        return;
    m_role = role;
    rebuildNow();
}

// Takes any duration, also one that no chip offers. Then no chip is marked, since buildConfig
// compares for equality.
void TeamInviteScreen::setExpiry(std::chrono::seconds expiry)
{
    if (expiry == m_expiry)
        return;
    m_expiry = expiry;
    rebuildNow();
}

void TeamInviteScreen::stepUses(int delta)
{
    // steppedInviteUses gives no value when the step isn't allowed, and the limit then stays.
    // buildConfig asks the same function with -1 and 1 to enable the two buttons, so buttons and
    // setter follow one rule.
    if (const std::optional<int64_t> next = steppedInviteUses(m_maxUses, delta)) {
        m_maxUses = *next;
        rebuildNow();
    }
}

// generateInvite and showLinkAgain ask this before they start their work, so a false answer leaves
// the screen's state as it was. confirmRevoke doesn't ask it.
bool TeamInviteScreen::requireUnlocked()
{
    // Locked keys open the unlock dialog; nothing waits for it: the user presses again.
    return vaultOpen(*m_router);
}

// Replaces any earlier link, so at most one is held. The card isn't certain to appear: rebuild
// first checks the invitation against the list, and the scroll request waits until a card has been
// built.
void TeamInviteScreen::showInvitation(TeamInvitation invitation, QString link)
{
    m_shown = Shown { std::move(invitation), std::move(link) };
    m_scrollToCard = true;
    rebuildNow();
}

// Runs once at a time: m_generating turns away a second press until the first has ended. While the
// screen stands the flag is cleared on both ways out, just before the new link is shown or, after
// a failure, in the last block.
Task<void> TeamInviteScreen::generateInvite()
{
    if (m_generating || !requireUnlocked())
        co_return;
    // Two checks are needed: the provider may have no value yet, and a loaded value may itself
    // hold no team.
    const auto current = container().read(currentTeamProvider);
    if (!current.value() || !*current.value())
        co_return;
    const QString teamId = (*current.value())->id();
    // Both are made before the wait, while `this` is certain to exist. After co_await the screen
    // may be gone, so `shown` is tested before a member is used.
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    // Set before the rebuild, which passes it to the generate button as its busy state.
    m_generating = true;
    rebuildNow();
    try {
        Task<TeamInviteResult> creating = container()
                                              .notifier(teamInvitationActionsProvider(teamId))
                                              ->createInvitation(m_expiry, m_maxUses, m_role);
        TeamInviteResult result = co_await creating;
        if (shown) {
            track(analytics::TeamInvite(analytics::TeamInviteAct::generated));
            // Cleared first so that showInvitation's own rebuild draws the button idle again; the
            // block at the end then finds the flag false and doesn't rebuild a second time.
            m_generating = false;
            showInvitation(result.invitation, result.inviteUrl);
        }
    } catch (...) {
        if (shown)
            snack.showOutcome(AppSnackKind::error,
                teamText("team.failedToCreateInvite",
                    { { QStringLiteral("error"), teamFailureText(std::current_exception()) } }));
    }
    // The flag is still set here only after a failure. The rebuild ends the busy state and keeps
    // the user's choices.
    if (shown && m_generating) {
        m_generating = false;
        rebuildNow();
    }
}

// Fetches the link of an existing invitation and puts it in the same card that a new one uses. The
// invitation is taken by value because the list and the tile it came from may be rebuilt during
// the wait.
Task<void> TeamInviteScreen::showLinkAgain(TeamInvitation invitation)
{
    if (!requireUnlocked())
        co_return;
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    const std::shared_ptr<TeamInviteService> invites = container().read(teamInviteServiceProvider);
    Task<std::optional<QString>> asking = invites->inviteUrlOf(invitation);
    const std::optional<QString> link = co_await asking;
    if (!shown)
        co_return;
    // Having no link is an ordinary answer, not an error: the user is told so, and m_shown keeps
    // whatever link it held before.
    if (!link) {
        snack.show(AppSnackKind::info, teamText("sharing.linkUnavailable"));
        co_return;
    }
    track(analytics::TeamInvite(analytics::TeamInviteAct::showAgain));
    showInvitation(std::move(invitation), *link);
}

Task<void> TeamInviteScreen::confirmRevoke(QString invitationId)
{
    // The team is fixed before the dialog opens, so a switch of the current team while the
    // question stands can't aim the revocation at another team.
    const auto current = container().read(currentTeamProvider);
    if (!current.value() || !*current.value())
        co_return;
    const QString teamId = (*current.value())->id();
    const auto shown = stillShown();
    ConfirmRequest request;
    request.title = teamText("team.revokeInvitationQuestion");
    request.message = teamText("team.revokeInvitationWarning");
    request.confirmLabel = teamText("general.revoke");
    request.icon = team_icons::linkOff;
    request.isDestructive = true;
    const bool confirmed = co_await showConfirm(this, request);
    // The screen can close while the dialog is open, so a yes counts only if it still stands;
    // container() below is reached through `this`.
    if (!confirmed || !shown)
        co_return;
    Task<void> revoking = container()
                              .notifier(teamInvitationActionsProvider(teamId))
                              ->revokeInvitation(invitationId);
    co_await revoking;
}

// Throws the old body away and builds a new one, so widgets carry no state over: what must survive
// is held in members or, like the scroll position, read out first. Without a team it stops after a
// title bar and a note.
void TeamInviteScreen::rebuild()
{
    const state::AsyncValue<std::optional<Team>> current = container().read(currentTeamProvider);
    // A member joining while the link is shown reloads the team: the page stays until it is back.
    if (current.isLoading() && m_shownTeamId && m_body)
        return;
    // Only a settled value counts: a team held beside an error is treated as no team. That also
    // clears m_shownTeamId, so the next reload isn't held back by the check above.
    const std::optional<Team> team = current.value() && !current.isLoading() && !current.hasError()
        ? *current.value()
        : std::nullopt;
    m_shownTeamId = team ? std::optional<QString>(team->id()) : std::nullopt;
    // Read from the old scroll area before it is replaced; 0 when the last body had none.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    if (m_body) {
        m_outer->removeWidget(m_body);
        m_body->hide();
        // A click on a button inside the old body can lead to this rebuild. Deleting the body at
        // once would destroy that button while its signal is still being handled, so it is hidden,
        // taken out of the layout and left to the event loop.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_outer->addWidget(m_body, 1);
    // Both pointers lead into the old body, so they are dropped before the early return below;
    // otherwise the next rebuild could read the scroll bar of a deleted widget.
    m_scroll = nullptr;
    m_linkCard = nullptr;
    m_shownLinkNow.clear();
    const AppTheme& theme = currentTheme();
    // The back handlers capture the router alone, so they don't depend on the screen they are
    // leaving.
    routing::AppRouter* router = m_router;
    if (!team) {
        column->addWidget(
            teamTitleBar(m_body, teamText("team.invite"), [router] { leaveScreen(*router); }));
        QLabel* none = teamLabel(teamText("team.noTeamAvailable"), theme.texts.bodyLarge, m_body,
            theme.scheme.onSurfaceVariant);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
        return;
    }
    QWidget* bar
        = teamTitleBar(m_body, teamText("team.invitePlayers"), [router] { leaveScreen(*router); });
    column->addWidget(bar);
    // One moment serves both the check of the shown invitation and the list, so the two can't
    // disagree about an invitation that expires during the rebuild.
    const DateTime now = DateTime::now();
    // Each team's list is watched once: watched afresh at every rebuild it would load anew and
    // wake the next rebuild, without end.
    if (!m_watchedTeams.contains(team->id())) {
        m_watchedTeams.insert(team->id());
        watch(teamInvitationsProvider(team->id()));
    }
    const state::AsyncValue<std::vector<TeamInvitation>> listed
        = container().read(teamInvitationsProvider(team->id()));

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("teamInviteScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral(
        "#teamInviteScroll, #teamInviteScroll > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 16, 16, 24);
    auto* page = new QWidget(holder);
    // No horizontal alignment is given below, so the page is centred once there is more room than
    // this: at a width of 1000, 968 remain between the margins, the page takes 640 and 164 stay
    // free on each side.
    page->setMaximumWidth(640);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(16);
    pageColumn->addWidget(buildConfig(page));
    // The stored invitation is held against the loaded list, or against a null pointer while there
    // is no list. When nothing comes back the card is left out, though m_shown stays as it is.
    std::optional<TeamInvitation> card;
    if (m_shown)
        card = shownInvitationNow(
            m_shown->invitation, listed.value() ? &*listed.value() : nullptr, now);
    if (card) {
        m_shownLinkNow = m_shown->link;
        m_linkCard = buildLinkCard(*card, m_shown->link, team->decryptedName(), page);
        pageColumn->addWidget(m_linkCard);
    }
    pageColumn->addWidget(buildInvitations(
        team->id(), now, card ? std::optional<QString>(card->id()) : std::nullopt, page));
    pageColumn->addStretch(1);
    centring->addWidget(page, 1, Qt::AlignTop);
    m_scroll->setWidget(holder);
    column->addWidget(m_scroll, 1);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    ScrolledBarShadow::attach(bar)->follow(m_scroll);
    // The request is used up only when there is a card to scroll to; otherwise it stays for a
    // later rebuild.
    if (m_scrollToCard && m_linkCard) {
        m_scrollToCard = false;
        // Shown now rather than when the layout's queued show arrives: the card is measured
        // after this frame.
        m_body->show();
        QPointer<QScrollArea> scroll(m_scroll);
        QPointer<QWidget> target(m_linkCard);
        // Another rebuild, or the closing of the screen, may come before the callback. The guarded
        // pointers turn null when their objects are deleted, and then nothing is scrolled.
        const QPointer<TeamInviteScreen> self(this);
        Scheduler::current().addPostFrameCallback([self, scroll, target] {
            if (self && scroll && target)
                self->scrollCardIntoView(scroll, target);
        });
    }
}

// Moves the page no further than needed to show the card with 16 pixels above and below it. With
// the bar at 0, a viewport of 600 and a card 400 high at y 500, `top` is 484 and `bottom` 916, so
// the target is 316. A card already in view leaves the target where the bar stands.
void TeamInviteScreen::scrollCardIntoView(QScrollArea* scroll, QWidget* card)
{
    // Measured once the page is laid out: the rebuild's layouts wait in the event queue.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Where the scroll bar stands once the whole card (with a margin) is in view.
    QScrollBar* bar = scroll->verticalScrollBar();
    const int top = card->mapTo(scroll->widget(), QPoint(0, 0)).y() - 16;
    const int bottom = top + card->height() + 32;
    const int viewport = scroll->viewport()->height();
    int target = bar->value();
    if (bottom > target + viewport)
        target = bottom - viewport;
    // The top edge wins over the bottom one: a card 700 high at y 500 in a viewport of 600 asks
    // for 616 by its bottom but 484 by its top, so 484 is taken and its start stays visible. The
    // same minimum scrolls up when the bar stands past the card.
    target = std::clamp(std::min(target, top), bar->minimum(), bar->maximum());
    // The animation goes on after this call, and a rebuild may delete the bar meanwhile; the
    // remaining steps then do nothing.
    const QPointer<QScrollBar> moved(bar);
    m_cardScroll.onChanged([this, moved] {
        if (moved)
            moved->setValue(m_cardScroll.value());
    });
    m_cardScroll.animate(bar->value(), target);
}

// Draws the choices from m_role, m_expiry and m_maxUses, and sends clicks through the setters. The
// widgets are never read back for a value, so the members alone decide what the next invitation
// gets.
QWidget* TeamInviteScreen::buildConfig(QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QFrame* card = teamCard(parent, QStringLiteral("inviteConfig"));
    QVBoxLayout* column = teamCardHead(card, team_icons::personAdd, 22,
        teamText("team.newInvitation"), theme.texts.titleMedium, { 20, 16, 20, 20 }, 12)
                              .column;

    auto* roles = new QHBoxLayout;
    roles->setSpacing(0);
    const std::tuple<TeamRole, const char*, char32_t> roleChoices[]
        = { { TeamRole::player, "team.player", team_icons::person },
              { TeamRole::coach, "team.coach", team_icons::admin } };
    for (const auto& [role, key, icon] : roleChoices) {
        QPushButton* button = choiceButton(teamText(key), m_role == role, card);
        // The icon is painted in a fixed colour and doesn't follow the style sheet, so the ink
        // that choiceButton uses for the checked label is worked out again here.
        button->setIcon(iconOfGlyph(icon,
            m_role == role
                ? Tones::containerOn(theme.scheme.primary, theme.scheme.surfaceContainer).ink
                : theme.scheme.onSurfaceVariant,
            20));
        // Copied so that the handler holds its own value after the loop has ended.
        const TeamRole chosen = role;
        QObject::connect(button, &QPushButton::clicked, this, [this, chosen] { setRole(chosen); });
        roles->addWidget(button, 1);
    }
    column->addLayout(roles);

    column->addWidget(teamLabel(teamText("team.expiresIn"), theme.texts.labelLarge, card));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const ExpiryOption& option : kExpiryOptions) {
        QPushButton* chip = choiceButton(teamText(option.label), m_expiry == option.duration, card);
        const std::chrono::seconds duration = option.duration;
        QObject::connect(
            chip, &QPushButton::clicked, this, [this, duration] { setExpiry(duration); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    auto* uses = new QHBoxLayout;
    uses->addWidget(teamLabel(teamText("team.maxUses"), theme.texts.labelLarge, card), 1);
    auto* minus = teamButton(QStringLiteral("−"), "outlined", card);
    minus->setAccessibleName(QStringLiteral("−"));
    minus->setEnabled(steppedInviteUses(m_maxUses, -1).has_value());
    QObject::connect(minus, &QPushButton::clicked, this, [this] { stepUses(-1); });
    uses->addWidget(minus);
    QLabel* value = teamLabel(inviteUsesLabel(m_maxUses), theme.texts.titleSmall, card, {}, false);
    value->setObjectName(QStringLiteral("maxUsesValue"));
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(72);
    uses->addWidget(value);
    auto* plus = teamButton(QStringLiteral("+"), "outlined", card);
    plus->setAccessibleName(QStringLiteral("+"));
    plus->setEnabled(steppedInviteUses(m_maxUses, 1).has_value());
    QObject::connect(plus, &QPushButton::clicked, this, [this] { stepUses(1); });
    uses->addWidget(plus);
    column->addLayout(uses);

    QPushButton* generate = teamButton(teamText("team.generateInvite"), card);
    generate->setObjectName(QStringLiteral("generateInvite"));
    generate->setMinimumHeight(48);
    generate->setIcon(iconOfGlyph(team_icons::link, theme.scheme.onPrimary, 20));
    setButtonIconBusy(generate, m_generating);
    QObject::connect(
        generate, &QPushButton::clicked, this, [this] { runTeamAction(generateInvite()); });
    column->addWidget(generate);
    return card;
}

// The handlers keep their own copies of the link and texts, because a rebuild may replace the card
// while a sheet or lightbox opened from it is still up.
QWidget* TeamInviteScreen::buildLinkCard(const TeamInvitation& invitation, const QString& link,
    const std::optional<QString>& teamName, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QFrame* card = teamCard(parent, QStringLiteral("inviteLinkCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    // The two empty functions leave this tile without the show-again and revoke actions that the
    // list's tiles are given.
    column->addWidget(new InvitationTile(invitation, DateTime::now(), false, {}, {}, card));
    // The link field of the sharing screens: its label on the outline, the copy button inside.
    column->addWidget(new ShareLinkField(
        teamText("team.inviteLink"), link, team_icons::link,
        [this, link] {
            QApplication::clipboard()->setText(link);
            AppSnack::of(this).show(AppSnackKind::info, teamText("team.inviteLinkCopied"));
        },
        card));
    QPushButton* share = teamButton(teamText("general.share"), card);
    share->setIcon(iconOfGlyph(team_icons::share, theme.scheme.onPrimary, 20));
    const QString shareText = inviteShareText(teamName, link);
    // The desktop's share sheet: the text to copy or save, in a sheet over the window.
    // The share text is the subject too.
    QObject::connect(share, &QPushButton::clicked, this, [this, shareText] {
        track(analytics::TeamInvite(analytics::TeamInviteAct::shared));
        const QPointer<QWidget> context(this);
        // The sheet asks for its context through the guarded pointer, and gets null once the
        // screen has been deleted.
        auto sheet = std::make_shared<InWindowShareSheet>([context] { return context.data(); });
        // This lambda is a coroutine and so captures nothing: captures would live in the temporary
        // closure, which is gone at the end of the statement. Parameters are kept in the
        // coroutine's own frame, so the sheet and the text last until sharing is done.
        runTeamAction([](std::shared_ptr<InWindowShareSheet> held, QString text) -> Task<void> {
            Task<void> sharing = held->share(text, text, std::nullopt);
            co_await sharing;
        }(sheet, shareText));
    });
    column->addWidget(share);
    auto* qr = new QrCard(link, 200, card);
    qr->setAccessibleName(qrTitle(teamName));
    const QString title = qrTitle(teamName);
    // The lightbox gets the card's rectangle by a callback, which may run after a rebuild has
    // deleted the card. The guarded pointer then yields no rectangle instead of a dangling access.
    qr->setOnExpand([this, qr, link, title] {
        const QPointer<QrCard> held(qr);
        runTeamAction(showQrLightbox(
            this, link, [held] { return held ? qrCardRect(held) : std::nullopt; }, title));
    });
    column->addWidget(qr, 0, Qt::AlignHCenter);
    QPushButton* copyQr = teamButton(teamText("sharing.copyQR"), "text", card);
    copyQr->setIcon(iconOfGlyph(team_icons::qrCode, theme.accentText(), 20));
    // `qr` can be a plain pointer because it and this button are children of the same card and are
    // deleted with it.
    QObject::connect(copyQr, &QPushButton::clicked, this, [this, qr, title] {
        copyQrImage(this, qr, analytics::TeamInvite(analytics::TeamInviteAct::qrSaved), title);
    });
    column->addWidget(copyQr, 0, Qt::AlignHCenter);
    return card;
}

// Shows one of four states: an error, a spinner, an empty note or one card per invitation. It
// reads the provider that rebuild has already watched, so a change of the list brings a new
// section.
QWidget* TeamInviteScreen::buildInvitations(const QString& teamId, const DateTime& now,
    const std::optional<QString>& selectedId, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    ThemeTextStyle heading = theme.texts.titleMedium;
    heading.weight = 600;
    column->addWidget(teamLabel(teamText("team.activeInvitations"), heading, section));
    const state::AsyncValue<std::vector<TeamInvitation>> listed
        = container().read(teamInvitationsProvider(teamId));
    const std::optional<QString> userId = container().read(currentUserIdProvider);
    // The error takes the section over only when there is no list at all; a list held beside an
    // error is still shown.
    if (!listed.value() && listed.hasError()) {
        QFrame* card = teamCard(section, QStringLiteral("invitationsError"));
        auto* line = new QVBoxLayout(card);
        line->setContentsMargins(16, 16, 16, 16);
        line->addWidget(
            teamLabel(teamText("team.errorLoadingInvitations",
                          { { QStringLiteral("error"), teamFailureText(listed.error()) } }),
                theme.texts.bodyMedium, card, theme.scheme.error));
        column->addWidget(card);
        return section;
    }
    // Neither a value nor an error means that the first load is still under way.
    if (!listed.value()) {
        auto* spinner = new ProgressMark(28, section);
        spinner->setRunning(true);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        return section;
    }
    if (listed.value()->empty()) {
        QFrame* card = teamCard(section, QStringLiteral("invitationsEmpty"));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(16, 16, 16, 16);
        auto* mail = new IconLabel(team_icons::mail, 22, card);
        mail->setColor(theme.scheme.onSurfaceVariant);
        line->addWidget(mail);
        line->addWidget(teamLabel(teamText("team.noActiveInvitations"), theme.texts.bodyMedium,
                            card, theme.scheme.onSurfaceVariant),
            1);
        column->addWidget(card);
        return section;
    }
    for (const TeamInvitation& invitation : *listed.value()) {
        QFrame* card = teamCard(section, QStringLiteral("invitationCard"));
        auto* line = new QVBoxLayout(card);
        line->setContentsMargins(4, 4, 4, 4);
        // Stays empty unless the invitation is open, a user is known and the invitation keeps its
        // token for that user. The handler holds a copy of the invitation, since the list it comes
        // from is local to this call.
        std::function<void()> showLink;
        if (invitation.isOpenAt(now) && userId && invitation.keepsTokenFor(*userId))
            showLink = [this, invitation] { runTeamAction(showLinkAgain(invitation)); };
        // Copied for the revoke handler, which outlives the loop. A `selectedId` without a value
        // equals no id, so no tile is marked while there is no link card.
        const QString id = invitation.id();
        line->addWidget(new InvitationTile(
            invitation, now, selectedId == id, std::move(showLink),
            [this, id] { runTeamAction(confirmRevoke(id)); }, card));
        column->addWidget(card);
    }
    return section;
}

} // namespace velmora
