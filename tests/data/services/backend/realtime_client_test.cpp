#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/backend/row_stream.h"

#include "data/repositories/remote/standin_backend.h"

#include <QElapsedTimer>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The realtime socket against the stand-in: row changes by event, table and filter, the
// reconnect schedule on the virtual clock, and tokens pushed to joined channels.
class RealtimeClientTest : public StandinBackendTest {
protected:
    VirtualScheduler clock;
    ScopedCurrentScheduler scope { clock };

    std::unique_ptr<RealtimeClient> socketFor(const Device& d)
    {
        auto realtime = std::make_unique<RealtimeClient>(
            QUrl(s_standin->baseUrl().replace("http://", "ws://") + "/realtime/v1/websocket"),
            s_standin->anonKey());
        realtime->setAuth(d.client->auth().currentAccessToken());
        return realtime;
    }
    // Real time passes for the sockets; the virtual clock stands still unless moved.
    template<typename Done> bool pumpUntil(Done done, int limitMs = 10000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < limitMs) {
            QCoreApplication::processEvents(
                QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            drainMicrotasks();
        }
        return done();
    }
    void pumpFor(int ms)
    {
        pumpUntil([] { return false; }, ms);
    }
    void insertDevice(Device& d, const char* deviceId)
    {
        await(d.client->from("device_sessions")
                  .insert(Json { { "user_id", d.userId.toStdString() }, { "device_id", deviceId },
                      { "status", "active" } })
                  .execute());
    }
    void rename(Device& d, const char* deviceId, const char* name)
    {
        await(d.client->from("device_sessions")
                  .update(Json { { "device_name", name } })
                  .eq("device_id", deviceId)
                  .execute());
    }
};

// The device ids of one delivery, in its order; "ordered" tells whether the ids of the rows ran
// in key order.
struct Delivery {
    std::vector<std::string> devices;
    bool ordered = true;
};

Delivery deliveryOf(const std::vector<Json>& rows)
{
    Delivery d;
    for (size_t i = 0; i < rows.size(); ++i) {
        d.devices.push_back(rows[i].value("device_id", ""));
        if (i > 0 && rows[i - 1].value("id", "") > rows[i].value("id", "")) {
            d.ordered = false;
        }
    }
    return d;
}

struct Heard {
    std::vector<Json> changes;
    std::vector<RealtimeSubscribeStatus> statuses;
    bool subscribed() const
    {
        return !statuses.empty() && statuses.back() == RealtimeSubscribeStatus::subscribed;
    }
};

TEST_F(RealtimeClientTest, ChangesByEventTableAndFilter)
{
    const auto realtime = socketFor(*device);
    Heard updatesOfA;
    Heard inserts;
    const auto channel = realtime->channel("device_sessions:" + device->userId);
    channel
        ->onPostgresChanges("UPDATE", "device_sessions", "device_id=eq.dev-a",
            [&](const Json& change) { updatesOfA.changes.push_back(change); })
        .onPostgresChanges("INSERT", "device_sessions", {},
            [&](const Json& change) { inserts.changes.push_back(change); });
    channel->subscribe([&](RealtimeSubscribeStatus s, std::optional<QString>) {
        updatesOfA.statuses.push_back(s);
    });
    // Another account on the very same topic and bindings.
    const std::unique_ptr<Device> other = otherAccount();
    const auto theirs = socketFor(*other);
    Heard eavesdropped;
    const auto spying = theirs->channel("device_sessions:" + device->userId);
    spying->onPostgresChanges("*", "device_sessions", {},
        [&](const Json& change) { eavesdropped.changes.push_back(change); });
    spying->subscribe([&](RealtimeSubscribeStatus s, std::optional<QString>) {
        eavesdropped.statuses.push_back(s);
    });
    ASSERT_TRUE(pumpUntil([&] { return updatesOfA.subscribed() && eavesdropped.subscribed(); }));

    insertDevice(*device, "dev-a");
    insertDevice(*device, "dev-b");
    rename(*device, "dev-b", "not heard");
    rename(*device, "dev-a", "heard");
    ASSERT_TRUE(
        pumpUntil([&] { return inserts.changes.size() == 2 && !updatesOfA.changes.empty(); }));
    EXPECT_EQ(inserts.changes[0]["type"], "INSERT");
    EXPECT_EQ(inserts.changes[0]["table"], "device_sessions");
    EXPECT_EQ(inserts.changes[1]["record"]["device_id"], "dev-b");
    pumpFor(300);
    ASSERT_EQ(updatesOfA.changes.size(), 1u);
    EXPECT_EQ(updatesOfA.changes[0]["type"], "UPDATE");
    EXPECT_EQ(updatesOfA.changes[0]["record"]["device_name"], "heard");
    EXPECT_TRUE(eavesdropped.changes.empty());
}

TEST_F(RealtimeClientTest, ADroppedSocketRejoinsOnTheReconnectSchedule)
{
    const auto realtime = socketFor(*device);
    Heard heard;
    const auto channel = realtime->channel("device_sessions:" + device->userId);
    channel->onPostgresChanges(
        "*", "device_sessions", {}, [&](const Json& change) { heard.changes.push_back(change); });
    channel->subscribe(
        [&](RealtimeSubscribeStatus s, std::optional<QString>) { heard.statuses.push_back(s); });
    ASSERT_TRUE(pumpUntil([&] { return heard.subscribed(); }));

    realtime->dropConnection();
    ASSERT_TRUE(pumpUntil([&] { return !heard.subscribed(); }));
    EXPECT_EQ(heard.statuses.back(), RealtimeSubscribeStatus::closed);
    EXPECT_FALSE(channel->isJoined());
    // Nothing happens before the first step of the schedule (1 s); then the channel rejoins.
    clock.advance(900ms);
    pumpFor(300);
    EXPECT_FALSE(channel->isJoined());
    clock.advance(100ms);
    ASSERT_TRUE(pumpUntil([&] { return heard.subscribed(); }));
    EXPECT_TRUE(channel->isJoined());

    insertDevice(*device, "after-the-drop");
    ASSERT_TRUE(pumpUntil([&] { return !heard.changes.empty(); }));
    EXPECT_EQ(heard.changes[0]["record"]["device_id"], "after-the-drop");
}

TEST_F(RealtimeClientTest, ANewTokenKeepsAJoinedChannelPastTheOldOnesExpiry)
{
    const auto stale = socketFor(*device);
    const auto renewed = socketFor(*device);
    Heard onStale;
    Heard onRenewed;
    const auto staleChannel = stale->channel("expiry-stale");
    staleChannel->subscribe(
        [&](RealtimeSubscribeStatus s, std::optional<QString>) { onStale.statuses.push_back(s); });
    const auto renewedChannel = renewed->channel("expiry-renewed");
    renewedChannel->subscribe([&](RealtimeSubscribeStatus s, std::optional<QString>) {
        onRenewed.statuses.push_back(s);
    });
    ASSERT_TRUE(pumpUntil([&] { return onStale.subscribed() && onRenewed.subscribed(); }));

    control("PUT", "/settings", Json { { "access_token_lifetime_seconds", 100000 } });
    const std::unique_ptr<Device> again = newDevice(email, false);
    renewed->setAuth(again->client->auth().currentAccessToken());
    pumpFor(300); // the pushed token is taken before the server's clock moves
    control("PUT", "/clock", Json { { "offset_ms", 2 * 3600 * 1000 } });
    const bool staleEnded = pumpUntil([&] { return !onStale.subscribed(); });
    pumpFor(1500);
    control("PUT", "/clock", Json { { "offset_ms", 0 } });
    control("PUT", "/settings", Json { { "access_token_lifetime_seconds", 3600 } });
    EXPECT_TRUE(staleEnded);
    EXPECT_EQ(onRenewed.statuses, std::vector { RealtimeSubscribeStatus::subscribed });
}

// The rows of one account's devices, kept current by the stand-in's changes.
class RowStreamTest : public RealtimeClientTest {
protected:
    std::vector<Delivery> deliveries;
    std::vector<std::exception_ptr> errors;
    std::unique_ptr<RealtimeClient> realtime;
    std::unique_ptr<RowStream> rows;
    Subscription listening;

    void listen()
    {
        realtime = socketFor(*device);
        rows = std::make_unique<RowStream>(*device->client, *realtime, "device_sessions", "id",
            "user_id", device->userId.toStdString());
        listening = rows->listen(
            [this](const std::vector<Json>& r) { deliveries.push_back(deliveryOf(r)); },
            [this](std::exception_ptr e) { errors.push_back(e); });
    }
    // Waits for a delivery whose devices, sorted, are `expected`.
    bool heard(std::vector<std::string> expected)
    {
        std::sort(expected.begin(), expected.end());
        return pumpUntil([&] {
            if (deliveries.empty()) {
                return false;
            }
            std::vector<std::string> last = deliveries.back().devices;
            std::sort(last.begin(), last.end());
            return last == expected;
        });
    }
};

TEST_F(RowStreamTest, TheFullListAtOnceAndAfterEveryChange)
{
    insertDevice(*device, "before");
    listen();
    ASSERT_TRUE(heard({ "before" })) << "the rows are read when the channel is joined";

    const std::unique_ptr<Device> other = otherAccount();
    insertDevice(*other, "someone-else");
    insertDevice(*device, "added");
    ASSERT_TRUE(heard({ "before", "added" }));
    rename(*device, "before", "renamed");
    ASSERT_TRUE(pumpUntil([&] { return deliveries.size() >= 3; }));
    await(device->client->from("device_sessions").remove().eq("device_id", "added").execute());
    ASSERT_TRUE(heard({ "before" })) << "a removed row leaves the list";

    for (const Delivery& d : deliveries) {
        EXPECT_TRUE(d.ordered) << "rows come in key order";
        EXPECT_EQ(std::count(d.devices.begin(), d.devices.end(), "someone-else"), 0)
            << "another account's rows never appear";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(RowStreamTest, AFailedReadIsAnErrorAndTheNextChangeReadsAgain)
{
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/device_sessions" }, { "count", 1 } });
    listen();
    ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
    EXPECT_TRUE(deliveries.empty());
    insertDevice(*device, "after-the-failure");
    EXPECT_TRUE(heard({ "after-the-failure" }));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RowStreamTest, ABurstOfChangesEndsInOneListOfAllRows)
{
    listen();
    ASSERT_TRUE(heard({})) << "no rows yet: an empty list";
    std::vector<Task<RestResult>> writes;
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        const std::string id = "burst-" + std::to_string(i);
        expected.push_back(id);
        writes.push_back(device->client->from("device_sessions")
                             .insert(Json { { "user_id", device->userId.toStdString() },
                                 { "device_id", id }, { "status", "active" } })
                             .execute());
    }
    for (const auto& w : writes) {
        await(w);
    }
    ASSERT_TRUE(heard(expected));
    pumpFor(300);
    // One read at a time: no older list overtakes a newer one.
    EXPECT_EQ(deliveries.back().devices.size(), expected.size());
    for (size_t i = 1; i < deliveries.size(); ++i) {
        EXPECT_GE(deliveries[i].devices.size(), deliveries[i - 1].devices.size()) << i;
    }
}

} // namespace
} // namespace velmora::testing
