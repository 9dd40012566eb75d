/*
 * Shows a play opened from a share link and lets the user keep a copy, open one they have, make it
 * live, or sign in. Once the first frame is out, start asks the share holder to retrieve the play.
 * The holder's changes come back through rebuild, which picks a loading, error or success body. In
 * the success body, receivedShareOffer turns the user's situation into one main action, and its
 * button starts a coroutine or a route change. Coroutines can outlive the screen, so they take
 * what they need first and test for the screen after each wait.
 */
#include "presentation/screens/sharing/received_share_screen.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/widgets/foundation/detached_task.h"

#include "data/models/sharing/received_share_models.h"
#include "data/models/strategy.h"
#include "data/providers/auth_provider.h"
#include "data/providers/sharing/received_shares_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/cloud_share_service.h"
#include "presentation/analytics/track_on_show.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/sharing/share_error_info.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/frameless_scroll_area.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/analytics/analytics_service.h"
#include "core/async/scheduler.h"
#include "core/links/link_secret_vault.h"
#include "core/network/error_text.h"
#include "core/state/provider_container.h"
#include "domain/analytics/analytics_events.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

// Decides from plain facts alone, with no widget or provider, which main button, hint and extras
// the success page shows. existingIsLive has three states: empty means no copy yet, false a static
// copy, true a live one. So `!f.existingIsLive` asks whether there is no copy, not whether the
// copy is static, and the value may be dereferenced only in the branches after that test.
ReceivedShareOffer receivedShareOffer(const ReceivedShareFacts& f)
{
    using Action = ReceivedShareOffer::Action;
    const bool liveCapable = f.signedIn && f.hasEncryptionKeys;
    const bool needsUnlock = f.signedIn && !f.hasEncryptionKeys;
    // Signing in is enough to import even where copying is not allowed, so canImport is false only
    // for a signed-out user on a share without copying. That user falls through to the signIn
    // action.
    const bool canImport = f.allowCopying || f.signedIn;
    const bool editable = f.coach && f.allowCopying && f.allowEditing;
    const bool coachBlocked = f.coach && !editable;
    ReceivedShareOffer offer;
    offer.liveBanner = liveCapable;
    // With the two exclusions this comes down to a signed-out user on a share that allows copying:
    // a static copy can be had now, live updates only after signing in.
    offer.signInForLiveUpdates = canImport && !liveCapable && !needsUnlock;
    // The order matters. A coach who may not edit is sent to the player role before unlocking or
    // importing is considered. For example, a signed-in player with keys and a static copy passes
    // the first three tests, fails the fourth as the copy is not live, and gets enableLiveUpdates.
    // The same player with a live copy stops at the fourth and gets openExisting. The braces read
    // the two flags from the old offer before it is overwritten, so they carry over.
    if (canImport && coachBlocked)
        offer = { Action::switchToPlayer, "sharing.switchToPlayerRole", "", offer.liveBanner,
            offer.signInForLiveUpdates };
    else if (needsUnlock)
        offer = { Action::unlock, "sharing.unlockAccount", "", offer.liveBanner,
            offer.signInForLiveUpdates };
    else if (canImport && !f.existingIsLive)
        offer = { Action::import,
            editable          ? "sharing.importEditableCopy"
                : liveCapable ? "sharing.importWithLiveUpdates"
                              : "sharing.importToMyStrategies",
            "", offer.liveBanner, offer.signInForLiveUpdates };
    else if (canImport && (*f.existingIsLive || !liveCapable))
        offer = { Action::openExisting, "sharing.openExistingStrategy", "", offer.liveBanner,
            offer.signInForLiveUpdates };
    else if (canImport)
        offer = { Action::enableLiveUpdates, "sharing.enableLiveUpdates", "", offer.liveBanner,
            offer.signInForLiveUpdates };
    else
        offer = { Action::signIn, "sharing.signIn", "", offer.liveBanner,
            offer.signInForLiveUpdates };
    if (needsUnlock)
        offer.infoKey = "sharing.unlockingInfo";
    else if (coachBlocked && canImport)
        offer.infoKey = "sharing.coachNeedEditingPermission";
    else if (canImport && editable)
        offer.infoKey = "sharing.importEditableCopyInfo";
    else if (canImport && liveCapable)
        offer.infoKey = "sharing.importLiveUpdatesInfo";
    else if (canImport)
        offer.infoKey = "sharing.importStaticCopyInfo";
    else
        offer.infoKey = "sharing.shareRequiresAccount";
    return offer;
}

// Describes the opening position, not the whole play: an object is counted only if the first frame
// holds a state for it. Eleven players and one ball give two parts joined by a comma, and kinds
// with a count of zero are left out. No frames, or nothing in the first one, reads as empty, and
// an exception while counting reads as unknown, so the page still gets built.
QString receivedShareObjectSummary(const Strategy& strategy)
{
    try {
        if (strategy.frames().empty())
            return SharingParts::text("sharing.empty");
        const ObjectStateMap& states = strategy.frames().front().objectStates();
        int64_t players = 0;
        int64_t balls = 0;
        int64_t other = 0;
        for (const auto& [id, object] : strategy.objects()) {
            // An object that first appears in a later frame is passed over here.
            if (!states.contains(id))
                continue;
            if (object.type() == StrategyObjectType::player)
                ++players;
            else if (object.type() == StrategyObjectType::ball)
                ++balls;
            else
                ++other;
        }
        QStringList parts;
        const auto count = [](int64_t n) { return i18n::TextArg(n); };
        if (players > 0)
            parts << SharingParts::text(
                "sharing.playersCount", { { QStringLiteral("count"), count(players) } });
        if (balls > 0)
            parts << SharingParts::text(
                "sharing.ballsCount", { { QStringLiteral("count"), count(balls) } });
        if (other > 0)
            parts << SharingParts::text(
                "sharing.otherCount", { { QStringLiteral("count"), count(other) } });
        return parts.isEmpty() ? SharingParts::text("sharing.empty")
                               : parts.join(QStringLiteral(", "));
    } catch (...) {
        return SharingParts::text("sharing.unknown");
    }
}

namespace {

// `child` at `width` across: a box of that width which the child fills. A button's own fixed
// width does not hold, as the application's style sheet sets every button's least width again.
QWidget* widthBox(QWidget* child, int width, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedWidth(width);
    auto* fill = new QVBoxLayout(box);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(child);
    return box;
}

// Either base64 alphabet, as the link service reads it; none when the text does not decode.
std::optional<QByteArray> decodeShareKey(const QString& keyB64)
{
    try {
        return KeyManager::decodeShareKeyFromUrl(keyB64);
    } catch (...) {
        return std::nullopt;
    }
}

// An auth state that has no value counts as signed out.
bool signedInOf(const state::AsyncValue<AuthState>& auth)
{
    return auth.value() && auth.value()->status == AuthStatus::authenticated;
}

// Finds the user's copy of this share by share id. A cache without a value gives the same answer
// as no copy, so the page may first offer an import and change once the shares are there; the
// cache is watched for that. The record is returned by value and does not depend on the cache
// state passed in.
std::optional<ReceivedShare> existingCopy(
    const state::AsyncValue<ReceivedSharesState>& cache, const QString& shareId)
{
    if (!cache.value())
        return std::nullopt;
    for (const ReceivedShare& share : cache.value()->shares) {
        if (share.shareId() == shareId)
            return share;
    }
    return std::nullopt;
}

QWidget* detailRow(char32_t icon, const QString& name, const QString& value, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    auto* glyph = new IconLabel(icon, 18, row);
    glyph->setColor(scheme.onSurfaceVariant);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    QLabel* key = SharingParts::label(name, scheme.onSurfaceVariant, 13, 500, row);
    // One fixed width for the names lines the values up across separate rows, since each row has a
    // layout of its own.
    key->setFixedWidth(96);
    layout->addWidget(key, 0, Qt::AlignTop);
    layout->addWidget(SharingParts::label(value, scheme.onSurface, 13, 400, row), 1);
    return row;
}

} // namespace

// The key is decoded from the member m_keyB64, as the parameter has been moved from by then.
// Members are initialised in the order they are declared, so m_keyB64 has to be declared before
// m_linkKey. A key that does not decode leaves m_linkKey empty, which upgradeToLiveUpdating checks
// for.
ReceivedShareScreen::ReceivedShareScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString shareId, QString keyB64, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_shareId(std::move(shareId))
    , m_keyB64(std::move(keyB64))
    , m_linkKey(decodeShareKey(m_keyB64))
{
    setObjectName(QStringLiteral("ReceivedShareScreen"));
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldBackground);
    setPalette(palette);
    m_bar = new QWidget(this);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(8, 4, 16, 4);
    auto* close = new QToolButton(m_bar);
    close->setIcon(SharingParts::glyphIcon(Icons::close, theme.scheme.onSurface, 24));
    close->setIconSize(QSize(24, 24));
    close->setAutoRaise(true);
    close->setToolTip(SharingParts::text("sharing.close"));
    close->setAccessibleName(SharingParts::text("sharing.close"));
    QObject::connect(close, &QToolButton::clicked, this, [this] { navigateAway(); });
    routing::markBackControl(close);
    row->addWidget(close);
    row->addWidget(SharingParts::label(SharingParts::text("sharing.sharedStrategy"),
                       theme.scheme.onSurface, 20, 600, m_bar),
        1);
    // These are the four holders rebuild reads, and a change in one of them has to bring a new
    // rebuild. The first rebuild comes after m_bar has been made, because it places and raises the
    // bar.
    watch(retrieveShareProvider);
    watch(authProvider);
    watch(requireUserRoleProvider);
    watch(receivedSharesCacheProvider);
    rebuildNow();
    // Retrieval waits until the first frame is out, and the screen may be deleted before that,
    // hence the guarded pointer.
    const QPointer<ReceivedShareScreen> self(this);
    Scheduler::current().addPostFrameCallback([self] {
        if (self)
            self->start();
    });
}

ReceivedShareScreen::~ReceivedShareScreen()
{
    forgetLinkKey();
}

void ReceivedShareScreen::forgetLinkKey()
{
    // Filled in place: every copy handed on is gone by now, so the buffer is this one's alone.
    if (m_linkKey)
        m_linkKey->fill('\0');
    m_linkKey.reset();
}

void ReceivedShareScreen::start()
{
    const RetrieveShareState held = container().read(retrieveShareProvider);
    if (held.shareId == m_shareId && held.strategy && !held.isLoading) {
        runDetached(retrieveShare());
        return;
    }
    if (held.isLoading)
        return;
    // What the holder keeps from another link is cleared before asking for this one, since rebuild
    // shows whatever the holder has without comparing share ids.
    if (held.shareId && *held.shareId != m_shareId)
        container().notifier(retrieveShareProvider)->reset();
    runDetached(retrieveShare());
}

// Retrieves the play, on opening and again on each press of retry. The outcome is not returned: it
// lands in the holder's state, which rebuild watches, and is read back here just to count a
// failure by its kind.
Task<void> ReceivedShareScreen::retrieveShare()
{
    // Taken before the wait, because container() belongs to the screen and the screen may be gone
    // when the retrieval ends. The shared pointer below keeps the notifier alive for the same
    // stretch.
    state::ProviderContainer& held = container();
    const std::shared_ptr<RetrieveShare> retrieving = held.notifier(retrieveShareProvider);
    Task<std::optional<Strategy>> asking = retrieving->retrieve(m_shareId, m_keyB64);
    co_await asking;
    const RetrieveShareState after = held.read(retrieveShareProvider);
    if (after.errorType)
        track(analytics::ShareRetrieveFailed(enumName(*after.errorType)));
}

// Turns the holders' state into one of three bodies. Loading wins over an error, and an error over
// a play, so a retry shows the spinner even if the last failure is still held. A state with none
// of these, as before start has run, also shows as loading.
void ReceivedShareScreen::rebuild()
{
    const RetrieveShareState share = container().read(retrieveShareProvider);
    const auto auth = container().read(authProvider);
    const UserRole role = container().read(requireUserRoleProvider);
    const auto cache = container().read(receivedSharesCacheProvider);
    Shows shows = Shows::loading;
    if (share.isLoading)
        shows = Shows::loading;
    else if (share.error || share.errorType)
        shows = Shows::error;
    else if (share.strategy)
        shows = Shows::success;
    const std::optional<ReceivedShare> existing = existingCopy(cache, m_shareId);
    // The body is made anew only when what it shows changes: a new body restarts the preview.
    QString key = QString::number(static_cast<int>(shows));
    if (shows == Shows::error)
        key += QLatin1Char('e')
            + QString::number(static_cast<int>(share.errorType.value_or(ShareError::unknown)));
    if (shows == Shows::success) {
        // Whatever changes the success page must be part of this key, or the page stays as it was.
        // For a signed-in player with keys and a static copy, on version 3 of a share that allows
        // copying but not editing, the part after the id reads |3|1|1|0|1|0|2. The copy counts as
        // 0 for none, 1 for static and 2 for live; the last number is 2 for copying plus 1 for
        // editing.
        key += QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(share.strategy->id(), QString::number(share.strategy->version()))
                   .arg(signedInOf(auth))
                   .arg(auth.value() && auth.value()->hasEncryptionKeys)
                   .arg(role == UserRole::coach)
                   .arg(existing ? (existing->isLiveUpdating() ? 2 : 1) : 0)
                   .arg(m_importing)
                   .arg(share.allowCopying * 2 + share.allowEditing);
    }
    if (m_body && key == m_shownKey)
        return;
    m_shownKey = key;
    m_shows = shows;
    // A button in the old body may be the very one whose click led here, so the body is not
    // deleted on the spot but when control is back in the event loop. Hiding it at once keeps it
    // from showing beside the new one until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = shows == Shows::loading ? buildLoading()
        : shows == Shows::error      ? buildError()
                                     : buildSuccess();
    // The builders return a widget without a parent, which is adopted here. setParent leaves a
    // widget hidden, so show has to follow, and as the new child lands on top of its siblings the
    // bar is raised again.
    m_body->setParent(this);
    m_body->setGeometry(0, 56, width(), qMax(0, height() - 56));
    m_body->show();
    m_bar->setGeometry(0, 0, width(), 56);
    m_bar->raise();
}

void ReceivedShareScreen::resizeEvent(QResizeEvent* event)
{
    // No layout manages the bar and the body, so both are placed by hand, here and in rebuild with
    // the same numbers. In a screen 800 high the bar takes 56 and the body 744; below 56 the body
    // gets height 0 rather than a negative one.
    HolderWidget::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), 56);
    if (m_body)
        m_body->setGeometry(0, 56, width(), qMax(0, height() - 56));
}

QWidget* ReceivedShareScreen::buildLoading()
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addStretch(1);
    auto* spinner = new ProgressMark(36, body);
    spinner->setRunning(true);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel* opening = SharingParts::label(
        SharingParts::text("sharing.openingSharedStrategy"), scheme.onSurface, 16, 500, body);
    opening->setAlignment(Qt::AlignCenter);
    column->addWidget(opening);
    QLabel* decrypting = SharingParts::label(
        SharingParts::text("sharing.decryptingContent"), scheme.onSurfaceVariant, 13, 400, body);
    decrypting->setAlignment(Qt::AlignCenter);
    column->addWidget(decrypting);
    column->addStretch(1);
    return body;
}

// Builds the page for a failed retrieval from the error kind. A failure that carries no kind is
// treated as unknown, just as in the key that rebuild makes.
QWidget* ReceivedShareScreen::buildError()
{
    const RetrieveShareState share = container().read(retrieveShareProvider);
    const ShareError kind = share.errorType.value_or(ShareError::unknown);
    const ShareErrorInfo info = ShareErrorInfo::of(kind);
    const ColorScheme& scheme = currentTheme().scheme;
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(32, 24, 32, 24);
    column->addStretch(1);
    column->addWidget(
        SharingParts::roundBadge(info.icon, scheme.error, 88, 44, view), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    QLabel* title = SharingParts::label(info.title, scheme.onSurface, 22, 700, view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);
    QLabel* message = SharingParts::label(info.message, scheme.onSurfaceVariant, 14, 400, view);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    column->addSpacing(24);
    // Retry is offered for network errors alone; the other kinds leave only the way back. A retry
    // goes straight to retrieveShare and not through start, so the holder is not reset first.
    if (kind == ShareError::networkError) {
        QPushButton* retry
            = SharingParts::filledButton(SharingParts::text("sharing.retry"), Icons::refresh, view);
        QObject::connect(
            retry, &QPushButton::clicked, this, [this] { runDetached(retrieveShare()); });
        column->addWidget(widthBox(retry, 200, view), 0, Qt::AlignHCenter);
        column->addSpacing(8);
    }
    QPushButton* back = SharingParts::outlinedButton(SharingParts::text("sharing.goBack"), 0, view);
    QObject::connect(back, &QPushButton::clicked, this, [this] { navigateAway(); });
    column->addWidget(widthBox(back, 200, view), 0, Qt::AlignHCenter);
    column->addStretch(1);
    if (kind != ShareError::expired)
        return view;
    // Each showing of the ended-link view counts once.
    return new TrackOnShow(analytics::ShareExpiredView(), view);
}

// Builds the page for a retrieved play: banners, preview, details, then the one action that
// receivedShareOffer picked. rebuild calls it only when the holder has a play, which is why
// share.strategy is dereferenced without a check.
QWidget* ReceivedShareScreen::buildSuccess()
{
    const RetrieveShareState share = container().read(retrieveShareProvider);
    const auto auth = container().read(authProvider);
    const std::optional<ReceivedShare> existing
        = existingCopy(container().read(receivedSharesCacheProvider), m_shareId);
    // Refers into the local `share`, so it lasts only as long as this function. The click handlers
    // below run later and therefore capture copies or read the holder again, never this reference.
    const Strategy& strategy = *share.strategy;
    ReceivedShareFacts facts;
    facts.signedIn = signedInOf(auth);
    facts.hasEncryptionKeys = auth.value() && auth.value()->hasEncryptionKeys;
    facts.coach = container().read(requireUserRoleProvider) == UserRole::coach;
    facts.allowCopying = share.allowCopying;
    facts.allowEditing = share.allowEditing;
    // Set only if there is a copy: left empty it means none, while false would mean a static one.
    if (existing)
        facts.existingIsLive = existing->isLiveUpdating();
    const ReceivedShareOffer offer = receivedShareOffer(facts);
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;

    auto* scroll = new FramelessScrollArea;
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(16, 8, 16, 24);
    auto* content = new QWidget(page);
    content->setMaximumWidth(640);
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    if (offer.liveBanner)
        column->addWidget(SharingParts::tintedBox(scheme.primary, Icons::sync,
            SharingParts::text("sharing.liveUpdatesBanner"), {}, nullptr, content));
    if (existing)
        column->addWidget(SharingParts::tintedBox(scheme.primary, Icons::info,
            SharingParts::text(existing->isLiveUpdating() ? "sharing.alreadyHaveLiveUpdates"
                                                          : "sharing.alreadyHaveStaticCopy"),
            {}, nullptr, content));

    StrategyPlayerConfig config;
    config.autoplay = true;
    config.loop = true;
    config.showControls = true;
    config.showOverlay = false;
    config.showPaths = false;
    config.initialKeyframe = 0;
    config.speed = 1.0;
    config.branchId = QStringLiteral("main");
    config.framing = PlayerFraming::authorViewport;
    // The bottom inset and the scrim have the same height, so the field stays clear of the strip
    // the controls lie on. Of the card's 280 this leaves 232 for the field.
    config.insets = QMarginsF(0, 0, 0, 48);
    config.scrimHeight = 48;
    config.scrimColor = 0x99000000;
    // The preview is a card whose rounded corners cut the field and the control bar's scrim,
    // which fill its square box.
    auto* previewCard = new QWidget(content);
    previewCard->setObjectName(QStringLiteral("previewCard"));
    previewCard->setFixedHeight(280);
    auto* inPreview = new QVBoxLayout(previewCard);
    inPreview->setContentsMargins(0, 0, 0, 0);
    auto* player = new StrategyPlayer(strategy, strategy.activityId(), config, previewCard);
    player->setObjectName(QStringLiteral("sharePreview"));
    inPreview->addWidget(player);
    RoundedClip::apply(previewCard, 12, theme.scaffoldBackground);
    const bool revealed = StartupVeil::revealedOf(this);
    player->setActive(revealed);
    if (!revealed) {
        // Opened by a link at start-up: the preview runs once the veil has lifted.
        const QPointer<StrategyPlayer> shown(player);
        // The body can be replaced before the veil lifts, and its player goes with it, so the
        // callback holds a guarded pointer. A newer body puts its own registration in this member.
        m_previewReveal = StartupVeil::whenRevealed(this, [shown] {
            if (shown)
                shown->setActive(true);
        });
    }
    column->addWidget(previewCard);

    auto* card = new QWidget(content);
    card->setObjectName(QStringLiteral("detailsCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The rule is tied to the object name because a style sheet set on a widget also reaches its
    // children; a bare rule would give the labels and boxes inside the card the same background
    // and corners.
    card->setStyleSheet(QStringLiteral("#detailsCard { background: %1; border-radius: 12px;%2 }")
                            .arg(scheme.surfaceContainer.name(), cardBorderRule()));
    raiseContrastCard(card);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 12);
    auto* head = new QHBoxLayout;
    // The play's own sport, in its square box.
    auto* markBox = new QWidget(card);
    markBox->setObjectName(QStringLiteral("sportBox"));
    markBox->setAttribute(Qt::WA_StyledBackground, true);
    markBox->setStyleSheet(QStringLiteral("#sportBox { background: %1; border-radius: 12px; }")
                               .arg(SharingParts::tinted(scheme.primary, 0.12)));
    markBox->setFixedSize(52, 52);
    auto* inBox = new QHBoxLayout(markBox);
    inBox->setContentsMargins(0, 0, 0, 0);
    auto* mark = new SportIcon(
        strategy.activityId(), currentTheme().readableInkOnTint(scheme.primary, 0.12), 28, markBox);
    inBox->addWidget(mark, 0, Qt::AlignCenter);
    head->addWidget(markBox);
    head->setSpacing(14);
    auto* names = new QVBoxLayout;
    names->addWidget(SharingParts::label(strategy.name(), scheme.onSurface, 17, 700, card));
    names->addWidget(SharingParts::label(share.shareName && !share.shareName->isEmpty()
            ? *share.shareName
            : SharingParts::text("sharing.sharedWithYou"),
        scheme.onSurfaceVariant, 13, 400, card));
    head->addLayout(names, 1);
    cardColumn->addLayout(head);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setLineWidth(dividerThickness());
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
    cardColumn->addWidget(divider);
    cardColumn->addWidget(detailRow(Icons::layers, SharingParts::text("sharing.frames"),
        QString::number(strategy.frames().size()), card));
    cardColumn->addWidget(detailRow(Icons::category, SharingParts::text("sharing.objects"),
        receivedShareObjectSummary(strategy), card));
    if (!strategy.description().isEmpty())
        cardColumn->addWidget(detailRow(Icons::description,
            SharingParts::text("sharing.description"), strategy.description(), card));
    RoundedClip::apply(card, 12, theme.scaffoldBackground);
    column->addWidget(card);

    using Action = ReceivedShareOffer::Action;
    // Used by the unlock button alone: there the account is already known, so its address goes
    // along to the sign-in page. The other sign-in buttons pass none.
    const std::optional<QString> email = auth.value() && auth.value()->user
        ? std::optional(auth.value()->user->email)
        : std::nullopt;
    QPushButton* button = nullptr;
    // Exactly one case runs. Buttons that belong inside a tinted box are made without a parent and
    // handed to tintedBox, while the others are children of `content` and go straight into the
    // column.
    switch (offer.action) {
    case Action::switchToPlayer: {
        button
            = SharingParts::filledButton(SharingParts::text(offer.buttonKey), Icons::swap, nullptr);
        QObject::connect(button, &QPushButton::clicked, this,
            [this] { runDetached(switchToPlayerAndImport()); });
        column->addWidget(SharingParts::tintedBox(QColor(0xF5, 0x7C, 0x00), Icons::swap,
            SharingParts::text("sharing.coachImportNotAvailable"),
            SharingParts::text("sharing.coachImportNotAvailableDesc"), button, content));
        break;
    }
    case Action::unlock: {
        button = SharingParts::filledButton(
            SharingParts::text(offer.buttonKey), Icons::lockOpen, nullptr);
        QObject::connect(button, &QPushButton::clicked, this, [this, email] { goToSignIn(email); });
        column->addWidget(SharingParts::tintedBox(scheme.primary, Icons::lockOpen,
            SharingParts::text("sharing.unlockToImport"),
            SharingParts::text("sharing.unlockToImportDesc"), button, content));
        break;
    }
    case Action::import: {
        // While an import runs, the label and the icon show it. setImporting changes the body's
        // key, so this button is built anew at the start and at the end of the import.
        button = SharingParts::filledButton(
            SharingParts::text(m_importing ? "sharing.importing" : offer.buttonKey),
            Icons::download, content);
        setButtonIconBusy(button, m_importing);
        QObject::connect(
            button, &QPushButton::clicked, this, [this] { runDetached(importStrategy()); });
        column->addWidget(button);
        break;
    }
    case Action::openExisting: {
        button = SharingParts::filledButton(
            SharingParts::text(offer.buttonKey), Icons::openInNew, content);
        // openExisting is offered only when existingIsLive was set, and that happens only when
        // `existing` holds a record, so it can be dereferenced here. The same holds for
        // enableLiveUpdates below.
        const QString id = existing->cachedStrategyId();
        QObject::connect(
            button, &QPushButton::clicked, this, [this, id] { openExistingStrategy(id); });
        column->addWidget(button);
        break;
    }
    case Action::enableLiveUpdates: {
        button
            = SharingParts::filledButton(SharingParts::text(offer.buttonKey), Icons::sync, content);
        setButtonIconBusy(button, m_importing);
        // The handler needs a record of its own, since `existing` ends with this function.
        const ReceivedShare copy = *existing;
        QObject::connect(button, &QPushButton::clicked, this,
            [this, copy] { runDetached(upgradeToLiveUpdating(copy)); });
        column->addWidget(button);
        break;
    }
    case Action::signIn: {
        button = SharingParts::filledButton(
            SharingParts::text(offer.buttonKey), Icons::login, nullptr);
        QObject::connect(button, &QPushButton::clicked, this, [this] { goToSignIn(); });
        column->addWidget(SharingParts::tintedBox(scheme.error, Icons::lock,
            SharingParts::text("sharing.signInToImport"),
            SharingParts::text("sharing.signInToImportDesc"), button, content));
        break;
    }
    }
    QLabel* info = SharingParts::label(
        SharingParts::text(offer.infoKey), scheme.onSurfaceVariant, 13, 400, content);
    info->setAlignment(Qt::AlignCenter);
    column->addWidget(info);
    if (offer.signInForLiveUpdates) {
        QPushButton* signIn = SharingParts::textButton(
            SharingParts::text("sharing.signInForLiveUpdates"), Icons::login, content);
        QObject::connect(signIn, &QPushButton::clicked, this, [this] { goToSignIn(); });
        column->addWidget(signIn, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

// Has to go through here rather than set m_importing directly: the flag is part of the body's key,
// and the rebuild swaps the button for its busy or idle form. As the body is made anew, the
// preview starts over too.
void ReceivedShareScreen::setImporting(bool importing)
{
    m_importing = importing;
    rebuildNow();
}

// Keeps a copy of the play in one of two ways. A coach gets an editable play stored through the
// share holder; a player gets a received-share record, live if signed in with keys and static
// otherwise. On success both ways lead to the strategy browser, and a failure is told in a snack
// bar with the page left open for another try.
Task<void> ReceivedShareScreen::importStrategy()
{
    state::ProviderContainer& held = container();
    const RetrieveShareState share = held.read(retrieveShareProvider);
    // The second test stops a repeated click from starting an import while one is running.
    if (!share.strategy || m_importing)
        co_return;
    const auto auth = held.read(authProvider);
    const bool signedIn = signedInOf(auth);
    const bool hasKeys = auth.value() && auth.value()->hasEncryptionKeys;
    const bool coach = held.read(requireUserRoleProvider) == UserRole::coach;
    // The role or the permissions may have changed since the button was built, so they are tested
    // again here; a coach without both permissions is asked to switch role instead.
    if (coach && !(share.allowCopying && share.allowEditing)) {
        co_await switchToPlayerAndImport();
        co_return;
    }
    // The marker, the snack bar and the copies are taken while the screen is certain to exist.
    // After a wait, members may be touched only if `shown` still holds; work that must be finished
    // regardless uses these locals.
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    const Strategy strategy = *share.strategy;
    const QString shareId = m_shareId;
    setImporting(true);
    QString failure;
    bool failed = false;
    try {
        if (coach) {
            Task<bool> storing
                = held.notifier(retrieveShareProvider)->importStrategy(strategy, shareId);
            const bool stored = co_await storing;
            // The copy is kept whether or not the page is still there: so is its count.
            if (stored)
                recordImport(held, shareId, strategy);
            if (!shown)
                co_return;
            if (stored) {
                snack.showSolid(
                    AppSnackKind::success, SharingParts::text("sharing.editableCopyImported"));
                m_router->go(QStringLiteral("/strategy-browser"));
            } else {
                snack.showSolid(
                    AppSnackKind::error, SharingParts::text("sharing.failedToImportStrategy"));
            }
        } else {
            const bool live = signedIn && hasKeys;
            // Without live updates no key is handed on. With them, this copy shares its buffer
            // with m_linkKey, as QByteArray is implicitly shared. It must be reset before
            // forgetLinkKey fills that buffer, or the fill would detach and clear a new buffer
            // instead of the shared one.
            std::optional<QByteArray> key = live ? m_linkKey : std::nullopt;
            Task<ReceivedShare> keeping
                = held.notifier(receivedSharesCacheProvider)
                      ->importShare(live, shareId, key, share.shareName, strategy);
            co_await keeping;
            // The key is kept sealed with the record now: no copy of it stays in this screen.
            key.reset();
            // After a static import the key stays, as upgradeToLiveUpdating needs it if the user
            // makes that copy live from this screen.
            if (shown && live)
                forgetLinkKey();
            // The library lists the copy at once, whether or not the shares' holder is still
            // there to tell it.
            held.invalidate(strategiesMetadataCacheProvider);
            recordImport(held, shareId, strategy);
            if (!shown)
                co_return;
            snack.showSolid(AppSnackKind::success,
                SharingParts::text(live ? "sharing.strategyImportedLiveUpdates"
                                        : "sharing.strategyImportedStaticCopy"));
            m_router->go(QStringLiteral("/strategy-browser"));
        }
    } catch (...) {
        failed = true;
        // The text has to be made inside the handler, since std::current_exception is null once
        // the handler is left. Showing it waits until the screen has been tested for.
        failure = userErrorText(std::current_exception());
    }
    // Asked again even after a success, because going to the browser may already have taken this
    // screen down and setImporting below works on its members.
    if (!shown)
        co_return;
    if (failed)
        snack.showSolid(AppSnackKind::error,
            SharingParts::text(
                "sharing.failedToImport", { { QStringLiteral("error"), i18n::TextArg(failure) } }));
    setImporting(false);
}

// Notes an import that has gone through, both in the share's access log and in analytics. The
// container, id and play come in as arguments instead of being read from the screen, because
// importStrategy calls this before it tests whether the screen is still there.
void ReceivedShareScreen::recordImport(
    state::ProviderContainer& held, const QString& shareId, const Strategy& strategy)
{
    // The service can be absent; then the access log is skipped while the analytics event is still
    // sent. The log entry runs detached, so the import neither waits for it nor fails with it.
    if (const auto service = held.read(cloudShareServiceProvider))
        runDetached(service->logAccess(shareId, QStringLiteral("import")));
    track(analytics::StrategyCreated(strategy.activityId(), analytics::StrategySource::import));
}

// Asks for confirmation and then changes the role; it does not import anything itself. Once
// requireUserRoleProvider reports the player role, rebuild offers what a player gets, such as the
// import button, and the user presses that. Both callers here have found the user to be a coach,
// which matters because switchRole is given no target role.
Task<void> ReceivedShareScreen::switchToPlayerAndImport()
{
    const auto shown = stillShown();
    state::ProviderContainer& held = container();
    ConfirmRequest request;
    request.title = SharingParts::text("sharing.switchToPlayerQuestion");
    request.message = SharingParts::text("sharing.switchToPlayerDescription");
    request.confirmLabel = SharingParts::text("sharing.switchToPlayer");
    Task<bool> asking = showConfirm(this, request);
    const bool switching = co_await asking;
    // A refusal and a screen that went away while the dialog was open both end here with the role
    // unchanged.
    if (!switching || !shown)
        co_return;
    Task<void> changing = held.notifier(userRoleManagerProvider)->switchRole();
    co_await changing;
}

// Turns a static copy into a live one with the key from the link, then opens it in the editor. The
// record is taken by value so that it lives in the coroutine: setImporting replaces the body, and
// the clicked button's handler with its own copy is deleted along with it.
Task<void> ReceivedShareScreen::upgradeToLiveUpdating(ReceivedShare existing)
{
    AppSnack snack = AppSnack::of(this);
    // Tested before m_importing so that a link without a usable key is answered with a message
    // rather than silence.
    if (!m_linkKey) {
        snack.showSolid(AppSnackKind::error, SharingParts::text("sharing.cannotUpgradeNoKey"));
        co_return;
    }
    if (m_importing)
        co_return;
    const auto shown = stillShown();
    state::ProviderContainer& held = container();
    setImporting(true);
    QString failure;
    bool failed = false;
    try {
        Task<ReceivedShare> upgrading = held.notifier(receivedSharesCacheProvider)
                                            ->upgradeToLiveUpdating(existing, *m_linkKey);
        co_await upgrading;
        if (!shown)
            co_return;
        // Only a successful upgrade drops the key. After a failure it is still there, and the
        // button can be pressed again.
        forgetLinkKey();
        snack.showSolid(AppSnackKind::success, SharingParts::text("sharing.upgradedToLiveUpdates"));
        m_router->go(QStringLiteral("/strategy-editor/") + existing.cachedStrategyId());
        co_return;
    } catch (...) {
        failed = true;
        failure = userErrorText(std::current_exception());
    }
    if (!shown)
        co_return;
    if (failed)
        snack.showSolid(AppSnackKind::error,
            SharingParts::text("sharing.failedToUpgrade",
                { { QStringLiteral("error"), i18n::TextArg(failure) } }));
    setImporting(false);
}

// Leaves for the sign-in page in a way that leads back to this share. For share id abc and no
// address, the location is /auth?tab=sign-in&return=%2Fs%2Fabc. Both values are percent-encoded
// because a raw & or + in them would be read as part of the query's own syntax.
void ReceivedShareScreen::goToSignIn(std::optional<QString> email)
{
    const QString path = QStringLiteral("/s/") + m_shareId;
    // The return path carries the share id but not the key. The key is left in the vault under
    // that same path, and before the route changes, so that it is there when the path is opened
    // again.
    LinkSecretVault::instance().depositKey(path, m_keyB64);
    QString location = QStringLiteral("/auth?tab=sign-in");
    if (email)
        location
            += QStringLiteral("&email=") + QString::fromLatin1(QUrl::toPercentEncoding(*email));
    location += QStringLiteral("&return=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    m_router->go(location);
}

// Clears the retrieved play first and leaves second: leaving may take the screen down, and
// container() needs it. Without the reset the holder would still have this play when the next link
// is opened.
void ReceivedShareScreen::navigateAway()
{
    container().notifier(retrieveShareProvider)->reset();
    leaveScreen(*m_router);
}

// strategyId refers to the id kept in the clicked button's handler. The reset can bring a rebuild
// that replaces the body, and the id remains valid for the line after it because rebuild deletes
// the old body later, not at once.
void ReceivedShareScreen::openExistingStrategy(const QString& strategyId)
{
    container().notifier(retrieveShareProvider)->reset();
    m_router->go(QStringLiteral("/strategy-editor/") + strategyId);
}

// Tells the router how to make this screen, and has to run before the route is first opened. The
// screen takes its container from the router, and the parent widget owns it.
void ReceivedShareScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("received-share"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
            QWidget* parent) -> QWidget* {
            // A missing or null argument becomes an empty string, so the constructor gets text for
            // both values either way. The capture by reference is fine as the helper is used only
            // within this call.
            const auto textOf = [&arguments](const char* name) {
                const QVariant value = arguments.value(QString::fromLatin1(name));
                return value.isValid() && !value.isNull() ? value.toString() : QString();
            };
            return new ReceivedShareScreen(
                router.container(), router, textOf("shareId"), textOf("linkKey"), parent);
        });
}

} // namespace velmora
