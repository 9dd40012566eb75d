/*
 * Lets this device admit a new one to the account: it creates a request, shows it as a QR code
 * with a countdown, and asks for approval when a device wants in. The countdown and the watch on
 * the request both start once the payload is there; they update shared state, from which showView
 * picks the page. Approving confirms the user, by the device or by password, before anything is
 * sent, and the screen closes when the watch reports the outcome. Waits can outlast the widgets,
 * so code checks a liveness flag or guard before touching members again.
 */
#include "presentation/screens/device/device_auth_qr_screen.h"

#include "core/network/error_text.h"
#include "data/providers/device_provider.h"
#include "data/services/device/device_auth_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Microseconds in a second, as the payload gives its remaining time in microseconds.
constexpr int64_t kSecond = 1'000'000;

// Returns the page for the stack and, through column, the layout to fill. The inner widget is at
// most 480 pixels wide and centred, so text lines stay short in a wide window. Each call
// overwrites column, so the caller must finish filling one page before it asks for the next.
QWidget* centredPage(QWidget* parent, QVBoxLayout*& column)
{
    auto* page = new QWidget(parent);
    auto* outer = new QHBoxLayout(page);
    auto* inner = new QWidget(page);
    inner->setMaximumWidth(480);
    column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    outer->addWidget(inner, 1, Qt::AlignHCenter);
    return page;
}

} // namespace

// ---- the password confirmation ----

DevicePasswordConfirm::DevicePasswordConfirm(
    std::function<Task<void>(QString)> verify, QWidget* parent)
    : QWidget(parent)
    , m_verify(std::move(verify))
{
    const AppTheme& theme = currentTheme();
    setMinimumWidth(380);
    // A dialog of its own over the page, not a see-through layer.
    setObjectName(QStringLiteral("passwordConfirm"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The password is masked with bullets.
    setStyleSheet(QStringLiteral("#passwordConfirm { background: %1; border-radius: 16px; }"
                                 "QLineEdit { lineedit-password-character: 8226; }")
                      .arg(theme.scheme.surface.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(deviceLabel(
        deviceText("deviceAuth.confirmDeviceAuth"), "titleLarge", this, {}, Qt::AlignLeft));
    column->addWidget(deviceLabel(deviceText("deviceAuth.approveWithPassword"), "bodyMedium", this,
        theme.scheme.onSurfaceVariant, Qt::AlignLeft));
    m_field = new QLineEdit(this);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(deviceText("auth.password"));
    m_field->setAccessibleName(deviceText("auth.password"));
    m_field->setMinimumHeight(40);
    column->addWidget(m_field);
    // Empty and hidden until submit has a failed check to show.
    m_error = deviceLabel({}, "bodySmall", this, theme.scheme.error, Qt::AlignLeft);
    m_error->hide();
    column->addWidget(m_error);
    // The dialog answers through popModalOf: false from cancel, true from a verified password. A
    // failed check gives no answer and leaves the dialog open for another try.
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel
        = deviceButton(deviceText("general.cancel"), DeviceButtonKind::text, {}, this);
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_field->clear();
        popModalOf(this, std::any(false));
    });
    actions->addWidget(cancel);
    m_approve = deviceButton(deviceText("deviceAuth.approve"), DeviceButtonKind::filled, {}, this);
    connect(m_approve, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { runDetached(submit()); });
    actions->addWidget(m_approve);
    column->addLayout(actions);
    m_field->setFocus();
}

// isVisible also depends on the parent widgets, so this is empty while the dialog itself is not on
// screen, even when an error has been set.
QString DevicePasswordConfirm::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

// Runs m_verify on the typed text. Normal completion means the password is right; any exception
// counts as a failed check.
Task<void> DevicePasswordConfirm::submit()
{
    // Disabling the button does not stop the Enter key, which starts this coroutine too, so the
    // flag keeps a second check from running beside the first.
    if (m_checking)
        co_return;
    m_checking = true;
    m_approve->setEnabled(false);
    // The dialog can be destroyed while the check runs. The guard is tested after the wait, before
    // any member is used again.
    QPointer<DevicePasswordConfirm> self(this);
    bool verified = false;
    try {
        Task<void> verifying = m_verify(m_field->text());
        co_await verifying;
        verified = true;
    } catch (...) {
        verified = false;
    }
    if (!self)
        co_return;
    m_checking = false;
    m_approve->setEnabled(true);
    if (verified) {
        // The password is taken out of the field before the dialog goes, as cancel does too.
        m_field->clear();
        popModalOf(this, std::any(true));
        co_return;
    }
    // The typed text stays for correction, and this message remains during the next try until its
    // result is known.
    m_error->setText(deviceText("auth.incorrectPassword"));
    m_error->show();
}

// ---- the screen ----

DeviceAuthQrScreen::DeviceAuthQrScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_service(container.read(deviceAuthServiceProvider))
    , m_handover(container.read(deviceKeyHandoverProvider))
{
    // All four pages are built once, with empty labels where the content varies. showView later
    // fills them and switches between them, so a tick of the countdown creates no widgets.
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The bar's close button only leaves with false; the cancel button on the QR page also rejects
    // the request.
    outer->addWidget(new DeviceAppBar(
        DeviceIcons::close, deviceText("deviceAuth.authorizeNewDevice"),
        [this] { close(std::any(false)); }, this));
    auto* host = new QWidget(this);
    m_stack = new QStackedLayout(host);
    outer->addWidget(host, 1);

    QVBoxLayout* column = nullptr;
    // Creating.
    QWidget* creating = centredPage(host, column);
    column->addStretch(1);
    m_creatingMark = new ProgressMark(36, creating);
    column->addWidget(m_creatingMark, 0, Qt::AlignHCenter);
    column->addWidget(
        deviceLabel(deviceText("deviceAuth.creatingAuthRequest"), "bodyLarge", creating));
    column->addStretch(1);
    // Must be added first, because showView selects this page by index 0 and the others by
    // pointer.
    m_stack->addWidget(creating);

    // Error.
    m_errorPage = centredPage(host, column);
    column->addStretch(1);
    auto* errorIcon = new IconLabel(DeviceIcons::errorOutline, 64, m_errorPage);
    errorIcon->setColor(theme.scheme.error);
    column->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorText = deviceLabel({}, "bodyMedium", m_errorPage);
    column->addWidget(m_errorText);
    QPushButton* again
        = deviceButton(deviceText("general.tryAgain"), DeviceButtonKind::filled, {}, m_errorPage);
    // Starts creation from the beginning, which clears the error and brings back the creating
    // page.
    connect(again, &QPushButton::clicked, this, [this] { runDetached(createAuthRequest()); });
    column->addWidget(again, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_stack->addWidget(m_errorPage);

    // The QR view.
    m_qrPage = centredPage(host, column);
    column->addWidget(
        deviceLabel(deviceText("deviceAuth.scanQrWithNewDevice"), "titleLarge", m_qrPage));
    column->addWidget(deviceLabel(deviceText("deviceAuth.newDeviceSameAccount"), "bodyMedium",
        m_qrPage, theme.scheme.onSurfaceVariant));
    m_qr = new QrCodeView(m_qrPage);
    m_qr->setFixedSize(264, 264);
    column->addWidget(m_qr, 0, Qt::AlignHCenter);
    auto* timerLine = new QHBoxLayout;
    timerLine->addStretch(1);
    m_timerIcon = new IconLabel(DeviceIcons::timer, 22, m_qrPage);
    m_timerIcon->setColor(DeviceColors::blue);
    timerLine->addWidget(m_timerIcon);
    m_timerText = deviceLabel({}, "titleLarge", m_qrPage, DeviceColors::blue);
    // Without wrapping the label asks for the full width of its text, so the stretches on both
    // sides cannot break the time into two lines.
    m_timerText->setWordWrap(false);
    timerLine->addWidget(m_timerText);
    timerLine->addStretch(1);
    column->addLayout(timerLine);
    column->addWidget(deviceLabel(deviceText("deviceAuth.codeExpiresIn5Min"), "bodySmall", m_qrPage,
        theme.scheme.onSurfaceVariant));
    auto* waitingLine = new QHBoxLayout;
    waitingLine->addStretch(1);
    m_waitingMark = new ProgressMark(16, m_qrPage);
    waitingLine->addWidget(m_waitingMark);
    QLabel* waiting = deviceLabel(deviceText("deviceAuth.waitingForNewDevice"), "bodyMedium",
        m_qrPage, theme.scheme.onSurfaceVariant);
    waiting->setWordWrap(false);
    waitingLine->addWidget(waiting);
    waitingLine->addStretch(1);
    column->addLayout(waitingLine);
    QPushButton* cancel
        = deviceButton(deviceText("general.cancel"), DeviceButtonKind::text, {}, m_qrPage);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The rejection is started while the screen is surely still there. close then sets
        // m_closed, so a rejected status coming back through the watch shows no second message.
        rejectRequest();
        close(std::any(false));
    });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_stack->addWidget(m_qrPage);

    // The approval view.
    m_approvalPage = centredPage(host, column);
    column->addStretch(1);
    auto* deviceIcon = new IconLabel(DeviceIcons::phone, 64, m_approvalPage);
    deviceIcon->setColor(theme.accentText());
    column->addWidget(deviceIcon, 0, Qt::AlignHCenter);
    column->addWidget(deviceLabel(
        deviceText("deviceAuth.newDeviceRequestingAccess"), "headlineSmall", m_approvalPage));
    auto* details = new QFrame(m_approvalPage);
    details->setObjectName(QStringLiteral("requestDetails"));
    details->setStyleSheet(
        QStringLiteral("QFrame#requestDetails { background: %1; border-radius: 12px;%2 }")
            .arg(theme.scheme.surfaceContainerHigh.name(QColor::HexArgb), cardBorderRule()));
    raiseContrastCard(details);
    auto* detailColumn = new QVBoxLayout(details);
    detailColumn->setContentsMargins(16, 16, 16, 16);
    detailColumn->setSpacing(4);
    detailColumn->addWidget(deviceLabel(deviceText("deviceAuth.deviceName"), "labelSmall", details,
        theme.scheme.onSurfaceVariant, Qt::AlignLeft));
    m_deviceName = deviceLabel({}, "titleMedium", details, {}, Qt::AlignLeft);
    detailColumn->addWidget(m_deviceName);
    detailColumn->addSpacing(8);
    detailColumn->addWidget(deviceLabel(deviceText("deviceAuth.deviceId"), "labelSmall", details,
        theme.scheme.onSurfaceVariant, Qt::AlignLeft));
    m_deviceId = deviceLabel({}, "bodyMedium", details, {}, Qt::AlignLeft);
    QFont mono = m_deviceId->font();
    mono.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt choose a fixed-width font on systems that have no family called
    // "monospace".
    mono.setStyleHint(QFont::Monospace);
    m_deviceId->setFont(mono);
    detailColumn->addWidget(m_deviceId);
    column->addWidget(details);
    auto* warning = new QFrame(m_approvalPage);
    warning->setObjectName(QStringLiteral("approveWarning"));
    QColor warningTint = DeviceColors::orange;
    // An alpha of 30 out of 255 is a tint of about 12 percent. The icon colour below is worked out
    // for the same 30 / 255.0, so the two must change together.
    warningTint.setAlpha(30);
    warning->setStyleSheet(
        QStringLiteral("QFrame#approveWarning { background: %1; border-radius: 8px; }")
            .arg(warningTint.name(QColor::HexArgb)));
    auto* warningLine = new QHBoxLayout(warning);
    warningLine->setContentsMargins(12, 10, 12, 10);
    auto* warningIcon = new IconLabel(DeviceIcons::warning, 20, warning);
    warningIcon->setColor(theme.readableInkOnTint(DeviceColors::orange, 30 / 255.0));
    warningLine->addWidget(warningIcon);
    warningLine->addWidget(deviceLabel(deviceText("deviceAuth.onlyApproveRecognized"), "bodyMedium",
                               warning, {}, Qt::AlignLeft),
        1);
    column->addWidget(warning);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    m_reject = deviceButton(deviceText("deviceAuth.reject"), DeviceButtonKind::outlined,
        DeviceColors::red, m_approvalPage);
    // Only sends the rejection. The page closes when the watch reports the rejected status.
    connect(m_reject, &QPushButton::clicked, this, [this] { rejectRequest(); });
    choices->addWidget(m_reject, 1);
    m_approve = deviceButton(deviceText("deviceAuth.approve"), DeviceButtonKind::filled,
        DeviceColors::green, m_approvalPage);
    // showView empties the button's text while an approval runs, so the name for screen readers is
    // set separately.
    m_approve->setAccessibleName(deviceText("deviceAuth.approve"));
    // A layout on the button itself centres the mark where the text normally stands.
    auto* approveLine = new QHBoxLayout(m_approve);
    approveLine->setContentsMargins(0, 0, 0, 0);
    m_approveMark = new ProgressMark(18, m_approve);
    m_approveMark->hide();
    approveLine->addWidget(m_approveMark, 0, Qt::AlignCenter);
    connect(m_approve, &QPushButton::clicked, this, [this] { runDetached(approveRequest()); });
    choices->addWidget(m_approve, 1);
    column->addLayout(choices);
    column->addWidget(deviceLabel(deviceText("deviceAuth.confirmBeforeApproval"), "bodySmall",
        m_approvalPage, theme.scheme.onSurfaceVariant));
    m_timeRemaining = deviceLabel({}, "bodyMedium", m_approvalPage, theme.scheme.onSurfaceVariant);
    column->addWidget(m_timeRemaining);
    column->addStretch(1);
    m_stack->addWidget(m_approvalPage);

    // These come last because both use the widgets made above, and the coroutine may run up to its
    // first wait before the constructor returns.
    showView();
    runDetached(createAuthRequest());
}

// The flag is cleared first, so a coroutine or callback that still holds it sees that the screen
// is gone. The timer and the watch are dropped here as well, since the screen can be destroyed
// without close having run.
DeviceAuthQrScreen::~DeviceAuthQrScreen()
{
    *m_alive = false;
    m_countdown.cancel();
    m_watch.reset();
    if (m_service)
        m_service->cancelAuthFlow();
}

// Up to 16 characters are shown whole. An id of 20 becomes its first 16 and three dots, 19 in all.
QString DeviceAuthQrScreen::shortDeviceId(const QString& id)
{
    return id.size() > 16 ? id.left(16) + QStringLiteral("...") : id;
}

// Zero whole seconds is not yet expiry: with 400,000 microseconds left m_remainingSeconds is 0,
// but the payload still has time, so a zero time is shown and not the expired text.
QString DeviceAuthQrScreen::countdownText() const
{
    return m_remainingSeconds > 0 || (m_payload && m_payload->timeRemainingMicroseconds() > 0)
        ? formatMinutesSeconds(m_remainingSeconds)
        : deviceText("deviceAuth.expired");
}

// close sets m_closed at once, while the widget may live on for a while, so both tests are needed.
// This reads members, so code that resumes after a wait must check *m_alive first.
bool DeviceAuthQrScreen::isOpen()
{
    return !m_closed && stillShown();
}

// Cancel, expiry and completion all leave through here. m_closed is set before leaving, so a
// second call does nothing and the first result stands. The timer and the watch stop now, as the
// destructor may run later.
void DeviceAuthQrScreen::close(std::any result)
{
    if (m_closed)
        return;
    m_closed = true;
    m_countdown.cancel();
    m_watch.reset();
    leaveDevicePage(*m_router, this, std::move(result));
}

// The order of the tests is the priority: creating hides an old error, and an error hides an old
// request. Only awaitingApproval brings up the approval page; another status, or no request, shows
// the QR code. It can be called after any change of state.
void DeviceAuthQrScreen::showView()
{
    if (m_creating)
        m_view = View::creating;
    else if (m_error)
        m_view = View::error;
    else if (m_latest && m_latest->status == AuthRequestStatus::awaitingApproval)
        m_view = View::approval;
    else
        m_view = View::qr;
    // Each mark runs only while its own page is chosen, so hidden pages do not animate.
    m_creatingMark->setRunning(m_view == View::creating);
    m_waitingMark->setRunning(m_view == View::qr);
    switch (m_view) {
    case View::creating:
        m_stack->setCurrentIndex(0);
        break;
    case View::error:
        m_errorText->setText(m_error.value_or(QString()));
        m_stack->setCurrentWidget(m_errorPage);
        break;
    case View::qr: {
        m_qr->setText(m_payload ? m_payload->toQrString() : QString());
        // Uses exact microseconds, because m_remainingSeconds is already 0 during the last second,
        // when the code is still valid.
        const bool expired = !m_payload || m_payload->timeRemainingMicroseconds() <= 0;
        m_timerIcon->setCodePoint(expired ? DeviceIcons::timerOff : DeviceIcons::timer);
        m_timerIcon->setColor(expired ? DeviceColors::red : DeviceColors::blue);
        m_timerText->setStyleSheet(colorStyle(expired ? DeviceColors::red : DeviceColors::blue));
        m_timerText->setText(countdownText());
        m_stack->setCurrentWidget(m_qrPage);
        break;
    }
    case View::approval:
        // m_latest needs no test here, since this view is chosen only when it holds a request. A
        // missing name is shown as unknown, a missing id as an empty line.
        m_deviceName->setText(
            m_latest->requestingDeviceName.value_or(deviceText("general.unknown")));
        m_deviceId->setText(shortDeviceId(m_latest->requestingDeviceId.value_or(QString())));
        m_timeRemaining->setText(deviceText("deviceAuth.timeRemainingValue",
            { { QStringLiteral("time"), formatMinutesSeconds(m_remainingSeconds) } }));
        // Both buttons are locked during an approval, so it cannot be started twice or crossed by
        // a rejection from this page.
        m_reject->setEnabled(!m_approving);
        m_approve->setEnabled(!m_approving);
        m_approve->setText(m_approving ? QString() : deviceText("deviceAuth.approve"));
        m_approveMark->setVisible(m_approving);
        m_approveMark->setRunning(m_approving);
        m_stack->setCurrentWidget(m_approvalPage);
        break;
    }
}

// Runs at the start and again for each retry. Only a successful creation replaces the payload and
// starts the countdown and the watch.
Task<void> DeviceAuthQrScreen::createAuthRequest()
{
    m_creating = true;
    m_error.reset();
    showView();
    // These copies live in the coroutine, so the flag can be read and the service stays alive even
    // if the screen is destroyed during the wait.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<DeviceAuthService> service = m_service;
    std::optional<QrAuthPayload> created;
    // The error is kept locally first and reaches the members only after the check that the screen
    // is still there.
    std::optional<QString> failure;
    try {
        Task<QrAuthPayload> creating = service->createAuthRequest();
        created = co_await creating;
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    // *alive has to be read first: once the screen is destroyed, m_closed must not be touched.
    if (!*alive || m_closed)
        co_return;
    m_creating = false;
    if (failure) {
        m_error = failure;
        showView();
        co_return;
    }
    m_payload = created;
    // Cleared before the watch starts, so an old request cannot bring up the approval page over
    // the new code, and an update to the new one is not wiped out.
    m_latest.reset();
    // Whole seconds, rounded down: 299,900,000 microseconds give 299, which is 4 minutes 59.
    m_remainingSeconds = m_payload->timeRemainingMicroseconds() / kSecond;
    startCountdown();
    subscribeToUpdates();
    showView();
}

// Cancels the running timer first, so a retry does not leave two of them ticking. The callback
// holds the flag weakly and calls tick only while it exists and is true.
void DeviceAuthQrScreen::startCountdown()
{
    m_countdown.cancel();
    const std::weak_ptr<bool> alive = m_alive;
    m_countdown = Scheduler::current().periodic(Scheduler::Milliseconds { 1000 }, [this, alive] {
        if (const auto held = alive.lock(); held && *held)
            tick();
    });
}

void DeviceAuthQrScreen::tick()
{
    if (!isOpen()) {
        m_countdown.cancel();
        return;
    }
    // The time left is read from the payload at each tick instead of being counted down, so late
    // or skipped ticks cause no drift.
    const int64_t left = m_payload ? m_payload->timeRemainingMicroseconds() : 0;
    m_remainingSeconds = left / kSecond;
    showView();
    // Tested on microseconds after the view is updated. With 400,000 left the display reads zero,
    // but the request lives until a later tick finds nothing left.
    if (left <= 0) {
        m_countdown.cancel();
        handleExpiration();
    }
}

void DeviceAuthQrScreen::handleExpiration()
{
    if (!isOpen())
        return;
    AppSnack::of(this).show(AppSnackKind::warning, deviceText("deviceAuth.authRequestExpired"));
    // An empty result, unlike the false given by cancel and rejection, so a caller can tell expiry
    // apart.
    close(std::any());
}

// Needs the new m_payload, whose requestId it follows. The old watch is dropped first, so updates
// to an earlier request no longer arrive, and the callback checks the flag before it touches the
// screen.
void DeviceAuthQrScreen::subscribeToUpdates()
{
    m_watch.reset();
    if (!m_payload)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    m_watch = m_service->watchAuthRequest(
        m_payload->requestId,
        [this, alive](const std::optional<DeviceAuthRequest>& request) {
            if (const auto held = alive.lock(); held && *held)
                onRequest(request);
        },
        [](std::exception_ptr) {
            // The countdown still ends the screen at expiry.
        });
}

void DeviceAuthQrScreen::onRequest(const std::optional<DeviceAuthRequest>& request)
{
    if (!isOpen())
        return;
    // An update may carry no request; m_latest is then empty and the view returns to the QR code.
    m_latest = request;
    showView();
    // Only approved and rejected end the screen. Other statuses just change the view.
    if (request
        && (request->status == AuthRequestStatus::approved
            || request->status == AuthRequestStatus::rejected))
        handleCompletion(request->status);
}

// The outcome arrives here from the watch, also after an approval or rejection made on this
// screen, so the message and the closing are kept in one place.
void DeviceAuthQrScreen::handleCompletion(AuthRequestStatus status)
{
    if (!isOpen())
        return;
    const bool approved = status == AuthRequestStatus::approved;
    AppSnack::of(this).show(approved ? AppSnackKind::success : AppSnackKind::error,
        deviceText(
            approved ? "deviceAuth.deviceAuthorizedSuccess" : "deviceAuth.authRequestRejected"));
    // Not waited for, because the screen closes right after. The session list is refreshed after a
    // rejection too.
    runDetached(container().notifier(deviceSessionsProvider)->refresh());
    close(std::any(approved));
}

Task<bool> DeviceAuthQrScreen::confirmWithPassword()
{
    // The dialog's check captures the shared handover and not the screen, so it does not depend on
    // the screen staying alive.
    const std::shared_ptr<DeviceKeyHandover> handover = m_handover;
    auto* body = new DevicePasswordConfirm(
        [handover](QString password) { return handover->verifyPassword(std::move(password)); });
    Task<std::any> showing = m_router->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("device-confirm"), body, false);
    const std::any answer = co_await showing;
    // The pointer form of any_cast gives null instead of throwing, so an empty answer or one of
    // another type counts as not confirmed.
    const bool* confirmed = std::any_cast<bool>(&answer);
    co_return confirmed&&* confirmed;
}

// Confirms the user, collects the team key pairs and sends the approval, in that order. It does
// not close the screen on success; that is left to the watch.
Task<void> DeviceAuthQrScreen::approveRequest()
{
    if (!m_payload || m_approving)
        co_return;
    m_approving = true;
    showView();
    // What the later steps need is held or copied before the first wait, as the screen can go
    // while the user is being asked. The copied id also ties the approval to the request that was
    // on screen, whatever m_payload holds later.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<DeviceAuthService> service = m_service;
    const std::shared_ptr<DeviceKeyHandover> handover = m_handover;
    const QString requestId = m_payload->requestId;
    AppSnack snack = AppSnack::of(this);
    std::optional<QString> failure;
    try {
        Task<bool> asking = handover->canConfirmWithDevice();
        const bool withDevice = co_await asking;
        bool confirmed = false;
        // When the device can confirm the user, that is the only way asked: a refusal gives a
        // warning and does not fall back to the password.
        if (withDevice) {
            Task<bool> confirming
                = handover->confirmWithDevice(deviceText("deviceAuth.confirmDeviceAuth"));
            confirmed = co_await confirming;
            if (!confirmed && *alive && isOpen())
                snack.show(AppSnackKind::warning, deviceText("deviceAuth.confirmToApprove"));
        } else if (*alive && isOpen()) {
            // confirmWithPassword uses members, so it starts only while the screen is alive and
            // open. Otherwise confirmed stays false and nothing is approved.
            Task<bool> confirming = confirmWithPassword();
            confirmed = co_await confirming;
        }
        // The key pairs are collected only after confirmation. These steps use just the held
        // copies, so a confirmed approval goes on even if the screen closes meanwhile.
        if (confirmed) {
            Task<std::optional<DeviceTeamKeypairs>> collecting = handover->collectTeamKeypairs();
            const std::optional<DeviceTeamKeypairs> pairs = co_await collecting;
            Task<void> approving = service->approveRequest(requestId, pairs);
            co_await approving;
        }
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    // isOpen reads members, so a destroyed screen has to leave before it, even with a failure to
    // report.
    if (!*alive)
        co_return;
    if (failure && isOpen())
        snack.show(AppSnackKind::error,
            deviceText("deviceAuth.failedToApprove", { { QStringLiteral("error"), *failure } }));
    // Unlocks the buttons, so that after a refusal or failure the user can try again. After a
    // success the page stays until the watch reports the approval.
    if (isOpen()) {
        m_approving = false;
        showView();
    }
}

// Sends the rejection without waiting for it and leaves the view as it is. Before a payload exists
// there is nothing to reject.
void DeviceAuthQrScreen::rejectRequest()
{
    if (!m_payload)
        return;
    runDetached(m_service->rejectRequest(m_payload->requestId));
}

// Has to run before the router is asked for this page. The factory ignores the arguments, since
// the screen creates its own request, and takes the container from the router.
void DeviceAuthQrScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("device-authorize-qr"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new DeviceAuthQrScreen(router.container(), router, parent);
        });
}

} // namespace velmora
