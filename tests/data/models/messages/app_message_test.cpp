/*
 * Checks how in-app messages, the feed that carries them and the per-message marks are read from
 * JSON and written back. A single message is strict and throws FormatError on a bad entry, while
 * the feed around it is lenient and drops bad messages but keeps the rest. The largest test feeds
 * the same texts to two readers of the stored feed, one that works on a parsed document and one
 * that works straight on the text, and requires equal results. The remaining tests cover name
 * lookup and the marks, including how a copy clears a value.
 */
#include "data/models/messages/app_message.h"
#include "data/models/messages/app_message_stored_forms.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Builds the smallest message these tests read without error; tests then add or replace one key.
// The slug is derived from the id, so message("a") has slug-a.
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
    // Absent fields are written as null, as created_at shows below, so reading must treat null
    // like a missing key for this to hold.
    EXPECT_EQ(AppMessage::fromJson(m.toJson()), m) << "a message survives its map form";
    EXPECT_TRUE(m.toJson().contains("created_at") && m.toJson()["created_at"].is_null());
}

TEST(AppMessageRecords, PrioritiesTruncateTowardZero)
{
    // The negative case tells truncation from rounding down: -2.9 gives -2, where a floor would
    // give -3.
    for (const auto& [given, read] : { std::pair { 2.9, 2 }, std::pair { -2.9, -2 } }) {
        Json map = message("a");
        map["priority"] = given;
        EXPECT_EQ(AppMessage::fromJson(map).priority, read) << given;
    }
}

TEST(AppMessageRecords, InvalidEntriesMakeTheMessageInvalid)
{
    // Each entry replaces one key of a good message. A braced list becomes an object when all its
    // items are pairs that start with a string, and an array otherwise, so platforms here is the
    // array of "windows" and 2.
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
    // A required key must be present as well as well-formed; there is no default for the slug.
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
    // Two good messages surround three bad items: one with a number as title text, one that is no
    // map and one with an unreadable date. Only a and d may remain, in their original order. The
    // bad schema and server time fall back to 1 and to no value without costing any messages.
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
    // A reply that is not even a map gives an empty feed instead of an exception.
    EXPECT_TRUE(parseAppMessageFeed(Json::array()).messages.empty());
    const AppMessageFeed timed = parseAppMessageFeed(
        Json { { "server_time", "2026-03-01T10:00:00Z" }, { "messages", Json::array() } });
    ASSERT_TRUE(timed.serverTime);
    // The time is written back with milliseconds although the reply had none.
    EXPECT_EQ(timed.serverTime->toIso8601(), QStringLiteral("2026-03-01T10:00:00.000Z"));
}

// The stored feed is read straight from its text; it must read exactly as the document reader
// reads the same text, bad messages and odd texts included.
TEST(AppMessageRecords, TheStoredFeedReadsFromItsTextAsFromItsDocument)
{
    // Fills the known keys and adds an unknown one, extra, with nested content. A reader that
    // works on the text has to step over all of that content to find the end of the message.
    const std::string full = R"({"id":"full","slug":"s","kind":"poll",
        "title":{"en":"T","de":"T de"},"body":{"en":"B","pt-BR":"B pt"},
        "options":[{"en":"one"},{"en":"two","de":"zwei"}],"cta_label":{"en":"Go"},
        "cta_url":"https://example.org","show_results":false,"platforms":["windows"],
        "roles":["coach"],"locales":[],"min_version":"1.0.0","max_version":"2.0.0",
        "starts_at":"2026-01-01T00:00:00Z","ends_at":"2027-01-01T00:00:00.000Z","priority":2.9,
        "show_policy":"once","snooze_days":3,"created_at":"2026-01-02T10:00:00+02:00",
        "extra":{"deep":[1,{"x":null}]}})";
    // Makes a good message and appends more after the fixed keys. Because of that order, more can
    // repeat a key such as id or body and so test which of the two values counts.
    const auto ok = [](const char* id, const std::string& more = {}) {
        return std::string(R"({"id":")") + id + R"(","slug":"s","kind":"notice","body":{"en":"B"})"
            + (more.empty() ? "" : "," + more) + "}";
    };
    // Wraps the messages in a complete stored feed. The optional part goes beside the body, not
    // inside it.
    const auto stored = [](const std::string& messages, const std::string& more = {}) {
        return R"({"source":"project:x","fetched_at_ms":1700000000000,"skew_ms":-5,)"
            + (more.empty() ? std::string() : more + ",")
            + R"("body":{"schema":1,"server_time":"2026-06-01T10:00:00Z","messages":[)" + messages
            + "]}}";
    };
    struct Case {
        const char* name;
        std::string text;
        // Zero and -1 are different results: 0 is a stored feed whose messages are absent or were
        // all dropped, -1 means that nothing usable was stored.
        int messages; // -1: no stored feed
    };
    // For repeated keys the last value counts, so a reader may not give up at the first bad one:
    // id 7 followed by "a2" keeps the message, while "a" followed by 7 drops it. A second messages
    // list replaces the first, giving 2 and not 3. Integers beyond 64 signed bits differ by place:
    // in a message they drop it, in the schema they are tolerated, in the skew they lose the whole
    // feed. Nesting of 500 lists must pass and 600 must fail, so the depth limit lies between.
    const std::vector<Case> cases = {
        { "every entry", stored(full + "," + ok("b")), 2 },
        { "a bad id among good ones",
            stored(ok("a") + R"(,{"id":5,"slug":"s","kind":"k","body":{}},)" + ok("c")), 2 },
        { "items that are no maps", stored(R"(5,"x",[],null,[{"id":"n"}],)" + ok("a")), 1 },
        { "nulls count as absent",
            stored(ok("a",
                R"("title":null,"options":null,"priority":null,"show_results":null,"cta_url":null)")),
            1 },
        { "a null body", stored(R"({"id":"a","slug":"s","kind":"k","body":null})"), 0 },
        { "a missing slug", stored(R"({"id":"a","kind":"k","body":{}})"), 0 },
        { "a text map holding a number", stored(ok("a", R"("title":{"en":3})") + "," + ok("b")),
            1 },
        { "a text map holding a map", stored(ok("a", R"("title":{"en":{"x":"y"}})")), 0 },
        { "a text map given as a list", stored(ok("a", R"("cta_label":["x"])")), 0 },
        { "a text map given as text", stored(ok("a", R"("body":"B")")), 0 },
        { "an option that is text", stored(ok("a", R"("options":[{"en":"a"},"b"])")), 0 },
        { "an option that is a list", stored(ok("a", R"("options":[["a"]])")), 0 },
        { "an option that is null", stored(ok("a", R"("options":[null])")), 0 },
        { "no options and empty lists",
            stored(ok("a", R"("options":[],"platforms":[],"title":{})")), 1 },
        { "a list holding a number", stored(ok("a", R"("platforms":["windows",2])")), 0 },
        { "a list holding a list", stored(ok("a", R"("roles":[["coach"]])")), 0 },
        { "a list given as a map", stored(ok("a", R"("locales":{"en":"x"})")), 0 },
        { "numbers truncate", stored(ok("a", R"("priority":-2.9,"snooze_days":7)")), 1 },
        { "a number out of range", stored(ok("a", R"("priority":1e30)")), 0 },
        { "an unsigned out of range", stored(ok("a", R"("snooze_days":18446744073709551615)")), 0 },
        { "a number given as text", stored(ok("a", R"("priority":"high")")), 0 },
        { "a flag given as a number", stored(ok("a", R"("show_results":1)")), 0 },
        { "a date that is no date", stored(ok("a", R"("created_at":"soon")")), 0 },
        { "a date given as a number", stored(ok("a", R"("starts_at":5)")), 0 },
        { "a bad value given again good",
            stored(ok("a", R"("title":5,"title":{"en":"t"},"id":7,"id":"a2")")), 1 },
        { "a good value given again bad", stored(ok("a", R"("id":7)")), 0 },
        { "a language given twice", stored(ok("a", R"("title":{"en":1,"de":"d","en":"e"})")), 1 },
        { "a language given again bad", stored(ok("a", R"("title":{"en":"e","en":null})")), 0 },
        { "a language given twice, both texts",
            stored(ok("a", R"("body":{"en":"1","de":"2","en":"3"})")), 1 },
        { "messages given twice",
            R"({"fetched_at_ms":1,"body":{"messages":[)" + ok("a") + R"(],"messages":[)" + ok("b")
                + "," + ok("c") + "]}}",
            2 },
        { "messages given as a map", R"({"fetched_at_ms":1,"body":{"messages":{"a":1}}})", 0 },
        { "a body given twice",
            R"({"fetched_at_ms":1,"body":{"messages":[)" + ok("a") + R"(]},"body":{"schema":4}})",
            0 },
        { "a body given again as a list", R"({"fetched_at_ms":1,"body":{},"body":[]})", -1 },
        { "odd schema and server time",
            R"({"fetched_at_ms":1,"body":{"schema":2.5,"server_time":"soon"}})", 0 },
        { "a schema out of range", R"({"fetched_at_ms":1,"body":{"schema":18446744073709551615}})",
            0 },
        { "a schema given twice", R"({"fetched_at_ms":1,"body":{"schema":3,"schema":"x"}})", 0 },
        { "a source that is no text", R"({"source":5,"fetched_at_ms":1,"body":{}})", 0 },
        { "a skew that is not an integer", R"({"fetched_at_ms":1,"skew_ms":2.5,"body":{}})", 0 },
        { "a skew out of range", R"({"fetched_at_ms":1,"skew_ms":18446744073709551615,"body":{}})",
            -1 },
        { "a fetch time given twice", R"({"fetched_at_ms":"x","fetched_at_ms":7,"body":{}})", 0 },
        { "a fetch time out of range then good",
            R"({"fetched_at_ms":18446744073709551615,"fetched_at_ms":7,"body":{}})", 0 },
        { "a fetch time that is not an integer", R"({"fetched_at_ms":1.0,"body":{}})", -1 },
        { "no fetch time", R"({"body":{}})", -1 },
        { "no body", R"({"fetched_at_ms":1})", -1 },
        { "a body that is a list", R"({"fetched_at_ms":1,"body":[]})", -1 },
        { "not a map", R"([{"fetched_at_ms":1,"body":{}}])", -1 },
        { "a plain value", "5", -1 },
        { "broken text", stored(ok("a")).substr(0, 60), -1 },
        { "text after the value", stored(ok("a")) + " x", -1 },
        { "a number too large", R"({"fetched_at_ms":1,"body":{},"x":1e400})", -1 },
        { "nested too deep",
            R"({"fetched_at_ms":1,"body":{},"x":)" + std::string(600, '[') + std::string(600, ']')
                + "}",
            -1 },
        { "nested deep but within",
            R"({"fetched_at_ms":1,"body":{},"x":)" + std::string(500, '[') + std::string(500, ']')
                + "}",
            0 },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromStdString(c.text);
        // Stays empty when parsing throws, so broken text counts as no stored feed. The text
        // reader has to report the same texts by returning no value, since an exception from it
        // would fail the test.
        std::optional<StoredFeed> expected;
        try {
            expected = storedFeedOf(parseJson(c.text));
        } catch (const FormatError&) {
        }
        const std::optional<StoredFeed> read = decodeStoredFeed(text);
        EXPECT_EQ(read.has_value(), expected.has_value()) << c.name;
        // The fixed count guards against both readers being wrong in the same way, which comparing
        // them with each other could not reveal.
        EXPECT_EQ(read ? int(read->feed.messages.size()) : -1, c.messages) << c.name;
        // The checks above do not stop the test when they fail, so either value may be missing
        // here and must not be dereferenced.
        if (read && expected) {
            EXPECT_TRUE(*read == *expected) << c.name;
            // Comparing the texts message by message shows where two feeds differ. The smaller
            // size bounds the loop because the counts may disagree after a failed check.
            for (std::size_t i = 0;
                 i < std::min(read->feed.messages.size(), expected->feed.messages.size()); ++i)
                EXPECT_EQ(read->feed.messages[i].toString(), expected->feed.messages[i].toString())
                    << c.name;
        }
    }
}

TEST(AppMessageRecords, KindAndPolicyNamesMatchExactly)
{
    // Names are matched by exact case and in their stored spelling, so Poll and the enumerator
    // name untilDismissed find nothing.
    EXPECT_EQ(AppMessageKinds::tryParse(QStringLiteral("poll")), AppMessageKind::poll);
    EXPECT_FALSE(AppMessageKinds::tryParse(QStringLiteral("Poll")));
    EXPECT_EQ(AppMessageShowPolicies::tryParse(QStringLiteral("until_answered")),
        AppMessageShowPolicy::untilAnswered);
    EXPECT_FALSE(AppMessageShowPolicies::tryParse(QStringLiteral("untilDismissed")));
    AppMessage unknown = AppMessage::fromJson(message("a"));
    // The kind is kept as text, so an unknown one can be held in a message. kindOrNull reports it
    // as absent, while kindOf falls back to announcement and so gives callers a kind they can use.
    unknown.kind = QStringLiteral("banner");
    EXPECT_FALSE(unknown.kindOrNull());
    EXPECT_EQ(kindOf(unknown), AppMessageKind::announcement);
}

TEST(AppMessageRecords, MarksReadDefaultsAndWriteAllSevenKeys)
{
    const AppMessageMark mark = AppMessageMark::fromJson(Json { { "shown", 3 } });
    // The values are given by position, so adding or reordering fields of the mark means changing
    // this line.
    EXPECT_EQ(
        mark, (AppMessageMark { 3, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0 }));
    const Json written = mark.toJson();
    // Absent times are written as null and not left out, which keeps the count at seven even for a
    // mark that was only shown.
    EXPECT_EQ(written.size(), 7u);
    EXPECT_TRUE(written["dismissed_at_ms"].is_null());
    EXPECT_EQ(AppMessageMark::fromJson(written), mark);
    // A count given as text is an error, even when the text is a number.
    EXPECT_THROW(AppMessageMark::fromJson(Json { { "shown", "3" } }), FormatError);

    // The value is wrapped in an optional of its own, because the copy must distinguish a field
    // left out, which keeps 50, from a field given as an empty optional, which clears it.
    const AppMessageMark snoozed = mark.copyWith({ .snoozedUntilMs = std::optional<int64_t>(50) });
    EXPECT_EQ(snoozed.snoozedUntilMs, 50);
    EXPECT_EQ(snoozed.copyWith({}).snoozedUntilMs, 50) << "left out keeps";
    EXPECT_EQ(snoozed.copyWith({ .snoozedUntilMs = std::optional<int64_t>() }).snoozedUntilMs,
        std::nullopt)
        << "given as absent clears";
}

} // namespace
} // namespace velmora
