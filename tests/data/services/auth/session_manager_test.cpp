#include "data/services/auth/session_manager.h"

#include "core/date_time.h"
#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "data/services/backend/realtime_client.h"

#include "../../repositories/remote/standin_backend.h"
#include "core/async/virtual_scheduler.h"
#include "core/async_test_support.h"

#include <QRegularExpression>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

class SessionManagerTest : public StandinBackendTest {
protected:
    VirtualScheduler clock;
    // Makes the virtual clock the current scheduler for the length of a test. It is declared after
    // the clock, so it is undone before the clock is destroyed.
    ScopedCurrentScheduler scope { clock };

    // A test passes epoch to control the time that token expiries are measured against, and
    // realtime to receive pushed row changes. Tests that need neither leave the defaults.
    std::unique_ptr<SessionManager> manager(Device& d, const QString& deviceId,
        SessionManager::EpochClock epoch = {}, RealtimeClient* realtime = nullptr)
    {
        return std::make_unique<SessionManager>(
            *d.client, realtime, deviceId, nullptr, std::move(epoch));
    }
    // Runs the loop until ready, moving the virtual clock 100 ms for every 25 ms of real
    // waiting, so retry pauses pass while a slow answer still beats the 30 s attempt limit.
    template<typename T> bool settle(const Task<T>& task)
    {
        // The first timer limits the real wait to 30 s and the second spaces out the clock moves.
        // At 100 ms for every 25 ms the virtual clock runs about four times as fast, so a 30 s
        // attempt limit is reached only after some 7.5 s of real waiting.
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer step;
        step.start();
        while (!task.isReady() && waited.elapsed() < 30000) {
            QCoreApplication::processEvents(
                QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            // Drained before the ready check, so a task whose answer has just arrived can finish
            // without another move of the clock.
            drainMicrotasks();
            if (!task.isReady() && step.elapsed() >= 25) {
                clock.advance(100ms);
                step.restart();
            }
        }
        return task.isReady();
    }
    template<typename T> T done(Task<T> task)
    {
        EXPECT_TRUE(settle(task));
        return task.result();
    }
    // Turns an AppException into a test failure that also names its cause. ASSERT and FAIL leave
    // only this helper, so the calling test goes on after a failure. A test that expects an
    // exception must use settle and read the result itself.
    void done(Task<void> task)
    {
        ASSERT_TRUE(settle(task));
        try {
            task.result();
        } catch (const AppException& e) {
            FAIL() << e.toString().toStdString() << " caused by "
                   << (e.cause() ? e.cause()->text().toStdString() : std::string("nothing"));
        }
    }
    // The virtual clock stands still here, so waiting this way cannot set off a timer under test
    // or let a retry pause pass. Use settle when one of those has to happen.
    void pumpFor(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            drainMicrotasks();
        }
    }
    // Gives null when the device has no row, so a test checks is_object first where the row might
    // be missing.
    Json ownRow(Device& d, const QString& deviceId)
    {
        return done(d.client->from("device_sessions")
                        .select()
                        .eq("device_id", deviceId.toStdString())
                        .maybeSingle());
    }
    // Writes past the manager, which is not told of the change and keeps any status it has cached.
    // The cache tests depend on that.
    void setStatus(Device& d, const QString& deviceId, const char* status)
    {
        done(d.client->from("device_sessions")
                 .update(Json { { "status", status } })
                 .eq("device_id", deviceId.toStdString())
                 .execute());
    }
};

TEST_F(SessionManagerTest, RegistrationWritesTheDeviceRowAndASecondOneReplacesIt)
{
    auto m = manager(*device, QStringLiteral("device_a_1"));
    done(m->registerDevice(
        QStringLiteral("Model X"), QStringLiteral("Desk"), QStringLiteral("6.1")));
    const Json first = ownRow(*device, QStringLiteral("device_a_1"));
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["user_id"], device->userId.toStdString());
    EXPECT_EQ(first["device_name"], "Desk");
    EXPECT_EQ(first["device_type"], "windows");
    EXPECT_EQ(first["device_model"], "Model X");
    EXPECT_EQ(first["os_version"], "6.1");
    EXPECT_EQ(first["app_version"], "");
    EXPECT_EQ(first["status"], "active");
    EXPECT_EQ(first["is_trusted"], false);
    EXPECT_EQ(first["authorized_by"], "trusted_device");
    EXPECT_EQ(first["authorized_by_device_id"], "");
    const QString token = QString::fromStdString(first["device_token"].get<std::string>());
    // Expects 64 lower-case hex digits, the text of 32 bytes. The \z anchor also refuses a
    // trailing newline, which a dollar sign would let through.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9a-f]{64}\\z")).match(token).hasMatch());
    // Sent in UTC, so the stored instant is now whatever the zones of client and server.
    const auto stored
        = DateTime::parse(QString::fromStdString(first["last_active_at"].get<std::string>()));
    // The limit is 120 s in microseconds: wide enough for a slow run, yet far less than a mistaken
    // time zone would shift the value.
    EXPECT_LT(std::abs(stored.microsecondsSinceEpoch - DateTime::nowUtc().microsecondsSinceEpoch),
        int64_t(120'000'000));

    done(m->registerDevice(
        QStringLiteral("Model X"), QStringLiteral("Desk 2"), QStringLiteral("6.2")));
    const std::vector<Json> rows = done(m->getDevices());
    ASSERT_EQ(rows.size(), 1u) << "the pair user, device is one row";
    EXPECT_EQ(rows[0]["device_name"], "Desk 2");
    EXPECT_NE(rows[0]["device_token"], first["device_token"]) << "a new token each time";
}

TEST_F(SessionManagerTest, StatusTextsAndTheirCache)
{
    struct Case {
        const char* stored; // null: no row
        SessionStatus status;
        bool cached;
    };
    // A pending row and a missing row both read as requirePassword, but only the answer that came
    // from a row is cached. Two checks therefore cost one request for a pending row and two when
    // there is no row.
    const Case cases[] = {
        { "active", SessionStatus::active, true },
        { "revoked", SessionStatus::revoked, true },
        { "pending", SessionStatus::requirePassword, true },
        { nullptr, SessionStatus::requirePassword, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        // Each case gets its own device id, so rows from earlier cases cannot answer for it. The
        // last case, device_status_4, is never registered.
        const QString id = QStringLiteral("device_status_%1").arg(++n);
        auto m = manager(*device, id);
        if (c.stored) {
            done(m->registerDevice({}, {}, {}));
            setStatus(*device, id, c.stored);
        }
        // Registration and the status change use the same table, so their requests are removed
        // before the checks are counted.
        control("DELETE", "/journal");
        EXPECT_EQ(done(m->checkSessionStatus()), c.status);
        EXPECT_EQ(m->cachedStatus().has_value(), c.cached);
        EXPECT_EQ(done(m->checkSessionStatus()), c.status);
        EXPECT_EQ(journal("/rest/v1/device_sessions").size(), c.cached ? 1u : 2u)
            << "a cached answer asks nothing; no row asks again";
    }
}

TEST_F(SessionManagerTest, ACachedStatusLastsFifteenMinutes)
{
    auto m = manager(*device, QStringLiteral("device_cache"));
    done(m->registerDevice({}, {}, {}));
    setStatus(*device, QStringLiteral("device_cache"), "pending");
    EXPECT_EQ(done(m->checkSessionStatus()), SessionStatus::requirePassword);
    setStatus(*device, QStringLiteral("device_cache"), "active");
    // The cached answer holds for 900 s. Stopping at 899 leaves a second for the virtual time that
    // done may add while it waits, and the 2 s below take the age past the limit.
    clock.advance(899s);
    EXPECT_EQ(done(m->checkSessionStatus()), SessionStatus::requirePassword);
    clock.advance(2s);
    EXPECT_EQ(done(m->checkSessionStatus()), SessionStatus::active);
}

TEST_F(SessionManagerTest, AnUnreachableBackendWithoutCacheReadsAsRequirePassword)
{
    auto m = manager(*device, QStringLiteral("device_down"));
    done(m->registerDevice({}, {}, {}));
    // No count is given, so the drop is not limited to the first attempt and the retries run into
    // it as well.
    fault({ { "kind", "drop" }, { "path_prefix", "/rest/v1/device_sessions" } });
    EXPECT_EQ(done(m->checkSessionStatus()), SessionStatus::requirePassword);
    EXPECT_FALSE(m->cachedStatus());
    // Qt itself may resend a GET once on a dropped kept-alive connection.
    EXPECT_GE(journal("/rest/v1/device_sessions", "GET").size(), 3u) << "three attempts";
}

TEST_F(SessionManagerTest, TouchesAtMostHourlyAndAgainAfterAFailure)
{
    auto m = manager(*device, QStringLiteral("device_touch"));
    done(m->registerDevice({}, {}, {}));
    control("DELETE", "/journal");
    // Returns the total since the journal was cleared, not the requests of this one touch. An
    // unchanged number means that nothing was sent.
    const auto touch = [&] {
        done(m->touchDeviceSession(QStringLiteral("1.2.0+7"), QStringLiteral("M"),
            QStringLiteral("N"), QStringLiteral("6.1")));
        return journal("/rest/v1/rpc/touch_device_session").size();
    };
    // The single refusal is a 400, and the total of 1 after the first touch shows that it is not
    // retried. The second touch then succeeds and starts the hour.
    fault({ { "kind", "status" }, { "status", 400 }, { "count", 1 },
        { "path_prefix", "/rest/v1/rpc/touch_device_session" },
        { "body", R"({"code":"P0001","message":"refused"})" } });
    EXPECT_EQ(touch(), 1u) << "the refusal is swallowed";
    EXPECT_EQ(touch(), 2u) << "a failed touch does not count";
    EXPECT_EQ(touch(), 2u) << "within the hour";
    // One second short of the hour since the successful touch, so nothing may be sent yet. The 2 s
    // that follow cross it.
    clock.advance(3599s);
    EXPECT_EQ(touch(), 2u);
    clock.advance(2s);
    EXPECT_EQ(touch(), 3u);
    EXPECT_EQ(ownRow(*device, QStringLiteral("device_touch"))["app_version"], "1.2.0+7");
}

// A device signed in with its password joins the account's devices at its first touch; a
// revoked one is never brought back by touching.
TEST_F(SessionManagerTest, AFirstTouchAddsTheDeviceAndARevokedOneStaysRevoked)
{
    auto m = manager(*device, QStringLiteral("device_password"));
    done(m->touchDeviceSession(QStringLiteral("1.2.0+7"), QStringLiteral("M"),
        QStringLiteral("Desk"), QStringLiteral("6.1")));
    const Json added = ownRow(*device, QStringLiteral("device_password"));
    ASSERT_TRUE(added.is_object());
    EXPECT_EQ(added["status"], "active");
    EXPECT_EQ(added["is_trusted"], false);
    EXPECT_EQ(added["device_name"], "Desk");
    EXPECT_EQ(added["app_version"], "1.2.0+7");

    // The revocation goes through another manager, so m does not learn of it and still sends its
    // touch.
    auto other = manager(*device, QStringLiteral("device_other"));
    done(other->revokeDevice(QStringLiteral("device_password")));
    // Within the hour the touch would be held back on the device, and the unchanged row would
    // prove nothing about the backend.
    clock.advance(3601s);
    done(m->touchDeviceSession(QStringLiteral("1.2.1+8"), QStringLiteral("M"),
        QStringLiteral("Desk 2"), QStringLiteral("6.1")));
    const Json after = ownRow(*device, QStringLiteral("device_password"));
    EXPECT_EQ(after["status"], "revoked");
    // The name is still the first one, so the late touch changed neither the status nor this
    // detail of the row.
    EXPECT_EQ(after["device_name"], "Desk");
}

TEST_F(SessionManagerTest, TokenIsRefreshedFiveMinutesBeforeExpiry)
{
    // Expiries are counted on the wall clock; the timer runs on the virtual one. A test time
    // stands in for the wall clock once.
    std::optional<int64_t> pretendNow;
    // Reading pretendNow also empties it, so a time set by the test answers one question and later
    // ones get the real time again. The schedule made after a refresh is then measured normally.
    auto m = manager(*device, QStringLiteral("device_refresh"), [&] {
        const int64_t real = DateTime::nowUtc().microsecondsSinceEpoch / 1000000;
        return std::exchange(pretendNow, std::nullopt).value_or(real);
    });
    // The refresh needs a real answer, so this polls for up to 10 s of real time. The virtual
    // clock does not move meanwhile, and the wait itself cannot trigger a further refresh.
    const auto waitForNewToken = [&](const QString& old) {
        QElapsedTimer waited;
        waited.start();
        while (device->client->auth().currentAccessToken() == old && waited.elapsed() < 10000) {
            pumpFor(10);
        }
        return device->client->auth().currentAccessToken() != old;
    };
    const QString before = device->client->auth().currentAccessToken();
    m->startTokenRefresh();
    // A session of 3600 s is due for refresh at 3600 - 300 = 3300 s. At 3000 s the token must be
    // unchanged, and 400 s more reach 3400, past the due time.
    clock.advance(3000s);
    pumpFor(50);
    EXPECT_EQ(device->client->auth().currentAccessToken(), before);
    clock.advance(400s);
    EXPECT_TRUE(waitForNewToken(before)) << "refreshed 300 s before the hour ends";
    pumpFor(50);
    EXPECT_EQ(journal("/auth/v1/token?grant_type=refresh_token").size(), 1u)
        << "then the next refresh waits for the new expiry";

    // A session that ends within the next 300 s is refreshed at once.
    const QString second = device->client->auth().currentAccessToken();
    // With 200 s left the session is already inside the 300 s margin, so the refresh must come
    // although the virtual clock is not advanced.
    pretendNow = device->client->auth().currentSession()->expiresAt - 200;
    m->startTokenRefresh();
    EXPECT_TRUE(waitForNewToken(second));
    pumpFor(50);
    EXPECT_EQ(journal("/auth/v1/token?grant_type=refresh_token").size(), 2u);
    m->stopTokenRefresh();
}

TEST_F(SessionManagerTest, WithoutAUserNothingIsSentAndRegistrationFails)
{
    ResilientHttpClient http;
    BackendClient signedOut(QUrl(s_standin->baseUrl()), s_standin->anonKey(), http);
    SessionManager m(signedOut, nullptr, QStringLiteral("device_x"));
    control("DELETE", "/journal");
    EXPECT_TRUE(done(m.getDevices()).empty());
    done(m.revokeDevice(QStringLiteral("device_y")));
    done(m.touchDeviceSession({}, {}, {}, {}));
    EXPECT_EQ(done(m.checkSessionStatus()), SessionStatus::requirePassword);
    m.startTokenRefresh();
    m.subscribeToSessionChanges();
    // The path prefix / matches every request, so an empty journal covers all the calls above at
    // once.
    EXPECT_TRUE(journal("/").empty());

    // Not handed to done, which would report the expected exception as a test failure.
    Task<void> registered = m.registerDevice({}, {}, {});
    ASSERT_TRUE(settle(registered));
    try {
        registered.result();
        ADD_FAILURE() << "registered without a user";
    } catch (const SessionException& e) {
        EXPECT_EQ(e.message(), "Failed to register device");
        ASSERT_TRUE(e.cause());
        EXPECT_NE(e.cause()->text().indexOf("Cannot register device: not authenticated"), -1)
            << e.cause()->text().toStdString();
    }
}

TEST_F(SessionManagerTest, DevicesNewestFirstAndARevocationReachesTheRevokedDevice)
{
    // Uses the same email, so both devices belong to one account and appear in one device list.
    auto laptop = newDevice(email, false);
    RealtimeClient realtime(QUrl(s_standin->baseUrl().replace("http://", "ws://")
                                + QStringLiteral("/realtime/v1/websocket")),
        s_standin->anonKey());
    realtime.setAuth(laptop->client->auth().currentAccessToken());
    auto onLaptop = manager(*laptop, QStringLiteral("device_laptop"), {}, &realtime);
    auto onDesk = manager(*device, QStringLiteral("device_desk"));
    done(onLaptop->registerDevice({}, QStringLiteral("Laptop"), {}));
    // Leaves some real time between the two registrations, so their times differ and newest first
    // has only one right answer.
    pumpFor(20);
    done(onDesk->registerDevice({}, QStringLiteral("Desk"), {}));
    const std::vector<Json> rows = done(onDesk->getDevices());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["device_name"], "Desk");
    EXPECT_EQ(rows[1]["device_name"], "Laptop");

    // The second subscription must leave reporting intact: the revocation below still has to
    // arrive.
    onLaptop->subscribeToSessionChanges();
    onLaptop->subscribeToSessionChanges();
    // A change made before the channel is joined could be missed, so the join gets time to finish
    // before the revocation.
    pumpFor(500); // the join
    done(onDesk->revokeDevice(QStringLiteral("device_laptop")));
    QElapsedTimer waited;
    waited.start();
    // No status check has run on the laptop so far, so a reported status can only come from the
    // pushed change.
    while (!onLaptop->lastReportedStatus() && waited.elapsed() < 10000) {
        pumpFor(10);
    }
    EXPECT_EQ(onLaptop->lastReportedStatus(), QStringLiteral("revoked"));
    const Json revoked = ownRow(*device, QStringLiteral("device_laptop"));
    EXPECT_EQ(revoked["status"], "revoked");
    EXPECT_EQ(revoked["revoked_by_device_id"], "device_desk");
    EXPECT_FALSE(revoked["revoked_at"].is_null());
    EXPECT_EQ(done(onLaptop->checkSessionStatus()), SessionStatus::revoked);
    done(onLaptop->dispose());
    // The check just above filled the cache, so finding it empty shows that dispose clears it.
    EXPECT_FALSE(onLaptop->cachedStatus());
}

} // namespace
} // namespace velmora::testing
