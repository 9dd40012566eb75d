/*
 * Drives the device list providers through a test container, with the backend replaced by
 * completers that each test resolves by hand. A fixture overrides auth, the session notifier and
 * the device id service, then hands out the scripted notifier once the container has built it.
 * Tests choose the order in which fetches and revokes answer, drain the microtask queue, and check
 * the published list, the current device and its trust flag. Overrides must be in place before the
 * first listen, because that is when the scripted notifier is created.
 */
#include "data/providers/device_provider.h"

#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/services/device_id_service.h"

#include "data/services/startup_test_support.h"
#include "provider_test_support.h"

#include <nlohmann/json.hpp>

#include <deque>

namespace velmora::testing {
namespace {

// Returns an already completed task, so a list load waits on no sign-in step that the test would
// have to answer.
class FixedAuth final : public Auth {
public:
    explicit FixedAuth(AuthState state)
        : m_state(std::move(state))
    {
    }
    Task<AuthState> build() override { return Task<AuthState>::ready(m_state); }

private:
    AuthState m_state;
};

// The list's backend calls answered by the test, one completer per call.
class ScriptedSessions final : public DeviceSessions {
public:
    // Calls are appended, so the front is the oldest request still held and the back is the
    // newest. An entry stays after it is completed unless the test pops it, so the size is not a
    // count of unanswered calls.
    std::deque<Completer<std::vector<Json>>> fetches;
    std::deque<Completer<void>> revokes;
    std::vector<QString> revoked;

protected:
    Task<std::vector<Json>> fetchDeviceRows() override
    {
        // The completer is stored before its task is returned, which lets the test resolve the
        // call later and out of order.
        fetches.emplace_back();
        return fetches.back().task();
    }
    Task<void> revokeRemote(QString deviceId) override
    {
        revoked.push_back(deviceId);
        revokes.emplace_back();
        return revokes.back().task();
    }
};

// Builds one backend row. The row id gets a "row-" prefix so it never equals the device id:
// "device_a" gives "row-device_a", and code that matched on the wrong field would find nothing.
Json deviceRow(const char* deviceId, const char* lastActive, const char* status = "active",
    bool trusted = false)
{
    Json row = Json::object();
    row["id"] = std::string("row-") + deviceId;
    row["user_id"] = "u1";
    row["device_id"] = deviceId;
    row["device_name"] = std::string("Desk ") + deviceId;
    row["device_type"] = "windows";
    row["status"] = status;
    row["is_trusted"] = trusted;
    row["created_at"] = "2026-01-01T00:00:00.000Z";
    row["last_active_at"] = lastActive;
    return row;
}

class DeviceHoldersTest : public ProviderTest {
protected:
    // Must run before any provider is listened to or read. The session override runs lazily, so
    // the sessions pointer is still null when this returns.
    void use(AuthStatus status)
    {
        AuthState state;
        state.status = status;
        // Only a signed-in state carries a user, and its id matches the user_id in the rows.
        if (status != AuthStatus::unauthenticated)
            state.user
                = BackendUser { .id = QStringLiteral("u1"), .email = QStringLiteral("a@b.c") };
        overrideWith(
            authProvider.overrideWith([state] { return std::make_shared<FixedAuth>(state); }));
        overrideWith(deviceSessionsProvider.overrideWith([this] {
            auto made = std::make_shared<ScriptedSessions>();
            sessions = made.get();
            return made;
        }));
        // Makes "device_b" the id of this device, so the current device lookup finds a match only
        // when a row with that id is listed.
        storage->entries[QStringLiteral("velmora_device_id")] = QStringLiteral("device_b");
        overrideWith(
            deviceIdServiceProvider.overrideWithValue(std::make_shared<DeviceIdService>(storage)));
    }
    // Pending microtasks are drained first so that the state read is the settled one. With no
    // value, the expectation fails and an empty state is returned instead of dereferencing
    // nothing.
    DeviceSessionsState listNow()
    {
        drainMicrotasks();
        const auto value = container().read(deviceSessionsProvider);
        EXPECT_TRUE(value.hasValue());
        return value.hasValue() ? *value.value() : DeviceSessionsState {};
    }
    std::vector<QString> ids(const DeviceSessionsState& state)
    {
        std::vector<QString> out;
        for (const DeviceSession& d : state.devices)
            out.push_back(d.deviceId);
        return out;
    }
    // Answers the oldest held fetch. The assertion leaves only this helper, so the calling test
    // carries on after a failure here.
    void answer(std::vector<Json> rows)
    {
        ASSERT_FALSE(sessions->fetches.empty());
        // The completer is copied and popped before completing, so a fetch begun in response is
        // not the one removed. The copy resolves the same task as the original.
        const Completer<std::vector<Json>> next = sessions->fetches.front();
        sessions->fetches.pop_front();
        next.complete(std::move(rows));
        drainMicrotasks();
    }

    // Shared with the device id service, so the test can seed the entries and count the calls the
    // service makes.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    // Not owned: the container holds the notifier. It is set when the override builds it.
    ScriptedSessions* sessions = nullptr;
};

TEST_F(DeviceHoldersTest, SignedOutListsNothingAndAsksNothing)
{
    use(AuthStatus::unauthenticated);
    const auto subscription = container().listen(deviceSessionsProvider, [](auto&&, auto&&) {});
    const auto entry = container().listen(currentDeviceProvider, [](auto&&, auto&&) {});
    const auto trust = container().listen(isCurrentDeviceTrustedProvider, [](auto&&, auto&&) {});
    EXPECT_EQ(listNow(), DeviceSessionsState {});
    EXPECT_TRUE(sessions->fetches.empty());
    EXPECT_EQ(valueOf(currentDeviceProvider), std::nullopt);
    EXPECT_FALSE(valueOf(isCurrentDeviceTrustedProvider));
    EXPECT_EQ(storage->calls, 0) << "an empty list does not read this device's id";
}

TEST_F(DeviceHoldersTest, LoadsSortByActivityAndFailuresBecomeTheError)
{
    use(AuthStatus::authenticated);
    const auto subscription = container().listen(deviceSessionsProvider, [](auto&&, auto&&) {});
    const auto entry = container().listen(currentDeviceProvider, [](auto&&, auto&&) {});
    const auto trust = container().listen(isCurrentDeviceTrustedProvider, [](auto&&, auto&&) {});
    drainMicrotasks();
    // Given as a, b, c but expected as b, c, a: 2 January 10:00, then 1 January 12:00, then 1
    // January 10:00. The revoked device_c stays in the list and is sorted like the others.
    answer({ deviceRow("device_a", "2026-01-01T10:00:00Z"),
        deviceRow("device_b", "2026-01-02T10:00:00Z", "active", true),
        deviceRow("device_c", "2026-01-01T12:00:00Z", "revoked") });
    EXPECT_EQ(ids(listNow()), (std::vector<QString> { "device_b", "device_c", "device_a" }));
    EXPECT_EQ(valueOf(currentDeviceProvider)->deviceId, QStringLiteral("device_b"));
    EXPECT_TRUE(valueOf(isCurrentDeviceTrustedProvider));

    Task<void> refreshing = container().notifier(deviceSessionsProvider)->refresh();
    EXPECT_TRUE(listNow().isLoading);
    EXPECT_EQ(listNow().devices.size(), 3u) << "the present rows stay while reloading";
    // The first load was popped by the helper, so the front is the fetch made by this refresh.
    sessions->fetches.front().completeError(StateError(QStringLiteral("offline")));
    sessions->fetches.pop_front();
    drainMicrotasks();
    ASSERT_TRUE(refreshing.isReady());
    const DeviceSessionsState failed = listNow();
    EXPECT_TRUE(failed.devices.empty());
    EXPECT_FALSE(failed.isLoading);
    EXPECT_EQ(failed.error, QStringLiteral("offline")) << "the refusal's words, not its class";

    Task<void> again = container().notifier(deviceSessionsProvider)->refresh();
    // The second row has no fields at all. One unreadable row is enough to fail the load, even
    // beside a good one.
    answer({ deviceRow("device_a", "2026-01-01T10:00:00Z"), Json::object() });
    EXPECT_TRUE(listNow().error.has_value()) << "a row that does not read fails the load";
}

TEST_F(DeviceHoldersTest, RevokeAnswersAfterTheReloadAndAnEarlierRefreshCannotUndoIt)
{
    use(AuthStatus::authenticated);
    const auto subscription = container().listen(deviceSessionsProvider, [](auto&&, auto&&) {});
    const auto entry = container().listen(currentDeviceProvider, [](auto&&, auto&&) {});
    const auto trust = container().listen(isCurrentDeviceTrustedProvider, [](auto&&, auto&&) {});
    drainMicrotasks();
    answer({ deviceRow("device_a", "2026-01-01T10:00:00Z"),
        deviceRow("device_b", "2026-01-02T10:00:00Z") });

    // This refresh puts the first completer in the queue. The revoke asks for its own reload only
    // after the remote call succeeds, so that one lands behind it.
    Task<void> early = container().notifier(deviceSessionsProvider)->refresh();
    Task<bool> revoking
        = container().notifier(deviceSessionsProvider)->revokeDevice(QStringLiteral("device_a"));
    drainMicrotasks();
    ASSERT_EQ(sessions->revokes.size(), 1u);
    sessions->revokes.front().complete();
    drainMicrotasks();
    EXPECT_FALSE(revoking.isReady()) << "true only once the reloaded list is published";
    ASSERT_EQ(sessions->fetches.size(), 2u);
    // The revoke's reload answers first; the refresh begun before the revoke answers last with
    // the old rows.
    const Completer<std::vector<Json>> stale = sessions->fetches.front();
    // Both completers are copied but left in the deque. From here on the newest call has to be
    // taken from the back, and counts are compared with an earlier size.
    const Completer<std::vector<Json>> fresh = sessions->fetches.back();
    fresh.complete(std::vector<Json> { deviceRow("device_a", "2026-01-01T10:00:00Z", "revoked"),
        deviceRow("device_b", "2026-01-02T10:00:00Z") });
    drainMicrotasks();
    ASSERT_TRUE(revoking.isReady());
    EXPECT_TRUE(revoking.result());
    // These rows still show device_a as active. Sorting puts device_a last, so the last entry
    // would turn active if this late answer were published.
    stale.complete(std::vector<Json> { deviceRow("device_a", "2026-01-01T10:00:00Z"),
        deviceRow("device_b", "2026-01-02T10:00:00Z") });
    drainMicrotasks();
    EXPECT_TRUE(early.isReady());
    EXPECT_EQ(listNow().devices.back().status, DeviceStatus::revoked)
        << "the refresh started before the revoke does not publish";

    Task<bool> failing
        = container().notifier(deviceSessionsProvider)->revokeDevice(QStringLiteral("device_b"));
    drainMicrotasks();
    // The completed first revoke is still at the front, so the pending one is at the back.
    sessions->revokes.back().completeError(StateError(QStringLiteral("refused")));
    drainMicrotasks();
    ASSERT_TRUE(failing.isReady());
    EXPECT_FALSE(failing.result());
    EXPECT_EQ(listNow().devices.front().status, DeviceStatus::active) << "the list is unchanged";

    // A revoke that fails while a refresh still loads: the list loads again and settles.
    Task<void> loading = container().notifier(deviceSessionsProvider)->refresh();
    EXPECT_TRUE(listNow().isLoading);
    Task<bool> refused
        = container().notifier(deviceSessionsProvider)->revokeDevice(QStringLiteral("device_b"));
    drainMicrotasks();
    // The revoke is still waiting for its remote answer and has not asked for rows, so the newest
    // fetch belongs to the refresh. It is answered while the revoke is in flight.
    const Completer<std::vector<Json>> pending = sessions->fetches.back();
    pending.complete(std::vector<Json> { deviceRow("device_a", "2026-01-01T10:00:00Z"),
        deviceRow("device_b", "2026-01-02T10:00:00Z") });
    drainMicrotasks();
    // Recorded before the refusal, so that exactly one further fetch can be attributed to it.
    const std::size_t asked = sessions->fetches.size();
    sessions->revokes.back().completeError(StateError(QStringLiteral("refused")));
    drainMicrotasks();
    EXPECT_FALSE(refused.isReady()) << "false once the list has settled";
    ASSERT_EQ(sessions->fetches.size(), asked + 1) << "the list loads again";
    sessions->fetches.back().complete(
        std::vector<Json> { deviceRow("device_a", "2026-01-01T10:00:00Z"),
            deviceRow("device_b", "2026-01-02T10:00:00Z") });
    drainMicrotasks();
    ASSERT_TRUE(refused.isReady());
    EXPECT_FALSE(refused.result());
    EXPECT_FALSE(listNow().isLoading) << "the list settles";
    EXPECT_EQ(listNow().devices.size(), 2u);
}

// The refresh starts while the first load is unanswered, so two fetches are held and there are no
// earlier rows to keep showing.
TEST_F(DeviceHoldersTest, ARefreshWithoutAValueFirstPublishesAnEmptyLoadingList)
{
    use(AuthStatus::authenticated);
    const auto subscription = container().listen(deviceSessionsProvider, [](auto&&, auto&&) {});
    const auto entry = container().listen(currentDeviceProvider, [](auto&&, auto&&) {});
    const auto trust = container().listen(isCurrentDeviceTrustedProvider, [](auto&&, auto&&) {});
    drainMicrotasks();
    Task<void> refreshing = container().notifier(deviceSessionsProvider)->refresh();
    EXPECT_EQ(listNow(), (DeviceSessionsState { .devices = {}, .isLoading = true }));
    // Answers the initial load with no rows; the next call answers the refresh. The final list
    // must hold device_x, so the earlier empty result may not replace the later one.
    answer({});
    answer({ deviceRow("device_x", "2026-01-01T10:00:00Z") });
    EXPECT_EQ(ids(listNow()), std::vector<QString> { "device_x" });
    EXPECT_EQ(valueOf(currentDeviceProvider), std::nullopt) << "no row of this device";
    EXPECT_FALSE(valueOf(isCurrentDeviceTrustedProvider));
}

} // namespace
} // namespace velmora::testing
