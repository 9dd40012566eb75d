/*
 * Drives the app message controller from fetch to display and checks when it asks the backend,
 * what it writes to the metadata box and what a new run reads back. A test queues replies in the
 * fake api, calls the controller through run() or await(), then compares state, visible selection
 * and stored text. The epoch clock moves only when a test changes clock->ms, and nextRun() acts as
 * a restart on the same storage. The last test feeds the decoding functions directly, without the
 * fixture.
 */
#include "app_messages_test_support.h"

#include "core/network/health/network_health_monitor.h"
#include "core/platform_errors.h"
#include "data/providers/network_providers.h"

namespace velmora::testing {
namespace {

TEST_F(AppMessagesTest, FetchesAtMostEveryFourHours)
{
    struct Row {
        int64_t lastFetchAgoMs;
        bool fetches;
    };
    // With the clock at T the stored times are T - 3 h, T - 5 h and T + 1 h. The first lies inside
    // the window and holds the fetch back; the last lies in the future, as after the clock was set
    // back, and must not block fetching until that time comes.
    for (const Row row :
        { Row { 3 * kHourMs, false }, Row { 5 * kHourMs, true }, Row { -kHourMs, true } }) {
        api->fetches = 0;
        await(metadata().setValue(
            QStringLiteral("app_messages_last_fetch_ms"), clock->ms - row.lastFetchAgoMs));
        run(controller()->onResumed());
        EXPECT_EQ(api->fetches, row.fetches ? 1 : 0) << row.lastFetchAgoMs;
        // The feed queue is empty, so the fetch in the later rows is answered with
        // FeedUnavailable. The count still does not rise to 2: a failed try uses up the resume as
        // well.
        run(controller()->fetchSilently());
        EXPECT_EQ(api->fetches, row.fetches ? 1 : 0) << "one try per resume";
    }
}

TEST_F(AppMessagesTest, AStoredFeedOfAnotherBackendIsIgnoredAndRefetched)
{
    for (const Json& source : { Json("project:https://elsewhere.example"), Json() }) {
        Json stored { { "fetched_at_ms", clock->ms - kHourMs }, { "skew_ms", 0 },
            { "body", { { "messages", Json::array({ messageJson("old") }) } } } };
        if (!source.is_null())
            stored["source"] = source;
        await(metadata().setValue(
            QStringLiteral("app_messages_feed"), QString::fromStdString(dumpJson(stored))));
        // One hour is well inside the four, so this time alone would hold the fetch back; the one
        // fetch expected below comes from the stored feed being refused.
        await(
            metadata().setValue(QStringLiteral("app_messages_last_fetch_ms"), clock->ms - kHourMs));
        nextRun();
        EXPECT_TRUE(messagesState().feed.empty()) << source.dump();
        api->fetches = 0;
        run(controller()->fetchSilently());
        EXPECT_EQ(api->fetches, 1) << "the 4-hour window does not hold for it";
    }
}

TEST_F(AppMessagesTest, AFeedIsStoredWithItsClampedSkewAndRestoredInTheNextRun)
{
    // The server is 30 hours ahead, 108,000,000 ms, and the skew is cut to one day, 86,400,000 ms.
    // The fetch time stays that of the local clock.
    api->feeds.push_back(loaded(Json::array({ messageJson("a") }), clock->ms + 30 * kHourMs));
    run(controller()->fetchSilently());
    EXPECT_EQ(messagesState().skewMs, 86'400'000);
    EXPECT_EQ(messagesState().fetchedAtMs, clock->ms);
    nextRun();
    ASSERT_EQ(messagesState().feed.size(), 1u);
    EXPECT_EQ(messagesState().feed[0].id, QStringLiteral("a"));
    EXPECT_EQ(messagesState().skewMs, 86'400'000);
    EXPECT_TRUE(messagesState().pollsAllowed) << "the voter id was stored";
    api->fetches = 0;
    run(controller()->fetchSilently());
    EXPECT_EQ(api->fetches, 0) << "fetched a moment ago, in the last run";
}

TEST_F(AppMessagesTest, OfflineWaitsForTheNetworkToComeBack)
{
    auto monitor = container().read(networkHealthMonitorProvider);
    auto watching = container().listen(networkHealthProvider, [](const auto&, const auto&) {});
    monitor->reportInterfaceDown();
    drainMicrotasks();
    ASSERT_EQ(monitor->current().state, NetworkHealthState::offline);
    run(controller()->fetchSilently());
    EXPECT_EQ(api->fetches, 0);
    // No second call to the controller follows: the waiting fetch has to start from the health
    // change itself. The 10 ms of virtual time and the second drain let work put off by a timer
    // finish before the count is read.
    monitor->reportInterfaceUp();
    drainMicrotasks();
    scheduler().advance(std::chrono::milliseconds(10));
    drainMicrotasks();
    EXPECT_EQ(api->fetches, 1) << "the next health value that is not offline fetches";
}

TEST_F(AppMessagesTest, AStaleFeedShowsNothingButStays)
{
    api->feeds.push_back(loaded(Json::array({ messageJson("a"), messageJson("n", "notice") })));
    run(controller()->fetchSilently());
    EXPECT_EQ(controller()->visible(false).card->id, QStringLiteral("a"));
    EXPECT_EQ(container().read(appMessageNoticeProvider(false))->id, QStringLiteral("n"));
    EXPECT_EQ(container().read(appMessageCardProvider(true)), std::nullopt) << "first run";
    // Eight days without a new fetch make the feed stale. It is left out when the selection is
    // made, not removed, so both messages are still in the state.
    clock->ms += 8 * 24 * kHourMs;
    EXPECT_EQ(controller()->visible(false), AppMessageSelection {});
    EXPECT_EQ(messagesState().feed.size(), 2u);
}

TEST_F(AppMessagesTest, TheHundredAndFirstMarkDropsTheOldest)
{
    // The ids run from 0 to 100. Moving the clock by 1 ms for each mark gives every mark its own
    // time, so the oldest is plainly 0.
    for (int i = 0; i < 101; ++i) {
        clock->ms += 1;
        run(controller()->markShown(messageOf(QByteArray::number(i).constData())));
    }
    const AppMessageMarks marks = messagesState().marks;
    EXPECT_EQ(marks.size(), 100u);
    EXPECT_FALSE(marks.contains(QStringLiteral("0")));
    EXPECT_TRUE(marks.contains(QStringLiteral("100")));
    const auto stored = await(metadata().getValue<QString>(QStringLiteral("app_messages_marks")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(decodeStoredMarks(*stored).size(), 100u);
}

TEST_F(AppMessagesTest, DismissalsSnoozeTwiceThenEnd)
{
    AppMessage snoozing = messageOf("s");
    snoozing.snoozeDays = 3;
    std::vector<bool> answers;
    // Each pass goes four days on, past the three days of snooze, so the next dismissal meets a
    // message whose snooze is over. The answer is true while the message is only put off and false
    // once it is gone for good.
    for (int i = 0; i < 3; ++i) {
        answers.push_back(await(controller()->dismiss(snoozing)));
        clock->ms += 4 * 24 * kHourMs;
    }
    EXPECT_EQ(answers, (std::vector<bool> { true, true, false }));
    EXPECT_TRUE(messagesState().marks.value(QStringLiteral("s"))->dismissedAtMs);
    EXPECT_FALSE(await(controller()->dismiss(messageOf("plain"))));
    EXPECT_EQ(messagesState().marks.value(QStringLiteral("plain"))->dismissedAtMs, clock->ms);
}

TEST_F(AppMessagesTest, AOnceMessageStaysForTheRunItWasShownIn)
{
    Json once = messageJson("o");
    once["show_policy"] = "once";
    api->feeds.push_back(loaded(Json::array({ once })));
    run(controller()->fetchSilently());
    const AppMessage message = *controller()->visible(false).card;
    run(controller()->markShown(message));
    EXPECT_TRUE(controller()->visible(false).card) << "stays for this run";
    nextRun();
    EXPECT_FALSE(controller()->visible(false).card) << "hidden in the next run";
}

TEST_F(AppMessagesTest, AnswersKeepThePollWithItsTallyAndRefusalsChangeNothing)
{
    api->feeds.push_back(loaded(Json::array({ messageJson("p", "poll") })));
    run(controller()->fetchSilently());
    const AppMessage poll = *controller()->visible(false).card;
    // A refused answer must leave no mark, or the poll would count as answered though the backend
    // took nothing.
    api->nextAnswer = AnswerRefused {};
    const AnswerResult refused = await(controller()->answer(poll, 1));
    EXPECT_TRUE(std::holds_alternative<AnswerRefused>(refused));
    EXPECT_FALSE(messagesState().marks.contains(QStringLiteral("p")));

    api->nextAnswer = AnswerRecorded { 1, 4, std::vector<int64_t> { 1, 3 }, false };
    await(controller()->answer(poll, 1));
    EXPECT_EQ(messagesState().marks.value(QStringLiteral("p"))->option, 1);
    EXPECT_EQ(messagesState().tallies.value(QStringLiteral("p"))->total, 4);
    EXPECT_TRUE(controller()->visible(false).card);
}

TEST_F(AppMessagesTest, AMissingFeedFunctionStopsFetchingForTheRun)
{
    api->feeds.push_back(FeedMissingRpc {});
    run(controller()->fetchSilently());
    run(controller()->onResumed());
    run(controller()->onResumed());
    EXPECT_EQ(api->fetches, 1);
}

TEST_F(AppMessagesTest, ResetBringsBackWhatMarksHid)
{
    api->feeds.push_back(loaded(Json::array({ messageJson("a") })));
    run(controller()->fetchSilently());
    const AppMessage message = *controller()->visible(false).card;
    await(controller()->dismiss(message));
    EXPECT_FALSE(container().read(appMessageCardProvider(false)));
    // The queue held one feed only, so the card that returns comes from the feed already held. The
    // last fetch time is cleared with the marks, so the window no longer holds back a fetch.
    run(controller()->reset());
    EXPECT_TRUE(container().read(appMessageCardProvider(false)));
    EXPECT_EQ(await(metadata().getValue<int64_t>(QStringLiteral("app_messages_last_fetch_ms"))),
        std::nullopt);
}

TEST(AppMessagesStoredForms, MarksAndFeedsDecodeDefensively)
{
    EXPECT_TRUE(decodeStoredMarks(QString()).isEmpty());
    EXPECT_TRUE(decodeStoredMarks(QStringLiteral("{")).isEmpty());
    EXPECT_TRUE(
        decodeStoredMarks(QStringLiteral(R"({"marks":{"a":{"shown":1}},"v":2})")).isEmpty());
    // Bad entries are dropped one by one: b has a shown value that is no number and c is no
    // object, while the empty object d is kept as a mark with nothing set.
    const AppMessageMarks marks = decodeStoredMarks(
        QStringLiteral(R"({"marks":{"a":{"shown":1},"b":{"shown":"x"},"c":5,"d":{}},"v":1})"));
    EXPECT_EQ(marks.keys(), (std::vector<QString> { "a", "d" }));
    EXPECT_EQ(decodeStoredMarks(encodeStoredMarks(marks)), marks);

    // Read straight from the text, the marks read as their document does: keys given twice,
    // bad and odd values, entries given as single values, nesting.
    const char* const texts[] = {
        R"({"v":1,"marks":{"a":{"shown":1},"b":{"shown":2},"a":{"shown":3}}})",
        R"({"v":1,"marks":{"a":{"shown":1},"b":{},"a":7}})",
        R"({"v":1,"marks":{"a":[{"shown":1}],"b":{"shown":"x","shown":4}}})",
        R"({"v":1,"marks":{"a":{"shown":1}},"marks":{"b":{"touched_ms":2}}})",
        R"({"v":1,"marks":{"a":{"shown":1}},"marks":3})",
        R"({"v":1.0,"marks":{"a":{"shown":2.9,"option":null,"x":{"shown":"y"}}}})",
        R"({"v":1,"v":[1],"marks":{"a":{}}})",
        R"({"v":"1","marks":{"a":{}}})",
        R"({"marks":{"a":{"snooze_count":{}}, "b":{"dismissed_at_ms":18446744073709551615}},"v":1})",
        R"({"marks":{"a":{"answered_at_ms":-5,"snoozed_until_ms":1e3}},"v":1,"w":{"v":2}})",
        R"([{"v":1,"marks":{"a":{}}}])",
        R"({"v":1,"marks":{"a":{}}} 1)",
    };
    // Two ways to the same marks are compared: decoding the text directly, and parsing it into a
    // document first. The key lists are compared too, so the order of the entries must agree as
    // well as their values.
    for (const char* text : texts) {
        const AppMessageMarks read = decodeStoredMarks(QString::fromUtf8(text));
        AppMessageMarks expected;
        try {
            expected = storedMarksOf(parseJson(text));
        } catch (const FormatError&) {
            // Text that does not parse gives no marks.
        }
        EXPECT_EQ(read, expected) << text;
        EXPECT_EQ(read.keys(), expected.keys()) << text;
    }

    // A feed is refused when its time is no number or its body no object. A bad skew falls back to
    // 0 and a bad source to none, with the feed kept.
    EXPECT_FALSE(decodeStoredFeed(QStringLiteral(R"({"fetched_at_ms":"1","body":{}})")));
    EXPECT_FALSE(decodeStoredFeed(QStringLiteral(R"({"fetched_at_ms":1,"body":[]})")));
    const auto feed = decodeStoredFeed(
        QStringLiteral(R"({"fetched_at_ms":7,"skew_ms":"x","source":3,"body":{"messages":[]}})"));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->fetchedAtMs, 7);
    EXPECT_EQ(feed->skewMs, 0);
    EXPECT_FALSE(feed->source);
}

} // namespace
} // namespace velmora::testing
