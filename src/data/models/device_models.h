#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

enum class DeviceStatus { active, revoked, pending };
enum class AuthRequestStatus { pending, awaitingApproval, approved, rejected, expired };
// Derived from a session's platform text; never stored.
enum class DeviceType { android, ios, linux, macos, web, windows };

// The names under which the statuses are stored in backend rows.
QString storedName(DeviceStatus status);
QString storedName(AuthRequestStatus status);
std::optional<DeviceStatus> deviceStatusFromStored(const QString& name);
std::optional<AuthRequestStatus> authRequestStatusFromStored(const QString& name);
// "DeviceStatus.active", "AuthRequestStatus.awaitingApproval", "DeviceType.web".
QString toString(DeviceStatus status);
QString toString(AuthRequestStatus status);
QString toString(DeviceType type);
// The lower-cased platform text as a kind; any other text reads as web.
DeviceType deviceTypeFromText(const QString& text);

// The clock the device records and screens count expiries on: the local time, unless a test
// or a screenshot scene has put its own in place.
DateTime deviceClockNow();
void setDeviceClockForTesting(std::function<DateTime()> clock);

// One device of the signed-in account: a row of "device_sessions". A value.
struct DeviceSession {
    QString id {};
    QString userId {};
    QString deviceId {};
    QString deviceName {};
    QString deviceType {};
    std::optional<QString> deviceModel {};
    std::optional<QString> osVersion {};
    std::optional<QString> appVersion {};
    DeviceStatus status = DeviceStatus::active;
    bool isTrusted = false;
    std::optional<QString> deviceToken {};
    std::optional<QString> authorizedBy {};
    std::optional<QString> authorizedByDeviceId {};
    DateTime createdAt {};
    DateTime lastActiveAt {};
    std::optional<DateTime> revokedAt {};
    std::optional<QString> revokedByDeviceId {};

    DeviceType deviceTypeEnum() const { return deviceTypeFromText(deviceType); }

    // Every column in declaration order, nulls included.
    Json toJson() const;
    // FormatError for a missing or mistyped required column or an unknown status.
    static DeviceSession fromJson(const Json& json);

    friend bool operator==(const DeviceSession&, const DeviceSession&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// One row of "device_auth_requests". A value.
struct DeviceAuthRequest {
    QString id {};
    QString userId {};
    std::optional<QString> requestingDeviceId {};
    std::optional<QString> requestingDeviceName {};
    QString tempPublicKey {};
    QString challenge {};
    AuthRequestStatus status = AuthRequestStatus::pending;
    std::optional<QString> approvingDeviceId {};
    std::optional<QString> encryptedKeys {};
    DateTime createdAt {};
    DateTime expiresAt {};
    std::optional<DateTime> completedAt {};

    Json toJson() const;
    static DeviceAuthRequest fromJson(const Json& json);

    friend bool operator==(const DeviceAuthRequest&, const DeviceAuthRequest&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// What a trusted device shows as a QR code. A value.
struct QrAuthPayload {
    QString requestId {};
    QString tempPublicKey {};
    DateTime expiresAt {}; // local time

    // {"requestId", "tempPublicKey", "expiresAt"}: the waiting screen's navigation extra.
    Json toJson() const;
    // {"r":...,"k":...,"e":<epoch ms>} without white space; the texts go in as they stand.
    QString toQrString() const;
    // Expiry minus `now`, never below zero, in microseconds.
    int64_t timeRemainingMicroseconds(const DateTime& now) const;
    int64_t timeRemainingMicroseconds() const
    {
        return timeRemainingMicroseconds(deviceClockNow());
    }

    friend bool operator==(const QrAuthPayload&, const QrAuthPayload&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// This machine, as session registration and authorisation describe it. A value.
struct DeviceInfo {
    QString deviceId {};
    QString deviceName {};
    QString deviceType {};
    QString deviceModel {};
    QString osVersion {};

    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// A team's X25519 key pair as standard base64 texts.
struct DeviceTeamKeypair {
    QString privateKey {};
    QString publicKey {};

    friend bool operator==(const DeviceTeamKeypair&, const DeviceTeamKeypair&) = default;
    std::size_t hash() const;
    // Never the private half: "DeviceTeamKeypair(public: ...)".
    QString toString() const;
};
using DeviceTeamKeypairs = OrderedMap<QString, DeviceTeamKeypair>;

// What a new device receives when an authorisation completes. The DEK is secret: the text
// form gives only its length.
struct DeviceAuthResult {
    QByteArray dek {};
    DeviceTeamKeypairs teamKeypairs {};

    friend bool operator==(const DeviceAuthResult&, const DeviceAuthResult&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// What the new device's waiting screen takes from its navigation extra (the map form of a
// QrAuthPayload): the trusted device's key when "tempPublicKey" holds a text, the expiry when
// "expiresAt" holds a text that parses. Any other shape gives nothing.
struct WaitingExtra {
    std::optional<QString> tempPublicKey {};
    std::optional<DateTime> expiresAt {};
};
WaitingExtra readWaitingExtra(const QVariantMap& extra);

} // namespace velmora
