// Every page a new user opens can be left: by its back control, by Escape, by Alt+Left and by
// the mouse's back button, through the real window.
#include "app/app_walk.h"

#include <QCoreApplication>
#include <QDateTime>

namespace velmora::testing {
namespace {

// The four ways off a page; each answers what the walk did.
enum class Leave { control, escape, altLeft, mouseBack };

const char* nameOf(Leave leave)
{
    switch (leave) {
    case Leave::control:
        return "its back control";
    case Leave::escape:
        return "Escape";
    case Leave::altLeft:
        return "Alt+Left";
    case Leave::mouseBack:
        return "the mouse's back button";
    }
    return "?";
}

// The location once it is no longer `from`, within `seconds`; `from` when it stays.
QString locationAfter(WalkedApp& app, const QString& from, double seconds = 6)
{
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + qint64(seconds * 1000);
    QString now = app.location();
    while (now == from && QDateTime::currentMSecsSinceEpoch() < until) {
        app.settle(0.15);
        now = app.location();
    }
    return now;
}

// Presses what `leave` names once the page's entrance has run out, as a user sees the page
// before leaving it; velmora's answer.
QString pressLeave(WalkedApp& app, Leave leave, const QString& backText)
{
    app.settle(0.4);
    switch (leave) {
    case Leave::control:
        return app.send(QStringLiteral("click ") + backText);
    case Leave::escape:
        return app.send(QStringLiteral("key Escape"));
    case Leave::altLeft:
        return app.send(QStringLiteral("key Alt+Left"));
    case Leave::mouseBack:
        return app.send(QStringLiteral("mouseback"));
    }
    return {};
}

constexpr Leave kLeaves[] = { Leave::control, Leave::escape, Leave::altLeft, Leave::mouseBack };

// The settings page's rows that open a page, each left again; "Pending Changes" among them, a
// page pushed outside the router's locations.
TEST_F(AppWalk, ANewUserLeavesEveryPageTheyOpen)
{
    ASSERT_TRUE(startAsNewCoach());
    const QString email
        = QStringLiteral("lea.leaves%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("meadow lantern quietly 42");
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(signUpFromSettings(app(), QStringLiteral("Lea Leaves"), email, password));
    // The stand-in confirms the address by itself: the sign-in page takes it from here.
    ASSERT_TRUE(send(QStringLiteral("push /auth?return=%2Fsettings")).startsWith("ok"));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(waitFor(QStringLiteral("Pending Changes"), 30));

    // Each row, with where its page stands (Pending Changes is a page outside the router's
    // locations: it keeps the settings' location, and shows its empty state).
    const struct {
        const char* row;
        const char* at;
    } rows[] = {
        { "Pending Changes", "/settings" },
        { "Notifications", "/settings/notifications" },
        { "Manage Shares", "/shares" },
        { "Change Password", "/auth/change-password" },
        { "Blocked accounts", "/settings/blocked-accounts" },
        { "My reports", "/community/my-reports" },
        { "My Community Profile", "/community/profile/" },
        { "Help Center", "/help-centre" },
    };
    QStringList failures;
    for (const auto& row : rows) {
        const QString at = QString::fromLatin1(row.at);
        const bool plain = at == u"/settings";
        for (const Leave leave : kLeaves) {
            const QString way = QString::fromLatin1(nameOf(leave));
            if (location() != u"/settings") {
                failures << QStringLiteral("%1: the settings page did not come back").arg(row.row);
                send(QStringLiteral("push /settings"));
                if (!waitForLocation(QStringLiteral("/settings")))
                    break;
            }
            const QString opened = send(QStringLiteral("click ") + row.row);
            if (!opened.startsWith(QStringLiteral("ok"))) {
                failures << QStringLiteral("%1: %2").arg(row.row, opened);
                break;
            }
            if (plain ? !waitFor(QStringLiteral("All Synced!"), 10) : !waitForLocation(at, 10)) {
                failures << QStringLiteral("%1: its page did not open").arg(row.row);
                break;
            }
            if (leave == Leave::control)
                shot(QStringLiteral("leave-walk-")
                    + QString::fromLatin1(row.row).toLower().replace(QLatin1Char(' '), '-'));
            const QString answer = pressLeave(app(), leave, QStringLiteral("Back"));
            if (!answer.startsWith(QStringLiteral("ok"))) {
                failures << QStringLiteral("%1 by %2: %3").arg(row.row, way, answer);
                send(QStringLiteral("click Back"));
                continue;
            }
            const QString openedAt = location();
            const bool left = plain ? bool(waitGone(QStringLiteral("All Synced!"), 6))
                                    : locationAfter(app(), openedAt, 6) == u"/settings";
            if (!left) {
                failures << QStringLiteral("%1 by %2: not left (%3)").arg(row.row, way, location());
                send(QStringLiteral("click Back"));
            }
            app().settle(0.3);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
}

// Every route of the route table, pushed over the coach's home, is left each of the four ways
// unless the pages say otherwise (a home, a step the user must finish).
TEST_F(AppWalk, EveryRouteIsLeftByItsBackControlAndTheLeaveKeys)
{
    ASSERT_TRUE(startAsNewCoach());
    const struct {
        const char* location;
        const char* back; // what the back control reads
    } pages[] = {
        { "/help-centre", "Back" },
        { "/recently-deleted", "Back" },
        { "/settings/notifications", "Back" },
        { "/settings/blocked-accounts", "Back" },
        { "/community/my-reports", "Back" },
        // The sign-in page has its back control when it was given a page to return to.
        { "/auth?return=%2Fcoach", "Back" },
        { "/auth/biometric-setup", "Back" },
        { "/auth/change-password", "Back" },
        { "/community/post/p1", "Back" },
        { "/c/p1", "Back" },
        { "/community/profile/u1", "Back" },
        { "/shares", "Back" },
        { "/devices", "Back" },
        { "/devices/authorize", "Close" },
        { "/devices/scan", "Close" },
        { "/devices/waiting/r1", "Close" },
        { "/team/create", "Back" },
        { "/team/manage", "Back" },
        { "/team/invite", "Back" },
        { "/team/strategies", "Back" },
        { "/team/calendar", "Back" },
        { "/team/analytics", "Back" },
        { "/team/analytics/strategy/s1", "Back" },
        { "/achievements", "Back" },
        { "/leaderboard", "Back" },
        { "/training-plans", "Back" },
        { "/training-plans/edit", "Back" },
        { "/training-plans/p1", "Back" },
        { "/planner", "Back" },
        { "/planner/edit", "Back" },
        { "/planner/p1", "Back" },
        { "/study/p1", "Back to home" },
        { "/exercises/p1", "Close" },
        { "/join", "Back" },
        { "/s/share1", "Close" },
    };
    QStringList failures;
    // The four ways are heard in one place for every page: each page is left by its control and
    // by Escape, and the pages in turn by Alt+Left and by the mouse's back button.
    int turn = 0;
    for (const auto& page : pages) {
        const Leave other = ++turn % 2 ? Leave::altLeft : Leave::mouseBack;
        for (const Leave leave : { Leave::control, Leave::escape, other }) {
            const QString before = location();
            const QString pushed = send(QStringLiteral("push ") + page.location);
            if (!pushed.startsWith(QStringLiteral("ok"))) {
                failures << QStringLiteral("%1: %2").arg(page.location, pushed);
                break;
            }
            const QString landed = locationAfter(app(), before, 4);
            if (landed == before) {
                failures << QStringLiteral("%1: not shown").arg(page.location);
                break;
            }
            const QString way = QString::fromLatin1(nameOf(leave));
            const QString answer = pressLeave(app(), leave, QString::fromLatin1(page.back));
            if (!answer.startsWith(QStringLiteral("ok")))
                failures
                    << QStringLiteral("%1 (%2) by %3: %4").arg(page.location, landed, way, answer);
            else if (locationAfter(app(), landed, 3) == landed)
                failures
                    << QStringLiteral("%1 (%2) by %3: not left").arg(page.location, landed, way);
            else
                continue;
            // Off the page all the same, so that the next one starts from the home.
            if (location() == landed)
                send(QStringLiteral("click ") + QLatin1String(page.back));
        }
        // Back on the home for the next page, whatever the leave did.
        send(QStringLiteral("push /coach"));
        waitForLocation(QStringLiteral("/coach"), 10);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
}

// The pages of the navigation without a back control (Discover, the team hub): pushed over a
// page, a leave key pops them; Discover opened from the bottom navigation goes to the coach's
// home.
TEST_F(AppWalk, TheNavigationPagesAreLeftByTheLeaveKeys)
{
    ASSERT_TRUE(startAsNewCoach());
    const struct {
        const char* location;
        const char* tab;
    } pages[] = { { "/help", "Discover" }, { "/team", nullptr } };
    QStringList failures;
    int turn = 0;
    for (const auto& page : pages) {
        const QString at = QString::fromLatin1(page.location);
        for (const Leave leave : { Leave::escape, Leave::altLeft, Leave::mouseBack }) {
            const QString way = QString::fromLatin1(nameOf(leave));
            const bool pushed = ++turn % 2 || !page.tab;
            if (pushed) {
                send(QStringLiteral("push /leaderboard"));
                waitForLocation(QStringLiteral("/leaderboard"), 10);
                send(QStringLiteral("push ") + at);
            } else {
                send(QStringLiteral("click ") + QLatin1String(page.tab));
            }
            if (!waitForLocation(at, 10)) {
                failures << QStringLiteral("%1: not shown").arg(at);
                continue;
            }
            app().settle(1);
            const QString answer = pressLeave(app(), leave, {});
            const QString expected
                = pushed ? QStringLiteral("/leaderboard") : QStringLiteral("/coach");
            if (!answer.startsWith(QStringLiteral("ok")))
                failures << QStringLiteral("%1 by %2: %3").arg(at, way, answer);
            else if (!waitForLocation(expected, 5))
                failures << QStringLiteral("%1 by %2 (%3): at %4")
                                .arg(
                                    at, way, pushed ? "pushed" : "from the navigation", location());
            send(QStringLiteral("push /coach"));
            waitForLocation(QStringLiteral("/coach"), 10);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace velmora::testing
