/*
 * Runs a notification service against in-memory fakes of the push source, the token backend and
 * the notification display, and checks what reaches them. The fakes return tasks that are already
 * finished, so awaiting one needs no event loop, except where a test holds the permission answer
 * back. A foreground push goes from the captured listeners through the local notification service
 * to the display, and a tap travels back from the display's payload to the tap handler. Tests set
 * up the fakes before calling initialize, because that call reads the permission, the token and
 * the starting message.
 */
#include "../../repositories/storage_test_support.h"

#include "core/platform_errors.h"
#include "data/memory_secure_storage.h"
#include "data/services/device_id_service.h"
#include "data/services/notifications/fcm_service.h"
#include "data/services/notifications/local_notification_service.h"

namespace velmora::testing {
namespace {

struct FakeFacility final : NotificationFacility {
    std::vector<std::pair<QString, QString>> shown; // title, payload
    int initialized = 0;
    Task<void> initialize() override
    {
        ++initialized;
        return Task<void>::ready();
    }
    Task<uint32_t> show(QString title, QString, QString payload) override
    {
        shown.emplace_back(title, payload);
        return Task<uint32_t>::ready(static_cast<uint32_t>(shown.size()));
    }
    // Plays the user's tap by handing a payload to the inherited callback. Passing back a payload
    // that show recorded tests the whole round trip.
    void open(const QString& payload) { opened(payload); }
};

struct FakePush final : PushMessaging {
    bool allow = true;
    std::optional<QString> current = QStringLiteral("token-1");
    std::optional<PushMessage> initial;
    Listeners listeners;
    int listened = 0;
    // Must be set before initialize runs. Calls made while it is set share one completer, so a
    // single complete answers them together and allow is ignored.
    std::optional<Completer<bool>> held; // answers the permission later when set
    Task<bool> requestPermission() override
    {
        if (held)
            return held->task();
        return Task<bool>::ready(allow);
    }
    Task<std::optional<QString>> token() override
    {
        return Task<std::optional<QString>>::ready(current);
    }
    Task<std::optional<PushMessage>> initialMessage() override
    {
        return Task<std::optional<PushMessage>>::ready(initial);
    }
    void listen(Listeners l) override
    {
        // The check has to come before the move below, which may leave l empty. A set without a
        // foreground handler still replaces the stored listeners but is not counted.
        if (l.foreground)
            ++listened;
        listeners = std::move(l);
    }
};

struct FakeBackend final : PushTokenBackend {
    // Serves as both session and user id, so resetting it signs the user out in one step.
    std::optional<QString> user = QStringLiteral("user-1");
    std::vector<Json> registered;
    std::vector<std::pair<QString, QString>> removed;
    bool failing = false;
    bool hasSession() const override { return user.has_value(); }
    std::optional<QString> userId() const override { return user; }
    Task<void> registerDeviceToken(Json params) override
    {
        // The error arrives through the task, not as a throw from the call, and the rejected
        // params are not recorded.
        if (failing)
            return Task<void>::failed(StateError(QStringLiteral("offline")));
        registered.push_back(std::move(params));
        return Task<void>::ready();
    }
    Task<void> removeDeviceToken(QString userId, QString deviceId) override
    {
        removed.emplace_back(userId, deviceId);
        return Task<void>::ready();
    }
};

// Members are initialised in declaration order and the service takes the ones above it, so it has
// to stay below them. The fakes are shared pointers, which lets a test change or inspect them
// after the service has been built.
class FcmServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeFacility> facility = std::make_shared<FakeFacility>();
    std::shared_ptr<FakePush> push = std::make_shared<FakePush>();
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    std::shared_ptr<LocalNotificationService> local
        = std::make_shared<LocalNotificationService>(facility);
    // A fixed machine id and clock with fresh storage keep the device id independent of the host
    // and of other tests.
    std::shared_ptr<DeviceIdService> devices
        = std::make_shared<DeviceIdService>(std::make_shared<EntryStorage>(),
            DeviceIdService::Options {
                .machineId = [] { return std::optional<QString>(QStringLiteral("m")); },
                .nowMilliseconds = [] { return int64_t(5); } });
    std::unique_ptr<FcmService> service
        = std::make_unique<FcmService>(backend, devices, nullptr, push, local);
    std::vector<NotificationData> taps;

    void SetUp() override
    {
        // Set before any initialize, since the message that started the application is handed over
        // during that call.
        service->setTapHandler([this](const NotificationData& data) { taps.push_back(data); });
    }
};

TEST_F(FcmServiceTest, ADeniedPermissionInstallsNothingAndTheNextRunAsksAgain)
{
    push->allow = false;
    await(service->initialize());
    EXPECT_FALSE(service->isInitialized());
    EXPECT_EQ(push->listened, 0);
    // The display is untouched too, so the permission is settled before anything is set up.
    EXPECT_EQ(facility->initialized, 0);
    EXPECT_TRUE(backend->registered.empty());
    push->allow = true;
    await(service->initialize());
    EXPECT_TRUE(service->isInitialized());
    EXPECT_EQ(backend->registered.size(), 1u);
}

TEST_F(FcmServiceTest, WithoutASessionNothingHappens)
{
    // Permission and token are still available in the fakes, so the missing session alone accounts
    // for the empty records below.
    backend->user.reset();
    await(service->initialize());
    await(service->registerToken(QStringLiteral("t")));
    await(service->removeToken());
    EXPECT_FALSE(service->isInitialized());
    EXPECT_TRUE(backend->registered.empty());
    EXPECT_TRUE(backend->removed.empty());
}

TEST_F(FcmServiceTest, TheTokenIsRegisteredForThisDeviceAtEveryRunAndRemovedForItOnly)
{
    await(service->initialize());
    await(service->initialize());
    ASSERT_EQ(backend->registered.size(), 2u) << "every run registers the current token";
    const Json& params = backend->registered.front();
    // Asks the same id service that the notification service holds, so the expected id needs no
    // fixed text here.
    const QString device = await(devices->getDeviceId());
    // The empty default turns a missing key into a failed comparison instead of an exception.
    EXPECT_EQ(params.value("p_device_id", ""), device.toStdString());
    EXPECT_EQ(params.value("p_fcm_token", ""), "token-1");
    EXPECT_EQ(params.value("p_platform", ""), "android");
    EXPECT_FALSE(params.value("p_locale", "").empty());
    EXPECT_EQ(push->listened, 1) << "one set of listeners per service";

    // Calls the captured listener as the platform would. It hands back no task to await, so the
    // microtasks are drained before the result is read.
    push->listeners.tokenRefreshed(QStringLiteral("token-2"));
    drainMicrotasks();
    EXPECT_EQ(backend->registered.back().value("p_fcm_token", ""), "token-2");

    await(service->removeToken());
    ASSERT_EQ(backend->removed.size(), 1u);
    EXPECT_EQ(backend->removed.front(), std::pair(QStringLiteral("user-1"), device));

    // Set last, because from here on the fake records no registrations.
    backend->failing = true;
    await(service->registerToken(QStringLiteral("token-3"))); // swallowed
}

TEST_F(FcmServiceTest, TwoRunsWhileThePermissionIsAskedInstallOneSetOfListeners)
{
    // Both runs have to start before the answer is given. A guard that looked only at the finished
    // state would let both through, and listened would be 2.
    push->held.emplace();
    const Task<void> first = service->initialize();
    const Task<void> second = service->initialize();
    push->held->complete(true);
    await(first);
    await(second);
    EXPECT_EQ(push->listened, 1);
    EXPECT_TRUE(service->isInitialized());
}

TEST_F(FcmServiceTest, ForegroundMessagesShowNotificationsAndOpenedOnesReachTheTapHandler)
{
    PushMessage started;
    started.data = { { QStringLiteral("type"), QStringLiteral("achievement_unlocked") } };
    push->initial = started;
    await(service->initialize());
    ASSERT_EQ(taps.size(), 1u) << "the message that started the application";

    // Leaves hasNotification at its default, which is what makes the message data-only.
    PushMessage dataOnly;
    dataOnly.data = { { QStringLiteral("type"), QStringLiteral("plan_updated") } };
    push->listeners.foreground(dataOnly);
    drainMicrotasks();
    EXPECT_TRUE(facility->shown.empty()) << "a data-only message shows nothing";

    PushMessage message = dataOnly;
    message.hasNotification = true;
    message.title = QStringLiteral("Plan updated");
    message.data.insert(QStringLiteral("plan_id"), QStringLiteral("p/1"));
    // The same message is sent twice on purpose: equal content must not be merged into one
    // notification.
    push->listeners.foreground(message);
    push->listeners.foreground(message);
    drainMicrotasks();
    ASSERT_EQ(facility->shown.size(), 2u);
    EXPECT_EQ(local->counter(), 2) << "each shown one has an id of its own";
    EXPECT_EQ(facility->shown[0].first, QStringLiteral("Plan updated"));
    EXPECT_EQ(LocalNotificationService::dataOf(facility->shown[0].second), message.data);

    // No drain follows, so the tap has to reach the handler within this call. The count goes from
    // 1, the starting message, to 2.
    facility->open(facility->shown[0].second);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps.back(), message.data);
    // A push opened from the system skips the local notification and its payload, so even a
    // data-only message arrives as a tap.
    push->listeners.opened(dataOnly);
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps.back(), dataOnly.data);
}

TEST(LocalNotificationPayload, UnreadablePayloadsGiveNoData)
{
    // In turn: no text, a list where an object is needed, cut-off JSON, and a value that is not a
    // string. Each gives an empty map, not an exception.
    for (const char* payload : { "", "[]", "{", "{\"type\":3}" })
        EXPECT_TRUE(LocalNotificationService::dataOf(QString::fromUtf8(payload)).isEmpty())
            << payload;
    // Quotes and a non-ASCII letter would be damaged by a payload built without proper escaping or
    // encoding.
    const NotificationData data { { QStringLiteral("type"), QStringLiteral("thread_message") },
        { QStringLiteral("note"), QStringLiteral("\"quoted\" \u00e9") } };
    EXPECT_EQ(LocalNotificationService::dataOf(LocalNotificationService::payloadOf(data)), data);
}

} // namespace
} // namespace velmora::testing
