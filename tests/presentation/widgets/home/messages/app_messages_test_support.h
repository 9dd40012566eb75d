/*
 * Supplies the fixture, fakes and sample messages for the app message tests. Replies made with
 * messageJson() and loaded() go into the fake api's queue, and the controller under test takes
 * them out through fetch(). The fakes belong to the fixture and not to the container, so clock,
 * call counts and voter id outlast nextRun().
 */
#pragma once

#include "core/json.h"
#include "data/providers/messages/app_messages_providers.h"
#include "data/providers/provider_test_support.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/messages/app_messages_api.h"
#include "presentation/providers/messages/app_messages_controller.h"

#include "data/memory_secure_storage.h"

#include <deque>

namespace velmora::testing {

// Answers from queues; counts the calls.
class FakeAppMessagesApi final : public AppMessagesApi {
public:
    std::deque<FeedResult> feeds;
    // Unlike the feeds, this answer is not used up: it is given to each call until a test replaces
    // it.
    AnswerResult nextAnswer = AnswerRefused {};
    int fetches = 0;
    std::vector<std::pair<QString, int64_t>> answers;

    Task<FeedResult> fetch() override
    {
        ++fetches;
        // With nothing queued the call still counts and reports the feed as unavailable.
        if (feeds.empty())
            return Task<FeedResult>::ready(FeedUnavailable { QStringLiteral("none"), nullptr });
        FeedResult next = feeds.front();
        feeds.pop_front();
        return Task<FeedResult>::ready(std::move(next));
    }
    Task<AnswerResult> answer(QString id, int64_t option, QString, QString) override
    {
        answers.emplace_back(id, option);
        return Task<AnswerResult>::ready(nextAnswer);
    }
};

class FakeClock final : public EpochClock {
public:
    int64_t ms = 1'800'000'000'000;
    int64_t nowMs() const override { return ms; }
};

inline constexpr int64_t kHourMs = 3'600'000;

// For example, messageJson("p", "poll") gives the slug slug-p, the English text "Body of p" and
// the options Left and Right.
inline Json messageJson(const char* id, const char* kind = "announcement")
{
    Json m { { "id", id }, { "slug", std::string("slug-") + id }, { "kind", kind },
        { "body", { { "en", std::string("Body of ") + id } } } };
    if (std::string(kind) == "poll")
        m["options"] = Json::array({ Json { { "en", "Left" } }, Json { { "en", "Right" } } });
    return m;
}

inline FeedResult loaded(Json messages, std::optional<int64_t> serverMs = std::nullopt)
{
    Json reply { { "schema", 1 }, { "messages", std::move(messages) } };
    if (serverMs)
        reply["server_time"]
            = toJson(DateTime::fromMillisecondsSinceEpoch(*serverMs, true).toIso8601());
    FeedLoaded result;
    // Feed and raw reply come from the same document, so the two agree. Without serverMs the reply
    // has no server_time key.
    result.feed = parseAppMessageFeed(reply);
    result.raw = std::make_shared<const Json>(reply);
    return result;
}

// A container on a real metadata box with a fake backend, a fake clock and a voter id in
// memory.
class AppMessagesTest : public ProviderTest {
protected:
    std::shared_ptr<FakeAppMessagesApi> api = std::make_shared<FakeAppMessagesApi>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<EntryStorage> secrets = std::make_shared<EntryStorage>();

    void SetUp() override
    {
        ProviderTest::SetUp();
        open();
    }
    // A new run of the application on the same storage.
    void open()
    {
        // The overrides go in before startUp() and the clock before the first controller() call,
        // so the controller works with the fakes from its start. That call is made just to have it
        // built; draining lets its first work finish.
        overrideWith(appMessagesApiProvider.overrideWithValue(api));
        overrideWith(appMessageVoterIdProvider.overrideWithValue(
            std::make_shared<AppMessageVoterId>(secrets)));
        startUp();
        container().notifier(appMessagesClockProvider)->setState(clock);
        controller();
        drainMicrotasks();
    }
    // Closes every box and opens the library again on the same files.
    void nextRun()
    {
        // Pointers and references taken from the old container must not be used after this; ask
        // controller() and metadata() again.
        dropContainer();
        restart();
        open();
    }
    std::shared_ptr<AppMessagesController> controller()
    {
        return container().notifier(appMessagesControllerProvider);
    }
    AppMessagesState messagesState() { return container().read(appMessagesControllerProvider); }
    BoxMetadataRepository& metadata() { return valueOf(storageRepositoryProvider)->metadata(); }
    void run(Task<void> task)
    {
        // The first drain finishes work queued before the wait, the second what the task left
        // behind, so a test can check state right after run().
        drainMicrotasks();
        await(task);
        drainMicrotasks();
    }
    AppMessage messageOf(const char* id, const char* kind = "announcement")
    {
        return AppMessage::fromJson(messageJson(id, kind));
    }
};

} // namespace velmora::testing
