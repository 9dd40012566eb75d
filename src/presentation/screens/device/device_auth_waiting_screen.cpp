/*
 * Submits this device for an authorisation request and follows that request to its end, showing
 * one of four stacked pages meanwhile. The constructor builds the pages; start() runs after a
 * frame, reads the navigation extra and launches submitForApproval(), which on success opens the
 * status subscription and the countdown. An approval runs completeAuthorization() and then
 * registerAndFinish(), while a rejection or expiry leaves the page. Handlers change the state
 * flags first and then call showView(), which picks the page from them. Coroutines can outlive the
 * widget, so after a suspension they test their own copy of m_alive before touching a member.
 */
#include "presentation/screens/device/device_auth_waiting_screen.h"

#include "core/network/error_text.h"
#include "data/providers/auth_provider.h"
#include "data/providers/device_provider.h"
#include "data/services/device/device_auth_service.h"
#include "data/services/device_id_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Microseconds in a second. The remaining time is kept in microseconds and divided by this only
// for display.
constexpr int64_t kWaitingSecond = 1'000'000;

// How one request status looks on the waiting page. `text` is a translation key, which showView()
// passes through deviceText(), not the words shown.
struct StatusLook {
    char32_t icon;
    QColor color;
    const char* text;
};

// The switch has no default, so a compiler can warn when a status is added; the return after it
// covers a value outside the enumerators and gives the same look as pending.
StatusLook statusLookOf(AuthRequestStatus status)
{
    switch (status) {
    case AuthRequestStatus::pending:
        return { DeviceIcons::hourglassEmpty, DeviceColors::orange, "deviceAuth.connecting" };
    case AuthRequestStatus::awaitingApproval:
        return { DeviceIcons::phone, DeviceColors::blue, "deviceAuth.waitingForApproval" };
    case AuthRequestStatus::approved:
        return { DeviceIcons::checkCircle, DeviceColors::green, "deviceAuth.approved" };
    case AuthRequestStatus::rejected:
        return { DeviceIcons::cancel, DeviceColors::red, "deviceAuth.rejected" };
    case AuthRequestStatus::expired:
        return { DeviceIcons::timerOff, DeviceColors::grey, "deviceAuth.expired" };
    }
    return { DeviceIcons::hourglassEmpty, DeviceColors::orange, "deviceAuth.connecting" };
}

// Gives the colour as "#AARRGGBB" for a style sheet. HexArgb is needed because the default form of
// name() drops the alpha; an alpha of 30 becomes the leading "1e".
QString tinted(const QColor& color, int alpha)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c.name(QColor::HexArgb);
}

// Builds a page whose content stays centred and at most 480 pixels wide, returns the page and
// hands its inner layout back through `column`. Each call overwrites `column`, so what the
// constructor adds next lands on the page made last.
QWidget* centredColumn(QWidget* parent, QVBoxLayout*& column)
{
    auto* page = new QWidget(parent);
    auto* outer = new QHBoxLayout(page);
    auto* inner = new QWidget(page);
    inner->setMaximumWidth(480);
    column = new QVBoxLayout(inner);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    outer->addWidget(inner, 1, Qt::AlignHCenter);
    return page;
}

} // namespace

// Builds all pages up front and starts no request itself. The services are read from the container
// once and kept as shared pointers, so that a coroutine can copy them and finish its work after
// the screen is destroyed.
DeviceAuthWaitingScreen::DeviceAuthWaitingScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString requestId, QVariantMap extra, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_requestId(std::move(requestId))
    , m_extra(std::move(extra))
    , m_service(container.read(deviceAuthServiceProvider))
    , m_handover(container.read(deviceKeyHandoverProvider))
    , m_deviceIds(container.read(deviceIdServiceProvider))
{
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new DeviceAppBar(
        DeviceIcons::close, deviceText("deviceAuth.authorizingDevice"), [this] { leave(); }, this));
    auto* host = new QWidget(this);
    m_stack = new QStackedLayout(host);
    outer->addWidget(host, 1);

    // Shared by the four pages below: every centredColumn() call points it at the new page's
    // layout.
    QVBoxLayout* column = nullptr;
    // Waiting.
    auto* scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Made without a parent because setWidget() on the next line gives the page to the scroll
    // area.
    m_waitingPage = centredColumn(nullptr, column);
    scroll->setWidget(m_waitingPage);
    m_statusCircle = new QFrame(m_waitingPage);
    m_statusCircle->setObjectName(QStringLiteral("statusCircle"));
    m_statusCircle->setFixedSize(96, 96);
    auto* circleLine = new QHBoxLayout(m_statusCircle);
    circleLine->setContentsMargins(0, 0, 0, 0);
    m_statusIcon = new IconLabel(DeviceIcons::hourglassEmpty, 48, m_statusCircle);
    circleLine->addWidget(m_statusIcon, 0, Qt::AlignCenter);
    column->addSpacing(16);
    column->addWidget(m_statusCircle, 0, Qt::AlignHCenter);
    // Empty for now, like the time value below; showView() fills both from m_status and the
    // remaining time.
    m_statusText = deviceLabel({}, "headlineSmall", m_waitingPage);
    column->addWidget(m_statusText);
    column->addWidget(deviceLabel(deviceText("deviceAuth.openAuthOnTrustedDevice"), "bodyMedium",
        m_waitingPage, DeviceColors::grey));
    m_timeBox = new QFrame(m_waitingPage);
    m_timeBox->setObjectName(QStringLiteral("timeBox"));
    auto* timeColumn = new QVBoxLayout(m_timeBox);
    timeColumn->setContentsMargins(16, 12, 16, 12);
    m_timeLabel = deviceLabel(deviceText("deviceAuth.timeRemaining"), "bodyMedium", m_timeBox);
    timeColumn->addWidget(m_timeLabel);
    m_timeValue = deviceLabel({}, "headlineSmall", m_timeBox);
    QFont bold = m_timeValue->font();
    bold.setBold(true);
    m_timeValue->setFont(bold);
    timeColumn->addWidget(m_timeValue);
    column->addWidget(m_timeBox);

    auto* steps = new QFrame(m_waitingPage);
    steps->setObjectName(QStringLiteral("trustedSteps"));
    // The object name in the selector keeps the background and radius on this frame, so the labels
    // inside it do not take them over. Both placeholders are filled by one arg() call.
    steps->setStyleSheet(
        QStringLiteral("QFrame#trustedSteps { background: %1; border-radius: 12px;%2 }")
            .arg(tinted(DeviceColors::grey, 30), cardBorderRule()));
    raiseContrastCard(steps);
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(16, 16, 16, 16);
    stepColumn->setSpacing(10);
    QLabel* heading = deviceLabel(
        deviceText("deviceAuth.onYourTrustedDevice"), "titleSmall", steps, {}, Qt::AlignLeft);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    stepColumn->addWidget(heading);
    // The order is the order of the steps on the trusted device. The arrays m_stepNumbers and
    // m_stepTexts have the same length of three, as do the loops that walk them.
    const char* stepKeys[3]
        = { "deviceAuth.verifyDeviceName", "deviceAuth.tapApprove", "deviceAuth.confirmItsYou" };
    for (int i = 0; i < 3; ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        m_stepNumbers[i] = new QLabel(QString::number(i + 1), steps);
        m_stepNumbers[i]->setFixedSize(24, 24);
        m_stepNumbers[i]->setAlignment(Qt::AlignCenter);
        line->addWidget(m_stepNumbers[i]);
        m_stepTexts[i]
            = deviceLabel(deviceText(stepKeys[i]), "bodyMedium", steps, {}, Qt::AlignLeft);
        line->addWidget(m_stepTexts[i], 1);
        // Only the first step carries a progress mark; showView() makes it visible while the
        // request awaits approval.
        if (i == 0) {
            m_stepMark = new ProgressMark(16, steps);
            line->addWidget(m_stepMark);
        }
        stepColumn->addLayout(line);
    }
    column->addWidget(steps);
    QPushButton* cancel
        = deviceButton(deviceText("general.cancel"), DeviceButtonKind::text, {}, m_waitingPage);
    connect(cancel, &QPushButton::clicked, this, [this] { leave(); });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The scroll area must be the first page added: m_waitingPage sits inside it and is not itself
    // in the stack, so showView() selects this page by index 0.
    m_stack->addWidget(scroll);

    // Submitting.
    m_submittingPage = centredColumn(host, column);
    column->addStretch(1);
    m_submittingMark = new ProgressMark(36, m_submittingPage);
    column->addWidget(m_submittingMark, 0, Qt::AlignHCenter);
    column->addWidget(
        deviceLabel(deviceText("deviceAuth.submittingDevice"), "bodyLarge", m_submittingPage));
    column->addStretch(1);
    m_stack->addWidget(m_submittingPage);

    // Completing.
    m_completingPage = centredColumn(host, column);
    column->addStretch(1);
    m_completingMark = new ProgressMark(36, m_completingPage);
    column->addWidget(m_completingMark, 0, Qt::AlignHCenter);
    column->addWidget(
        deviceLabel(deviceText("deviceAuth.completingAuth"), "bodyLarge", m_completingPage));
    column->addWidget(deviceLabel(deviceText("deviceAuth.transferringKeys"), "bodyMedium",
        m_completingPage, DeviceColors::grey));
    column->addStretch(1);
    m_stack->addWidget(m_completingPage);

    // Error.
    m_errorPage = centredColumn(host, column);
    column->addStretch(1);
    auto* errorIcon = new IconLabel(DeviceIcons::errorOutline, 64, m_errorPage);
    errorIcon->setColor(DeviceColors::red);
    column->addWidget(errorIcon, 0, Qt::AlignHCenter);
    m_errorLabel = deviceLabel({}, "bodyMedium", m_errorPage);
    column->addWidget(m_errorLabel);
    QPushButton* again
        = deviceButton(deviceText("general.tryAgain"), DeviceButtonKind::elevated, {}, m_errorPage);
    // One button serves both kinds of retry. submitForApproval() looks at m_keysInstalled and
    // either submits the device again or repeats only the registration.
    connect(again, &QPushButton::clicked, this, [this] { runDetached(submitForApproval()); });
    column->addWidget(again, 0, Qt::AlignHCenter);
    QPushButton* errorCancel
        = deviceButton(deviceText("general.cancel"), DeviceButtonKind::text, {}, m_errorPage);
    connect(errorCancel, &QPushButton::clicked, this, [this] { leave(); });
    column->addWidget(errorCancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_stack->addWidget(m_errorPage);
    (void)theme;

    // Puts the waiting page in its pending look until start() has read the extra.
    showView();
    // The callback can fire after the screen is gone, so it holds only a weak pointer. Locking it
    // is not proof enough, since a running coroutine may still own a copy of the flag; the value
    // itself, cleared by the destructor, has the last word.
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (const auto held = alive.lock(); held && *held)
            start();
    });
}

// Clearing the flag tells every coroutine and callback holding it that `this` must no longer be
// used. The timer and the subscription are then ended explicitly.
DeviceAuthWaitingScreen::~DeviceAuthWaitingScreen()
{
    *m_alive = false;
    m_countdown.cancel();
    m_statusSubscription.reset();
}

// False once the page has been left, even while the widget still exists. It reads members, so code
// resuming from a suspension has to check its copy of m_alive first.
bool DeviceAuthWaitingScreen::isOpen()
{
    return !m_left && stillShown();
}

// The common way out for both Cancel buttons, the close button, rejection and expiry. m_left is
// set before navigating, so a second call, or an event arriving during the navigation, finds the
// page closed and does nothing.
void DeviceAuthWaitingScreen::leave()
{
    if (m_left)
        return;
    m_left = true;
    m_countdown.cancel();
    m_statusSubscription.reset();
    leaveDevicePage(*m_router, this, {});
}

// The division drops the fraction: 61,500,000 microseconds are formatted as 61 seconds. With
// 400,000 left the value is 0 seconds but not yet "Expired", which needs the remaining time itself
// to reach zero.
QString DeviceAuthWaitingScreen::timeText() const
{
    return m_remainingMicroseconds <= 0
        ? deviceText("deviceAuth.expired")
        : formatMinutesSeconds(m_remainingMicroseconds / kWaitingSecond);
}

// Recomputes the time from the expiry and the clock instead of counting down, so late or skipped
// ticks add no error. The result is clamped to zero; without an expiry the previous value stays,
// at first the default of 300 seconds.
void DeviceAuthWaitingScreen::updateRemaining()
{
    if (!m_expiresAt)
        return;
    const int64_t left
        = m_expiresAt->microsecondsSinceEpoch - deviceClockNow().microsecondsSinceEpoch;
    m_remainingMicroseconds = left > 0 ? left : 0;
}

// The remaining time is computed before showView(), so the page shows the request's real time and
// not the default. The submission comes last because it needs m_tempPublicKey.
void DeviceAuthWaitingScreen::start()
{
    const WaitingExtra extra = readWaitingExtra(m_extra);
    m_tempPublicKey = extra.tempPublicKey;
    m_expiresAt = extra.expiresAt;
    updateRemaining();
    showView();
    runDetached(submitForApproval());
}

// Derives the page from the flags, so callers change the flags first and call this afterwards. The
// order of the tests is the priority: an error hides a submission, which hides a completion, and
// waiting is what remains.
void DeviceAuthWaitingScreen::showView()
{
    if (m_error)
        m_view = View::error;
    else if (m_submitting)
        m_view = View::submitting;
    else if (m_completing)
        m_view = View::completing;
    else
        m_view = View::waiting;
    // Each mark runs only while its page is the visible one, so no animation goes on behind
    // another page.
    m_submittingMark->setRunning(m_view == View::submitting);
    m_completingMark->setRunning(m_view == View::completing);
    const bool awaiting = m_status == AuthRequestStatus::awaitingApproval;
    m_stepMark->setVisible(awaiting);
    m_stepMark->setRunning(awaiting && m_view == View::waiting);
    switch (m_view) {
    case View::waiting: {
        const StatusLook look = statusLookOf(m_status);
        m_statusIcon->setCodePoint(look.icon);
        m_statusIcon->setColor(look.color);
        m_statusCircle->setStyleSheet(
            QStringLiteral("QFrame#statusCircle { background: %1; border-radius: 48px; }")
                .arg(tinted(look.color, 40)));
        m_statusText->setText(deviceText(look.text));
        // Tests the remaining time in microseconds, just as timeText() does, so the red colour and
        // the word "Expired" appear together.
        const QColor timeColor
            = m_remainingMicroseconds <= 0 ? DeviceColors::red : DeviceColors::blue;
        m_timeBox->setStyleSheet(
            QStringLiteral("QFrame#timeBox { background: %1; border-radius: 12px; }")
                .arg(tinted(timeColor, 30)));
        m_timeValue->setStyleSheet(colorStyle(timeColor));
        m_timeValue->setText(timeText());
        const AppTheme& theme = currentTheme();
        for (int i = 0; i < 3; ++i) {
            // Only the first step can become active; the other two stay grey in every status. The
            // radius of 12 is half of the fixed 24 pixel size and makes the number's background a
            // circle.
            const bool active = i == 0 && awaiting;
            const QColor circle = active ? theme.scheme.primary : DeviceColors::grey;
            m_stepNumbers[i]->setStyleSheet(
                QStringLiteral("QLabel { background: %1; color: white; border-radius: 12px; }")
                    .arg(circle.name(QColor::HexArgb)));
            m_stepTexts[i]->setStyleSheet(
                colorStyle(active ? theme.scheme.onSurface : DeviceColors::grey));
        }
        m_stack->setCurrentIndex(0);
        break;
    }
    case View::submitting:
        m_stack->setCurrentWidget(m_submittingPage);
        break;
    case View::completing:
        m_stack->setCurrentWidget(m_completingPage);
        break;
    case View::error:
        // The optional can be read without a check, because the error view is chosen above only
        // when m_error holds a text.
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentWidget(m_errorPage);
        break;
    }
}

// Runs on opening and again for each "Try Again". The exception text is carried out of the try
// block in `failure`, so one check of the screen's state covers both outcomes.
Task<void> DeviceAuthWaitingScreen::submitForApproval()
{
    // The flag stops a second submission while one is under way. Without the temporary key there
    // is nothing to submit, as completeAuthorization() could not use an approval.
    if (m_submitting || !m_tempPublicKey)
        co_return;
    if (m_keysInstalled) {
        // The keys came and are in place; the backend would refuse a second submission of an
        // approved request, so only the registration is tried again.
        m_error.reset();
        // registerAndFinish() does not raise this flag itself; it expects the caller to have put
        // the completing page up.
        m_completing = true;
        showView();
        Task<void> finishing = registerAndFinish();
        co_await finishing;
        co_return;
    }
    m_submitting = true;
    m_error.reset();
    showView();
    // Everything used between the suspensions is copied into the coroutine, because the screen may
    // be destroyed while one of the calls is pending.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<DeviceAuthService> service = m_service;
    const std::shared_ptr<DeviceIdService> deviceIds = m_deviceIds;
    const QString requestId = m_requestId;
    std::optional<QString> failure;
    try {
        Task<QString> identifying = deviceIds->getDeviceId();
        const QString deviceId = co_await identifying;
        Task<DeviceInfo> describing = deviceIds->getDeviceInfo();
        const DeviceInfo info = co_await describing;
        Task<QString> submitting = service->submitForApproval(deviceId, info.deviceName, requestId);
        co_await submitting;
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    // The order matters: isOpen() would read a destroyed object if the flag were not tested first.
    // A page that was left keeps its state as it is.
    if (!*alive || !isOpen())
        co_return;
    m_submitting = false;
    if (failure) {
        m_error = failure;
        showView();
        co_return;
    }
    subscribeToStatus();
    startCountdown();
    m_status = AuthRequestStatus::awaitingApproval;
    showView();
}

// Drops the earlier watch before opening another, so a repeated submission does not deliver each
// status twice.
void DeviceAuthWaitingScreen::subscribeToStatus()
{
    m_statusSubscription.reset();
    const std::weak_ptr<bool> alive = m_alive;
    m_statusSubscription = m_service->watchApprovalStatus(
        m_requestId,
        [this, alive](AuthRequestStatus status) {
            if (const auto held = alive.lock(); held && *held)
                onStatus(status);
        },
        [](std::exception_ptr) {
            // The countdown still ends the wait.
        });
}

// Stores and shows the status before acting on it. Pending and awaiting approval need nothing
// beyond that redraw; a repeated approval during completion is stopped by the m_completing check
// in completeAuthorization().
void DeviceAuthWaitingScreen::onStatus(AuthRequestStatus status)
{
    if (!isOpen())
        return;
    m_status = status;
    showView();
    switch (status) {
    case AuthRequestStatus::approved:
        runDetached(completeAuthorization());
        break;
    case AuthRequestStatus::rejected:
        handleRejection();
        break;
    case AuthRequestStatus::expired:
        handleExpiration();
        break;
    default:
        break;
    }
}

// Cancels a running timer first, so a repeated submission leaves one countdown. The interval sets
// only how often the page is refreshed; the time shown comes from the clock.
void DeviceAuthWaitingScreen::startCountdown()
{
    m_countdown.cancel();
    const std::weak_ptr<bool> alive = m_alive;
    m_countdown = Scheduler::current().periodic(Scheduler::Milliseconds { 1000 }, [this, alive] {
        if (const auto held = alive.lock(); held && *held)
            tick();
    });
}

// Ends the wait by this device's own clock, even if the backend reports no expiry. The timer is
// cancelled before handleExpiration(), so no further tick follows the last one.
void DeviceAuthWaitingScreen::tick()
{
    if (!isOpen()) {
        m_countdown.cancel();
        return;
    }
    if (!m_expiresAt)
        return;
    updateRemaining();
    showView();
    if (m_remainingMicroseconds <= 0) {
        m_countdown.cancel();
        handleExpiration();
    }
}

// Fetches the approved result with the temporary key, installs the keys and then registers the
// device. m_completing is raised before the first suspension, which keeps a second approval event
// from starting the same work again.
Task<void> DeviceAuthWaitingScreen::completeAuthorization()
{
    if (m_completing || !m_tempPublicKey)
        co_return;
    m_completing = true;
    showView();
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<DeviceAuthService> service = m_service;
    const std::shared_ptr<DeviceKeyHandover> handover = m_handover;
    const QString requestId = m_requestId;
    const QString tempKey = *m_tempPublicKey;
    std::optional<QString> failure;
    try {
        Task<DeviceAuthResult> completing = service->completeAuthorization(requestId, tempKey);
        DeviceAuthResult result = co_await completing;
        // The result is moved on because it is not needed here again once the keys are installed.
        Task<void> installing = handover->installKeys(std::move(result));
        co_await installing;
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    // This branch is for a destroyed screen and uses only the local copies. A page that was left
    // but still exists goes on below instead: registerAndFinish() registers the device there too
    // and then stops before any message or navigation.
    if (!*alive) {
        // The screen has gone; the device is still registered, without a word.
        if (!failure) {
            try {
                Task<void> registering = handover->registerThisDevice();
                co_await registering;
            } catch (...) {
            }
        }
        co_return;
    }
    if (failure) {
        if (isOpen()) {
            // Lowered again so that a later attempt gets past the check at the top.
            m_completing = false;
            m_error = failure;
            showView();
        }
        co_return;
    }
    // Set before registering: if the registration fails, "Try Again" must not submit the request
    // anew but repeat only that last step.
    m_keysInstalled = true;
    Task<void> finishing = registerAndFinish();
    co_await finishing;
}

// The last step, reached from completeAuthorization() and from a retry with the keys in place. A
// failure returns to the error page and leaves m_keysInstalled set, so it can be repeated as often
// as needed.
Task<void> DeviceAuthWaitingScreen::registerAndFinish()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<DeviceKeyHandover> handover = m_handover;
    std::optional<QString> failure;
    try {
        Task<void> registering = handover->registerThisDevice();
        co_await registering;
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    if (!*alive || !isOpen())
        co_return;
    if (failure) {
        m_completing = false;
        m_error = failure;
        showView();
        co_return;
    }
    AppSnack::of(this).showOutcome(
        AppSnackKind::success, deviceText("deviceAuth.deviceAuthorizedSuccessExclaim"));
    // Does by hand what leave() does, because the destination is "/coach" and not the page
    // leaveDevicePage() would go to.
    m_left = true;
    m_countdown.cancel();
    m_statusSubscription.reset();
    m_router->go(QStringLiteral("/coach"));
}

// The message is raised before leave(), while the page is still open.
void DeviceAuthWaitingScreen::handleRejection()
{
    if (!isOpen())
        return;
    AppSnack::of(this).showOutcome(
        AppSnackKind::error, deviceText("deviceAuth.authRejectedByTrusted"));
    leave();
}

// Reached both from tick() and from an expired status. Whichever comes first closes the page, so
// the other one fails the isOpen() test and the message appears once.
void DeviceAuthWaitingScreen::handleExpiration()
{
    if (!isOpen())
        return;
    AppSnack::of(this).showOutcome(
        AppSnackKind::warning, deviceText("deviceAuth.authRequestExpired"));
    leave();
}

// The names "requestId" and "extra" must match those the router puts into the arguments. The extra
// is passed on unread; start() interprets it.
void DeviceAuthWaitingScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("device-auth-waiting"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new DeviceAuthWaitingScreen(router.container(), router,
                arguments.value(QStringLiteral("requestId")).toString(),
                arguments.value(QStringLiteral("extra")).toMap(), parent);
        });
}

} // namespace velmora
