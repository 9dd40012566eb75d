#include "data/models/messages/app_message.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

Json message(const char* id)
{
    return Json { { "id", id }, { "slug", std::string("slug-") + id }, { "kind", "announcement" },
        { "body", { { "en", "Hello" } } } };
}

TEST(AppMessageRecords, DefaultsApplyToMissingKeys)
{
    const AppMessage m = AppMessage::fromJson(message("a"));
    EXPECT_EQ(m.showPolicy, QStringLiteral("until_dismissed"));
    EXPECT_EQ(m.policyOrNull(), AppMessageShowPolicy::untilDismissed);
    EXPECT_TRUE(m.showResults);
    EXPECT_EQ(m.priority, 0);
    EXPECT_EQ(m.snoozeDays, 0);
    EXPECT_FALSE(m.title);
    EXPECT_FALSE(m.options);
    EXPECT_EQ(AppMessage::fromJson(m.toJson()), m) << "a message survives its map form";
    EXPECT_TRUE(m.toJson().contains("created_at") && m.toJson()["created_at"].is_null());
}

TEST(AppMessageRecords, PrioritiesTruncateTowardZero)
{
    for (const auto& [given, read] : { std::pair { 2.9, 2 }, std::pair { -2.9, -2 } }) {
        Json map = message("a");
        map["priority"] = given;
        EXPECT_EQ(AppMessage::fromJson(map).priority, read) << given;
    }
}

TEST(AppMessageRecords, InvalidEntriesMakeTheMessageInvalid)
{
    const std::vector<std::pair<const char*, Json>> bad = {
        { "id", 5 },
        { "body", "text" },
        { "body", { { "en", 1 } } },
        { "title", { { "en", 3 } } },
        { "options", { { { "en", "a" } }, "b" } },
        { "platforms", { "windows", 2 } },
        { "cta_url", 7 },
        { "show_results", "yes" },
        { "priority", "high" },
        { "starts_at", "tomorrow" },
        { "show_policy", 1 },
    };
    for (const auto& [key, value] : bad) {
        Json map = message("a");
        map[key] = value;
        EXPECT_THROW(AppMessage::fromJson(map), FormatError) << key << " " << value.dump();
    }
    Json missing = message("a");
    missing.erase("slug");
    EXPECT_THROW(AppMessage::fromJson(missing), FormatError);
}

TEST(AppMessageRecords, TheFeedSkipsBadMessagesAndKeepsTheOthers)
{
    Json badTitle = message("b");
    badTitle["title"] = { { "en", 3 } };
    Json badStart = message("c");
    badStart["starts_at"] = "not a date";
    const Json reply { { "schema", 2.5 }, { "server_time", "soon" },
        { "messages", { message("a"), badTitle, 7, badStart, message("d") } } };
    const AppMessageFeed feed = parseAppMessageFeed(reply);
    EXPECT_EQ(feed.schema, 1) << "a schema that is not an integer";
    EXPECT_FALSE(feed.serverTime);
    ASSERT_EQ(feed.messages.size(), 2u);
    EXPECT_EQ(feed.messages[0].id, QStringLiteral("a"));
    EXPECT_EQ(feed.messages[1].id, QStringLiteral("d"));

    EXPECT_EQ(parseAppMessageFeed(Json { { "schema", 3 } }).schema, 3);
    EXPECT_EQ(parseAppMessageFeed(Json::object()).schema, 1);
    EXPECT_TRUE(parseAppMessageFeed(Json::array()).messages.empty());
    const AppMessageFeed timed = parseAppMessageFeed(
        Json { { "server_time", "2026-03-01T10:00:00Z" }, { "messages", Json::array() } });
    ASSERT_TRUE(timed.serverTime);
    EXPECT_EQ(timed.serverTime->toIso8601(), QStringLiteral("2026-03-01T10:00:00.000Z"));
}

TEST(AppMessageRecords, KindAndPolicyNamesMatchExactly)
{
    EXPECT_EQ(AppMessageKinds::tryParse(QStringLiteral("poll")), AppMessageKind::poll);
    EXPECT_FALSE(AppMessageKinds::tryParse(QStringLiteral("Poll")));
    EXPECT_EQ(AppMessageShowPolicies::tryParse(QStringLiteral("until_answered")),
        AppMessageShowPolicy::untilAnswered);
    EXPECT_FALSE(AppMessageShowPolicies::tryParse(QStringLiteral("untilDismissed")));
    AppMessage unknown = AppMessage::fromJson(message("a"));
    unknown.kind = QStringLiteral("banner");
    EXPECT_FALSE(unknown.kindOrNull());
    EXPECT_EQ(kindOf(unknown), AppMessageKind::announcement);
}

TEST(AppMessageRecords, MarksReadDefaultsAndWriteAllSevenKeys)
{
    const AppMessageMark mark = AppMessageMark::fromJson(Json { { "shown", 3 } });
    EXPECT_EQ(
        mark, (AppMessageMark { 3, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0 }));
    const Json written = mark.toJson();
    EXPECT_EQ(written.size(), 7u);
    EXPECT_TRUE(written["dismissed_at_ms"].is_null());
    EXPECT_EQ(AppMessageMark::fromJson(written), mark);
    EXPECT_THROW(AppMessageMark::fromJson(Json { { "shown", "3" } }), FormatError);

    const AppMessageMark snoozed = mark.copyWith({ .snoozedUntilMs = std::optional<int64_t>(50) });
    EXPECT_EQ(snoozed.snoozedUntilMs, 50);
    EXPECT_EQ(snoozed.copyWith({}).snoozedUntilMs, 50) << "left out keeps";
    EXPECT_EQ(snoozed.copyWith({ .snoozedUntilMs = std::optional<int64_t>() }).snoozedUntilMs,
        std::nullopt)
        << "given as absent clears";
}

} // namespace
} // namespace velmora
