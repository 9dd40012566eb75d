/*
 * Converts the device session and authorisation request records between backend rows, C++ values,
 * hashes and readable text, and builds the QR forms of an authorisation. Name tables indexed by
 * enumerator value drive the status and platform conversions in both directions. Reading checks
 * the record's shape first, then its status, then the remaining columns, and throws FormatError
 * instead of returning a partly filled record. The replaceable clock at the top supplies the
 * current time for expiry counts. The key material types at the end have text forms that leave
 * their secrets out.
 */
#include "data/models/device_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <array>
#include <utility>

namespace velmora {

using namespace models_internal;

namespace {

// Position is the enumerator's value, because storedName indexes with it and
// deviceStatusFromStored casts the position back. Reordering either the enum or the table alone
// would silently change the meaning of stored rows.
constexpr std::array<const char*, 3> kDeviceStatusStored = { "active", "revoked", "pending" };
constexpr std::array<const char*, 3> kDeviceStatusNames = { "active", "revoked", "pending" };
// The stored spelling differs from the one in kRequestStatusNames at position 1:
// "awaiting_approval" here, "awaitingApproval" there. Only this table may be used for rows.
constexpr std::array<const char*, 5> kRequestStatusStored
    = { "pending", "awaiting_approval", "approved", "rejected", "expired" };
constexpr std::array<const char*, 5> kRequestStatusNames
    = { "pending", "awaitingApproval", "approved", "rejected", "expired" };
// Must follow the order of DeviceType and stay in lower case, since deviceTypeFromText lowers its
// input before comparing.
constexpr std::array<const char*, 6> kDeviceTypeNames
    = { "android", "ios", "linux", "macos", "web", "windows" };

// Compares exactly, including case, so "Active" is not found among the stored statuses. A caller
// that wants to ignore case has to fold the name first.
template<std::size_t N>
std::optional<std::size_t> indexOf(const std::array<const char*, N>& names, const QString& name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return i;
    return std::nullopt;
}

// The one place that holds the replacement clock, returned by reference so that the setter can
// assign to it. It is created on first use, and an empty function means that no replacement is
// set.
std::function<DateTime()>& clockSlot()
{
    static std::function<DateTime()> clock;
    return clock;
}

// Keeps two failures apart. An unusable status reports that the record needs one, as in
// "DeviceSession needs a status"; a string outside the table is returned as it stands, so that
// fromJson can quote it in its own error.
QString storedStatusText(const Json& json, const char* typeName)
{
    const Json* value = presentMember(json, "status");
    if (!value || !value->is_string())
        throw FormatError(QStringLiteral("%1 needs a status").arg(QLatin1String(typeName)));
    return QString::fromStdString(value->get<std::string>());
}

Json optionalDateJson(const std::optional<DateTime>& value)
{
    return jsonOptionalDateTime(value);
}

} // namespace

QString storedName(DeviceStatus status)
{
    // The index is not checked, so `status` must be a declared enumerator; a number cast from
    // elsewhere could read past the table.
    return QString::fromLatin1(kDeviceStatusStored[static_cast<std::size_t>(status)]);
}

QString storedName(AuthRequestStatus status)
{
    return QString::fromLatin1(kRequestStatusStored[static_cast<std::size_t>(status)]);
}

// An unlisted name gives nullopt and not a default, which leaves the decision to the caller;
// DeviceSession::fromJson turns it into a FormatError.
std::optional<DeviceStatus> deviceStatusFromStored(const QString& name)
{
    const auto index = indexOf(kDeviceStatusStored, name);
    return index ? std::optional(static_cast<DeviceStatus>(*index)) : std::nullopt;
}

std::optional<AuthRequestStatus> authRequestStatusFromStored(const QString& name)
{
    const auto index = indexOf(kRequestStatusStored, name);
    return index ? std::optional(static_cast<AuthRequestStatus>(*index)) : std::nullopt;
}

QString toString(DeviceStatus status)
{
    return QStringLiteral("DeviceStatus.")
        + QLatin1String(kDeviceStatusNames[static_cast<std::size_t>(status)]);
}

QString toString(AuthRequestStatus status)
{
    // Uses the C++ spelling behind a type prefix, so the result cannot be fed to
    // authRequestStatusFromStored.
    return QStringLiteral("AuthRequestStatus.")
        + QLatin1String(kRequestStatusNames[static_cast<std::size_t>(status)]);
}

QString toString(DeviceType type)
{
    return QStringLiteral("DeviceType.")
        + QLatin1String(kDeviceTypeNames[static_cast<std::size_t>(type)]);
}

// "iOS" is lowered to "ios", found at position 1 and read as DeviceType::ios. An empty or unlisted
// text such as "fuchsia" gives web, so web does not prove that the text said so.
DeviceType deviceTypeFromText(const QString& text)
{
    const auto index = indexOf(kDeviceTypeNames, text.toLower());
    return index ? static_cast<DeviceType>(*index) : DeviceType::web;
}

DateTime deviceClockNow()
{
    const auto& clock = clockSlot();
    // The test is needed because calling an empty std::function throws.
    return clock ? clock() : DateTime::now();
}

// Replaces the clock for the whole process until the next call; passing an empty function brings
// back DateTime::now(). A test that sets a clock should therefore clear it when done.
void setDeviceClockForTesting(std::function<DateTime()> clock)
{
    clockSlot() = std::move(clock);
}

// ---- DeviceSession ----

Json DeviceSession::toJson() const
{
    // The 17 equals the number of add calls and has to change with them. The keys are the column
    // names that fromJson looks up, so a renamed key must change in both. The device type goes out
    // as its original text, not as the DeviceType derived from it.
    return ObjectWriter(17)
        .add("id", jsonText(id))
        .add("user_id", jsonText(userId))
        .add("device_id", jsonText(deviceId))
        .add("device_name", jsonText(deviceName))
        .add("device_type", jsonText(deviceType))
        .add("device_model", jsonOptionalText(deviceModel))
        .add("os_version", jsonOptionalText(osVersion))
        .add("app_version", jsonOptionalText(appVersion))
        .add("status", jsonText(storedName(status)))
        .add("is_trusted", Json(isTrusted))
        .add("device_token", jsonOptionalText(deviceToken))
        .add("authorized_by", jsonOptionalText(authorizedBy))
        .add("authorized_by_device_id", jsonOptionalText(authorizedByDeviceId))
        .add("created_at", jsonDateTime(createdAt))
        .add("last_active_at", jsonDateTime(lastActiveAt))
        .add("revoked_at", optionalDateJson(revokedAt))
        .add("revoked_by_device_id", jsonOptionalText(revokedByDeviceId))
        .take();
}

DeviceSession DeviceSession::fromJson(const Json& json)
{
    // Comes first because the lookups that follow expect an object.
    expectRecordObject(json, "DeviceSession");
    const QString statusText = storedStatusText(json, "DeviceSession");
    const std::optional<DeviceStatus> readStatus = deviceStatusFromStored(statusText);
    // A status this build does not recognise rejects the row: with "paused" the message is
    // "Unknown device status: paused". Falling back to the member's default would show such a
    // session as active.
    if (!readStatus)
        throw FormatError(QStringLiteral("Unknown device status: ") + statusText);
    // Designated initialisers must follow the order of declaration and are evaluated in that
    // order, so with several bad columns the first one listed is reported. A row without
    // "is_trusted" counts as not trusted, so trust has to be stated by the row.
    return DeviceSession {
        .id = requiredString(json, "id"),
        .userId = requiredString(json, "user_id"),
        .deviceId = requiredString(json, "device_id"),
        .deviceName = requiredString(json, "device_name"),
        .deviceType = requiredString(json, "device_type"),
        .deviceModel = readOptionalString(json, "device_model"),
        .osVersion = readOptionalString(json, "os_version"),
        .appVersion = readOptionalString(json, "app_version"),
        .status = *readStatus,
        .isTrusted = boolOr(json, "is_trusted", false),
        .deviceToken = readOptionalString(json, "device_token"),
        .authorizedBy = readOptionalString(json, "authorized_by"),
        .authorizedByDeviceId = readOptionalString(json, "authorized_by_device_id"),
        .createdAt = requiredDateTime(json, "created_at"),
        .lastActiveAt = requiredDateTime(json, "last_active_at"),
        .revokedAt = optionalDateTime(json, "revoked_at"),
        .revokedByDeviceId = readOptionalString(json, "revoked_by_device_id"),
    };
}

std::size_t DeviceSession::hash() const
{
    // Lists the same 17 fields that operator== compares. A new member joins the defaulted
    // comparison by itself but must be added here by hand.
    return hashRecord("DeviceSession", id, userId, deviceId, deviceName, deviceType, deviceModel,
        osVersion, appVersion, status, isTrusted, deviceToken, authorizedBy, authorizedByDeviceId,
        createdAt, lastActiveAt, revokedAt, revokedByDeviceId);
}

QString DeviceSession::toString() const
{
    // Labels are the C++ member names, not the column names of toJson. The status needs the
    // qualified velmora::toString because the member toString hides the free overloads.
    return TextForm("DeviceSession")
        .field("id", id)
        .field("userId", userId)
        .field("deviceId", deviceId)
        .field("deviceName", deviceName)
        .field("deviceType", deviceType)
        .field("deviceModel", deviceModel)
        .field("osVersion", osVersion)
        .field("appVersion", appVersion)
        .field("status", velmora::toString(status))
        .field("isTrusted", isTrusted)
        .field("deviceToken", deviceToken)
        .field("authorizedBy", authorizedBy)
        .field("authorizedByDeviceId", authorizedByDeviceId)
        .field("createdAt", createdAt)
        .field("lastActiveAt", lastActiveAt)
        .field("revokedAt", revokedAt)
        .field("revokedByDeviceId", revokedByDeviceId)
        .text();
}

// ---- DeviceAuthRequest ----

Json DeviceAuthRequest::toJson() const
{
    // Unset columns are added as well, so each of the 12 keys is handed to the writer whatever
    // state the request is in. The number follows the add calls, as in DeviceSession::toJson.
    return ObjectWriter(12)
        .add("id", jsonText(id))
        .add("user_id", jsonText(userId))
        .add("requesting_device_id", jsonOptionalText(requestingDeviceId))
        .add("requesting_device_name", jsonOptionalText(requestingDeviceName))
        .add("temp_public_key", jsonText(tempPublicKey))
        .add("challenge", jsonText(challenge))
        .add("status", jsonText(storedName(status)))
        .add("approving_device_id", jsonOptionalText(approvingDeviceId))
        .add("encrypted_keys", jsonOptionalText(encryptedKeys))
        .add("created_at", jsonDateTime(createdAt))
        .add("expires_at", jsonDateTime(expiresAt))
        .add("completed_at", optionalDateJson(completedAt))
        .take();
}

// The status is taken from the row and not worked out from the times: a row stored as "pending"
// whose "expires_at" has passed still reads as pending. Code that cares about expiry has to
// compare the time itself.
DeviceAuthRequest DeviceAuthRequest::fromJson(const Json& json)
{
    expectRecordObject(json, "DeviceAuthRequest");
    const QString statusText = storedStatusText(json, "DeviceAuthRequest");
    const std::optional<AuthRequestStatus> readStatus = authRequestStatusFromStored(statusText);
    if (!readStatus)
        throw FormatError(QStringLiteral("Unknown request status: ") + statusText);
    // The approving device, the encrypted keys and the completion time may be unset, as may the
    // requesting device's id and name. The temporary key, the challenge and both "created_at" and
    // "expires_at" are required.
    return DeviceAuthRequest {
        .id = requiredString(json, "id"),
        .userId = requiredString(json, "user_id"),
        .requestingDeviceId = readOptionalString(json, "requesting_device_id"),
        .requestingDeviceName = readOptionalString(json, "requesting_device_name"),
        .tempPublicKey = requiredString(json, "temp_public_key"),
        .challenge = requiredString(json, "challenge"),
        .status = *readStatus,
        .approvingDeviceId = readOptionalString(json, "approving_device_id"),
        .encryptedKeys = readOptionalString(json, "encrypted_keys"),
        .createdAt = requiredDateTime(json, "created_at"),
        .expiresAt = requiredDateTime(json, "expires_at"),
        .completedAt = optionalDateTime(json, "completed_at"),
    };
}

std::size_t DeviceAuthRequest::hash() const
{
    // Both the status and the completion time take part, so a request hashes differently once it
    // moves on; do not change one while it serves as a key in a hashed container.
    return hashRecord("DeviceAuthRequest", id, userId, requestingDeviceId, requestingDeviceName,
        tempPublicKey, challenge, status, approvingDeviceId, encryptedKeys, createdAt, expiresAt,
        completedAt);
}

QString DeviceAuthRequest::toString() const
{
    return TextForm("DeviceAuthRequest")
        .field("id", id)
        .field("userId", userId)
        .field("requestingDeviceId", requestingDeviceId)
        .field("requestingDeviceName", requestingDeviceName)
        .field("tempPublicKey", tempPublicKey)
        .field("challenge", challenge)
        .field("status", velmora::toString(status))
        .field("approvingDeviceId", approvingDeviceId)
        .field("encryptedKeys", encryptedKeys)
        .field("createdAt", createdAt)
        .field("expiresAt", expiresAt)
        .field("completedAt", completedAt)
        .text();
}

// ---- QrAuthPayload ----

Json QrAuthPayload::toJson() const
{
    // These key names are the ones readWaitingExtra looks for, and the expiry is written as text
    // because that function ignores any other type. Changing a name or a type here needs the same
    // change there.
    return ObjectWriter(3)
        .add("requestId", jsonText(requestId))
        .add("tempPublicKey", jsonText(tempPublicKey))
        .add("expiresAt", jsonText(expiresAt.toLocal().toIso8601()))
        .take();
}

// Uses one-letter keys and a numeric expiry, since a QR code grows with its content. The expiry
// counts from the epoch, so the reading device needs no time zone to interpret it; anything finer
// than a millisecond is not carried.
QString QrAuthPayload::toQrString() const
{
    // Written by the JSON library: a quote or backslash in an id or key stays inside its text.
    const Json compact = ObjectWriter(3)
                             .add("r", jsonText(requestId))
                             .add("k", jsonText(tempPublicKey))
                             .add("e", expiresAt.millisecondsSinceEpoch())
                             .take();
    // dump() without an indent writes a single line with no spaces between the tokens.
    return QString::fromStdString(compact.dump());
}

int64_t QrAuthPayload::timeRemainingMicroseconds(const DateTime& now) const
{
    // Both counts start at the epoch, so the time zone shown by either value does not matter. With
    // an expiry of 5000000 and a `now` of 4250000 the result is 750000; with a `now` of 6000000
    // the difference is -1000000 and the result 0. Zero therefore means expired, including the
    // exact moment of expiry.
    const int64_t left = expiresAt.microsecondsSinceEpoch - now.microsecondsSinceEpoch;
    return left > 0 ? left : 0;
}

std::size_t QrAuthPayload::hash() const
{
    return hashRecord("QrAuthPayload", requestId, tempPublicKey, expiresAt);
}

QString QrAuthPayload::toString() const
{
    return TextForm("QrAuthPayload")
        .field("requestId", requestId)
        .field("tempPublicKey", tempPublicKey)
        .field("expiresAt", expiresAt)
        .text();
}

// ---- DeviceInfo ----

std::size_t DeviceInfo::hash() const
{
    // Model and version are plain strings here but optional in DeviceSession, so an unknown one
    // can only be an empty text.
    return hashRecord("DeviceInfo", deviceId, deviceName, deviceType, deviceModel, osVersion);
}

QString DeviceInfo::toString() const
{
    return TextForm("DeviceInfo")
        .field("deviceId", deviceId)
        .field("deviceName", deviceName)
        .field("deviceType", deviceType)
        .field("deviceModel", deviceModel)
        .field("osVersion", osVersion)
        .text();
}

// ---- key material ----

std::size_t DeviceTeamKeypair::hash() const
{
    // The private half is included because operator== compares it too; the hash is not a text form
    // and does not show it.
    return hashRecord("DeviceTeamKeypair", privateKey, publicKey);
}

QString DeviceTeamKeypair::toString() const
{
    // Keep the private key out when adding fields, as this text may end up wherever a key pair is
    // printed.
    return TextForm("DeviceTeamKeypair").field("public", publicKey).text();
}

std::size_t DeviceAuthResult::hash() const
{
    // The bytes are turned into base64 text for hashing, so the whole key counts and not just its
    // length, which is all that toString gives.
    return hashRecord("DeviceAuthResult", QString::fromLatin1(dek.toBase64()), teamKeypairs);
}

QString DeviceAuthResult::toString() const
{
    // A key of 32 bytes appears as <32 bytes>, an unset one as <0 bytes>, which is enough to tell
    // whether a key arrived.
    return TextForm("DeviceAuthResult")
        .field("dek", QStringLiteral("<%1 bytes>").arg(dek.size()))
        .field("teamKeypairs", teamKeypairs)
        .text();
}

// Reads the two entries independently, so a bad expiry does not discard a good key. Nothing here
// throws for a missing entry or compares the expiry with the clock; the caller has to handle both.
WaitingExtra readWaitingExtra(const QVariantMap& extra)
{
    WaitingExtra out;
    const QVariant key = extra.value(QStringLiteral("tempPublicKey"));
    // Tests the exact type because toString() would also convert numbers. An absent entry yields
    // an invalid QVariant and fails the test as well, while an empty text passes and is stored as
    // an empty key.
    if (key.typeId() == QMetaType::QString)
        out.tempPublicKey = key.toString();
    const QVariant expiry = extra.value(QStringLiteral("expiresAt"));
    // A text that does not parse leaves the expiry unset, just like an absent one, so the caller
    // cannot tell the two apart.
    if (expiry.typeId() == QMetaType::QString)
        out.expiresAt = DateTime::tryParse(expiry.toString());
    return out;
}

} // namespace velmora
