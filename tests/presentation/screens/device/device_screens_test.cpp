/*
 * Plays both sides of a device authorization, then the device list, against fakes. A test pushes a
 * route, answers a held completer or calls the callback a screen registered with the service,
 * settles, and reads the view, the visible text, the snack and the route's result. Each group has
 * a small fixture that finds its own screen on top of the router. Order matters: a request must be
 * created or submitted before a status can be delivered for it, and countdowns move when a test
 * advances virtual time.
 */
#include "device_screen_fixture.h"

#include "presentation/screens/device/device_auth_qr_screen.h"
#include "presentation/screens/device/device_auth_waiting_screen.h"
#include "presentation/screens/device/device_management_screen.h"
#include "presentation/screens/device/device_qr_scanner_screen.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/drawn_contrast.h"
#include "support/high_contrast_look.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QWheelEvent>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// ---- the trusted device's QR screen ----

class DeviceQrScreen : public DeviceScreenTest {
protected:
    // Null when another page is on top, so tests assert on it before they rely on the view.
    DeviceAuthQrScreen* screen() const { return dynamic_cast<DeviceAuthQrScreen*>(topPage()); }
    // Opens the page and answers the creation after `latency`.
    void openWithRequest(std::chrono::milliseconds latency = 200ms)
    {
        openSignedIn(QStringLiteral("/devices/authorize"));
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->view(), DeviceAuthQrScreen::View::creating);
        EXPECT_NE(shown(host.get(), QStringLiteral("Creating authorization request...")), nullptr);
        // Taken before the latency passes, so the time spent creating the request already counts
        // against its five minutes. With 200 ms of latency 299.8 seconds are left.
        const DateTime expiry = now().addMicroseconds(300'000'000);
        advance(latency);
        // ASSERT and not EXPECT, because front() on an empty list would be undefined behaviour.
        ASSERT_EQ(service->creates.size(), 1u);
        service->creates.front().complete(QrAuthPayload { .requestId = QStringLiteral("req-1"),
            .tempPublicKey = QStringLiteral("a2V5"),
            .expiresAt = expiry });
        settle();
    }
    // Calls the listener the screen registered, as if the request's row had changed on the server.
    // It needs an open request, so it comes after openWithRequest.
    void deliver(
        AuthRequestStatus status, std::optional<QString> deviceId = QStringLiteral("device_new"))
    {
        ASSERT_TRUE(service->onRequest);
        service->onRequest(DeviceAuthRequest { .id = QStringLiteral("req-1"),
            .userId = QStringLiteral("user-1"),
            .requestingDeviceId = deviceId,
            .requestingDeviceName = QStringLiteral("Laptop B"),
            .tempPublicKey = QStringLiteral("a2V5"),
            .challenge = QStringLiteral("c"),
            .status = status });
        settle();
    }
    // Empty both while the page is still open and when it left without a bool. A test that must
    // tell the two apart checks pushed.isReady() as well.
    std::optional<bool> result() const
    {
        if (!pushed.isReady())
            return std::nullopt;
        const std::any value = pushed.result();
        // The pointer form of any_cast gives null for a value of another type, where the reference
        // form would throw.
        const bool* flag = std::any_cast<bool>(&value);
        return flag ? std::optional(*flag) : std::nullopt;
    }
};

// Follows one request from its code to its expiry, with the approval view opened on the way, to
// show that moving to approval does not stop the countdown.
TEST_F(DeviceQrScreen, CountsDownFromTheCreatedRequestAndExpiresEvenWhileApproving)
{
    openWithRequest();
    EXPECT_EQ(screen()->view(), DeviceAuthQrScreen::View::qr);
    // 299.8 seconds are left, and the part second is dropped: 4 minutes and 59 seconds. One second
    // later 298.8 are left, which reads 04:58.
    EXPECT_EQ(screen()->countdownText(), QStringLiteral("04:59"));
    EXPECT_NE(shown(host.get(), QStringLiteral("Scan this QR code with your new device")), nullptr);
    const auto* qr = findWidget<QrCodeView>(host.get());
    ASSERT_NE(qr, nullptr);
    EXPECT_TRUE(qr->hasCode());
    // Only the start of the payload is compared, up to the expiry field, whose value depends on
    // the clock.
    EXPECT_TRUE(qr->text().startsWith(QStringLiteral(R"({"r":"req-1","k":"a2V5","e":)")));
    advance(1000ms);
    EXPECT_EQ(screen()->countdownText(), QStringLiteral("04:58"));

    deliver(AuthRequestStatus::awaitingApproval, QStringLiteral("device_0123456789abcd"));
    EXPECT_EQ(screen()->view(), DeviceAuthQrScreen::View::approval);
    EXPECT_NE(shown(host.get(), QStringLiteral("New Device Requesting Access")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("Laptop B")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("device_012345678...")), nullptr)
        << "20 characters show as 16 and an ellipsis";
    // Sixteen characters is the longest id shown whole. A longer one keeps its first sixteen, here
    // the seven of "device_" and nine digits, and gains the ellipsis.
    EXPECT_EQ(DeviceAuthQrScreen::shortDeviceId(QStringLiteral("0123456789abcdef")),
        QStringLiteral("0123456789abcdef"));

    // About 298.8 seconds were left, so this passes the expiry while the approval view is still
    // up.
    advance(300s);
    EXPECT_EQ(snackText(), QStringLiteral("Authorization request expired"));
    EXPECT_TRUE(pushed.isReady());
    // An empty result alone could also mean an open page, which is why readiness is checked first.
    EXPECT_EQ(result(), std::nullopt) << "expiry hands back nothing";
    EXPECT_TRUE(service->rejected.empty()) << "the row is not touched";
    EXPECT_GE(service->cancels, 1) << "leaving forgets the temporary key pair";
}

// The request's details are the theme's card with high contrast: outlined and raised; flat again
// in the normal theme.
TEST_F(DeviceQrScreen, TheRequestDetailsAreARaisedOutlinedCardInHighContrastOnly)
{
    QFrame* details = nullptr;
    {
        const ScopedContrast scoped(true);
        openWithRequest();
        deliver(AuthRequestStatus::awaitingApproval);
        details = screen()->findChild<QFrame*>(QStringLiteral("requestDetails"));
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(outlinedAsCard(details));
        EXPECT_TRUE(raisedAsCard(details));
    }
    // The contrast scope has ended but the page was not reopened, so this same frame must have
    // followed the theme change in place.
    EXPECT_FALSE(raisedAsCard(details));
}

// Approval takes two steps: the password releases the key pairs to the service, and the page
// leaves when the approved row comes back.
TEST_F(DeviceQrScreen, PasswordConfirmationKeepsTheDialogOnAWrongPasswordThenApproves)
{
    DeviceTeamKeypairs pairs;
    pairs.set(QStringLiteral("team-1"), { QStringLiteral("cHJpdg=="), QStringLiteral("cHVi") });
    // The pairs the fake handover gives out. The same set must arrive at the service with the
    // approval.
    handover->pairs = pairs;
    openWithRequest();
    deliver(AuthRequestStatus::awaitingApproval);
    click(QStringLiteral("Approve"));
    auto* dialog = findWidget<DevicePasswordConfirm>(host.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->field()->style()->styleHint(
                  QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog->field()),
        0x2022)
        << "masked with bullets";
    dialog->field()->setText(QStringLiteral("wrong"));
    // Looked up inside the dialog, because the page beneath has an Approve button of its own with
    // the same text.
    click(shown(dialog, QStringLiteral("Approve")));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Incorrect password"));
    EXPECT_TRUE(service->approved.empty());
    // The same pointer is expected, so the dialog was kept open and not closed and shown again.
    ASSERT_EQ(findWidget<DevicePasswordConfirm>(host.get()), dialog) << "the dialog stays";

    dialog->field()->setText(QStringLiteral("right password"));
    click(shown(dialog, QStringLiteral("Approve")));
    ASSERT_EQ(service->approved.size(), 1u);
    EXPECT_EQ(service->approved[0].first, QStringLiteral("req-1"));
    // The wrong password left the approved list empty, so this single entry comes from the second
    // attempt and carries the handover's pairs.
    EXPECT_EQ(service->approved[0].second, pairs);
    EXPECT_FALSE(pushed.isReady()) << "the screen waits for the approved row";

    sessions->rows = { row(QStringLiteral("device_this"), QStringLiteral("Desk"), now()) };
    // The service reports the row as approved, and this, not the answer to the dialog, ends the
    // page with true.
    deliver(AuthRequestStatus::approved);
    EXPECT_EQ(snackText(), QStringLiteral("Device authorized successfully"));
    EXPECT_EQ(result(), true);
}

// One request goes through three failed approvals and then a rejection. The approval view has to
// survive each failure, or the next click would find no button.
TEST_F(DeviceQrScreen, CancelEndsTheApprovalQuietlyAndFailuresAreReported)
{
    openWithRequest();
    deliver(AuthRequestStatus::awaitingApproval);
    click(QStringLiteral("Approve"));
    auto* dialog = findWidget<DevicePasswordConfirm>(host.get());
    ASSERT_NE(dialog, nullptr);
    click(shown(dialog, QStringLiteral("Cancel")));
    EXPECT_EQ(findWidget<DevicePasswordConfirm>(host.get()), nullptr);
    EXPECT_TRUE(service->approved.empty());
    // An empty snack text means no message was shown: backing out of the dialog is not reported as
    // a failure.
    EXPECT_EQ(snackText(), QString());
    EXPECT_FALSE(screen()->isApproving());

    // From here the handover confirms through the device, so the test fills in no password. With
    // deviceConfirms false the approval is refused and the user is told why.
    handover->withDevice = true;
    handover->deviceConfirms = false;
    click(QStringLiteral("Approve"));
    EXPECT_EQ(snackText(), QStringLiteral("Confirm it's you to approve this device"));

    handover->deviceConfirms = true;
    // Confirmation now succeeds and the service itself throws, which is the other way an approval
    // can fail.
    service->approveFailure = std::make_exception_ptr(StateError(QStringLiteral("boom")));
    click(QStringLiteral("Approve"));
    // The system's own refusal in its words, without its class.
    EXPECT_EQ(snackText(), QStringLiteral("Failed to approve: boom"));
    EXPECT_EQ(screen()->view(), DeviceAuthQrScreen::View::approval);

    // The click sends the rejection to the service. The rejected status is then delivered by hand,
    // and the message and the false result are read after it.
    click(QStringLiteral("Reject"));
    EXPECT_EQ(service->rejected, std::vector<QString> { QStringLiteral("req-1") });
    deliver(AuthRequestStatus::rejected);
    EXPECT_EQ(snackText(), QStringLiteral("Authorization request rejected"));
    EXPECT_EQ(result(), false);
}

// Both buttons hand back false. They differ in what happens to the request: Close leaves it alone,
// while Cancel rejects it by its id.
TEST_F(DeviceQrScreen, CloseLeavesTheRowAndCancelRejectsIt)
{
    openWithRequest();
    click(QStringLiteral("Close"));
    EXPECT_EQ(result(), false);
    EXPECT_TRUE(service->rejected.empty());

    // The first request's completer is still in the list. Without this, front() below would return
    // that one, already completed, and not the second page's.
    service->creates.clear();
    pushed = router->push(QStringLiteral("/devices/authorize"));
    settle();
    service->creates.front().complete(QrAuthPayload { .requestId = QStringLiteral("req-2"),
        .tempPublicKey = QStringLiteral("a2V5"),
        .expiresAt = now().addMicroseconds(300'000'000) });
    settle();
    click(QStringLiteral("Cancel"));
    EXPECT_EQ(service->rejected, std::vector<QString> { QStringLiteral("req-2") });
    EXPECT_EQ(result(), false);
}

TEST_F(DeviceQrScreen, AFailedCreationOffersTryAgain)
{
    // Opened directly, because openWithRequest would answer the creation with success.
    openSignedIn(QStringLiteral("/devices/authorize"));
    service->creates.front().completeError(StateError(QStringLiteral("offline")));
    settle();
    EXPECT_EQ(screen()->view(), DeviceAuthQrScreen::View::error);
    EXPECT_NE(shown(host.get(), QStringLiteral("offline")), nullptr);
    click(QStringLiteral("Try Again"));
    // The retry asks for a second request, which this test leaves unanswered, so the screen stays
    // in creating. TearDown fails that completer to release the waiting coroutine.
    EXPECT_EQ(service->creates.size(), 2u);
    EXPECT_EQ(screen()->view(), DeviceAuthQrScreen::View::creating);
}

// ---- the new device's waiting screen ----

class DeviceWaitingScreen : public DeviceScreenTest {
protected:
    DeviceAuthWaitingScreen* screen() const
    {
        return dynamic_cast<DeviceAuthWaitingScreen*>(topPage());
    }
    // Opens the page with the key and, when a time is given, an expiry counted from now. A
    // negative number makes an expiry in the past: -5 gives 11:59:55 at the start of a test.
    void openWaiting(std::optional<int64_t> secondsLeft)
    {
        openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("coach@example.test")),
            QStringLiteral("/settings"));
        QVariantMap extra;
        extra.insert(QStringLiteral("tempPublicKey"), QStringLiteral("a2V5"));
        if (secondsLeft)
            extra.insert(QStringLiteral("expiresAt"),
                now().addMicroseconds(*secondsLeft * 1'000'000).toIso8601());
        pushed = router->push(QStringLiteral("/devices/waiting/req-9"), std::any(extra));
        settle();
    }
};

// The whole path on the new device: the request is submitted on opening, and an approval completes
// it, installs the keys, registers the device and leads to the coach's home.
TEST_F(DeviceWaitingScreen, SubmitsCountsDownAndCompletesOnApproval)
{
    openWaiting(90);
    ASSERT_NE(screen(), nullptr);
    ASSERT_EQ(service->submitted.size(), 1u);
    // The fake notes the request id, a slash and more. Only the id is compared here.
    EXPECT_TRUE(service->submitted[0].startsWith(QStringLiteral("req-9/")));
    EXPECT_EQ(screen()->status(), AuthRequestStatus::awaitingApproval);
    EXPECT_EQ(screen()->timeText(), QStringLiteral("01:30"));
    EXPECT_NE(shown(host.get(), QStringLiteral("Waiting for Approval")), nullptr);
    advance(1000ms);
    EXPECT_EQ(screen()->timeText(), QStringLiteral("01:29"));

    // The screen must have registered its listener by now; calling an empty function would throw
    // instead of failing the test.
    ASSERT_TRUE(service->onStatus);
    service->onStatus(AuthRequestStatus::approved);
    settle();
    EXPECT_EQ(service->completions, 1);
    ASSERT_EQ(handover->installed.size(), 1u);
    // The installed key is compared whole: 32 bytes, each the letter k.
    EXPECT_EQ(handover->installed[0].dek, QByteArray(32, 'k'));
    EXPECT_EQ(handover->registrations, 1);
    EXPECT_EQ(snackText(), QStringLiteral("Device authorized successfully!"));
    EXPECT_EQ(location(), QStringLiteral("/coach"));
}

// The steps on the trusted device are the theme's card with high contrast: outlined and raised;
// flat again in the normal theme.
TEST_F(DeviceWaitingScreen, TheTrustedStepsAreARaisedOutlinedCardInHighContrastOnly)
{
    QFrame* steps = nullptr;
    {
        const ScopedContrast scoped(true);
        openWaiting(90);
        steps = screen()->findChild<QFrame*>(QStringLiteral("trustedSteps"));
        ASSERT_NE(steps, nullptr);
        EXPECT_TRUE(outlinedAsCard(steps));
        EXPECT_TRUE(raisedAsCard(steps));
    }
    // Read after the scope has ended, from the page that is still open, so the card must drop its
    // shadow without being built anew.
    EXPECT_FALSE(raisedAsCard(steps));
}

// The page does open with a passed expiry and says so at once. It leaves with the message on the
// countdown's next tick, one second later.
TEST_F(DeviceWaitingScreen, APassedExpiryShowsExpiredAndLeavesOnTheFirstTick)
{
    openWaiting(-5);
    EXPECT_EQ(screen()->timeText(), QStringLiteral("Expired"));
    advance(1000ms);
    EXPECT_EQ(snackText(), QStringLiteral("Authorization request expired"));
    EXPECT_TRUE(pushed.isReady());
}

// Both endings pass through the same listener, and neither may install keys. An expired status
// stands for a row that is gone.
TEST_F(DeviceWaitingScreen, AVanishedRowAndARejectionLeave)
{
    const struct {
        AuthRequestStatus status;
        const char* snack;
    } cases[] = { { AuthRequestStatus::expired, "Authorization request expired" },
        { AuthRequestStatus::rejected, "Authorization was rejected by the trusted device" } };
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("coach@example.test")),
        QStringLiteral("/settings"));
    // The window is opened once and the route pushed anew for each case, so the second case starts
    // after the first page has left. No expiry is passed, so the status alone ends the page.
    for (const auto& c : cases) {
        QVariantMap extra;
        extra.insert(QStringLiteral("tempPublicKey"), QStringLiteral("a2V5"));
        pushed = router->push(QStringLiteral("/devices/waiting/req-9"), std::any(extra));
        settle();
        ASSERT_TRUE(service->onStatus);
        service->onStatus(c.status);
        settle();
        EXPECT_EQ(snackText(), QString::fromLatin1(c.snack));
        EXPECT_TRUE(pushed.isReady());
        EXPECT_EQ(handover->installed.size(), 0u);
    }
}

// Registration comes after the keys are installed. When it fails, the retry must pick up at that
// step and not repeat the ones before it.
TEST_F(DeviceWaitingScreen, ARegistrationFailureIsRetriedAlone)
{
    handover->failRegistration = true;
    openWaiting(200);
    service->onStatus(AuthRequestStatus::approved);
    settle();
    EXPECT_EQ(screen()->view(), DeviceAuthWaitingScreen::View::error);
    EXPECT_EQ(screen()->errorText(), QStringLiteral("no row"));
    EXPECT_EQ(handover->installed.size(), 1u) << "the keys are in place";

    handover->failRegistration = false;
    click(QStringLiteral("Try Again"));
    EXPECT_EQ(service->submitted.size(), 1u) << "an approved request is not submitted again";
    EXPECT_EQ(handover->installed.size(), 1u);
    // The fake counts the failed attempt too, so one failure and one success make two, while
    // submissions and installed keys stay at one.
    EXPECT_EQ(handover->registrations, 2);
    EXPECT_EQ(location(), QStringLiteral("/coach"));
}

// Without the extra map the page has no temporary key to submit. It stays in its waiting view with
// a full five minutes and submits nothing, even after five seconds.
TEST_F(DeviceWaitingScreen, WithoutExtraNothingIsSubmitted)
{
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("coach@example.test")),
        QStringLiteral("/settings"));
    pushed = router->push(QStringLiteral("/devices/waiting/req-9"));
    settle();
    EXPECT_EQ(screen()->view(), DeviceAuthWaitingScreen::View::waiting);
    EXPECT_NE(shown(host.get(), QStringLiteral("Connecting...")), nullptr);
    EXPECT_EQ(screen()->timeText(), QStringLiteral("05:00"));
    advance(5000ms);
    EXPECT_TRUE(service->submitted.empty());
}

// Unlike a failed registration, a failed submission left nothing to build on, so the retry submits
// the request again.
TEST_F(DeviceWaitingScreen, AFailedSubmissionShowsTheErrorAndTryAgainSubmitsAfresh)
{
    service->submitFailure = std::make_exception_ptr(StateError(QStringLiteral("gone")));
    openWaiting(200);
    EXPECT_EQ(screen()->view(), DeviceAuthWaitingScreen::View::error);
    // Cleared before the click, or the second submission would fail as well.
    service->submitFailure.reset();
    click(QStringLiteral("Try Again"));
    // Counts both attempts, the failed one and the retry.
    EXPECT_EQ(service->submitted.size(), 2u);
    EXPECT_EQ(screen()->view(), DeviceAuthWaitingScreen::View::waiting);
}

// ---- the device list ----

class DeviceListScreen : public DeviceScreenTest {
protected:
    DeviceManagementScreen* screen() const
    {
        return dynamic_cast<DeviceManagementScreen*>(topPage());
    }
    // Gives the first tile with that name, or null. Names must differ for this to be of use; the
    // test with two equal names compares ids instead.
    DeviceListTile* tile(const QString& name) const
    {
        for (DeviceListTile* t : screen()->tiles())
            if (t->device().deviceName == name)
                return t;
        return nullptr;
    }
};

TEST_F(DeviceListScreen, SummaryRowsAndTheButtonOfATrustedDevice)
{
    // One row for each status. The times are 90 seconds ago, eight days ago, which is noon on
    // March 2, and one minute ahead, as a device with a fast clock might report.
    sessions->rows = {
        row(QStringLiteral("device_this"), QStringLiteral("Desk"),
            now().addMicroseconds(-90'000'000), "active", true),
        row(QStringLiteral("device_old"), QStringLiteral("Old laptop"),
            now().addMicroseconds(-8LL * 86'400'000'000), "revoked"),
        row(QStringLiteral("device_new"), QStringLiteral("Tablet"),
            now().addMicroseconds(60'000'000), "pending"),
    };
    openSignedIn(QStringLiteral("/devices"));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->body(), DeviceManagementScreen::Body::list);
    EXPECT_NE(shown(host.get(), QStringLiteral("1 active device")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("1 trusted")), nullptr);
    // The pending tablet is counted here together with the revoked laptop, which makes two.
    EXPECT_NE(shown(host.get(), QStringLiteral("2 revoked")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("This")), nullptr);
    // A name with room to spare is shown whole, its badge right after it.
    for (const char* each : { "Desk", "Old laptop", "Tablet" }) {
        const auto* name = tile(QString::fromLatin1(each))
                               ->findChild<OneLineLabel*>(QStringLiteral("deviceName"));
        ASSERT_NE(name, nullptr) << each;
        EXPECT_EQ(name->text(), QString::fromLatin1(each));
    }
    // Ninety seconds is still recent enough to read as active now in a row.
    EXPECT_EQ(tile(QStringLiteral("Desk"))->subtitle(),
        QStringLiteral("Debian GNU/Linux 12 \u2022 Active now"));
    EXPECT_EQ(tile(QStringLiteral("Tablet"))->subtitle(),
        QStringLiteral("Debian GNU/Linux 12 \u2022 Active now"))
        << "a time in the future is now";
    EXPECT_TRUE(tile(QStringLiteral("Old laptop"))->subtitle().endsWith(QStringLiteral("Mar 2")));
    EXPECT_EQ(tile(QStringLiteral("Old laptop"))->statusColor(), currentTheme().scheme.error);

    // The button is there because this device's own row is trusted. A test further down has an
    // untrusted one and finds it hidden.
    ASSERT_TRUE(screen()->authorizeButton()->isVisible());
    click(screen()->authorizeButton());
    EXPECT_EQ(snackText(), QStringLiteral("Device authorization coming soon"));
}

// With high contrast the list's bar casts the deeper scrolled elevation once rows scroll under
// it, and the divider under the summary is two thick.
TEST_F(DeviceListScreen, HighContrastDeepensTheBarsShadowAndThickensTheDivider)
{
    const ScopedContrast scoped(true);
    // Thirty rows are more than the window holds, which gives the list something to scroll. Only
    // the first is trusted.
    for (int i = 0; i < 30; ++i)
        sessions->rows.push_back(
            row(QStringLiteral("device_%1").arg(i), QStringLiteral("Laptop %1").arg(i),
                now().addMicroseconds(-90'000'000), "active", i == 0));
    openSignedIn(QStringLiteral("/devices"));
    ASSERT_NE(screen(), nullptr);
    auto* shadow = dynamic_cast<ScrolledBarShadow*>(
        screen()->findChild<QWidget*>(QStringLiteral("scrolledBarShadow")));
    ASSERT_NE(shadow, nullptr);
    auto* list = screen()->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    // Checked before scrolling, so that the shadow found afterwards is known to come from the
    // scroll.
    EXPECT_FALSE(shadow->isCast());
    list->verticalScrollBar()->setValue(120);
    settle();
    EXPECT_TRUE(shadow->isCast());
    EXPECT_EQ(shadow->depth(), 8);
    // The divider is recognised by its shape, a frame fixed at a height of two or less. If none is
    // found the value stays 0 and the check fails.
    int divider = 0;
    for (QFrame* frame : screen()->findChildren<QFrame*>())
        if (frame->maximumHeight() <= 2 && frame->minimumHeight() == frame->maximumHeight())
            divider = frame->maximumHeight();
    EXPECT_EQ(divider, 2);
}

// The formatters are given the time, the present and the locale, so the table needs no open page
// and does not depend on the system's language.
TEST_F(DeviceListScreen, TimesInRowsAndDetails)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const DateTime n = DateTime::parse(u"2026-03-10T12:00:00");
    // Rows are coarser than details: 90 seconds is "Active now" in a row but "1 minute ago" in the
    // details. At eight days both turn to a date, and the details add the year. The last case lies
    // ten minutes ahead and counts as now.
    const struct {
        int64_t secondsAgo;
        const char* row;
        const char* details;
    } cases[] = {
        { 30, "Active now", "Just now" },
        { 90, "Active now", "1 minute ago" },
        { 300, "5m ago", "5 minutes ago" },
        { 3 * 3600, "3h ago", "3 hours ago" },
        { 2 * 86400, "2d ago", "2 days ago" },
        { 8 * 86400, "Mar 2", "Mar 2, 2026" },
        { -600, "Active now", "Just now" },
    };
    for (const auto& c : cases) {
        const DateTime t = n.addMicroseconds(-c.secondsAgo * 1'000'000);
        EXPECT_EQ(
            DeviceManagementScreen::formatLastActive(t, n, english), QString::fromUtf8(c.row));
        EXPECT_EQ(
            DeviceManagementScreen::formatDateTime(t, n, english), QString::fromUtf8(c.details));
    }
    // Older dates in the formatting language's own order.
    const DateTime old = n.addMicroseconds(-8 * 86400 * int64_t(1'000'000));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(DeviceManagementScreen::formatLastActive(old, n, german), QStringLiteral("2. März"));
    EXPECT_EQ(
        DeviceManagementScreen::formatDateTime(old, n, german), QStringLiteral("2. März 2026"));
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_EQ(
        DeviceManagementScreen::formatDateTime(old, n, french), QStringLiteral("2 mars 2026"));
    EXPECT_EQ(DeviceManagementScreen::authorizedByText(QStringLiteral("TRUSTED_DEVICE")),
        QStringLiteral("Trusted device (QR)"));
    // A source without a wording of its own is shown as it came.
    EXPECT_EQ(
        DeviceManagementScreen::authorizedByText(QStringLiteral("sso")), QStringLiteral("sso"));
    EXPECT_EQ(DeviceManagementScreen::deviceIcon(deviceTypeFromText(QStringLiteral("Windows"))),
        DeviceIcons::computer);
    // An unknown type falls back to the globe and is not an error.
    EXPECT_EQ(DeviceManagementScreen::deviceIcon(deviceTypeFromText(QStringLiteral("fridge"))),
        DeviceIcons::globe);
}

// The details sheet's status and trust are written in their meaning colours in the shades that
// read on the sheet, in every theme.
TEST_F(DeviceListScreen, TheDetailsMeaningColoursReadOnTheSheetInEveryTheme)
{
    sessions->rows = {
        row(QStringLiteral("device_b"), QStringLiteral("Laptop"),
            now().addMicroseconds(-600'000'000), "active", true),
    };
    // The theme host is shared by the whole process, so the theme in use is kept here and put back
    // at the end.
    const AppTheme before = currentTheme();
    openSignedIn(QStringLiteral("/devices"));
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        click(tile(QStringLiteral("Laptop")));
        // The sheet in its place, risen.
        advance(std::chrono::milliseconds(600));
        // The contrast is measured on the drawn picture, within each label's area, so it covers
        // the colours that really reach the screen.
        const QImage image = drawn(*host);
        for (const char* text : { "Active", "Yes (can authorize)" }) {
            QWidget* label = shown(host.get(), QString::fromUtf8(text));
            ASSERT_NE(label, nullptr) << text;
            EXPECT_GE(drawnRatio(image, areaOf(label, host.get())), 4.5) << text;
        }
        // The sheet is closed so that the next round opens it again under its own theme.
        router->navigator()->pop();
        settle();
    }
    ThemeHost::instance().setTheme(before, false);
}

// Two rows are opened in turn: this device, whose details explain why it cannot be revoked, and
// another, which is revoked after a question. A failing revoke follows.
TEST_F(DeviceListScreen, DetailsOfThisDeviceOfferNoRevokeAndAnotherIsRevokedAfterAsking)
{
    sessions->rows = {
        row(QStringLiteral("device_this"), QStringLiteral("Desk"), now()),
        row(QStringLiteral("device_b"), QStringLiteral("Laptop"),
            now().addMicroseconds(-600'000'000)),
    };
    openSignedIn(QStringLiteral("/devices"));
    EXPECT_FALSE(screen()->authorizeButton()->isVisible()) << "not trusted: no button";
    click(tile(QStringLiteral("Desk")));
    EXPECT_NE(shown(host.get(), QStringLiteral("This Device")), nullptr);
    // The details sheet is dragged between a third and most of the window, not sized to fit.
    const AppSheetFrame* sheet = findWidget<AppSheetFrame>(host.get());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->look().sizes.has_value());
    EXPECT_DOUBLE_EQ(sheet->look().sizes->min, 0.3);
    EXPECT_DOUBLE_EQ(sheet->look().sizes->max, 0.8);
    // The sheet opens at half the window, between its limits of 0.3 and 0.8.
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.5);
    EXPECT_NE(shown(host.get(), QStringLiteral("You cannot revoke your current device.")), nullptr);
    EXPECT_EQ(shown(host.get(), QStringLiteral("Revoke Device")), nullptr);
    router->navigator()->pop();
    settle();

    click(tile(QStringLiteral("Laptop")));
    click(QStringLiteral("Revoke Device"));
    EXPECT_NE(shown(host.get(), QStringLiteral("Revoke Device?")), nullptr);
    click(QStringLiteral("Cancel"));
    EXPECT_TRUE(sessions->revoked.empty()) << "Cancel revokes nothing";

    // After Cancel the test starts again from the tile, through the details and the question, so
    // the first refusal must leave the list usable.
    click(tile(QStringLiteral("Laptop")));
    click(QStringLiteral("Revoke Device"));
    click(QStringLiteral("Revoke"));
    EXPECT_EQ(sessions->revoked, std::vector<QString> { QStringLiteral("device_b") });
    EXPECT_EQ(snackText(), QStringLiteral("\"Laptop\" has been revoked"));
    // The row stays in the list, now in the error colour, and the summary counts it as revoked.
    EXPECT_EQ(tile(QStringLiteral("Laptop"))->statusColor(), currentTheme().scheme.error);
    EXPECT_NE(shown(host.get(), QStringLiteral("1 revoked")), nullptr);

    sessions->failRevoke = true;
    sessions->rows.push_back(row(QStringLiteral("device_c"), QStringLiteral("Phone"), now()));
    // The phone was added to the fake behind the screen's back, so the list has to be loaded again
    // before its tile can be found.
    click(QStringLiteral("Refresh"));
    click(tile(QStringLiteral("Phone")));
    click(QStringLiteral("Revoke Device"));
    click(QStringLiteral("Revoke"));
    EXPECT_EQ(snackText(), QStringLiteral("Failed to revoke device"));
}

TEST_F(DeviceListScreen, TwoDevicesOfOneNameAreToldApartAndOpenFromTheKeyboard)
{
    sessions->rows = {
        row(QStringLiteral("device_this"), QStringLiteral("desk"), now()),
        row(QStringLiteral("device_b"), QStringLiteral("desk"), now()),
    };
    openSignedIn(QStringLiteral("/devices"));
    DeviceListTile* mine = nullptr;
    DeviceListTile* other = nullptr;
    // Both names are equal, so the tiles are told apart by id. The conditional picks which of the
    // two pointers receives the tile.
    for (DeviceListTile* t : screen()->tiles())
        (t->device().deviceId == QStringLiteral("device_this") ? mine : other) = t;
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(other, nullptr);
    // The spoken name carries the badge, since a screen reader would otherwise read two identical
    // rows.
    EXPECT_EQ(mine->accessibleName(), QStringLiteral("desk, This"));
    EXPECT_EQ(other->accessibleName(), QStringLiteral("desk"));
    EXPECT_EQ(other->focusPolicy(), Qt::StrongFocus);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    QApplication::sendEvent(other, &enter);
    settle();
    EXPECT_NE(shown(host.get(), QStringLiteral("Revoke Device")), nullptr)
        << "the other device's details";
    // The other device's sheet has the revoke button and no heading for this device, which proves
    // that the key opened the focused row and not the first one.
    EXPECT_EQ(shown(host.get(), QStringLiteral("This Device")), nullptr);
}

// An empty answer and a failed one must not look alike. The list goes from empty to error by
// Refresh, and from error to filled by Retry.
TEST_F(DeviceListScreen, EmptyAndErrorStatesDiffer)
{
    openSignedIn(QStringLiteral("/devices"));
    EXPECT_EQ(screen()->body(), DeviceManagementScreen::Body::empty);
    EXPECT_NE(shown(host.get(), QStringLiteral("No devices found")), nullptr);

    sessions->failure = QStringLiteral("offline");
    click(QStringLiteral("Refresh"));
    EXPECT_EQ(screen()->body(), DeviceManagementScreen::Body::error);
    EXPECT_NE(shown(host.get(), QStringLiteral("Failed to load devices")), nullptr);
    // The refusal in its words, without its class.
    EXPECT_EQ(shown(host.get(), QStringLiteral("Bad state: offline")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("offline")), nullptr);
    // The failure is lifted and a row supplied before Retry, so the same load now succeeds.
    sessions->failure.reset();
    sessions->rows = { row(QStringLiteral("device_b"), QStringLiteral("Laptop"), now()) };
    click(QStringLiteral("Retry"));
    EXPECT_EQ(screen()->body(), DeviceManagementScreen::Body::list);
}

TEST_F(DeviceListScreen, AWheelPulledUpAtTheTopOfTheListReloadsIt)
{
    sessions->rows
        = { row(QStringLiteral("device_this"), QStringLiteral("Desk"), now(), "active", true) };
    openSignedIn(QStringLiteral("/devices"));
    auto* area = findWidget<PullRefreshArea>(screen());
    ASSERT_NE(area, nullptr);
    // Added after the list was loaded, so its tile can appear only if the wheel really caused a
    // reload.
    sessions->rows.push_back(row(QStringLiteral("device_b"), QStringLiteral("Laptop"), now()));
    const QPointF at(20, 20);
    // An angle delta of 120 is one notch of a common wheel, and positive means away from the user.
    // The list is already at its top, so there is nothing left to scroll and the notch counts as a
    // pull.
    QWheelEvent pull(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &pull);
    settle();
    EXPECT_NE(tile(QStringLiteral("Laptop")), nullptr);
    EXPECT_NE(shown(host.get(), QStringLiteral("2 active devices")), nullptr);
}

// ---- the scanner notice ----

TEST_F(DeviceScreenTest, TheScannerNoticeNamesThePlatformAndOnlyLeaves)
{
    // The scanner page is only a notice here. Its one button goes back to settings, and the
    // service is neither asked for a request nor told to reject one.
    openSignedIn(QStringLiteral("/devices/scan"));
    EXPECT_NE(shown(host.get(), QStringLiteral("QR Scanning Not Available")), nullptr);
    EXPECT_NE(
        shown(host.get(), QStringLiteral("Camera-based QR scanning is not supported on Linux.")),
        nullptr);
    click(QStringLiteral("Go Back"));
    EXPECT_TRUE(pushed.isReady());
    EXPECT_EQ(location(), QStringLiteral("/settings"));
    EXPECT_TRUE(service->creates.empty());
    EXPECT_TRUE(service->rejected.empty());
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// Starts as a guest and signs in while settings is open, so the row must appear without the page
// being opened again.
TEST_F(DeviceScreenTest, TheSettingsRowOfASignedInAccountOpensTheDeviceList)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    EXPECT_EQ(shown(host.get(), QStringLiteral("Trusted Devices")), nullptr) << "not for a guest";
    publishAuth(signedIn(AuthStatus::authenticated, QStringLiteral("coach@example.test")));
    click(QStringLiteral("Trusted Devices"));
    // The route is reached by clicking the row, not by a push from the test, so this checks the
    // link itself.
    EXPECT_EQ(location(), QStringLiteral("/devices"));
    EXPECT_NE(dynamic_cast<DeviceManagementScreen*>(topPage()), nullptr);
}

} // namespace
} // namespace velmora::testing
