#include "core/errors/backend_query_error.h"
#include "data/network/executor/request_executor.h"
#include "data/services/messages/app_messages_api.h"

#include "data/memory_secure_storage.h"
#include "data/repositories/remote/standin_backend.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class AppMessagesApiTest : public StandinBackendTest {
protected:
    SupabaseAppMessagesApi api() const
    {
        // The lambda captures a plain pointer to the client owned by `device`, so the API object
        // must not outlive the device.
        BackendClient* client = device->client.get();
        return SupabaseAppMessagesApi([client] { return client; }, {});
    }
    void seed(const char* id, int options, bool showResults = true)
    {
        // The number of options decides the kind: 0 makes an announcement, anything else a poll.
        Json body { { "id", id }, { "slug", std::string("slug-") + id },
            { "kind", options ? "poll" : "announcement" }, { "body", { { "en", "Hello" } } },
            { "show_results", showResults } };
        // An existing row is updated, so a test can seed the same id again. The JSON goes between
        // single quotes as it is, so an id or text with an apostrophe would break the statement.
        ownerSql(QStringLiteral("INSERT INTO standin_private.app_messages (id, body, option_count) "
                                "VALUES ('%1', '%2'::jsonb, %3) ON CONFLICT (id) DO UPDATE SET "
                                "body = EXCLUDED.body, option_count = EXCLUDED.option_count")
                     .arg(QString::fromLatin1(id), QString::fromStdString(body.dump()))
                     .arg(options));
    }
    template<typename T> T wait(Task<T> task)
    {
        // Pumps until the reply over the network has arrived. result() then returns the value or
        // rethrows the failure.
        EXPECT_TRUE(pumpUntilReady(task));
        return task.result();
    }
};

TEST_F(AppMessagesApiTest, FetchesTheSeededFeedAndAnswersUntilRateLimited)
{
    seed("feed-a", 0);
    seed("poll-b", 3);
    SupabaseAppMessagesApi messages = api();
    const FeedResult feed = wait(messages.fetch());
    const auto* loaded = std::get_if<FeedLoaded>(&feed);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->feed.serverTime);
    std::vector<QString> ids;
    // The ids are searched for poll-b instead of compared as a whole list, so other messages in
    // the backend do no harm.
    for (const AppMessage& m : loaded->feed.messages)
        ids.push_back(m.id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), QStringLiteral("poll-b")), ids.end());
    EXPECT_TRUE(loaded->raw->contains("messages"));

    // The process id gives each run a voter of its own, so answers counted for an earlier run do
    // not use up this one's limit.
    const QString voter
        = QStringLiteral("voter-") + QString::number(QCoreApplication::applicationPid());
    const AnswerResult first
        = wait(messages.answer(QStringLiteral("poll-b"), 2, QStringLiteral("windows"), voter));
    const auto* recorded = std::get_if<AnswerRecorded>(&first);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->option, 2);
    // One count for each option in order. Option 2 is the third, so the single vote stands at the
    // end.
    EXPECT_EQ(recorded->counts, (std::vector<int64_t> { 0, 0, 1 }));
    EXPECT_EQ(recorded->total, 1);
    EXPECT_FALSE(recorded->suppressed);
    // Nine more answers make ten with the first. i % 3 moves between the three options, so
    // changing an answer is accepted too.
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(std::holds_alternative<AnswerRecorded>(wait(
            messages.answer(QStringLiteral("poll-b"), i % 3, QStringLiteral("windows"), voter))))
            << i;
    EXPECT_TRUE(std::holds_alternative<AnswerRateLimited>(
        wait(messages.answer(QStringLiteral("poll-b"), 0, QStringLiteral("windows"), voter))))
        << "the eleventh answer within a minute";
    // The first voter has reached the limit, so another one is needed to see the refusal of the
    // option itself. The poll has options 0 to 2.
    EXPECT_TRUE(std::holds_alternative<AnswerRefused>(wait(
        messages.answer(QStringLiteral("poll-b"), 7, QStringLiteral("windows"), voter + u'x'))))
        << "an option the poll does not have";
}

TEST_F(AppMessagesApiTest, BackendErrorsBecomeResults)
{
    // One injected backend error and what fetch and answer must make of it.
    struct Row {
        int status;
        const char* code;
        bool feedMissing;
        const char* answer;
    };
    // Only PGRST202 marks the feed function as missing. For answers P0001 and 23505 are refusals,
    // while the other codes leave the answer unavailable.
    const Row rows[] = {
        { 404, "PGRST202", true, "unavailable" },
        { 400, "P0001", false, "refused" },
        { 503, "503", false, "unavailable" },
        { 409, "23505", false, "refused" },
        { 403, "42501", false, "unavailable" },
    };
    SupabaseAppMessagesApi messages = api();
    for (const Row& row : rows) {
        // The fault is set for two calls below the RPC path, one for the fetch and one for the
        // answer.
        fault(Json { { "kind", "status" }, { "status", row.status },
            { "path_prefix", "/rest/v1/rpc/" }, { "count", 2 },
            { "body", Json { { "code", row.code }, { "message", "injected" } }.dump() } });
        const FeedResult feed = wait(messages.fetch());
        EXPECT_EQ(std::holds_alternative<FeedMissingRpc>(feed), row.feedMissing) << row.code;
        if (!row.feedMissing) {
            EXPECT_TRUE(std::holds_alternative<FeedUnavailable>(feed)) << row.code;
        }
        const AnswerResult answer = wait(messages.answer(
            QStringLiteral("x"), 0, QStringLiteral("windows"), QStringLiteral("voter-errors")));
        // Results are mapped to text so that a mismatch prints a readable name. "other" matches no
        // row and therefore fails.
        const char* got = std::holds_alternative<AnswerRefused>(answer) ? "refused"
            : std::holds_alternative<AnswerUnavailable>(answer)         ? "unavailable"
                                                                        : "other";
        EXPECT_STREQ(got, row.answer) << row.code;
        // Removes the fault, so nothing of it carries over into the next row.
        control("DELETE", "/faults");
    }
}

TEST(AppMessagesClassification, BudgetOverrunsAndRepliesOfTheWrongShape)
{
    // Used as the inner error of a budget overrun. The classifier has to look inside the overrun,
    // or a missing function would pass for a slow connection.
    const auto missing = std::make_exception_ptr(
        BackendQueryError(QStringLiteral("no function"), QStringLiteral("PGRST202")));
    EXPECT_EQ(classifyAppMessagesFailure(std::make_exception_ptr(RequestBudgetExceeded(
                  QStringLiteral("messages.fetch"), std::chrono::milliseconds(15000), missing))),
        AppMessagesFailure::missingRpc);
    // An exception that is not a backend error counts as a transport failure.
    EXPECT_EQ(classifyAppMessagesFailure(std::make_exception_ptr(std::runtime_error("socket"))),
        AppMessagesFailure::transport);

    // "x" becomes 0 and keeps its place. Dropping it would move the 5 from option 2 to option 1.
    const AnswerResult mixed = parseAnswerReply(Json::parse(
        R"({"ok": true, "option": 1, "counts": [3, "x", 5], "total": 8, "suppressed": false})"));
    ASSERT_TRUE(std::holds_alternative<AnswerRecorded>(mixed));
    EXPECT_EQ(std::get<AnswerRecorded>(mixed),
        (AnswerRecorded { 1, 8, std::vector<int64_t> { 3, 0, 5 }, false }));
    // Only ok and option are needed. Missing counts and total stay empty instead of 0, so they
    // cannot be taken for a poll without votes.
    EXPECT_EQ(
        std::get<AnswerRecorded>(parseAnswerReply(Json::parse(R"({"ok": true, "option": 2})"))),
        (AnswerRecorded { 2, std::nullopt, std::nullopt, false }));
    // The option must be a number. The text "1" is not converted, even though ok is true.
    EXPECT_TRUE(std::holds_alternative<AnswerRefused>(
        parseAnswerReply(Json::parse(R"({"ok": true, "option": "1"})"))));
    EXPECT_TRUE(std::holds_alternative<AnswerRateLimited>(
        parseAnswerReply(Json::parse(R"({"error": "rate_limited", "retry_after_s": 30})"))));
    // A reply that is not an object is a refusal, not an exception.
    EXPECT_TRUE(std::holds_alternative<AnswerRefused>(parseAnswerReply(Json::array())));
    // Numbers beyond the integer range are no integers: refused, a zero count, no total.
    EXPECT_TRUE(std::holds_alternative<AnswerRefused>(
        parseAnswerReply(Json::parse(R"({"ok": true, "option": 18446744073709551615})"))));
    // The first count is 2^64 - 1 and the total is 2^63, one more than int64_t can hold.
    // Converting them unchecked could give negative numbers.
    EXPECT_EQ(std::get<AnswerRecorded>(parseAnswerReply(Json::parse(
                  R"({"ok": true, "option": 0, "counts": [18446744073709551615, 2],
                      "total": 9223372036854775808})"))),
        (AnswerRecorded { 0, std::nullopt, std::vector<int64_t> { 0, 2 }, false }));
}

TEST(AppMessageVoterIdTest, AnEmptyEntryIsReplacedAndAFailedWriteTurnsPollsOff)
{
    const auto got = [](Task<QString> task) {
        EXPECT_TRUE(pumpUntilReady(task));
        return task.result();
    };
    auto storage = std::make_shared<EntryStorage>();
    // The key exists, but its value is empty. Treating it as a stored id would give voters the
    // same blank identity.
    storage->entries[QString::fromLatin1(AppMessageVoterId::kStorageKey)] = QString();
    AppMessageVoterId voter(storage, [] { return QStringLiteral("minted-id-1"); });
    EXPECT_EQ(got(voter.get()), QStringLiteral("minted-id-1"));
    EXPECT_TRUE(voter.available());
    EXPECT_EQ(storage->entries[QString::fromLatin1(AppMessageVoterId::kStorageKey)],
        QStringLiteral("minted-id-1"));
    // The second object would mint "never", so getting minted-id-1 proves that the id came from
    // storage.
    AppMessageVoterId again(storage, [] { return QStringLiteral("never"); });
    EXPECT_EQ(got(again.get()), QStringLiteral("minted-id-1")) << "a stored id is kept";
    EXPECT_TRUE(again.available());

    // Without storage get() still returns an id, but available() is false. Such an id would change
    // with each start and let one person vote again.
    AppMessageVoterId noStorage(nullptr, [] { return QStringLiteral("minted-id-2"); });
    EXPECT_EQ(got(noStorage.get()), QStringLiteral("minted-id-2"));
    EXPECT_FALSE(noStorage.available()) << "an id that could not be stored offers no polls";
}

} // namespace
} // namespace velmora::testing
