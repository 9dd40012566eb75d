#include "app/app_walk.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <set>

namespace velmora::testing {
namespace {

// A new coach who declines the privacy question and then makes a play: nothing of the run
// reaches the stand-in's ingest function.
TEST_F(AppWalk, DeclinedConsentSendsNothing)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Declined Consent Play")));
    shot(QStringLiteral("analytics-declined-editor"));
    // Long enough for a flush that would run after the first events.
    app().settle(4);
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/rpc/ingest_events")), 0);
}

// A new coach who accepts the privacy question, makes a play and then signs up on this device:
// the run's events, made before the account too, reach the stand-in in one session, in order.
TEST_F(AppWalk, EventsReachTheStandInAfterConsent)
{
    ASSERT_TRUE(click(QStringLiteral("Soccer")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach")));
    ASSERT_TRUE(click(QStringLiteral("Continue as Coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Accept All")));
    ASSERT_TRUE(click(QStringLiteral("Accept All")));
    ASSERT_TRUE(waitFor(QStringLiteral("Profile"), 30));
    ASSERT_TRUE(newPlayFromPlaybook());
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser")));

    const QString email
        = QStringLiteral("consent.walk%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(waitFor(QStringLiteral("Profile")));
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign In")));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign Up")));
    ASSERT_TRUE(click(QStringLiteral("Sign Up")));
    ASSERT_TRUE(waitFor(QStringLiteral("Display Name (optional)")));
    ASSERT_TRUE(click(QStringLiteral("Display Name (optional)")));
    ASSERT_TRUE(type(QStringLiteral("Consent Walker")));
    ASSERT_TRUE(waitFor(QStringLiteral("Available!")));
    ASSERT_TRUE(click(QStringLiteral("Email")));
    ASSERT_TRUE(type(email));
    ASSERT_TRUE(click(QStringLiteral("Password")));
    ASSERT_TRUE(type(password));
    ASSERT_TRUE(click(QStringLiteral("Confirm Password")));
    ASSERT_TRUE(type(password));
    ASSERT_TRUE(click(QStringLiteral("I agree to the")));
    ASSERT_TRUE(click(QStringLiteral("Create Account")));

    // The periodic flush comes within a minute once the account exists.
    Json rows;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000) {
        rows = readAs(email, password,
            QStringLiteral("/rest/v1/analytics_events?select=name,session_id,seq&order=seq.asc"));
        if (rows.is_array() && !rows.empty())
            break;
        app().settle(2);
    }
    ASSERT_TRUE(rows.is_array() && !rows.empty()) << "no events arrived";
    shot(QStringLiteral("analytics-accepted-after-sign-up"));
    QStringList names;
    std::set<std::string> sessions;
    int64_t lastSeq = -1;
    for (const Json& row : rows) {
        names << QString::fromStdString(row.value("name", std::string()));
        sessions.insert(row.value("session_id", std::string()));
        EXPECT_GT(row.value("seq", int64_t(-1)), lastSeq) << "seq rises";
        lastSeq = row.value("seq", int64_t(-1));
    }
    EXPECT_EQ(sessions.size(), 1u) << names.join(',').toStdString();
    for (const char* expected :
        { "session_start", "role_chosen", "screen_view", "strategy_created" })
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected)))
            << expected << " missing from " << names.join(',').toStdString();
}

} // namespace
} // namespace velmora::testing
