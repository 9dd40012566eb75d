/*
 * Checks how device session and auth request rows are read from JSON, written back, compared and
 * printed, along with the QR payload, the platform-text mapping and the waiting extras. Two
 * builders return a fresh valid row on each call, and a test reads it as it stands or damages one
 * key first, so a failure points at that key. A damaged row must throw as a whole, while some
 * inputs fall back instead: absent trust to false, an unknown device type to web, unusable extras
 * to empty.
 */
#include "data/models/device_models.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// The keys stand in the order toJson writes them and the times end in .000Z, because the
// round-trip test compares dumped text. Reordering a key here breaks that test even though the row
// still reads the same.
Json sessionRow()
{
    return Json::parse(R"({"id":"s1","user_id":"u1","device_id":"device_m_1","device_name":"Desk",
        "device_type":"windows","device_model":"Debian 12","os_version":"6.1.0","app_version":null,
        "status":"active","is_trusted":true,"device_token":"t","authorized_by":"trusted_device",
        "authorized_by_device_id":null,"created_at":"2026-01-02T03:04:05.000Z",
        "last_active_at":"2026-01-03T03:04:05.000Z","revoked_at":null,
        "revoked_by_device_id":null})");
}

// Holds null in five columns and the stored spelling awaiting_approval, which differs from the
// enumerator awaitingApproval, so one row covers both null handling and the name mapping.
Json requestRow()
{
    return Json::parse(R"({"id":"r1","user_id":"u1","requesting_device_id":null,
        "requesting_device_name":null,"temp_public_key":"k","challenge":"c",
        "status":"awaiting_approval","approving_device_id":null,"encrypted_keys":null,
        "created_at":"2026-01-02T03:04:05.000Z","expires_at":"2026-01-02T03:09:05.000Z",
        "completed_at":null})");
}

TEST(DeviceRecords, RowsRoundTripInColumnOrderWithNulls)
{
    const DeviceSession session = DeviceSession::fromJson(sessionRow());
    EXPECT_TRUE(session.isTrusted);
    // The row spells this time with .000 and the expected text does not; both name the same
    // instant, so they must compare equal.
    EXPECT_EQ(session.lastActiveAt, DateTime::parse(u"2026-01-03T03:04:05Z"));
    // Comparing dumps is stricter than comparing objects: a moved key, a dropped null or a changed
    // time format all show up as different text.
    EXPECT_EQ(session.toJson().dump(), sessionRow().dump());
    EXPECT_EQ(DeviceSession::fromJson(session.toJson()), session);

    const DeviceAuthRequest request = DeviceAuthRequest::fromJson(requestRow());
    EXPECT_EQ(request.status, AuthRequestStatus::awaitingApproval);
    EXPECT_FALSE(request.completedAt.has_value());
    EXPECT_EQ(request.toJson().dump(), requestRow().dump()) << "awaiting_approval and null back";

    // Erasing the key is a different case from the null in the row builder: a row that lacks
    // completed_at altogether must still be read without throwing.
    Json withoutCompletion = requestRow();
    withoutCompletion.erase("completed_at");
    EXPECT_EQ(DeviceAuthRequest::fromJson(withoutCompletion).toJson()["completed_at"], nullptr);
}

TEST(DeviceRecords, TrustIsFalseWhenAbsentOrNull)
{
    // The base row says true, so a false result can only come from how the reader treats the
    // missing key (first pass) or the null (second pass).
    for (const bool drop : { true, false }) {
        Json row = sessionRow();
        if (drop)
            row.erase("is_trusted");
        else
            row["is_trusted"] = nullptr;
        EXPECT_FALSE(DeviceSession::fromJson(row).isTrusted);
    }
}

TEST(DeviceRecords, RowsThatDoNotReadFailWhole)
{
    // The session flag picks both the row builder and the reader, so it must match the record
    // whose key the change touches. Status names are matched exactly: "Active" fails where
    // "active" reads.
    const struct {
        const char* what;
        std::function<void(Json&)> change;
        bool session;
    } cases[] = {
        { "unknown status", [](Json& r) { r["status"] = "Active"; }, true },
        { "missing status", [](Json& r) { r.erase("status"); }, true },
        { "awaitingApproval is not a stored name",
            [](Json& r) { r["status"] = "awaitingApproval"; }, false },
        { "missing device name", [](Json& r) { r.erase("device_name"); }, true },
        { "number for a text", [](Json& r) { r["device_type"] = 3; }, true },
        { "missing expiry", [](Json& r) { r.erase("expires_at"); }, false },
        { "bad time", [](Json& r) { r["created_at"] = "yesterday"; }, false },
        { "missing challenge", [](Json& r) { r.erase("challenge"); }, false },
    };
    // Each case damages a new row, so changes never pile up, and the text in what identifies the
    // failing case.
    for (const auto& c : cases) {
        Json row = c.session ? sessionRow() : requestRow();
        c.change(row);
        if (c.session)
            EXPECT_ANY_THROW(DeviceSession::fromJson(row)) << c.what;
        else
            EXPECT_ANY_THROW(DeviceAuthRequest::fromJson(row)) << c.what;
    }
    // A JSON array has no columns at all and must be refused instead of read as an empty record.
    EXPECT_ANY_THROW(DeviceSession::fromJson(Json::array()));
}

TEST(DeviceRecords, QrTextIsCompactAndTheExpiryWholeMilliseconds)
{
    // 1,700,000,000,123.456 ms since the epoch.
    const QrAuthPayload payload { .requestId = QStringLiteral("req-1"),
        .tempPublicKey = QStringLiteral("a+b/c="),
        .expiresAt = DateTime { 1'700'000'000'123'456, false } };
    // The expiry is held in microseconds and written in milliseconds with the rest cut off:
    // 1,700,000,000,123,456 becomes 1700000000123, and the last 456 are lost. The text must have
    // no spaces and keep the order r, k, e.
    EXPECT_EQ(payload.toQrString(), R"({"r":"req-1","k":"a+b/c=","e":1700000000123})");
    // An id with a quote stays one text: it adds no member to what the scanner reads.
    QrAuthPayload quoted = payload;
    // Pasted in without escaping, this id would close the string early and the text would parse as
    // r "x", then admin true, then a second r. With escaping the quotes stay inside the value.
    quoted.requestId = QStringLiteral(R"(x","admin":true,"r":"y)");
    // A backslash and a non-ASCII letter check escaping and UTF-8 conversion in the key as well.
    quoted.tempPublicKey = QStringLiteral("k\\\u00e9");
    const Json read = Json::parse(quoted.toQrString().toStdString());
    ASSERT_TRUE(read.is_object());
    EXPECT_EQ(read.size(), 3u);
    EXPECT_FALSE(read.contains("admin"));
    EXPECT_EQ(QString::fromStdString(read["r"].get<std::string>()), quoted.requestId);
    EXPECT_EQ(QString::fromStdString(read["k"].get<std::string>()), quoted.tempPublicKey);
    EXPECT_EQ(read["e"].get<int64_t>(), 1'700'000'000'123);
    // Unlike the QR text, this form uses long key names and an ISO time. The expected text is
    // built from the same expiry, so the check does not depend on the time zone of the machine.
    const Json map = payload.toJson();
    EXPECT_EQ(map.dump(),
        Json::parse(
            QStringLiteral(R"({"requestId":"req-1","tempPublicKey":"a+b/c=","expiresAt":"%1"})")
                .arg(payload.expiresAt.toIso8601())
                .toStdString())
            .dump());
    // The expiry was built as local time, so its text must not carry the UTC mark.
    EXPECT_FALSE(QString::fromStdString(map["expiresAt"].get<std::string>()).endsWith(u'Z'));

    // 90,000,000 microseconds is 90 seconds before the expiry, and the whole difference must come
    // back.
    const DateTime before = payload.expiresAt.addMicroseconds(-90'000'000);
    EXPECT_EQ(payload.timeRemainingMicroseconds(before), 90'000'000);
    EXPECT_EQ(payload.timeRemainingMicroseconds(payload.expiresAt.addMicroseconds(5)), 0)
        << "a passed expiry leaves zero, never less";
}

TEST(DeviceRecords, EqualityHashAndTextFormCoverEveryField)
{
    const DeviceSession a = DeviceSession::fromJson(sessionRow());
    DeviceSession b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // This is the last column of the row and was null, so a comparison that stops early or skips
    // optional fields would still call the two equal.
    b.revokedByDeviceId = QStringLiteral("x");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.toString().startsWith(QStringLiteral("DeviceSession(id: s1, userId: u1, ")));
    EXPECT_TRUE(a.toString().contains(QStringLiteral("status: DeviceStatus.active")));

    // The key is 32 letters k, so a raw print of it would contain the run searched for below.
    const DeviceAuthResult secret { .dek = QByteArray(32, 'k'),
        .teamKeypairs = { { QStringLiteral("t1"),
            DeviceTeamKeypair {
                .privateKey = QStringLiteral("PRIV"), .publicKey = QStringLiteral("PUB") } } } };
    EXPECT_FALSE(secret.toString().contains(QStringLiteral("PRIV"))) << "no private key in texts";
    EXPECT_FALSE(secret.toString().contains(QStringLiteral("kkkk")));
    // The printed form uses the enumerator's name, not the stored one: awaitingApproval here,
    // awaiting_approval in a row.
    EXPECT_EQ(toString(AuthRequestStatus::pending), QStringLiteral("AuthRequestStatus.pending"));
    EXPECT_EQ(toString(AuthRequestStatus::awaitingApproval),
        QStringLiteral("AuthRequestStatus.awaitingApproval"));
}

TEST(DeviceRecords, DeviceTypesFromPlatformText)
{
    // Letter case does not matter, as "Windows" and "iOS" show. Text that names no known type, the
    // empty text included, gives web and not an error.
    const struct {
        const char* text;
        DeviceType type;
    } cases[] = { { "Windows", DeviceType::windows }, { "linux", DeviceType::linux },
        { "iOS", DeviceType::ios }, { "android", DeviceType::android },
        { "macos", DeviceType::macos }, { "web", DeviceType::web }, { "toaster", DeviceType::web },
        { "", DeviceType::web } };
    for (const auto& c : cases)
        EXPECT_EQ(deviceTypeFromText(QString::fromLatin1(c.text)), c.type) << c.text;
}

TEST(DeviceRecords, WaitingExtraTakesOnlyTexts)
{
    QVariantMap extra;
    extra.insert(QStringLiteral("tempPublicKey"), QStringLiteral("key"));
    extra.insert(QStringLiteral("expiresAt"), QStringLiteral("2026-01-02T03:04:05.000"));
    WaitingExtra read = readWaitingExtra(extra);
    EXPECT_EQ(read.tempPublicKey, QStringLiteral("key"));
    EXPECT_EQ(read.expiresAt, DateTime::parse(u"2026-01-02T03:04:05"));

    // Inserting under an existing key replaces its value. The number 5 must not be turned into the
    // text "5"; the field stays empty.
    extra.insert(QStringLiteral("tempPublicKey"), 5);
    extra.insert(QStringLiteral("expiresAt"), QStringLiteral("soon"));
    read = readWaitingExtra(extra);
    EXPECT_FALSE(read.tempPublicKey);
    EXPECT_FALSE(read.expiresAt) << "an expiry that does not parse is ignored";
    // An empty map is valid input and leaves the key unset.
    EXPECT_FALSE(readWaitingExtra({}).tempPublicKey);
}

} // namespace
} // namespace velmora
