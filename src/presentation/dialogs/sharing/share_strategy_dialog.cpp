/*
 * Builds and runs the modal dialog that shares one strategy, either as a link encoded on the spot
 * and drawn as a QR code or as a live link created through the backend. The screen is a function
 * of the dialog's members: handlers and coroutines change those members and call rebuild(), which
 * throws the body away and builds header, mode selector, content and footer again. Network and
 * encoding work runs in coroutines that can resume after the dialog has gone, so they check a weak
 * handle to m_alive before they write results back. A detour to the framing editor closes the
 * dialog with an exit kind and a draft, and a dialog opened with that draft takes up where the
 * first one stopped. The last part adapts these dialogs to the port through which the editor opens
 * them.
 */
#include "presentation/dialogs/sharing/share_strategy_dialog.h"

#include "presentation/dialogs/sharing/share_to_team_dialog.h"
#include "presentation/theme/rounded_clip.h"

#include "data/providers/auth_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/is_online_provider.h"
#include "data/providers/sync/sync_provider.h"
#include "data/services/sharing/owned_share_service.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sharing/qr_export.h"
#include "presentation/widgets/sharing/qr_widgets.h"
#include "presentation/widgets/sharing/scaled_action_row.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sharing/viewer_preview.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "core/analytics/analytics_service.h"
#include "core/errors/app_exception.h"
#include "core/network/error_text.h"
#include "core/state/provider_container.h"
#include "domain/analytics/analytics_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

namespace {

// A load's later steps run only while the dialog is open: a closed one, still about or already
// destroyed, is left as it is.
bool stillOpen(const std::weak_ptr<bool>& alive)
{
    // Two cases end as false: the pointer no longer locks because the dialog is destroyed, or it
    // locks but the finished handler has set the flag to false. A plain expired() test, used
    // elsewhere in these coroutines, sees just the first case.
    const std::shared_ptr<bool> held = alive.lock();
    return held && *held;
}

// One entry of a drop-down in the form: the text key to show and the value it stands for. An entry
// without a value means that no limit is set.
struct Choice {
    const char* key;
    std::optional<int64_t> value;
};

// Values are in seconds: 86400 is 24 x 3600, 604800 is 7 x 86400 and 2592000 is 30 x 86400. The
// entry without a limit must stay first, because the form falls back to index 0 when the current
// value is not listed. nearestExpirySeconds returns the four numbers given here, so change both
// together.
const std::array<Choice, 5> kLifetimes { { { "sharing.never", std::nullopt },
    { "sharing.oneHour", 3600 }, { "sharing.twentyFourHours", 86400 },
    { "sharing.sevenDays", 604800 }, { "sharing.thirtyDays", 2592000 } } };
// Values are numbers of views. As with the lifetimes, index 0 is the fallback of the form, and the
// four numbers must agree with those in nearestViews.
const std::array<Choice, 5> kViewLimits { { { "sharing.unlimited", std::nullopt },
    { "sharing.oneView", 1 }, { "sharing.fiveViews", 5 }, { "sharing.tenViews", 10 },
    { "sharing.fiftyViews", 50 } } };

analytics::ShareModeKind shareModeKind(ShareMode mode)
{
    return mode == ShareMode::cloudLink ? analytics::ShareModeKind::cloudLink
                                        : analytics::ShareModeKind::qrLocal;
}

// Sorts a new link by the lifetime it was given, measured from its creation to its expiry and not
// from the present moment. No expiry gives none.
analytics::ExpiresBucket expiresBucket(const ShareResult& result)
{
    if (!result.expiresAt)
        return analytics::ExpiresBucket::none;
    // Whole days, with the remainder cut off by the integer division: a link of 36 hours gives 1
    // and lands in d1, one of 7 days and 23 hours gives 7 and lands in d7.
    const int64_t days
        = (result.expiresAt->microsecondsSinceEpoch - result.createdAt.microsecondsSinceEpoch)
        / (86400LL * 1000000LL);
    if (days <= 1)
        return analytics::ExpiresBucket::d1;
    if (days <= 7)
        return analytics::ExpiresBucket::d7;
    // Tested before the last return, which is thereby left with 8 to 30 days.
    if (days > 30)
        return analytics::ExpiresBucket::gt30;
    return analytics::ExpiresBucket::d30;
}

// The upper bounds belong to their bucket: 10 views give le10, 11 and 100 give le100, 101 gives
// gt100. No limit is its own bucket and not the largest one.
analytics::MaxViewsBucket maxViewsBucket(const std::optional<int64_t>& maxViews)
{
    if (!maxViews)
        return analytics::MaxViewsBucket::none;
    if (*maxViews <= 10)
        return analytics::MaxViewsBucket::le10;
    if (*maxViews <= 100)
        return analytics::MaxViewsBucket::le100;
    return analytics::MaxViewsBucket::gt100;
}

// Ends once the next frame has been drawn.
Task<void> afterNextFrame()
{
    // The task is taken from the completer before the completer moves into the callback; after the
    // move this local must not be used.
    Completer<void> drawn;
    Task<void> framing = drawn.task();
    Scheduler::current().addPostFrameCallback([drawn = std::move(drawn)] { drawn.complete(); });
    return framing;
}

QLabel* muted(const QString& value, QWidget* parent, int size = 13)
{
    return SharingParts::label(value, currentTheme().scheme.onSurfaceVariant, size, 400, parent);
}

} // namespace

// Sets up the frame of the dialog, restores a draft or chooses a mode, and then starts the link
// generation, which builds the first body before it returns control here. State that the builders
// read has to be set above that call. The load of existing links waits for the first frame.
ShareStrategyDialog::ShareStrategyDialog(
    state::ProviderContainer& container, ShareDialogInputs inputs, QWidget* parent)
    : QDialog(parent)
    , m_container(&container)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("share_dialog_content"));
    setWindowTitle(SharingParts::text("sharing.shareStrategy"));
    setModal(true);
    // The size follows the parent, or 1280 x 800 without one. A parent 1280 wide gives 640,
    // clamped to 480; one 600 wide gives 300, raised to 380; one 500 wide takes nine tenths, 450.
    // The width is fixed, while the height can go up to 88 percent, 704 for a parent 800 high.
    const int screenWidth = parent ? parent->width() : 1280;
    const int screenHeight = parent ? parent->height() : 800;
    const int width = screenWidth >= 600 ? std::clamp(screenWidth / 2, 380, 480)
                                         : static_cast<int>(screenWidth * 0.9);
    setFixedWidth(width);
    setMaximumHeight(static_cast<int>(screenHeight * 0.88));
    m_compactHeader = screenWidth < 600;
    const AppTheme& theme = currentTheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    setPalette(palette);
    SharingParts::paintDialogGround(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // A draft means that this dialog continues an earlier one, so its opening is marked as counted
    // and is not reported a second time.
    if (m_inputs.draft) {
        m_openCounted = true;
        const ShareDialogDraft& draft = *m_inputs.draft;
        m_mode = draft.mode;
        m_qrAllowEditing = draft.qrAllowEditing;
        m_shareName = draft.shareName;
        m_allowCopying = draft.allowCopying;
        m_allowEditing = draft.allowEditing;
        m_maxViews = draft.maxViews;
        m_expiresInSeconds = draft.expiresInSeconds;
        // The offset comes back with the draft because a kept form or link starts no load that
        // would fetch it again, and the expiry shown on the card is worked out from serverNow().
        m_serverOffsetUs = draft.serverOffsetUs;
        m_shareResult = draft.result;
        m_shownAgain = draft.shownAgain;
        m_composing = draft.composing;
        // The timer belonged to the earlier dialog, so a restored link with an expiry needs a new
        // one to keep its remaining time current.
        if (m_shareResult && m_shareResult->expiresAt)
            startExpirationTimer();
    } else {
        m_mode = openingMode(container, m_inputs.isSandbox);
    }
    // Remembered apart from m_mode: the opening can be counted after the user has switched, and
    // the event must name the mode the dialog opened in.
    m_openedOn = m_mode;
    // A link being made is shown nowhere else: Escape and the close button wait for it.
    setDialogLeave(*this, { .busy = [this] { return m_isCreating; } });
    // The account may settle or change while the dialog is open.
    auto subscription = std::make_shared<state::ProviderSubscription<state::AsyncValue<AuthState>>>(
        container.listen(authProvider, [this](const auto&, const auto&) { rebuild(); }));
    m_authWatchClose = [subscription] { subscription->close(); };
    // A closed dialog can exist for a while before it is deleted. This flag lets stillOpen() stop
    // a load in that time, when the weak handle has not expired yet.
    QObject::connect(this, &QDialog::finished, this, [this] { *m_alive = false; });
    // The generation builds the body as it starts.
    Task<void> generating = generateDeepLink();
    // The coroutine puts its own failure into m_linkError for the body to show, so the starter
    // reads the error and drops it. The other coroutines started from handlers here are let go in
    // the same way.
    generating.then([](const Task<void>& done) { (void)done.error(); });
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        // A dialog back from a framing detour keeps its form: its links are not loaded again.
        const bool kept = m_inputs.draft && (m_inputs.draft->composing || m_inputs.draft->result);
        // A draft counts as kept when it holds the form or a link. A draft taken while the list of
        // links was on screen has neither, and then the list is loaded as at a first opening. On
        // this path loadExistingShare counts the opening, since it learns what links there are;
        // the other branch counts at once, without that detail.
        if (m_mode == ShareMode::cloudLink && !m_inputs.isSandbox && !kept) {
            Task<void> loading = loadExistingShare();
            loading.then([](const Task<void>& done) { (void)done.error(); });
        } else {
            countOpen();
        }
    });
}

// The weak handles expire when the members are destroyed, which is after this body has run.
// Clearing the flag first makes stillOpen() answer no already during the teardown.
ShareStrategyDialog::~ShareStrategyDialog()
{
    // Closed before its first load ended: the opening still counts once.
    countOpen();
    *m_alive = false;
    // The periodic callback captures this, as does the account listener below, so both are ended
    // here.
    m_expirationTimer.cancel();
    if (m_authWatchClose)
        m_authWatchClose();
}

// Opens the dialog and completes with the way it ended: a plain close, or a request to adjust or
// reset the framing together with the draft to come back with.
Task<ShareDialogExit> ShareStrategyDialog::openOver(
    state::ProviderContainer& container, ShareDialogInputs inputs, QWidget* parent)
{
    auto* dialog = new ShareStrategyDialog(container, std::move(inputs), parent);
    // WA_DeleteOnClose lets the dialog go before the await below resumes, so its exit is copied,
    // as it finishes, into an object that both the handler and this coroutine hold. Reading dialog
    // after the await would touch freed memory.
    auto exit = std::make_shared<ShareDialogExit>();
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, exit] { *exit = dialog->exit(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Task<int> shown = openDialog(*dialog);
    co_await shown;
    co_return *exit;
}

// Takes a copy of the choices and of the link on screen, to be handed to the constructor of a
// later dialog. The list of links is left out: it is loaded again instead.
ShareDialogDraft ShareStrategyDialog::draft() const
{
    // Composing is passed on just when there is no link, so a restored draft shows either the form
    // or the link and not a mix of the two.
    return ShareDialogDraft { .mode = m_mode,
        .qrAllowEditing = m_qrAllowEditing,
        .shareName = m_shareName,
        .allowCopying = m_allowCopying,
        .allowEditing = m_allowEditing,
        .maxViews = m_maxViews,
        .expiresInSeconds = m_expiresInSeconds,
        .composing = m_composing && !m_shareResult,
        .serverOffsetUs = m_serverOffsetUs,
        .result = m_shareResult,
        .shownAgain = m_shownAgain };
}

// Picks live access when the device is online and an account is signed in and usable, and the QR
// snapshot otherwise. It runs before any body exists, and a provider that throws leads to the
// snapshot too, because that one is encoded without creating a link at the backend.
ShareMode ShareStrategyDialog::openingMode(state::ProviderContainer& container, bool isSandbox)
{
    try {
        if (isSandbox || !container.read(isOnlineProvider))
            return ShareMode::qrLocal;
        const auto auth = container.read(authProvider);
        // An account still loading counts as not there yet. The dialog then opens on the snapshot
        // and stays on it when the account settles, as the listener just rebuilds.
        if (auth.isLoading() || !auth.value())
            return ShareMode::qrLocal;
        const AuthStatus status = auth.value()->status;
        if (status != AuthStatus::authenticated && status != AuthStatus::unverified)
            return ShareMode::qrLocal;
        // Encryption keys are asked of authenticated accounts alone; an unverified one passes
        // without them. isLocked() draws the same line, so a dialog does not open by itself on the
        // locked page.
        if (status == AuthStatus::authenticated && !auth.value()->hasEncryptionKeys)
            return ShareMode::qrLocal;
        return ShareMode::cloudLink;
    } catch (...) {
        return ShareMode::qrLocal;
    }
}

// Maps the text of a failure to a message for the user by searching it, with case counting, and
// the first match wins. A text with both "authenticated" and "STRATEGY_NOT_SYNCED" therefore asks
// for a sign-in. "authenticated" also matches within "unauthenticated". createCloudShare puts the
// exception's code in front of the message so that codes can be found here.
QString ShareStrategyDialog::createErrorMessage(const QString& failure)
{
    if (failure.contains(QStringLiteral("offline")) || failure.contains(QStringLiteral("OFFLINE")))
        return SharingParts::text("sharing.errorNoConnection");
    if (failure.contains(QStringLiteral("authenticated")))
        return SharingParts::text("sharing.errorSignInRequired");
    if (failure.contains(QStringLiteral("STRATEGY_NOT_SYNCED")))
        return SharingParts::text("sharing.errorNotSynced");
    return SharingParts::text("sharing.errorCreateFailed");
}

// An answer without a value counts as loading even when the provider is no longer busy, so the
// builders show a wait and not the page for guests.
bool ShareStrategyDialog::authLoading() const
{
    const auto auth = m_container->read(authProvider);
    return auth.isLoading() || !auth.value();
}

// Also true while there is no value at all. Code that must tell a guest from an account still
// unknown asks authLoading() first, as buildLiveContent does.
bool ShareStrategyDialog::isGuest() const
{
    const auto auth = m_container->read(authProvider);
    if (!auth.value())
        return true;
    const AuthStatus status = auth.value()->status;
    return status != AuthStatus::authenticated && status != AuthStatus::unverified;
}

// Signed in, but without the keys on this device: live links can be neither listed nor made until
// the account is unlocked, and the live page shows just the way to do that.
bool ShareStrategyDialog::isLocked() const
{
    const auto auth = m_container->read(authProvider);
    return auth.value() && auth.value()->status == AuthStatus::authenticated
        && !auth.value()->hasEncryptionKeys;
}

// The offset is server time minus device time. On a device two minutes slow it is +120000000
// microseconds, and an expiry compared with this value is judged as the server judges it. Where
// the offset cannot be read it is set to 0, which leaves the device clock.
DateTime ShareStrategyDialog::serverNow() const
{
    return DateTime::now().addMicroseconds(m_serverOffsetUs);
}

void ShareStrategyDialog::countOpen()
{
    countOpen(std::nullopt);
}

// Reports the opening of the dialog at most once. The first-frame callback, a finished or refused
// load and the destructor all come here, and the first of them wins; so a caller that knows the
// links must get here before one that does not.
void ShareStrategyDialog::countOpen(std::optional<int> links)
{
    if (m_openCounted)
        return;
    m_openCounted = true;
    std::optional<analytics::ShareLinksFound> found;
    // The number is the enum's own value: loadExistingShare passes 0 for no links, 1 when at least
    // one is live and 2 when all have ended. Reordering ShareLinksFound would change what is
    // reported.
    if (links)
        found = static_cast<analytics::ShareLinksFound>(*links);
    track(analytics::ShareDialogOpen(shareModeKind(m_openedOn), found));
}

// Switches between the two ways of sharing. A guest who asks for live access stays on the snapshot
// and gets an offer to make an account instead; rebuildOnce and liveLinkCta call this method to
// reach that very branch. The sandbox is let through, since it shows a description and creates
// nothing.
void ShareStrategyDialog::selectShareMode(ShareMode mode)
{
    if (mode == ShareMode::cloudLink && !m_inputs.isSandbox && isGuest()) {
        m_mode = ShareMode::qrLocal;
        rebuild();
        // The action sits in the snack bar and can be pressed after the dialog is gone, hence the
        // guarded pointer.
        const QPointer<ShareStrategyDialog> self(this);
        AppSnack::of(this).show(AppSnackKind::info,
            SharingParts::text("sharing.createAccountForLiveLink"),
            SnackAction { SharingParts::text("sharing.createFreeAccount"), [self] {
                             if (self)
                                 self->leaveFor(QStringLiteral("/auth?tab=sign-up"));
                         } });
        return;
    }
    track(analytics::ShareModeSelected(shareModeKind(mode)));
    m_mode = mode;
    // Going to the snapshot drops the link on screen and its error. Coming back to live access
    // loads the links again, so a link made before turns up in the list.
    if (mode == ShareMode::qrLocal) {
        m_shareResult.reset();
        m_createError.reset();
        m_shownAgain.reset();
    }
    rebuild();
    tellLesson(*m_container, AutoAdvanceCondition::tabSelected,
        mode == ShareMode::cloudLink ? QStringLiteral("live_access")
                                     : QStringLiteral("qr_snapshot"));
    if (mode == ShareMode::cloudLink && !m_inputs.isSandbox) {
        Task<void> loading = loadExistingShare();
        loading.then([](const Task<void>& done) { (void)done.error(); });
    }
}

// Turns the form into the options of a request. The lifetime becomes a moment in server time here,
// so call it right before sending: 3600 seconds chosen at 12:00 server time give 13:00, however
// long the form had been open.
ShareOptions ShareStrategyDialog::options() const
{
    ShareOptions out;
    out.name = m_shareName;
    out.permissions = { m_allowCopying, m_allowEditing };
    if (m_expiresInSeconds)
        out.expiresAt = serverNow().addMicroseconds(*m_expiresInSeconds * 1000000);
    out.maxViews = m_maxViews;
    return out;
}

// Creates a live link in stages: the user confirms what viewers will see, the server's clock is
// read, the strategy is uploaded, and then the link is requested. The clock and the upload can
// fail without ending the work; the last stage decides what is shown.
Task<void> ShareStrategyDialog::createCloudShare()
{
    // A second press while a creation runs does nothing, so one form does not make two links.
    if (m_isCreating)
        co_return;
    // The dialog can be destroyed while this coroutine waits. The handle is a local of the
    // coroutine, so it can still be asked when the members no longer exist.
    const std::weak_ptr<bool> alive = m_alive;
    state::ProviderContainer& container = *m_container;
    // What recipients will see comes first; the sandbox never sends anything.
    if (!m_inputs.isSandbox) {
        // Set already for the check: it blocks a second start and, through the leave rule of the
        // constructor, Escape and the close button. No rebuild follows, so the form behind the
        // check stays as it is.
        m_isCreating = true;
        Task<std::optional<FrameGate>> checking = checkFrameBeforeSending(this, container,
            m_inputs.canSetViewerFrame, PreviewDestination::link,
            SharingParts::text("sharing.createLink"), m_inputs.strategy);
        const std::optional<FrameGate> gate = co_await checking;
        if (alive.expired())
            co_return;
        // Lowered again before the answer is looked at, since two of the three outcomes leave
        // without creating anything. It goes up once more below when the creation really starts.
        m_isCreating = false;
        // No answer means that the user backed out: nothing is sent and the form keeps its values.
        if (!gate)
            co_return;
        if (*gate != FrameGate::proceed) {
            // The exit is filled before accept(), because the finished handler of openOver copies
            // it during that call. What is neither proceed nor adjust is taken as a reset.
            m_exit = { *gate == FrameGate::adjust ? ShareDialogExit::Kind::adjustFraming
                                                  : ShareDialogExit::Kind::resetFraming,
                draft() };
            accept();
            co_return;
        }
    }
    // From here the body shows the progress page, as buildLiveContent looks at this flag and at
    // the cleared error.
    m_isCreating = true;
    m_createError.reset();
    rebuild();
    // Without the server's clock the link can still be made; the expiry then counts from the
    // device clock.
    try {
        Task<int64_t> offsetting = container.readFuture(serverTimeOffsetProvider);
        const int64_t offset = co_await offsetting;
        if (alive.expired())
            co_return;
        m_serverOffsetUs = offset;
    } catch (...) {
        if (alive.expired())
            co_return;
        m_serverOffsetUs = 0;
    }
    try {
        Task<std::shared_ptr<SyncEngineService>> reading
            = container.readFuture(activeSyncEngineProvider);
        const std::shared_ptr<SyncEngineService> engine = co_await reading;
        // Without an engine the upload is left out and the creation goes ahead with what the
        // backend already has.
        if (engine) {
            Task<void> uploading = engine->uploadStrategy(m_inputs.strategy);
            co_await uploading;
        }
    } catch (...) {
        // The backend's answer to the creation decides.
    }
    if (alive.expired())
        co_return;
    // Read after the offset has arrived, as the expiry is built on it. The copy also makes sure
    // that the name stored and the permissions reported below are those that were sent.
    const ShareOptions chosen = options();
    std::optional<ShareResult> made;
    QString failure;
    try {
        Task<ShareResult> creating
            = container.notifier(createShareProvider)->create(m_inputs.strategy, chosen);
        made = co_await creating;
    } catch (...) {
        // A general text first, replaced for an AppException by its code, a space and its message.
        // That gives a text like "STRATEGY_NOT_SYNCED ..." in which createErrorMessage can find
        // the code. Rethrowing inside the handler is how the type is found out.
        failure = errorText(std::current_exception());
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const AppException& e) {
            failure = e.code().value_or(QString()) + QLatin1Char(' ') + e.message();
        } catch (...) {
        }
    }
    if (alive.expired())
        co_return;
    m_isCreating = false;
    if (made) {
        // The name is kept under the link's id, so that linkCard can show it even where the listed
        // share brings no name along.
        if (chosen.name)
            m_shareNames.insert(made->shareId, *chosen.name);
        // A fresh link is neither one shown again from the list nor a form any more. Clearing both
        // marks keeps the footer, the name on the card and a later draft in line with it.
        m_shareResult = made;
        m_shownAgain.reset();
        m_composing = false;
        track(analytics::ShareCreated(expiresBucket(*made), maxViewsBucket(made->maxViews),
            chosen.permissions.allowCopying, chosen.permissions.allowEditing));
        if (made->expiresAt)
            startExpirationTimer();
    } else {
        m_createError = createErrorMessage(failure);
    }
    rebuild();
}

// Puts a link that already exists on screen without any request, and clears the marks of a
// creation that failed or was running.
void ShareStrategyDialog::showLink(ShareResult result)
{
    m_mode = ShareMode::cloudLink;
    m_createError.reset();
    m_isCreating = false;
    m_shareResult = std::move(result);
    if (m_shareResult->expiresAt)
        startExpirationTimer();
    rebuild();
}

// Rebuilds the body once a minute, because the remaining time and the state of a link are worked
// out as the body is built and would otherwise stand still. The old timer is cancelled first, so
// several callers do not add up to several timers.
void ShareStrategyDialog::startExpirationTimer()
{
    m_expirationTimer.cancel();
    const std::weak_ptr<bool> alive = m_alive;
    m_expirationTimer
        = Scheduler::current().periodic(Scheduler::Milliseconds(60000), [this, alive] {
              if (!alive.expired())
                  rebuild();
          });
}

// Encodes the strategy into links and shows the outcome. With showsWait the spinner is drawn for
// at least one frame even when the encoder answers at once, so a toggle visibly does something.
Task<void> ShareStrategyDialog::generateDeepLink(bool showsWait)
{
    const std::weak_ptr<bool> alive = m_alive;
    // Each run gets its own number and gives up at the end if a newer one has started. Toggling
    // twice quickly starts runs 2 and 3; when run 2 ends late, 2 differs from 3 and its links,
    // made for the old setting, are dropped.
    const int64_t generation = ++m_generation;
    m_isGeneratingLink = true;
    m_linkError.reset();
    m_isTooLarge = false;
    // The outcome is gathered in locals and copied to the members in one go after the check below,
    // so an overtaken run leaves no half of its result behind.
    std::optional<StrategyEncoderService::ShareableLinks> links;
    std::optional<QString> error;
    bool tooLarge = false;
    bool fieldTooLarge = false;
    try {
        const auto encoder = sync_provider::strategyEncoderService();
        Task<StrategyEncoderService::ShareableLinks> encoding
            = encoder->encodeToShareableLinks(m_inputs.strategy, m_qrAllowEditing);
        // Links made at once at opening are shown at once: the spinner is built only for a
        // wait, or for a toggle, which shows it as the new code is made.
        if (encoding.isReady() && !showsWait) {
            links = encoding.result();
        } else {
            // m_isGeneratingLink is up, so this pass shows the spinner. The wait for a frame gets
            // it painted before the result can replace it.
            rebuild();
            if (showsWait) {
                Task<void> framing = afterNextFrame();
                co_await framing;
            }
            links = co_await encoding;
        }
    } catch (const AppException& e) {
        // A field that is too large is a special case of too large: both flags are set, and the
        // second just picks other texts. Neither fills the error, since trying again would give
        // the same answer; the page offers live access instead of a retry.
        fieldTooLarge = e.code() == QStringLiteral("FIELD_TOO_LARGE_FOR_LINK");
        tooLarge = fieldTooLarge || e.code() == QStringLiteral("STRATEGY_TOO_LARGE");
        if (!tooLarge)
            error = SharingParts::text("sharing.errorGenerateLink");
    } catch (...) {
        error = SharingParts::text("sharing.errorGenerateLink");
    }
    // Only the newest generation is shown: its flag is the one the box shows.
    if (alive.expired() || generation != m_generation)
        co_return;
    // After a failure the links of an earlier run stay in the members. buildQrContent looks at the
    // error and the size flag before it reads them, so old links are not shown as new.
    if (links) {
        m_deepLink = links->deepLink;
        m_webLink = links->httpsLink;
    }
    m_isTooLarge = tooLarge;
    m_isFieldTooLarge = fieldTooLarge;
    // The error, the flags and the end of the wait are set together before the one rebuild, so no
    // body is built from a mixture of old and new state.
    m_linkError = error;
    m_isGeneratingLink = false;
    rebuild();
}

void ShareStrategyDialog::noteGuestShare()
{
    // A guest who shared a snapshot is offered to keep the work with an account on the home.
    if (!isGuest())
        return;
    Task<void> marking
        = m_container->notifier(coachHomeMarkersManagerProvider)->markClaimEligible(true);
    marking.then([](const Task<void>& done) { (void)done.error(); });
}

// Hands the snapshot's link to the system or clipboard helper, the web form if there is one and
// the deep link otherwise. With neither it returns before anything is counted.
void ShareStrategyDialog::shareOfflineLink()
{
    const QString preferred = m_webLink.value_or(m_deepLink.value_or(QString()));
    if (preferred.isEmpty())
        return;
    track(analytics::ShareLinkAction(
        analytics::ShareLinkAct::offlineLink, analytics::ShareLinkOrigin::snapshot));
    noteGuestShare();
    Task<void> sharing = shareLinkText(this, m_inputs.strategy.name(), preferred);
    sharing.then([](const Task<void>& done) { (void)done.error(); });
}

void ShareStrategyDialog::leaveFor(const QString& location)
{
    // Copied before reject(), which ends the dialog and may lead to its deletion; nothing of this
    // object is read afterwards. Without a navigate function the dialog just closes.
    const auto navigate = m_inputs.navigate;
    reject();
    if (navigate)
        navigate(location);
}

// Shows a table that sets the two modes side by side: the aspect on the left, the snapshot in the
// middle and live access on the right. It completes when the sheet has closed.
Task<void> ShareStrategyDialog::showComparison()
{
    const ColorScheme& scheme = currentTheme().scheme;
    // A bottom sheet with its drag handle over the dialog; the table scrolls when it is taller.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("share_mode_comparison"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 24, 20, 20);
    column->addWidget(SharingParts::label(
        SharingParts::text("sharing.compare.title"), scheme.onSurface, 18, 700, content));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Fills the top row of the grid. Column 0 of that row stays empty above the names of the
    // aspects.
    const auto header = [&](int col, char32_t icon, const char* key, const QColor& color) {
        auto* cell = new QVBoxLayout;
        auto* glyph = new IconLabel(icon, 22, content);
        glyph->setColor(color);
        cell->addWidget(glyph);
        cell->addWidget(SharingParts::label(SharingParts::text(key), color, 13, 700, content));
        grid->addLayout(cell, 0, col, Qt::AlignTop);
    };
    header(1, Icons::qrCode, "sharing.qrSnapshot", scheme.onSurface);
    header(2, Icons::cloudUpload, "sharing.liveAccess", scheme.tertiary);
    // Each line holds the text keys of the aspect, of the snapshot and of live access, in the
    // order of the columns.
    const char* rows[][3] = {
        { "sharing.compare.browser", "sharing.compare.browserSnapshot",
            "sharing.compare.browserLive" },
        { "sharing.compare.account", "sharing.compare.accountSnapshot",
            "sharing.compare.accountLive" },
        { "sharing.compare.recipient", "sharing.compare.recipientSnapshot",
            "sharing.compare.recipientLive" },
        { "sharing.compare.control", "sharing.compare.controlSnapshot",
            "sharing.compare.controlLive" },
        { "sharing.compare.size", "sharing.compare.sizeSnapshot", "sharing.compare.sizeLive" },
    };
    int row = 1;
    // A line takes two rows of the grid, a rule across all three columns and the texts below it.
    // The rules of the five lines land in rows 1, 3, 5, 7 and 9 and their texts in rows 2, 4, 6, 8
    // and 10.
    for (const auto& line : rows) {
        auto* rule = new QFrame(content);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
        grid->addWidget(rule, row++, 0, 1, 3);
        grid->addWidget(
            SharingParts::label(SharingParts::text(line[0]), scheme.onSurface, 13, 600, content),
            row, 0, Qt::AlignTop);
        grid->addWidget(muted(SharingParts::text(line[1]), content), row, 1, Qt::AlignTop);
        grid->addWidget(muted(SharingParts::text(line[2]), content), row, 2, Qt::AlignTop);
        ++row;
    }
    // The spare width is shared 11 to 10 to 10: of 310 pixels the aspect gets 110 and each mode
    // 100.
    grid->setColumnStretch(0, 11);
    grid->setColumnStretch(1, 10);
    grid->setColumnStretch(2, 10);
    column->addLayout(grid);
    Task<std::any> shown = showAppSheet(this, content);
    co_await shown;
}

// Shows one of the dialog's QR codes enlarged. Both modes use it, each with its own card and link;
// a card no longer on screen is ignored.
Task<void> ShareStrategyDialog::expandQr(QrCard* card, QString data)
{
    if (!card || !card->isVisible())
        co_return;
    // The minute timer can rebuild the body, and so delete the card, while the enlarged code is
    // open. The guarded pointer then turns null instead of dangling in the callback that asks for
    // the card's place.
    const QPointer<QrCard> from(card);
    // The lesson's spotlight would lie over the enlarged code; it comes back once it closes.
    setLessonHighlightHidden(*m_container, true);
    const std::weak_ptr<bool> alive = m_alive;
    // The enlarged code goes over the window the dialog was opened on, so it is not confined to
    // the dialog's narrow width. Without such a window it lies over the dialog itself.
    Task<void> showing = showQrLightbox(
        window()->parentWidget() ? window()->parentWidget() : this, std::move(data),
        [from] { return qrCardRect(from); }, m_inputs.strategy.name());
    try {
        co_await showing;
    } catch (...) {
        // The highlight has to come back after a failure too, and then the failure goes on to the
        // caller. A dialog that has closed in the meantime leaves the highlight alone.
        if (!alive.expired() && isVisible())
            setLessonHighlightHidden(*m_container, false);
        throw;
    }
    if (!alive.expired() && isVisible())
        setLessonHighlightHidden(*m_container, false);
}

void ShareStrategyDialog::keyPressEvent(QKeyEvent* event)
{
    QDialog::keyPressEvent(event);
}

// ---- layout

void ShareStrategyDialog::rebuild()
{
    // Building can itself ask for a rebuild, for instance when a provider that is read tells its
    // listeners. Such a nested call leaves a mark and returns, since a second build inside the
    // first would replace the body being filled. The loop below then runs once more, and any
    // number of nested calls cost one further pass.
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    do {
        // Lowered before the pass and not after it, so that a request made during the pass is seen
        // by the loop condition.
        m_rebuildAgain = false;
        rebuildOnce();
    } while (m_rebuildAgain);
    m_rebuilding = false;
}

// Replaces the whole body by one built from the members, then measures it and sizes the dialog.
// What the user has typed or chosen survives just because the controls write it to members at
// once; a new control has to do the same.
void ShareStrategyDialog::rebuildOnce()
{
    if (m_body) {
        // The call often comes from a button inside the old body, so that is hidden and deleted
        // later rather than at once. The delay also gives buildModeSelector time to move the
        // caption host out of it.
        m_body->hide();
        m_body->deleteLater();
    }
    // These point into the old body. The builders below set those that the new content has, and
    // the code after them reads a null as "not there".
    m_qrCard = nullptr;
    m_liveQrCard = nullptr;
    m_qrColumn = nullptr;
    m_scrolled = nullptr;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* header = buildHeader();
    column->addWidget(header);
    auto* divider = new QFrame(m_body);
    divider->setObjectName(QStringLiteral("header_divider"));
    divider->setFixedHeight(dividerThickness());
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(currentTheme().scheme.outlineVariant.name()));
    column->addWidget(divider);
    QWidget* selector = buildModeSelector();
    column->addWidget(selector);
    const bool live = m_mode == ShareMode::cloudLink;
    // The content builders report how they want to be sized: a QR page sets m_qrColumn, and a form
    // or list has already gone through scrolledInRoom and set m_scrolled. A page that did neither
    // gets wrapped right after.
    QWidget* content = live ? buildLiveContent() : buildQrContent();
    // Every content but the QR code, which sizes itself to the room, scrolls when it is taller.
    if (!m_qrColumn && !m_scrolled)
        content = scrolledInRoom(content);
    column->addWidget(content, 1);
    // Built after the content, because buildQrFooter offers to copy the code just when the content
    // has made a card for it.
    QWidget* footer = live ? buildLiveFooter() : buildQrFooter();
    column->addWidget(footer);
    // The QR card, or the scrolling content, takes the height the dialog has left beside its
    // other parts; the content scrolls within it.
    const int w = width();
    // Parts with wrapped texts get taller as they get narrower, so they are asked for their height
    // at the dialog's width; the rest give their size hint.
    const auto heightOf = [w](QWidget* part) {
        return part->hasHeightForWidth() ? part->heightForWidth(w) : part->sizeHint().height();
    };
    // With a maximum of 704, a header of 60, a divider of 1, a selector of 130 and a footer of 70,
    // the content is left with 443. The result can be negative on a very low screen, which the
    // users of this value have to allow for.
    const auto room = [&] {
        return maximumHeight() - heightOf(header) - divider->height() - heightOf(selector)
            - heightOf(footer);
    };
    if (m_qrColumn && !m_scrolled) {
        const int left = room();
        const QMargins around
            = content->layout() ? content->layout()->contentsMargins() : QMargins();
        // The margins of the page around the column come off first: in a dialog 480 wide with 20
        // on either side, the column is fitted into 440.
        m_qrColumn->fitWithin(
            w - around.left() - around.right(), left - around.top() - around.bottom());
    }
    m_column->addWidget(m_body);
    m_body->show();
    if (m_scrolled) {
        // Measured once shown, when the parts have their styled sizes; the area lays its page
        // out no lower than the page's own size hint or minimum.
        const int left = room();
        QWidget* page = m_scrolled->widget();
        const QLayout* laid = page->layout();
        // The largest of three measures, so that a page with wrapped texts is not taken for lower
        // than it will be. The 0 and the minimum height also keep the value from going negative,
        // as std::clamp needs its upper bound not below its lower one.
        const int wanted
            = std::max({ laid && laid->hasHeightForWidth() ? laid->totalHeightForWidth(w) : 0,
                page->sizeHint().height(), page->minimumHeight() });
        // With 400 left and a page of 600, both bounds become 400 and the page scrolls; with a
        // page of 250, the area may lie between 250 and 400. A negative remainder gives 0 for
        // both.
        m_scrolled->setMinimumHeight(std::clamp(left, 0, wanted));
        m_scrolled->setMaximumHeight(std::max(left, 0));
    }
    // Once on screen, so that a new mode's caption fades in over the old one.
    if (m_caption && m_nextCaption) {
        // Ownership of the waiting caption goes to the host. Noting the mode here keeps later
        // passes in the same mode from fading the same text again.
        m_caption->setContent(m_nextCaption.release(), true);
        m_captionMode = m_mode;
    }
    // Wrapped texts need their height at the dialog's fixed width.
    const int wanted = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width())
                                                     : m_column->totalSizeHint().height();
    // The dialog shrinks and grows with its content but stops at the maximum, beyond which the
    // content scrolls or the code gets smaller.
    resize(width(), std::min(wanted, maximumHeight()));
    // This happens when an account signs out while live links are shown. The change waits for the
    // frame, since switching from inside a pass would just ask for another one.
    if (live && !m_inputs.isSandbox && isGuest() && !authLoading()) {
        // A guest never stays on live access.
        const QPointer<ShareStrategyDialog> self(this);
        Scheduler::current().addPostFrameCallback([self] {
            // Asking for live access looks odd here but is meant: for a guest selectShareMode
            // answers it by going to the snapshot and offering an account. The mode is tested
            // again, as the user may have switched by then.
            if (self && self->m_mode == ShareMode::cloudLink)
                self->selectShareMode(ShareMode::cloudLink);
        });
    }
}

QWidget* ShareStrategyDialog::buildHeader()
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* header = new QWidget(m_body);
    header->setObjectName(
        m_compactHeader ? QStringLiteral("header_compact") : QStringLiteral("header"));
    // A narrow screen gets the smaller header: title-large type, a smaller icon and button.
    const int iconSize = m_compactHeader ? 20 : 24;
    const int titleSize = m_compactHeader ? 22 : 24;
    const int closeSize = m_compactHeader ? 18 : 22;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(
        m_compactHeader ? 16 : 20, m_compactHeader ? 10 : 16, 12, m_compactHeader ? 8 : 12);
    row->setSpacing(m_compactHeader ? 8 : 12);
    auto* glyph = new IconLabel(Icons::share, iconSize, header);
    glyph->setColor(currentTheme().accentText());
    row->addWidget(glyph);
    row->addWidget(SharingParts::label(SharingParts::text("sharing.shareStrategy"),
                       scheme.onSurface, titleSize, m_compactHeader ? 500 : 400, header),
        1);
    auto* close = new QToolButton(header);
    close->setIcon(SharingParts::glyphIcon(Icons::close, scheme.onSurface, closeSize));
    close->setIconSize(QSize(closeSize, closeSize));
    close->setAutoRaise(true);
    close->setToolTip(SharingParts::text("sharing.close"));
    close->setAccessibleName(SharingParts::text("sharing.close"));
    QObject::connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

// Builds the two mode buttons, the caption under them and the preview panel. The caption host is
// the one widget that lives on from body to body, because a text can fade over the old one just in
// a host that still has it.
QWidget* ShareStrategyDialog::buildModeSelector()
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(m_body);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 12, 20, 8);
    auto* segments = new QWidget(box);
    segments->setObjectName(QStringLiteral("live_access_tab"));
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto segment = [&](ShareMode mode, const char* key, char32_t icon) {
        const bool on = m_mode == mode;
        auto* button = new QPushButton(SharingParts::text(key), segments);
        button->setIcon(SharingParts::glyphIcon(icon, on ? scheme.onPrimary : scheme.onSurface));
        button->setCheckable(true);
        button->setChecked(on);
        button->setMinimumHeight(38);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                           " padding: 6px 12px; font-weight: 600; }")
                .arg(on ? scheme.primary.name() : QStringLiteral("transparent"),
                    on ? scheme.onPrimary.name() : scheme.onSurface.name(), scheme.outline.name()));
        // A click on a checkable button turns its mark off even if its mode is the current one;
        // the rebuild in the second branch restores it.
        QObject::connect(button, &QPushButton::clicked, this, [this, mode] {
            if (m_mode != mode)
                selectShareMode(mode);
            else
                rebuild();
        });
        row->addWidget(button, 1);
    };
    segment(ShareMode::qrLocal, "sharing.qrSnapshot", Icons::qrCode);
    segment(ShareMode::cloudLink, "sharing.liveAccess", Icons::cloudUpload);
    column->addWidget(segments);
    // The first pass makes the host, and later ones move it into the new body, away from the old
    // one that is about to be deleted.
    const bool fresh = !m_caption;
    if (fresh)
        m_caption = new CrossFadeHost(box);
    else
        m_caption->setParent(box);
    m_caption->setObjectName(QStringLiteral("share_mode_caption"));
    // Drops a caption prepared by a pass that did not get to show it.
    m_nextCaption.reset();
    if (m_captionMode != m_mode) {
        QLabel* caption = muted(QString(), nullptr, 12);
        // Its lines 1.35 apart: a caption of several lines reads as one paragraph.
        caption->setTextFormat(Qt::RichText);
        // The rich text is needed for the line height, so the translated text is escaped: a "<" or
        // "&" in it would otherwise be read as markup.
        caption->setText(QStringLiteral("<p style=\"line-height: 135%;\">%1</p>")
                             .arg(SharingParts::text(m_mode == ShareMode::cloudLink
                                     ? "sharing.modeCaptionLive"
                                     : "sharing.modeCaptionSnapshot")
                                      .toHtmlEscaped()));
        // Sized for the dialog's width now, so the parts below are measured with it.
        const int high = caption->heightForWidth(width() - 40);
        m_caption->setFixedHeight(high > 0 ? high : caption->sizeHint().height());
        // There is nothing to fade from at the first showing, so the caption goes in at once. A
        // later one waits in m_nextCaption until the body is on screen.
        if (fresh) {
            m_caption->setContent(caption, false);
            m_captionMode = m_mode;
        } else {
            m_nextCaption.reset(caption);
        }
    }
    column->addWidget(m_caption);
    // QWidget::setParent hides the widget it moves, so a host taken over from the old body has to
    // be shown again.
    m_caption->show();
    QPushButton* compare = SharingParts::textButton(
        SharingParts::text("sharing.compareModes"), Icons::infoOutline, box);
    compare->setObjectName(QStringLiteral("share_mode_info"));
    QObject::connect(compare, &QPushButton::clicked, this, [this] {
        // The lesson's spotlight would cover the sheet; it comes back when the sheet closes.
        setLessonHighlightHidden(*m_container, true);
        Task<void> showing = showComparison();
        const QPointer<ShareStrategyDialog> self(this);
        // Runs when the sheet has closed. If the dialog closed along with it, neither the
        // highlight is restored nor the lesson told that the comparison was seen.
        showing.then([self](const Task<void>& done) {
            (void)done.error();
            if (!self || !self->isVisible())
                return;
            setLessonHighlightHidden(*self->m_container, false);
            tellLesson(*self->m_container, AutoAdvanceCondition::shareComparisonViewed);
        });
    });
    // What recipients will see, one tap away, beside the comparison.
    const QPointer<ShareStrategyDialog> self(this);
    column->addWidget(
        new ViewerPreviewPanel({ .strategy = m_inputs.strategy,
                                   .destination = PreviewDestination::link,
                                   .onOpen =
                                       [self] {
                                           if (self)
                                               self->showLinkPreview();
                                       },
                                   .onAdjust = framingExit(ShareDialogExit::Kind::adjustFraming),
                                   .onReset = framingExit(ShareDialogExit::Kind::resetFraming),
                                   .trailing = compare,
                                   .fit = previewFit(),
                                   .still = previewStill() },
            box));
    return box;
}

// Makes the handler for "adjust" or "reset" in the previews. Where the viewer frame cannot be set
// it returns an empty function, which stands for an action that is not offered.
std::function<void()> ShareStrategyDialog::framingExit(ShareDialogExit::Kind kind)
{
    if (!m_inputs.canSetViewerFrame)
        return {};
    const QPointer<ShareStrategyDialog> self(this);
    return [self, kind] {
        if (!self)
            return;
        // The draft is taken at the press and not when the handler is made, so it has the latest
        // choices. It must be in place before accept(), when openOver reads the exit.
        self->m_exit = { kind, self->draft() };
        self->accept();
    };
}

void ShareStrategyDialog::showLinkPreview()
{
    setLessonHighlightHidden(*m_container, true);
    Task<void> showing = showViewerPreviewSheet(this, PreviewDestination::link,
        framingExit(ShareDialogExit::Kind::adjustFraming),
        framingExit(ShareDialogExit::Kind::resetFraming), m_inputs.strategy);
    const QPointer<ShareStrategyDialog> self(this);
    showing.then([self](const Task<void>& done) {
        (void)done.error();
        // Choosing to adjust or reset from the sheet closes the dialog; then it is no longer
        // visible and the highlight stays as it is.
        if (self && self->isVisible())
            setLessonHighlightHidden(*self->m_container, false);
    });
}

// Opens the preview by itself if the dialog was asked to. A dialog can get several show events,
// after being hidden for example, so m_previewAsked limits this to the first.
void ShareStrategyDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_inputs.openPreview || m_previewAsked)
        return;
    m_previewAsked = true;
    showOnceUp(this, [this] { showLinkPreview(); });
}

QWidget* ShareStrategyDialog::progress(const QString& value)
{
    auto* box = new QWidget(m_body);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* spinner = new ProgressMark(32, box);
    spinner->setObjectName(QStringLiteral("contentProgress"));
    spinner->setRunning(true);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel* label = muted(value, box, 14);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    // Keeps the page from shrinking to the height of the spinner, which would make the dialog jump
    // when the content follows.
    box->setMinimumHeight(200);
    return box;
}

// A message with a button that tries again. The connection keeps its own copy of retry, which must
// not be empty: calling an empty std::function throws.
QWidget* ShareStrategyDialog::errorBox(const QString& message, std::function<void()> retry)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(m_body);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    auto* glyph = new IconLabel(Icons::errorOutline, 40, box);
    glyph->setColor(scheme.error);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* label = SharingParts::label(message, scheme.onSurface, 14, 500, box);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    QPushButton* button
        = SharingParts::filledButton(SharingParts::text("sharing.retry"), Icons::refresh, box);
    QObject::connect(button, &QPushButton::clicked, this, [retry] { retry(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

// Chooses the live page by testing the states in a fixed order, and the first that holds wins:
// sandbox, account unknown, guest, locked, links being checked, load failed, list, single link,
// creation running, creation failed, and at last the form. Moving a test changes which page shows
// when two states hold at once.
QWidget* ShareStrategyDialog::buildLiveContent()
{
    const ColorScheme& scheme = currentTheme().scheme;
    if (m_inputs.isSandbox) {
        auto* box = new QWidget(m_body);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 16, 24, 16);
        column->addWidget(SharingParts::roundBadge(Icons::cloudUpload, scheme.primary, 96, 48, box),
            0, Qt::AlignHCenter);
        QLabel* title = SharingParts::label(
            SharingParts::text("sharing.liveAccess"), scheme.onSurface, 18, 700, box);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* body = muted(SharingParts::text("sharing.sandboxCloudPreview"), box, 13);
        body->setAlignment(Qt::AlignCenter);
        column->addWidget(body);
        return box;
    }
    // Has to come before the test for a guest, which also says yes as long as the account is
    // unknown.
    if (authLoading())
        return progress(SharingParts::text("sharing.loading"));
    // An empty page for one frame; at the end of the pass rebuildOnce arranges the move to the
    // snapshot.
    if (isGuest())
        return new QWidget(m_body);
    if (isLocked()) {
        auto* box = new QWidget(m_body);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 16, 24, 16);
        column->addWidget(
            SharingParts::roundBadge(Icons::lock, QColor(0xF5, 0x7C, 0x00), 96, 48, box), 0,
            Qt::AlignHCenter);
        QLabel* title = SharingParts::label(
            SharingParts::text("sharing.accountLocked"), scheme.onSurface, 18, 700, box);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* body = muted(SharingParts::text("sharing.cloudSharingRequiresUnlock"), box, 13);
        body->setAlignment(Qt::AlignCenter);
        column->addWidget(body);
        QPushButton* unlock = SharingParts::filledButton(
            SharingParts::text("sharing.unlockAccount"), Icons::lockOpen, box);
        QObject::connect(unlock, &QPushButton::clicked, this, [this] {
            // The account is read at the press, as it may have changed since the page was built.
            // The address goes into a query, so it is percent-encoded: "+" becomes %2B and would
            // otherwise arrive as a space. The result is plain ASCII, so fromLatin1 loses nothing.
            const auto auth = m_container->read(authProvider);
            QString location = QStringLiteral("/auth?tab=sign-in");
            if (auth.value() && auth.value()->user && !auth.value()->user->email.isEmpty())
                location += QStringLiteral("&email=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(auth.value()->user->email));
            leaveFor(location);
        });
        column->addWidget(unlock, 0, Qt::AlignHCenter);
        return box;
    }
    if (m_isCheckingExisting)
        return progress(SharingParts::text("sharing.checkingExistingShare"));
    if (m_loadFailed)
        return errorBox(SharingParts::text("sharing.failedToLoadShares"), [this] {
            Task<void> again = loadExistingShare();
            again.then([](const Task<void>& done) { (void)done.error(); });
        });
    // The list goes before a single link. Code that wants to show one link taken from the list
    // must therefore clear m_existingShares, as showLinkAgain does.
    if (!m_existingShares.empty())
        return buildLinkList();
    if (m_shareResult) {
        auto* box = new QWidget(m_body);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(20, 8, 20, 8);
        LiveLinkCard::Inputs inputs;
        inputs.result = *m_shareResult;
        inputs.shownAgain = m_shownAgain.has_value();
        QString name = m_shareName.value_or(QString());
        // A link from the list goes by its own name, else by the one remembered under its id; a
        // new link goes by the name in the form. If what is found is blank, the strategy's name
        // stands on the card.
        if (m_shownAgain)
            name = m_shownAgain->shareName.value_or(m_shareNames.value(m_shownAgain->shareId));
        inputs.name = name.trimmed().isEmpty() ? m_inputs.strategy.name() : name;
        inputs.now = serverNow();
        // The notice appears on a link made from an ended one, so the user learns that this is a
        // new link and not the old one revived.
        if (m_regenerated)
            inputs.notice = SharingParts::text("sharing.regeneratedNotice");
        auto* card = new LiveLinkCard(inputs, box);
        m_liveQrCard = card->qrCard();
        m_qrColumn = card->column();
        QrCard* qr = m_liveQrCard;
        const QString url = m_shareResult->shareUrl;
        qr->setOnExpand([this, qr, url] {
            Task<void> showing = expandQr(qr, url);
            showing.then([](const Task<void>& done) { (void)done.error(); });
        });
        column->addWidget(card);
        return box;
    }
    if (m_isCreating)
        return progress(SharingParts::text("sharing.creatingSecureLink"));
    // The retry goes through the whole creation again, frame check included. The choices of the
    // form live in members, so they are still there.
    if (m_createError)
        return errorBox(*m_createError, [this] {
            Task<void> again = createCloudShare();
            again.then([](const Task<void>& done) { (void)done.error(); });
        });
    return buildForm();
}

// Builds the form for a new link. Its controls write to the members as they change, so there is
// nothing to collect when the link is created, and a rebuild shows the same values.
QWidget* ShareStrategyDialog::buildForm()
{
    const ColorScheme& scheme = currentTheme().scheme;
    // Made without a parent: the scroll area that scrolledInRoom puts around it becomes its owner.
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(10);
    column->addWidget(SharingParts::noticeBox(
        scheme.primary, Icons::security, SharingParts::text("sharing.strategyEncrypted"), form));
    // The label above the field, an example name inside it.
    column->addWidget(SharingParts::label(
        SharingParts::text("sharing.shareNameOptional"), scheme.onSurfaceVariant, 12, 500, form));
    auto* name = new QLineEdit(form);
    name->setPlaceholderText(SharingParts::text("sharing.shareNameHint"));
    name->setAccessibleName(SharingParts::text("sharing.shareNameOptional"));
    name->setText(m_shareName.value_or(QString()));
    name->addAction(SharingParts::glyphIcon(Icons::label, scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    // Connected after the text is set, so filling the field does not count as typing. A name of
    // blanks becomes no name.
    QObject::connect(name, &QLineEdit::textChanged, this, [this](const QString& typed) {
        const QString trimmed = typed.trimmed();
        m_shareName = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    });
    column->addWidget(name);
    // Builds a labelled drop-down tied to one optional member. The slot points into the dialog,
    // which lives longer than the box.
    const auto menu = [&](const char* labelKey, char32_t icon, const auto& choices,
                          std::optional<int64_t>* slot) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* glyph = new IconLabel(icon, 20, form);
        glyph->setColor(scheme.onSurfaceVariant);
        row->addWidget(glyph);
        row->addWidget(
            SharingParts::label(SharingParts::text(labelKey), scheme.onSurface, 13, 500, form), 1);
        auto* box = new QComboBox(form);
        box->setAccessibleName(SharingParts::text(labelKey));
        // Finds the entry for the member's value; 86400 in the lifetimes gives index 2. A value
        // that is not listed shows the first entry, while the member keeps its value until the
        // user picks something. For that reason regenerate rounds to listed values.
        int current = 0;
        for (size_t i = 0; i < choices.size(); ++i) {
            box->addItem(SharingParts::text(choices[i].key));
            if (choices[i].value == *slot)
                current = static_cast<int>(i);
        }
        box->setCurrentIndex(current);
        // Connected after the index is set, so building the box does not write to the member. The
        // choices are copied into the handler; the index is checked because the signal gives -1
        // when nothing is selected.
        QObject::connect(box, &QComboBox::currentIndexChanged, this, [slot, choices](int index) {
            if (index >= 0 && index < static_cast<int>(choices.size()))
                *slot = choices[static_cast<size_t>(index)].value;
        });
        row->addWidget(box);
        column->addLayout(row);
    };
    menu("sharing.expiresAfter", Icons::timer, kLifetimes, &m_expiresInSeconds);
    menu("sharing.viewLimit", Icons::visibility, kViewLimits, &m_maxViews);
    QCheckBox* copying = SharingParts::checkBox(
        SharingParts::text("sharing.allowLocalCopying"), m_allowCopying, form);
    column->addWidget(copying);
    column->addWidget(muted(SharingParts::text(m_allowCopying ? "sharing.anyoneCanSaveCopy"
                                                              : "sharing.onlyAccountUsers"),
        form, 12));
    QCheckBox* editing = SharingParts::checkBox(
        SharingParts::text("sharing.allowEditingCoachOnly"), m_allowEditing, form);
    // Editing a copy needs the right to make one, so the box is disabled without it.
    editing->setEnabled(m_allowCopying);
    column->addWidget(editing);
    column->addWidget(muted(SharingParts::text(m_allowCopying ? "sharing.coachesCanImportEditable"
                                                              : "sharing.requiresCopyingEnabled"),
        form, 12));
    // Taking copying away takes editing away as well, or a right would be sent that the form shows
    // as disabled. The rebuild, which changes the hints and enables the other box, waits for a
    // frame so that the clicked box is first drawn in its new state.
    QObject::connect(copying, &QCheckBox::toggled, this, [this](bool on) {
        m_allowCopying = on;
        if (!on)
            m_allowEditing = false;
        const QPointer<ShareStrategyDialog> self(this);
        Scheduler::current().addPostFrameCallback([self] {
            if (self)
                self->rebuild();
        });
    });
    // Tests copying again instead of relying on the box being disabled, so the form cannot set
    // editing alone.
    QObject::connect(editing, &QCheckBox::toggled, this,
        [this](bool on) { m_allowEditing = on && m_allowCopying; });
    column->addStretch(1);
    return scrolledInRoom(form);
}

// Chooses the buttons that go with the page from buildLiveContent. The two read the same members,
// so a new state there needs its counterpart here.
QWidget* ShareStrategyDialog::buildLiveFooter()
{
    auto* footer = new QWidget(m_body);
    auto* frame = new QVBoxLayout(footer);
    frame->setContentsMargins(20, 8, 20, 16);
    auto* row = new ScaledActionRow(footer);
    frame->addWidget(row);
    if (isLocked() || m_loadFailed) {
        row->addStretch(1);
        QPushButton* close
            = SharingParts::textButton(SharingParts::text("sharing.close"), 0, footer);
        QObject::connect(close, &QPushButton::clicked, this, &QDialog::reject);
        row->addWidget(close);
        return footer;
    }
    // While the links are being checked there is no action to offer, and the footer keeps just its
    // empty row.
    if (m_isCheckingExisting)
        return footer;
    if (!m_existingShares.empty()) {
        QPushButton* fresh
            = SharingParts::textButton(SharingParts::text("sharing.createNew"), Icons::add, footer);
        // A revocation ends by loading the links again, which would put the list over a form
        // opened in the meantime.
        fresh->setEnabled(!m_isRevoking);
        QObject::connect(fresh, &QPushButton::clicked, this, [this] {
            // Empties the list in the dialog alone; the links themselves go on existing. Without
            // this the list would win over the form in buildLiveContent.
            m_existingShares.clear();
            m_composing = true;
            m_regenerated = false;
            rebuild();
        });
        row->addWidget(fresh);
        row->addStretch(1);
        QPushButton* done
            = SharingParts::filledButton(SharingParts::text("sharing.done"), Icons::check, footer);
        QObject::connect(done, &QPushButton::clicked, this, &QDialog::accept);
        row->addWidget(done);
        return footer;
    }
    if (m_shareResult) {
        // The way back is for a link opened from the list. Its handler drops the link and loads
        // again, since showLinkAgain emptied the list.
        if (m_shownAgain) {
            QPushButton* back = SharingParts::textButton(
                SharingParts::text("sharing.backToLinks"), Icons::back, footer);
            QObject::connect(back, &QPushButton::clicked, this, [this] {
                m_shareResult.reset();
                m_shownAgain.reset();
                Task<void> loading = loadExistingShare();
                loading.then([](const Task<void>& done) { (void)done.error(); });
            });
            row->addWidget(back);
        }
        QPushButton* copy
            = SharingParts::textButton(SharingParts::text("sharing.copyQR"), Icons::copy, footer);
        // The card is looked up at the press through the member, which each rebuild sets again.
        // Where the link came from is reported along with the action.
        QObject::connect(copy, &QPushButton::clicked, this, [this] {
            copyQrImage(this, m_liveQrCard,
                analytics::ShareLinkAction(analytics::ShareLinkAct::qrSaved,
                    m_shownAgain ? analytics::ShareLinkOrigin::again
                                 : analytics::ShareLinkOrigin::fresh),
                m_inputs.strategy.name());
        });
        row->addWidget(copy);
        row->addStretch(1);
        QPushButton* done
            = SharingParts::filledButton(SharingParts::text("sharing.done"), Icons::check, footer);
        QObject::connect(done, &QPushButton::clicked, this, &QDialog::accept);
        row->addWidget(done);
        return footer;
    }
    row->addStretch(1);
    QPushButton* cancel = SharingParts::textButton(SharingParts::text("general.cancel"), 0, footer);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    QPushButton* create = SharingParts::filledButton(
        SharingParts::text("sharing.createLink"), Icons::cloudUpload, footer);
    // The sandbox never calls the backend.
    create->setEnabled(!m_isCreating && !m_inputs.isSandbox && !authLoading() && !isGuest());
    // The button is rebuilt with the body, so its busy state has to be set from the flag each
    // time.
    setButtonBusy(create, m_isCreating);
    QObject::connect(create, &QPushButton::clicked, this, [this] {
        Task<void> creating = createCloudShare();
        creating.then([](const Task<void>& done) { (void)done.error(); });
    });
    row->addWidget(create);
    return footer;
}

// Chooses the snapshot page: the wait, an error with a retry, a strategy too large for any link,
// and else the link, with its QR code if it fits into one. The first three tests must come before
// the links are read, as those may stem from an earlier run.
QWidget* ShareStrategyDialog::buildQrContent()
{
    if (m_isGeneratingLink)
        return progress(QString());
    if (m_linkError)
        return errorBox(*m_linkError, [this] {
            Task<void> again = generateDeepLink();
            again.then([](const Task<void>& done) { (void)done.error(); });
        });
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(m_body);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(12);
    // Nothing here can be copied or scanned, so the page explains why and leads to live access,
    // where the strategy does not travel inside the link.
    if (m_isTooLarge) {
        column->addStretch(1);
        column->addWidget(
            SharingParts::roundBadge(Icons::qrCode, QColor(0xF5, 0x7C, 0x00), 88, 48, box), 0,
            Qt::AlignHCenter);
        column->addSpacing(4);
        QLabel* title = SharingParts::label(
            SharingParts::text(
                m_isFieldTooLarge ? "sharing.fieldTooLargeTitle" : "sharing.offlineTooLargeTitle"),
            scheme.onSurface, 17, 700, box);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* body = muted(SharingParts::text(m_isFieldTooLarge ? "sharing.fieldTooLargeBody"
                                                                  : "sharing.offlineTooLargeBody"),
            box);
        body->setAlignment(Qt::AlignCenter);
        column->addWidget(body);
        column->addWidget(liveLinkCta(box));
        column->addStretch(1);
        return box;
    }
    const QString preferred = m_webLink.value_or(m_deepLink.value_or(QString()));
    // Up to 2953 characters go into the code, the most that a QR code of the largest version holds
    // in byte mode at the lowest error correction. At 2954 the card below takes its place, while
    // the link can still be copied.
    const bool fits = !preferred.isEmpty() && preferred.size() <= 2953;
    QrColumn::Inputs layout { .reservedHeight = 170 };
    if (fits) {
        // The member is set in this branch alone and thereby tells the footer that there is a code
        // to copy.
        m_qrCard = new QrCard(preferred, 220, box);
        QrCard* card = m_qrCard;
        m_qrCard->setOnExpand([this, card, preferred] {
            Task<void> showing = expandQr(card, preferred);
            showing.then([](const Task<void>& done) { (void)done.error(); });
        });
        layout.qr = card;
        // The column works out the room and passes the side length back, so the code and not the
        // texts gives way on a low screen.
        layout.sizeQr = [card](int side) { card->setSide(side); };
        layout.qrPadding = QMarginsF(14, 0, 14, 14);
    } else {
        // A link too long for a QR code can still be copied and shared under this card.
        auto* dense = new QScrollArea(box);
        dense->setFrameShape(QFrame::NoFrame);
        dense->setWidgetResizable(true);
        dense->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        dense->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* denseColumn = new QWidget(dense);
        dense->setWidget(denseColumn);
        leaveScrollUnpainted(dense);
        auto* inside = new QVBoxLayout(denseColumn);
        inside->setContentsMargins(0, 8, 0, 8);
        inside->setSpacing(8);
        auto* glyph = new IconLabel(Icons::qrCode, 40, denseColumn);
        glyph->setColor(scheme.onSurfaceVariant);
        inside->addWidget(glyph, 0, Qt::AlignHCenter);
        QLabel* title = SharingParts::label(
            SharingParts::text("sharing.qrTooDenseTitle"), scheme.onSurface, 16, 700, denseColumn);
        title->setAlignment(Qt::AlignCenter);
        inside->addWidget(title);
        QLabel* body = muted(SharingParts::text("sharing.qrTooDenseBody"), denseColumn);
        body->setAlignment(Qt::AlignCenter);
        inside->addWidget(body);
        inside->addWidget(liveLinkCta(denseColumn));
        layout.qr = dense;
        // The text card takes the part of the code in the column, so it gets a height instead of a
        // side: for 220 it may grow to 284, and beyond that it scrolls.
        layout.sizeQr = [dense](int side) { dense->setMaximumHeight(side + 64); };
    }
    if (!preferred.isEmpty()) {
        // The label and the icon tell which form the field holds, the web link or the deep link
        // that stands in when there is none.
        const bool web = m_webLink.has_value();
        layout.trailing.push_back(new ShareLinkField(
            SharingParts::text(web ? "sharing.shareableLink" : "sharing.deepLink"), preferred,
            web ? Icons::globe : Icons::link,
            [this, preferred] {
                AppSnack snack = AppSnack::of(this);
                track(analytics::ShareLinkAction(
                    analytics::ShareLinkAct::copy, analytics::ShareLinkOrigin::snapshot));
                // A guest who copies the link has shared the work just like one who uses the share
                // button, so both are noted.
                noteGuestShare();
                QApplication::clipboard()->setText(preferred);
                snack.show(AppSnackKind::success, SharingParts::text("sharing.linkCopied"), {},
                    Scheduler::Milliseconds(2000));
            },
            box));
        QPushButton* share
            = SharingParts::filledButton(SharingParts::text("general.share"), Icons::share, box);
        QObject::connect(share, &QPushButton::clicked, this, [this] { shareOfflineLink(); });
        layout.trailing.push_back(share);
    }
    // Passed in because the column measures its own parts and has to allow for the text size in
    // use.
    layout.textScale = TextScaler::factorFor(this);
    m_qrColumn = new QrColumn(std::move(layout), box);
    column->addWidget(m_qrColumn);
    return box;
}

// Worked out at the first use and kept for the dialog's life. Rebuilds happen with each change and
// once a minute, while the strategy in m_inputs stays the same.
FrameFit ShareStrategyDialog::previewFit()
{
    if (!m_previewFit)
        m_previewFit = FrameFits::ofStrategy(m_inputs.strategy);
    return *m_previewFit;
}

// Shared in ownership, so the old panel can still hold the image while the new one is already
// being built around it.
std::shared_ptr<const PreviewStill> ShareStrategyDialog::previewStill()
{
    if (!m_previewStill)
        m_previewStill = std::make_shared<const PreviewStill>(m_inputs.strategy);
    return m_previewStill;
}

QWidget* ShareStrategyDialog::liveLinkCta(QWidget* parent)
{
    // Decides just the wording. What the button does is settled at the press by selectShareMode,
    // which asks about the account again.
    const bool guest = isGuest();
    auto* cta = new QWidget(parent);
    auto* column = new QVBoxLayout(cta);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    QLabel* hint = muted(
        SharingParts::text(guest ? "sharing.createAccountForLiveLink" : "sharing.useLiveLinkHint"),
        cta);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    QPushButton* go = SharingParts::filledButton(
        SharingParts::text(guest ? "sharing.createFreeAccount" : "sharing.useLiveAccess"),
        guest ? Icons::personAdd : Icons::cloudUpload, cta);
    // For a guest, asking for live access is the invitation to make an account.
    QObject::connect(
        go, &QPushButton::clicked, this, [this] { selectShareMode(ShareMode::cloudLink); });
    column->addWidget(go, 0, Qt::AlignHCenter);
    return cta;
}

QWidget* ShareStrategyDialog::buildQrFooter()
{
    auto* footer = new QWidget(m_body);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(20, 4, 20, 16);
    // Without a link there is nothing that the editing option could change, so it is not shown.
    if (!m_isTooLarge) {
        QCheckBox* editing = SharingParts::checkBox(
            SharingParts::text("sharing.allowEditing"), m_qrAllowEditing, footer);
        column->addWidget(editing);
        column->addWidget(muted(SharingParts::text("sharing.recipientsCanModify"), footer, 12));
        // The option is encoded in the link, so a toggle needs a new link and a new code. The
        // handler lets the box be drawn first and then starts a run that shows the spinner.
        QObject::connect(editing, &QCheckBox::toggled, this, [this](bool on) {
            m_qrAllowEditing = on;
            const QPointer<ShareStrategyDialog> self(this);
            Scheduler::current().addPostFrameCallback([self] {
                if (!self)
                    return;
                Task<void> again = self->generateDeepLink(true);
                again.then([](const Task<void>& done) { (void)done.error(); });
            });
        });
    }
    auto* row = new ScaledActionRow(footer);
    row->addStretch(1);
    // The copy button needs a code on screen. m_qrCard is null for a link too long for one, and on
    // the pages that wait, fail or find the strategy too large.
    if (m_qrCard && !m_isGeneratingLink && !m_linkError) {
        QPushButton* copy
            = SharingParts::textButton(SharingParts::text("sharing.copyQR"), Icons::copy, footer);
        QObject::connect(copy, &QPushButton::clicked, this, [this] {
            copyQrImage(this, m_qrCard,
                analytics::ShareLinkAction(
                    analytics::ShareLinkAct::qrSaved, analytics::ShareLinkOrigin::snapshot),
                m_inputs.strategy.name(), [this] { noteGuestShare(); });
        });
        row->addWidget(copy);
    }
    QPushButton* done
        = SharingParts::filledButton(SharingParts::text("sharing.done"), Icons::check, footer);
    QObject::connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);
    column->addWidget(row);
    return footer;
}

// ---- the play's links

namespace {

// A link counts as live until it expires or is revoked. One that is paused or has used up its
// views is included: it can still be revoked, whereas an ended one is offered for regeneration.
bool isLive(ShareLifecycle lifecycle)
{
    return lifecycle == ShareLifecycle::active || lifecycle == ShareLifecycle::viewLimit
        || lifecycle == ShareLifecycle::paused;
}

// A share may carry the play's id with or without the prefix. The play "strategy_42" matches
// shares of "strategy_42" and of "42"; the play "42" matches "42" alone.
bool ofPlay(const ShareInfo& share, const QString& playId)
{
    const QString prefix = QStringLiteral("strategy_");
    return share.strategyId == playId
        || (playId.startsWith(prefix) && share.strategyId == playId.mid(prefix.size()));
}

// The option closest to the target. With "<=" a tie goes to the later one, which in the ascending
// lists used here is the larger: 3 views lie 2 away from both 1 and 5 and give 5. The list must
// not be empty.
template<size_t N> int64_t nearest(const std::array<int64_t, N>& options, int64_t target)
{
    int64_t chosen = options[0];
    for (const int64_t option : options) {
        if (std::llabs(option - target) <= std::llabs(chosen - target))
            chosen = option;
    }
    return chosen;
}

} // namespace

// Rounds to a limit that the form can show: 7 gives 5, 30 lies midway between 10 and 50 and gives
// 50, and anything above 50 gives 50.
int64_t ShareStrategyDialog::nearestViews(int64_t views)
{
    return nearest(std::array<int64_t, 4> { 1, 5, 10, 50 }, views);
}

// The same for lifetimes: two days, 172800 seconds, are nearer to one day than to seven and give
// 86400. Four days lie exactly between the two and give 604800.
int64_t ShareStrategyDialog::nearestExpirySeconds(int64_t seconds)
{
    return nearest(std::array<int64_t, 4> { 3600, 86400, 604800, 2592000 }, seconds);
}

// Loads the play's links and shows the list, the form if there are none, or an error with a retry.
// The server's offset comes first, as the state of each link is judged by it. It checks with
// stillOpen() after its waits, so a closed dialog is not rebuilt.
Task<void> ShareStrategyDialog::loadExistingShare()
{
    // Without a known and unlocked account there is no list to ask for. The opening is still
    // counted, without saying how many links there are.
    if (authLoading() || isGuest() || isLocked()) {
        countOpen();
        co_return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    state::ProviderContainer& container = *m_container;
    m_isCheckingExisting = true;
    m_loadFailed = false;
    rebuild();
    std::optional<std::vector<ShareInfo>> found;
    try {
        // This inner try keeps a failure to read the clock from failing the whole load; the device
        // clock is used instead.
        try {
            Task<int64_t> offsetting = container.readFuture(serverTimeOffsetProvider);
            const int64_t offset = co_await offsetting;
            if (!stillOpen(alive))
                co_return;
            m_serverOffsetUs = offset;
        } catch (...) {
            if (!stillOpen(alive))
                co_return;
            m_serverOffsetUs = 0;
        }
        if (!stillOpen(alive))
            co_return;
        // The refresh returns no links. They, and an error of the request, are read from the
        // provider's state afterwards, and the error is thrown so that one handler covers both
        // kinds of failure.
        Task<void> refreshing = container.notifier(sharesProvider)->refresh();
        co_await refreshing;
        if (!stillOpen(alive))
            co_return;
        const auto listed = container.read(sharesProvider);
        if (!listed.value() || listed.value()->error)
            throw std::runtime_error("The share list did not load");
        std::vector<ShareInfo> mine;
        // The provider holds the links of all plays; those of this one are picked out.
        for (const ShareInfo& share : listed.value()->known)
            if (ofPlay(share, m_inputs.strategy.id()))
                mine.push_back(share);
        // Set before the owned records are read. If those fail, the links are still shown, with
        // the names and keys known from before.
        found = std::move(mine);
        try {
            if (const auto owned = container.read(ownedShareServiceProvider)) {
                Task<std::vector<OwnedShare>> reading
                    = owned->getAllOwnedSharesByStrategyId(m_inputs.strategy.id());
                const std::vector<OwnedShare> records = co_await reading;
                if (!stillOpen(alive))
                    co_return;
                // Cleared after the records have arrived, so a failed read leaves the old set
                // whole.
                m_keyedShareIds.clear();
                for (const OwnedShare& record : records) {
                    if (record.shareName() && !record.shareName()->isEmpty())
                        m_shareNames.insert(record.shareId(), *record.shareName());
                    // A link can be built again just when both the encrypted key and its nonce are
                    // stored. The ids gathered here decide which cards get the button to show the
                    // link.
                    if (record.encryptedShareKey() && record.shareKeyNonce())
                        m_keyedShareIds.insert(record.shareId());
                }
            }
        } catch (...) {
            // Names and held keys stay as they were.
        }
    } catch (...) {
        found.reset();
    }
    if (!stillOpen(alive))
        co_return;
    m_isCheckingExisting = false;
    // The old links go away with the failure: the error page is shown in their place, and with no
    // expiry on screen the timer is not needed.
    if (!found) {
        m_existingShares.clear();
        m_loadFailed = true;
        m_expirationTimer.cancel();
        countOpen();
        rebuild();
        co_return;
    }
    m_existingShares = std::move(*found);
    // A play without links shows the form: a framing detour from it comes back to the form.
    m_composing = m_existingShares.empty();
    const DateTime now = serverNow();
    bool anyLive = false;
    bool anyExpiry = false;
    for (const ShareInfo& share : m_existingShares) {
        anyLive = anyLive || isLive(share.lifecycleAt(now));
        anyExpiry = anyExpiry || share.expiresAt.has_value();
    }
    // An active and an expired link give 1, two expired ones give 2, no links give 0. Links judged
    // at the server's time, not the device's, make up this number.
    countOpen(anyLive ? 1 : (m_existingShares.empty() ? 0 : 2));
    if (anyExpiry)
        startExpirationTimer();
    rebuild();
}

// Builds the overview of the play's links: a summary, the live ones, the ended ones behind a
// toggle, and a notice about keys. It is reached with at least one link in m_existingShares.
QWidget* ShareStrategyDialog::buildLinkList()
{
    const ColorScheme& scheme = currentTheme().scheme;
    const DateTime now = serverNow();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(10);
    // These point into m_existingShares and hold for this pass, during which the vector does not
    // change. Handlers must not capture them; linkCard makes copies for its own.
    std::vector<const ShareInfo*> live;
    std::vector<const ShareInfo*> ended;
    // Counts links that are strictly active, which is less than live. With one active, one paused
    // and one expired link the summary says 1 active and 2 inactive, while two cards stand in the
    // live part.
    int64_t active = 0;
    for (const ShareInfo& share : m_existingShares) {
        const ShareLifecycle lifecycle = share.lifecycleAt(now);
        (isLive(lifecycle) ? live : ended).push_back(&share);
        active += lifecycle == ShareLifecycle::active ? 1 : 0;
    }
    const int64_t count = static_cast<int64_t>(m_existingShares.size());
    auto* summary = new QHBoxLayout;
    summary->setSpacing(12);
    summary->addWidget(SharingParts::roundBadge(Icons::cloudDone, scheme.primary, 40, 22, box));
    auto* said = new QVBoxLayout;
    said->setSpacing(2);
    said->addWidget(
        SharingParts::label(count == 1 ? SharingParts::text("sharing.shareLinkSingular")
                                       : SharingParts::text("sharing.shareCountPlural",
                                           { { QStringLiteral("count"), i18n::TextArg(count) } }),
            scheme.onSurface, 16, 700, box));
    said->addWidget(muted(active == 0
            ? SharingParts::text("sharing.allSharesInactive")
            : SharingParts::text("sharing.activeCountStatus",
                { { QStringLiteral("active"),
                      SharingParts::text("sharing.activeCount",
                          { { QStringLiteral("n"), i18n::TextArg(active) } }) },
                    { QStringLiteral("inactive"),
                        SharingParts::text("sharing.inactiveCount",
                            { { QStringLiteral("n"), i18n::TextArg(count - active) } }) } }),
        box));
    summary->addLayout(said, 1);
    column->addLayout(summary);
    for (const ShareInfo* share : live)
        column->addWidget(linkCard(*share, box));
    if (!ended.empty()) {
        // Until the user decides, the ended links are open when there are no live ones, so the
        // page is not left without cards. A press stores a choice that then holds for the rest of
        // the dialog, whatever links come or go.
        const bool expanded = m_endedExpanded.value_or(live.empty());
        auto* toggle = new QPushButton(
            SharingParts::text("sharing.endedLinks",
                { { QStringLiteral("n"), i18n::TextArg(static_cast<int64_t>(ended.size())) } }),
            box);
        toggle->setObjectName(QStringLiteral("ended_links"));
        toggle->setIcon(SharingParts::glyphIcon(
            expanded ? Icons::expandLess : Icons::expandMore, scheme.onSurfaceVariant, 20));
        toggle->setFlat(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700;"
                                             " text-align: left; border: none; padding: 4px 0; }")
                                  .arg(scheme.onSurfaceVariant.name()));
        QObject::connect(toggle, &QPushButton::clicked, this, [this, expanded] {
            m_endedExpanded = !expanded;
            rebuild();
        });
        column->addWidget(toggle);
        if (expanded)
            for (const ShareInfo* share : ended)
                column->addWidget(linkCard(*share, box));
    }
    // One live link without a stored key is enough for the other notice, as its card cannot offer
    // to show the link. Ended links do not count, since theirs is not shown anyway.
    bool keyMissing = false;
    for (const ShareInfo* share : live)
        keyMissing = keyMissing || !m_keyedShareIds.contains(share->shareId);
    column->addWidget(SharingParts::noticeBox(scheme.primary, Icons::security,
        SharingParts::text(keyMissing ? "sharing.linkKeysOlderNotice" : "sharing.linkKeysNotice"),
        box));
    column->addStretch(1);
    return scrolledInRoom(box);
}

// Puts a page into a vertical scroll area and registers that as the scrolling part, which makes
// rebuildOnce give it its height and not wrap it a second time. The area takes ownership of the
// page. One area per body is what the rest of the code expects.
QScrollArea* ShareStrategyDialog::scrolledInRoom(QWidget* page)
{
    auto* area = new QScrollArea(m_body);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // As tall as the page asks for, up to the room the dialog leaves (see rebuildOnce); beyond
    // that it scrolls.
    area->setWidget(page);
    m_scrolled = area;
    return area;
}

// Builds the card of one link. Its state at server time decides the badge, the strike-through and
// which actions are there; a new state has to be placed in each of these choices.
QWidget* ShareStrategyDialog::linkCard(const ShareInfo& share, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const DateTime now = serverNow();
    const ShareLifecycle lifecycle = share.lifecycleAt(now);
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("shareLinkCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(
        QStringLiteral("#shareLinkCard { border: 1px solid %1; border-radius: 10px; }")
            .arg(lifecycle == ShareLifecycle::active ? QStringLiteral("transparent")
                                                     : scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto* top = new QHBoxLayout;
    // The name comes from the share, else from those remembered by id, and at last the id itself
    // is worded as a title.
    QString title = share.shareName.value_or(QString());
    if (title.isEmpty())
        title = m_shareNames.value(share.shareId);
    const bool named = !title.isEmpty();
    if (!named)
        title = SharingParts::text("sharing.shareIdFallback",
            { { QStringLiteral("shareId"), i18n::TextArg(share.shareId) } });
    auto* linkGlyph = new IconLabel(Icons::link, 18, card);
    linkGlyph->setColor(lifecycle == ShareLifecycle::active ? currentTheme().accentText()
                                                            : scheme.onSurfaceVariant);
    top->addWidget(linkGlyph);
    auto* heading = new ElidedLabel(title, card);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(14);
    headingFont.setWeight(QFont::Bold);
    // Everything that is not active is struck through, including links that are paused or out of
    // views and still listed as live.
    headingFont.setStrikeOut(lifecycle != ShareLifecycle::active);
    heading->setFont(headingFont);
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::WindowText, scheme.onSurface);
    heading->setPalette(headingPalette);
    top->addWidget(heading, 1);
    struct Badge {
        const char* key;
        QColor color;
        char32_t icon;
    };
    constexpr char32_t pauseCircle = 0xE1A2;
    constexpr char32_t cancel = 0xE5C9;
    // The last entry takes what the tests before it leave over, so a new lifecycle would appear as
    // revoked until it gets a test of its own.
    const Badge badge = lifecycle == ShareLifecycle::active
        ? Badge { "sharing.statusActive", QColor(0x2E, 0x7D, 0x32), ShellIcons::checkCircle }
        : lifecycle == ShareLifecycle::viewLimit
        ? Badge { "sharing.statusNoNewAccess", QColor(0xF5, 0x7C, 0x00), Icons::visibilityOff }
        : lifecycle == ShareLifecycle::paused
        ? Badge { "sharing.statusPaused", QColor(0x60, 0x7D, 0x8B), pauseCircle }
        : lifecycle == ShareLifecycle::expired
        ? Badge { "sharing.statusExpired", QColor(0xF5, 0x7C, 0x00), Icons::schedule }
        : Badge { "sharing.statusRevoked", scheme.error, cancel };
    auto* status = new QWidget(card);
    status->setObjectName(QStringLiteral("statusBadge"));
    status->setAttribute(Qt::WA_StyledBackground, true);
    QColor tint = badge.color;
    tint.setAlphaF(0.15);
    // The form with alpha is needed: the plain name of a colour leaves the alpha out, and the
    // badge would get a solid ground in the colour of its own text.
    status->setStyleSheet(QStringLiteral("#statusBadge { background: %1; border-radius: 6px; }")
                              .arg(tint.name(QColor::HexArgb)));
    auto* badgeRow = new QHBoxLayout(status);
    badgeRow->setContentsMargins(6, 2, 8, 2);
    badgeRow->setSpacing(4);
    auto* badgeGlyph = new IconLabel(badge.icon, 13, status);
    badgeGlyph->setColor(badge.color);
    badgeRow->addWidget(badgeGlyph);
    QLabel* badgeText
        = SharingParts::label(SharingParts::text(badge.key), badge.color, 11, 700, status);
    badgeText->setWordWrap(false);
    badgeRow->addWidget(badgeText);
    status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(status, 0, Qt::AlignVCenter);
    // Two ids are in use: this one goes to the provider for revoking and deleting, while shareId
    // is the key for names and stored keys. It is copied, as the handlers run long after the
    // reference is valid.
    const QString id = share.id;
    if (isLive(lifecycle)) {
        QPushButton* revoke
            = SharingParts::textButton(SharingParts::text("sharing.revoke"), Icons::linkOff, card);
        // The rule is appended to the button's own style, so it changes the colour and leaves the
        // rest.
        revoke->setStyleSheet(revoke->styleSheet()
            + QStringLiteral("QPushButton { color: %1; }").arg(scheme.error.name()));
        revoke->setIcon(SharingParts::glyphIcon(Icons::linkOff, scheme.error));
        revoke->setEnabled(!m_isRevoking);
        QObject::connect(revoke, &QPushButton::clicked, this, [this, id] {
            Task<void> revoking = revokeShare(id);
            revoking.then([](const Task<void>& done) { (void)done.error(); });
        });
        top->addWidget(revoke);
    } else {
        QPushButton* again = SharingParts::textButton(
            SharingParts::text("sharing.regenerate"), Icons::refresh, card);
        again->setEnabled(!m_isRevoking);
        // A copy, because share refers to an element of m_existingShares, and regenerate empties
        // that vector.
        const ShareInfo old = share;
        QObject::connect(again, &QPushButton::clicked, this, [this, old] { regenerate(old); });
        top->addWidget(again);
    }
    column->addLayout(top);
    // The id gets its own line when the title is a name; otherwise the title already contains it.
    if (named)
        column->addWidget(muted(share.shareId, card, 11));
    auto* receipts = new QHBoxLayout;
    receipts->setSpacing(10);
    receipts->addWidget(new ShareReceiptsLine(share, now, card), 1);
    if (share.expiresAt) {
        auto* timer = new IconLabel(Icons::timer, 14, card);
        timer->setColor(scheme.onSurfaceVariant);
        receipts->addWidget(timer, 0, Qt::AlignTop);
        receipts->addWidget(
            muted(linkExpiryLabel(*share.expiresAt, now), card, 12), 0, Qt::AlignTop);
    }
    // Deleting is offered for revoked links alone. The flag is one for the whole dialog, so all
    // revoked cards show the running deletion and none can start a second.
    if (lifecycle == ShareLifecycle::revoked) {
        QPushButton* remove = SharingParts::textButton(
            SharingParts::text(m_isDeleting ? "sharing.deletingLabel" : "general.delete"), 0, card);
        remove->setIcon(SharingParts::glyphIcon(ShellIcons::deleteIcon, scheme.error));
        remove->setStyleSheet(remove->styleSheet()
            + QStringLiteral("QPushButton { color: %1; }").arg(scheme.error.name()));
        remove->setEnabled(!m_isDeleting);
        QObject::connect(remove, &QPushButton::clicked, this, [this, id] {
            Task<void> deleting = deleteShare(id);
            deleting.then([](const Task<void>& done) { (void)done.error(); });
        });
        receipts->addWidget(remove);
    }
    column->addLayout(receipts);
    // Showing the link takes a stored key and a link that still opens for someone: active, or out
    // of new views but still there for those who have it. A paused one has no such button.
    if ((lifecycle == ShareLifecycle::active || lifecycle == ShareLifecycle::viewLimit)
        && m_keyedShareIds.contains(share.shareId)) {
        QPushButton* show = SharingParts::tonalButton(
            SharingParts::text("sharing.showLink"), Icons::qrCode, card);
        show->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        show->setEnabled(!m_isRevoking);
        const ShareInfo kept = share;
        QObject::connect(show, &QPushButton::clicked, this, [this, kept] {
            Task<void> showing = showLinkAgain(kept);
            showing.then([](const Task<void>& done) { (void)done.error(); });
        });
        column->addWidget(show);
    }
    if (lifecycle == ShareLifecycle::viewLimit)
        column->addWidget(SharingParts::noticeBox(QColor(0xF5, 0x7C, 0x00), Icons::info,
            SharingParts::text("sharing.noNewAccessExistingUpdates"), card));
    return card;
}

// Revokes a link and then loads the list again. The id is taken by value, since the coroutine
// needs it after the caller's handler has returned.
Task<void> ShareStrategyDialog::revokeShare(QString id)
{
    const std::weak_ptr<bool> alive = m_alive;
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& container = *m_container;
    // One flag for all links: the rebuild disables the buttons that revoke, regenerate, show or
    // create until this one is done.
    m_isRevoking = true;
    rebuild();
    QString failure;
    bool failed = false;
    try {
        Task<void> revoking = container.notifier(sharesProvider)->revokeShare(id);
        co_await revoking;
    } catch (...) {
        failed = true;
        failure = userErrorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    m_isRevoking = false;
    // The list is unchanged after a failure, so a rebuild to free the buttons is enough and no
    // load is needed.
    if (failed) {
        rebuild();
        snack.showSolid(AppSnackKind::error,
            SharingParts::text("sharing.shareRevokeFailed",
                { { QStringLiteral("error"), i18n::TextArg(failure) } }),
            0, {}, Scheduler::Milliseconds(3000));
        co_return;
    }
    // The links load again while the revocation still holds their buttons.
    m_isRevoking = true;
    Task<void> reloading = loadExistingShare();
    co_await reloading;
    if (alive.expired())
        co_return;
    // The load did its last rebuild with the flag still up, so the buttons need this further pass
    // to work again. The message speaks of the revocation, which succeeded even if the load after
    // it failed and left the error page.
    m_isRevoking = false;
    rebuild();
    snack.showSolid(AppSnackKind::success, SharingParts::text("sharing.shareLinkRevoked"), 0, {},
        Scheduler::Milliseconds(2000));
}

// Deletes a revoked link after asking. Unlike a revocation it takes the link out of the list here
// and does not load again.
Task<void> ShareStrategyDialog::deleteShare(QString id)
{
    const std::weak_ptr<bool> alive = m_alive;
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& container = *m_container;
    ConfirmRequest request;
    request.title = SharingParts::text("sharing.deleteShareQuestion");
    request.message = SharingParts::text("sharing.deleteSharePermanently");
    request.confirmLabel = SharingParts::text("general.delete");
    request.icon = Icons::warning;
    request.isDestructive = true;
    Task<bool> asking = showConfirm(this, request);
    const bool confirmed = co_await asking;
    // The answer can come after the dialog is gone, so both are tested before the first write to a
    // member.
    if (!confirmed || alive.expired())
        co_return;
    m_isDeleting = true;
    rebuild();
    QString failure;
    bool failed = false;
    try {
        Task<void> deleting = container.notifier(sharesProvider)->deleteShare(id);
        co_await deleting;
    } catch (...) {
        failed = true;
        failure = userErrorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    m_isDeleting = false;
    if (failed) {
        rebuild();
        snack.showSolid(AppSnackKind::error,
            SharingParts::text("sharing.shareDeleteFailed",
                { { QStringLiteral("error"), i18n::TextArg(failure) } }),
            0, {}, Scheduler::Milliseconds(3000));
        co_return;
    }
    // Removes it by the id that was sent. If it was the last, the list is empty and the next body
    // shows the page behind it, normally the form.
    std::erase_if(m_existingShares, [&id](const ShareInfo& share) { return share.id == id; });
    // Also true for an empty list: with no expiry left to count down, the rebuild each minute is
    // ended.
    if (std::none_of(m_existingShares.begin(), m_existingShares.end(),
            [](const ShareInfo& share) { return share.expiresAt.has_value(); }))
        m_expirationTimer.cancel();
    rebuild();
    snack.showSolid(AppSnackKind::success, SharingParts::text("sharing.shareDeleted"), 0, {},
        Scheduler::Milliseconds(2000));
}

// Builds the address of an existing link again from its stored key and shows it as a card, as
// after a creation.
Task<void> ShareStrategyDialog::showLinkAgain(ShareInfo share)
{
    const std::weak_ptr<bool> alive = m_alive;
    AppSnack snack = AppSnack::of(this);
    std::optional<QString> url;
    try {
        if (const auto owned = m_container->read(ownedShareServiceProvider)) {
            Task<std::optional<QString>> building = owned->shareUrlFor(share.shareId);
            url = co_await building;
        }
    } catch (...) {
        url.reset();
    }
    if (alive.expired())
        co_return;
    // No address, be it from a failure or from a missing key, means that the link cannot be shown.
    // Forgetting its id removes the button from the card, so the same failure is not offered
    // again; a later load can bring it back.
    if (!url) {
        m_keyedShareIds.remove(share.shareId);
        rebuild();
        snack.show(AppSnackKind::error, SharingParts::text("sharing.linkUnavailable"));
        co_return;
    }
    track(analytics::ShareLinkAction(analytics::ShareLinkAct::showAgain));
    m_shareResult = ShareResult::ofExisting(share, *url);
    m_shownAgain = share;
    // The list has to be emptied or it would hide the card. The button back to the links loads it
    // again.
    m_existingShares.clear();
    m_regenerated = false;
    if (share.expiresAt)
        startExpirationTimer();
    rebuild();
}

// Fills the form with the settings of an ended link. No request is made here: the user can change
// the values and has to create the link, which gets a new address.
void ShareStrategyDialog::regenerate(const ShareInfo& share)
{
    QString name = share.shareName.value_or(QString());
    if (name.isEmpty())
        name = m_shareNames.value(share.shareId);
    track(analytics::ShareLinkAction(analytics::ShareLinkAct::regenerate));
    m_qrAllowEditing = false;
    m_shareName = name.isEmpty() ? std::nullopt : std::optional(name);
    m_allowCopying = share.permissions.allowCopying;
    m_allowEditing = share.permissions.allowEditing;
    // The old limit may be one that the form does not list, so it is moved to the nearest that it
    // does.
    m_maxViews = share.maxViews ? std::optional(nearestViews(*share.maxViews)) : std::nullopt;
    // Uses the lifetime the link was given and not what is left of it: a link created for seven
    // days is proposed with seven days, even if it expired long ago. The difference is in
    // microseconds, hence the division.
    m_expiresInSeconds = share.expiresAt
        ? std::optional(nearestExpirySeconds(
            (share.expiresAt->microsecondsSinceEpoch - share.createdAt.microsecondsSinceEpoch)
            / 1000000))
        : std::nullopt;
    m_shareResult.reset();
    m_shownAgain.reset();
    // With the list and the single link both gone, buildLiveContent gets as far as the form.
    // m_regenerated waits for the finished link, whose card then carries the notice.
    m_existingShares.clear();
    m_composing = true;
    m_regenerated = true;
    rebuild();
}

// ---- the editor's port

namespace {

// The editor's access to the dialogs: it finds the window to open them over and passes on the
// container and the navigation. It keeps a plain pointer to the container, which therefore has to
// outlive it.
class DesktopSharingDialogs final : public SharingDialogs {
public:
    DesktopSharingDialogs(
        state::ProviderContainer& container, std::function<void(const QString&)> navigate)
        : m_container(&container)
        , m_navigate(std::move(navigate))
    {
    }

    Task<ShareDialogExit> showShareDialog(const Strategy& strategy, bool sandbox,
        bool canSetViewerFrame, std::optional<ShareDialogDraft> draft, bool openPreview) override
    {
        QWidget* parent = shownWindow();
        ShareDialogInputs inputs { strategy, sandbox, canSetViewerFrame, std::move(draft),
            openPreview, m_navigate };
        return ShareStrategyDialog::openOver(*m_container, std::move(inputs), parent);
    }

    Task<std::optional<ShareToTeamResult>> showShareToTeamDialog(
        const Strategy& strategy, bool canSetViewerFrame, bool openPreview) override
    {
        ShareToTeamInputs inputs { strategy, canSetViewerFrame, openPreview };
        return ShareToTeamDialog::openOver(*m_container, std::move(inputs), shownWindow());
    }

    Task<std::optional<FrameGate>> checkFrameBeforeSending(bool canSetViewerFrame,
        PreviewDestination destination, const QString& actionLabel, const Strategy& strategy,
        bool introduce) override
    {
        QWidget* context = shownWindow();
        // With no window to ask in, the answer is empty, the same as when the user backs out, and
        // a caller that treats it like createCloudShare sends nothing.
        if (!context)
            return Task<std::optional<FrameGate>>::ready(std::nullopt);
        // The namespace has to be written out, because inside this class the bare name means the
        // method itself and hides the free function.
        return velmora::checkFrameBeforeSending(context, *m_container, canSetViewerFrame,
            destination, actionLabel, strategy, introduce);
    }

private:
    // The active window, else the main window on screen.
    static QWidget* shownWindow()
    {
        // Starts from the active window and climbs from a popup or a hidden window to the window
        // of its parent, until one is visible or there are no more. A dialog opened over a closing
        // menu would lose its parent with it.
        QWidget* window = QApplication::activeWindow();
        // The menu that led here is closing (or gone): the window it was opened over.
        while (window && (window->windowType() == Qt::Popup || !window->isVisible()))
            window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        // With no usable active window, a visible main window is taken, the last in the list if
        // there are several. The result is null when there is none, and the share dialog then
        // opens without a parent at its default size.
        if (!window) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && qobject_cast<QMainWindow*>(top))
                    window = top;
        }
        return window;
    }

    state::ProviderContainer* m_container;
    std::function<void(const QString&)> m_navigate;
};

} // namespace

// Returns the interface, so the class itself stays private to these definitions. The container
// given here must live as long as the returned object.
std::shared_ptr<SharingDialogs> makeSharingDialogs(
    state::ProviderContainer& container, std::function<void(const QString&)> navigate)
{
    return std::make_shared<DesktopSharingDialogs>(container, std::move(navigate));
}

} // namespace velmora
