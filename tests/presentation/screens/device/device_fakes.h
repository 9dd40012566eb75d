/*
 * Replaces the device sign-in protocol, the key hand-over and the session list's backend with
 * in-memory versions that a test steers through public fields. Calls are recorded or counted in
 * some of those fields, while others decide whether the returned task is ready, failed or still
 * pending. Creating a request always stays pending until the test completes it, and watchers fire
 * only when the test invokes the stored listener. Failure settings are not cleared by use, so they
 * apply to each later call until the test resets them. The two free functions at the end supply a
 * fixed device identity and matching backend rows.
 */
#pragma once
// Stand-ins of the device protocol, the key hand-over and the device list's backend calls,
// answered by a test or a screenshot scene.
#include "core/platform_errors.h"
#include "data/memory_secure_storage.h"
#include "data/providers/device_provider.h"
#include "data/services/device/device_auth_service.h"
#include "data/services/device_id_service.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <vector>

namespace velmora::testing {

// The protocol as the screens see it, answered by the test.
class FakeDeviceAuthService final : public DeviceAuthService {
public:
    // The base gets four null collaborators, so behaviour the screens rely on has to come from the
    // overrides below.
    FakeDeviceAuthService()
        : DeviceAuthService(nullptr, nullptr, nullptr, nullptr)
    {
    }

    // One completer per createAuthRequest call, in call order: after a retry, creates[0] answers
    // the first request and creates[1] the second. A deque keeps references to earlier completers
    // valid as new ones are appended.
    std::deque<Completer<QrAuthPayload>> creates;
    std::vector<QString> submitted;
    std::optional<std::exception_ptr> submitFailure;
    std::vector<std::pair<QString, std::optional<DeviceTeamKeypairs>>> approved;
    std::optional<std::exception_ptr> approveFailure;
    std::vector<QString> rejected;
    int completions = 0;
    std::optional<std::exception_ptr> completeFailure;
    DeviceAuthResult result { .dek = QByteArray(32, 'k'), .teamKeypairs = {} };
    int cancels = 0;
    // Empty while nobody watches, so check it before calling. There is a single slot: a second
    // watch replaces the first listener, and ending either subscription empties it.
    RequestListener onRequest;
    StatusListener onStatus;

    Task<QrAuthPayload> createAuthRequest() override
    {
        creates.emplace_back();
        return creates.back().task();
    }
    Task<QString> submitForApproval(QString, QString name, QString requestId) override
    {
        // Recorded before the failure check, so failed attempts are listed too. Request "r1" from
        // "ann-laptop" is stored as "r1/ann-laptop".
        submitted.push_back(requestId + QLatin1Char('/') + name);
        if (submitFailure)
            return Task<QString>::failed(*submitFailure);
        return Task<QString>::ready(QStringLiteral("new-public-key"));
    }
    Task<void> approveRequest(QString requestId, std::optional<DeviceTeamKeypairs> pairs) override
    {
        approved.emplace_back(requestId, pairs);
        if (approveFailure)
            return Task<void>::failed(*approveFailure);
        return Task<void>::ready();
    }
    // Completions wait for the test when set.
    bool holdCompletions = false;
    // Completing an entry here is the only way to finish a held call; turning holdCompletions off
    // affects later calls only.
    std::deque<Completer<DeviceAuthResult>> heldCompletions;

    Task<DeviceAuthResult> completeAuthorization(QString, QString) override
    {
        ++completions;
        // Holding wins over completeFailure, so a held call fails only if the test fails its
        // completer.
        if (holdCompletions) {
            heldCompletions.emplace_back();
            return heldCompletions.back().task();
        }
        if (completeFailure)
            return Task<DeviceAuthResult>::failed(*completeFailure);
        return Task<DeviceAuthResult>::ready(result);
    }
    Task<void> rejectRequest(QString requestId) override
    {
        rejected.push_back(requestId);
        return Task<void>::ready();
    }
    void cancelAuthFlow() override { ++cancels; }
    Subscription watchAuthRequest(QString, RequestListener listener, ErrorListener) override
    {
        onRequest = std::move(listener);
        // The callback captures this, so the fake must outlive the subscription it returns.
        return Subscription([this] { onRequest = nullptr; });
    }
    Subscription watchApprovalStatus(QString, StatusListener listener, ErrorListener) override
    {
        onStatus = std::move(listener);
        return Subscription([this] { onStatus = nullptr; });
    }
};

class FakeHandover final : public DeviceKeyHandover {
public:
    // Independent of deviceConfirms: confirmWithDevice answers from that flag even when this one
    // is false.
    bool withDevice = false;
    bool deviceConfirms = true;
    QString password = QStringLiteral("right password");
    std::optional<DeviceTeamKeypairs> pairs;
    std::vector<DeviceAuthResult> installed;
    int registrations = 0;
    bool failRegistration = false;

    Task<std::optional<DeviceTeamKeypairs>> collectTeamKeypairs() override
    {
        return Task<std::optional<DeviceTeamKeypairs>>::ready(pairs);
    }
    Task<bool> canConfirmWithDevice() override { return Task<bool>::ready(withDevice); }
    Task<bool> confirmWithDevice(QString) override { return Task<bool>::ready(deviceConfirms); }
    Task<void> verifyPassword(QString typed) override
    {
        // A wrong password arrives as a failed task, not as a synchronous throw.
        if (typed != password)
            return Task<void>::failed(std::make_exception_ptr(StateError(QStringLiteral("wrong"))));
        return Task<void>::ready();
    }
    Task<void> installKeys(DeviceAuthResult result) override
    {
        installed.push_back(std::move(result));
        return Task<void>::ready();
    }
    Task<void> registerThisDevice() override
    {
        // Counted before the failure check, so a refused registration still raises the count.
        ++registrations;
        if (failRegistration)
            return Task<void>::failed(
                std::make_exception_ptr(StateError(QStringLiteral("no row"))));
        return Task<void>::ready();
    }
};

// The list's rows as the test gives them.
class ListedSessions final : public DeviceSessions {
public:
    std::vector<Json> rows;
    std::optional<QString> failure;
    bool failRevoke = false;
    std::vector<QString> revoked;

protected:
    Task<std::vector<Json>> fetchDeviceRows() override
    {
        if (failure)
            return Task<std::vector<Json>>::failed(std::make_exception_ptr(StateError(*failure)));
        return Task<std::vector<Json>>::ready(rows);
    }
    Task<void> revokeRemote(QString deviceId) override
    {
        // A refused revocation leaves both revoked and rows untouched, unlike the fakes above that
        // record first.
        if (failRevoke)
            return Task<void>::failed(
                std::make_exception_ptr(StateError(QStringLiteral("refused"))));
        revoked.push_back(deviceId);
        // The row is edited in place and kept, so the next fetch returns it with status "revoked".
        // An id that matches no row is still recorded in revoked.
        for (Json& row : rows) {
            if (row["device_id"] == deviceId.toStdString())
                row["status"] = "revoked";
        }
        return Task<void>::ready();
    }
};

// This machine as the scenes and tests describe it.
inline std::shared_ptr<DeviceIdService> fixedDeviceIds()
{
    auto storage = std::make_shared<EntryStorage>();
    // Pass "device_this" to sessionRow to build the row that carries this machine's id.
    storage->entries[QStringLiteral("velmora_device_id")] = QStringLiteral("device_this");
    return std::make_shared<DeviceIdService>(storage,
        DeviceIdService::Options {
            .machineId = {}, .nowMilliseconds = {}, .machineDescription = [] {
                return DeviceIdService::MachineDescription { QStringLiteral("ann-laptop"),
                    QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("6.1.0") };
            } });
}

// A device_sessions row of the signed-in user on this machine.
inline Json sessionRow(const QString& deviceId, const QString& name, const DateTime& lastActive,
    const char* status = "active", bool trusted = false)
{
    Json r = Json::object();
    // Derived from the device id, so "device_this" gives "row-device_this"; rows need distinct
    // device ids to have distinct row ids.
    r["id"] = ("row-" + deviceId).toStdString();
    r["user_id"] = "user-1";
    r["device_id"] = deviceId.toStdString();
    r["device_name"] = name.toStdString();
    r["device_type"] = "windows";
    r["device_model"] = "Debian GNU/Linux 12";
    r["os_version"] = "6.1.0";
    r["status"] = status;
    r["is_trusted"] = trusted;
    // 3,600,000,000 microseconds is one hour, so a session last active at 12:00 UTC was created at
    // 11:00. Both timestamps are converted to UTC, whatever zone the caller's time is in.
    r["created_at"] = lastActive.addMicroseconds(-3'600'000'000).toUtc().toIso8601().toStdString();
    r["last_active_at"] = lastActive.toUtc().toIso8601().toStdString();
    return r;
}

} // namespace velmora::testing
