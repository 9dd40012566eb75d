#include "app_walk.h"

namespace velmora::testing {
namespace {

const QString kFeedPath = QStringLiteral("/rest/v1/rpc/get_app_messages");
const QString kNotice
    = QStringLiteral("Version 1.5 is rolling out this week with faster sync and new drills.");

// The in-app messages of a coach past the first run (a home with no play shows none).
class MessagesWalk : public AppWalk {
protected:
    // The feed holds one notice, and its first request fails as an overloaded backend would;
    // both are in place before the window starts, which asks for the feed 8 s after launch.
    void SetUp() override
    {
        const std::string sql
            = "INSERT INTO standin_private.app_messages (id, body) VALUES ('notice-walk', "
              "'{\"id\": \"notice-walk\", \"slug\": \"spring\", \"kind\": \"notice\", "
              "\"body\": {\"en\": \""
            + kNotice.toStdString()
            + "\"}}') ON CONFLICT (id) DO UPDATE SET body = excluded.body, published = true";
        control("POST", QStringLiteral("/sql"), Json { { "sql", sql } });
        control("POST", QStringLiteral("/faults"),
            Json { { "kind", "status" }, { "status", 503 },
                { "path_prefix", kFeedPath.toStdString() }, { "count", 1 } });
        control("DELETE", QStringLiteral("/journal"));
        AppWalk::SetUp();
    }
    void TearDown() override
    {
        AppWalk::TearDown();
        control("DELETE", QStringLiteral("/faults"));
    }

    // When the stand-in received each feed request, in order.
    static std::vector<long long> feedRequests()
    {
        const Json journal = control("GET", QStringLiteral("/journal"));
        const Json& entries
            = journal.is_object() && journal.contains("entries") ? journal["entries"] : journal;
        std::vector<long long> times;
        for (const Json& entry : entries) {
            const QString target = QString::fromStdString(entry.value("target", std::string()));
            if (target.startsWith(kFeedPath))
                times.push_back(entry.value("received_at_ms", 0LL));
        }
        return times;
    }
};

// The feed is asked for 8 s after launch, not before. The first answer failed, so nothing shows;
// back in the foreground the feed is asked for again and its notice stands on the home; a feed
// that fresh is not asked for at the next return.
TEST_F(MessagesWalk, MessagesArriveAfterLaunchAndOnResume)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Walk Play")));

    for (int i = 0; i < 300 && feedRequests().empty(); ++i)
        app().settle(0.1);
    const std::vector<long long> first = feedRequests();
    ASSERT_EQ(first.size(), 1u) << app().errors().toStdString();
    EXPECT_GE(first[0] - app().startedAtMs(), 8000);
    EXPECT_LT(first[0] - app().startedAtMs(), 30000);

    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith(QLatin1String("ok")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    app().settle(1.0);
    EXPECT_FALSE(waitFor(kNotice, 2));
    shot(QStringLiteral("messages-after-failed-fetch"));

    ASSERT_TRUE(expectOk(QStringLiteral("lifecycle inactive")));
    ASSERT_TRUE(expectOk(QStringLiteral("lifecycle hidden")));
    ASSERT_TRUE(expectOk(QStringLiteral("lifecycle resumed")));
    ASSERT_TRUE(waitFor(kNotice, 20));
    EXPECT_EQ(feedRequests().size(), 2u);
    shot(QStringLiteral("messages-notice-on-resume"));

    ASSERT_TRUE(expectOk(QStringLiteral("lifecycle hidden")));
    ASSERT_TRUE(expectOk(QStringLiteral("lifecycle resumed")));
    app().settle(2.0);
    EXPECT_EQ(feedRequests().size(), 2u);
    EXPECT_TRUE(waitFor(kNotice, 5));
}

} // namespace
} // namespace velmora::testing
