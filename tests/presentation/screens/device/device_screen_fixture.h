/*
 * Puts the device screens on fakes and virtual time. SetUp registers the routes, points the device
 * clock at the scheduler and installs the overrides, and a test then opens a page with
 * openSignedIn or with router->push. The fakes are shared pointers, so what a test changes in them
 * later reaches the screens. TearDown fails unanswered requests before it takes the window down.
 */
#pragma once

#include "../settings/settings_fixture.h"
#include "device_fakes.h"

#include "presentation/screens/device/device_routes.h"

#include <nlohmann/json.hpp>

namespace velmora::testing {

// The device screens in a routed window, on a device clock that follows the virtual one.
class DeviceScreenTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        registerDeviceRoutes();
        // The clock adds the scheduler's elapsed time to clockBase: one second after the start it
        // reads 12:00:01. The lambda holds this, so TearDown has to clear it.
        setDeviceClockForTesting(
            [this] { return clockBase.addMicroseconds(scheduler().now().count()); });
        overrideWith(deviceAuthServiceProvider.overrideWithValue(
            std::static_pointer_cast<DeviceAuthService>(service)));
        overrideWith(deviceKeyHandoverProvider.overrideWithValue(
            std::static_pointer_cast<DeviceKeyHandover>(handover)));
        overrideWith(deviceSessionsProvider.overrideWith([this] { return sessions; }));
        overrideWith(currentDeviceIdProvider.overrideWithValue(QStringLiteral("device_this")));
        overrideWith(deviceIdServiceProvider.overrideWithValue(fixedDeviceIds()));
    }
    void TearDown() override
    {
        // A step still waiting holds its screen's coroutine, which holds the service.
        for (const Completer<QrAuthPayload>& pending : service->creates)
            if (!pending.isCompleted())
                pending.completeError(StateError(QStringLiteral("test over")));
        for (const Completer<DeviceAuthResult>& pending : service->heldCompletions)
            if (!pending.isCompleted())
                pending.completeError(StateError(QStringLiteral("test over")));
        SettingsScreenTest::TearDown();
        setDeviceClockForTesting({});
    }
    void openSignedIn(const QString& location)
    {
        // Settings lies beneath the device page, which gives the page somewhere to return to when
        // it leaves.
        openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("coach@example.test")),
            QStringLiteral("/settings"));
        pushed = router->push(location);
        settle();
    }
    DateTime now() const { return deviceClockNow(); }
    static Json row(const QString& deviceId, const QString& name, const DateTime& lastActive,
        const char* status = "active", bool trusted = false)
    {
        return sessionRow(deviceId, name, lastActive, status, trusted);
    }

    DateTime clockBase = DateTime::parse(u"2026-03-10T12:00:00");
    std::shared_ptr<FakeDeviceAuthService> service = std::make_shared<FakeDeviceAuthService>();
    std::shared_ptr<FakeHandover> handover = std::make_shared<FakeHandover>();
    std::shared_ptr<ListedSessions> sessions = std::make_shared<ListedSessions>();
    // Becomes ready when the pushed page leaves, and holds the value it handed back.
    Task<std::any> pushed;
};

} // namespace velmora::testing
