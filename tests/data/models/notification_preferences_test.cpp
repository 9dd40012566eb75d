#include "data/models/notification_preferences.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(NotificationPreferences, RowsReadMissingAndNullColumnsAsOn)
{
    const struct {
        const char* row;
        NotificationPreferences expected;
    } cases[] = {
        { R"({})", NotificationPreferences() },
        { R"({"reminders": null, "plan_events": false})",
            NotificationPreferences({ .planEvents = false }) },
        { R"({"team_id": "t", "user_id": "u", "plan_events": true, "strategy_events": false,
             "thread_events": false, "reminders": false})",
            NotificationPreferences(
                { .strategyEvents = false, .threadEvents = false, .reminders = false }) },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.row);
        EXPECT_EQ(NotificationPreferences::fromSupabase(Json::parse(each.row)), each.expected);
    }
    EXPECT_THROW(
        NotificationPreferences::fromSupabase(Json::parse(R"({"reminders": "yes"})")), FormatError);
}

TEST(NotificationPreferences, RowFormsKeepTheirColumnOrder)
{
    const NotificationPreferences shown({ .strategyEvents = false });
    EXPECT_EQ(dumpJson(shown.toRow(QStringLiteral("t1"), QStringLiteral("u1"))),
        R"({"team_id":"t1","user_id":"u1","plan_events":true,"strategy_events":false,)"
        R"("thread_events":true,"reminders":true})");
    EXPECT_EQ(dumpJson(shown.copyWith({ .reminders = false })
                           .changedRow(shown, QStringLiteral("t1"), QStringLiteral("u1"))),
        R"({"team_id":"t1","user_id":"u1","reminders":false})");
    EXPECT_EQ(dumpJson(shown.toJson()),
        R"({"planEvents":true,"strategyEvents":false,"threadEvents":true,"reminders":true})");
    EXPECT_EQ(shown.toString(),
        "NotificationPreferences(planEvents: true, strategyEvents: false, threadEvents: true, "
        "reminders: true)");
    EXPECT_NE(shown.hash(), NotificationPreferences().hash());
    EXPECT_EQ(shown.copyWith({}), shown);
}

} // namespace
} // namespace velmora
