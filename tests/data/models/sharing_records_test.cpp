/*
 * Pins the stored forms of the share records: the binary box form and JSON map of owned and
 * received shares, the bytes of the update status, and the column maps of the two cloud rows. Four
 * builders supply a full and a sparse record of each kind, and the tests encode, read back, alter
 * and compare them. The sparse records are also written out as golden bytes and as field lists, so
 * a changed value in a builder has to be changed there too.
 */
#include "data/models/sharing/cloud_owned_share.h"
#include "data/models/sharing/cloud_received_share.h"
#include "data/models/sharing/received_share_models.h"
#include "data/models/sharing/share_models.h"

#include "core/json.h"

#include "box_form_support.h"
#include "model_test_support.h"

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using testing::at;
using testing::expectKeys;
using testing::hex;

using testing::newYearUtc;

// Sets each optional field. One time is local and the other UTC, which the JSON test checks as
// text without and with Z, and the check mark in the name would be lost in a Latin-1 conversion.
OwnedShare fullOwnedShare()
{
    return OwnedShare({ .id = QStringLiteral("ownedshare_0f8fad5b-d9cb-469f-a165-70867728950e"),
        .shareId = QStringLiteral("Ab3dE"),
        .strategyId = QStringLiteral("strategy_1"),
        .encryptedSsk = QStringLiteral("c3NrLWNpcGhlcnRleHQ="),
        .sskNonce = QStringLiteral("bm9uY2UxMjM0NTY="),
        .createdAt = at("2024-01-01T10:00:00.000"),
        .lastSyncedAt = at("2024-01-02T11:00:00.000Z"),
        .lastKnownChecksum = QStringLiteral("abc123"),
        .strategyName = QStringLiteral("Lineout ✓"),
        .shareName = QStringLiteral("For the backs"),
        .encryptedShareKey = QStringLiteral("bGluay1rZXk="),
        .shareKeyNonce = QStringLiteral("bm9uY2U=") });
}

// Leaves out the sync time, the share name and the encrypted key with its nonce, but keeps the
// optional checksum. GoldenBytes and the owned field list further down repeat these values.
OwnedShare bareOwnedShare()
{
    return OwnedShare({ .id = QStringLiteral("ownedshare_1"),
        .shareId = QStringLiteral("s1"),
        .strategyId = QStringLiteral("strategy_1"),
        .encryptedSsk = QStringLiteral("SSK"),
        .sskNonce = QStringLiteral("NONCE"),
        .createdAt = at("2024-01-01T00:00:00.000Z"),
        .lastKnownChecksum = QStringLiteral("c1"),
        .strategyName = QStringLiteral("Play") });
}

// Both flags are true, the opposite of what a stored record without them reads as, so a flag lost
// on the way shows up as a difference.
ReceivedShare fullReceivedShare()
{
    return ReceivedShare({ .id = QStringLiteral("receivedshare_1"),
        .shareId = QStringLiteral("s1"),
        .encryptedShareKey = QStringLiteral("a2V5"),
        .shareKeyNonce = QStringLiteral("bm9uY2U="),
        .cachedStrategyId = QStringLiteral("strategy_copy"),
        .lastKnownChecksum = QStringLiteral("sum"),
        .originalName = QStringLiteral("Play"),
        .receivedAt = at("2024-01-01T00:00:00.000Z"),
        .lastUpdateCheck = at("2024-02-01T08:30:00.000"),
        .isLiveUpdating = true,
        .ownerDisplayName = QStringLiteral("Coach K"),
        .hasUpdateAvailable = true });
}

// A received share with no key, nonce or checksum. Live updating keeps its default of false while
// hasUpdateAvailable is true, so the golden bytes contain both boolean values.
ReceivedShare staticReceivedShare()
{
    return ReceivedShare({ .id = QStringLiteral("receivedshare_1"),
        .shareId = QStringLiteral("s1"),
        .cachedStrategyId = QStringLiteral("strategy_1"),
        .originalName = QStringLiteral("Play"),
        .receivedAt = at("2024-01-01T00:00:00.000Z"),
        .hasUpdateAvailable = true });
}

class ShareBoxForm : public testing::BoxFormTest { };

TEST_F(ShareBoxForm, GoldenBytes)
{
    // After the type byte comes the field count, 0c for 12, then each field as its index, a kind
    // byte and the value. Text carries a four-byte length with the low byte first: 02000000 7331
    // is the two-letter "s1". An empty optional is still written, as index and 00, which is why
    // the count stays 12. Running both sides through toHex(' ') evens out the spacing, so that a
    // failure prints comparable text.
    EXPECT_EQ(encode(BoxValue::object(bareOwnedShare())).toHex(' '),
        hex((std::string("8c 0c "
                         "00 04 0c000000 6f776e656473686172655f31 "
                         "01 04 02000000 7331 "
                         "02 04 0a000000 73747261746567795f31 "
                         "03 04 03000000 53534b "
                         "04 04 05000000 4e4f4e4345 "
                         "05 ")
                + newYearUtc
                + " 06 00 "
                  "07 04 02000000 6331 "
                  "08 04 04000000 506c6179 "
                  "09 00 0a 00 0b 00")
                .c_str())
            .toHex(' '));
    // Fields 2, 3, 5, 8 and 10 are empty here. Fields 9 and 11 are the flags, with kind 03 and one
    // byte: 00 for false and 01 for true.
    EXPECT_EQ(encode(BoxValue::object(staticReceivedShare())).toHex(' '),
        hex((std::string("8a 0c "
                         "00 04 0f000000 726563656976656473686172655f31 "
                         "01 04 02000000 7331 "
                         "02 00 03 00 "
                         "04 04 0a000000 73747261746567795f31 "
                         "05 00 "
                         "06 04 04000000 506c6179 "
                         "07 ")
                + newYearUtc
                + " 08 00 "
                  "09 03 00 "
                  "0a 00 "
                  "0b 03 01")
                .c_str())
            .toHex(' '));
}

TEST_F(ShareBoxForm, RecordsReadBackEqual)
{
    // The record's text is added to the failure message, since the loop alone would not tell which
    // of the two broke.
    for (const OwnedShare& share : { fullOwnedShare(), bareOwnedShare() })
        EXPECT_EQ(roundTrip(share), share) << share.toString().toStdString();
    for (const ReceivedShare& share : { fullReceivedShare(), staticReceivedShare() })
        EXPECT_EQ(roundTrip(share), share) << share.toString().toStdString();
    // A record never mirrored says so in a thirteenth field; the others keep their twelve.
    const OwnedShare unsentLink = bareOwnedShare().copyWith({ .mirrored = false });
    EXPECT_FALSE(roundTrip(unsentLink).mirrored());
    EXPECT_NE(encode(BoxValue::object(unsentLink)), encode(BoxValue::object(bareOwnedShare())));
    // Twelve stored fields carry no mirrored flag, so a reader has to take its absence as true.
    EXPECT_TRUE(roundTrip(bareOwnedShare()).mirrored());
    const ReceivedShare unsentCopy = fullReceivedShare().copyWith({ .mirrored = false });
    EXPECT_FALSE(roundTrip(unsentCopy).mirrored());
    EXPECT_TRUE(roundTrip(fullReceivedShare()).mirrored());
    // Sub-millisecond parts are not kept.
    const OwnedShare precise = bareOwnedShare().copyWith(
        { .createdAt = at("2024-01-01T00:00:00.000Z").addMicroseconds(1500) });
    // 1500 microseconds are one and a half milliseconds; the stored time is cut down to .001, not
    // rounded up to .002.
    EXPECT_EQ(roundTrip(precise).createdAt(), at("2024-01-01T00:00:00.001Z"));
}

TEST_F(ShareBoxForm, UpdateStatusBytes)
{
    EXPECT_EQ(encode(BoxValue::object(ShareUpdateStatus::sharePaused)).toHex(' '),
        hex("8b 08").toHex(' '));
    // A status byte that the reader does not know, here 09 and ff, falls back to upToDate, so a
    // value from a newer writer does not make the read fail.
    const std::pair<const char*, ShareUpdateStatus> cases[] = {
        { "8b 00", ShareUpdateStatus::upToDate },
        { "8b 01", ShareUpdateStatus::updateAvailable },
        { "8b 07", ShareUpdateStatus::shareDeleted },
        { "8b 08", ShareUpdateStatus::sharePaused },
        { "8b 09", ShareUpdateStatus::upToDate },
        { "8b ff", ShareUpdateStatus::upToDate },
    };
    for (const auto& [bytes, status] : cases)
        EXPECT_EQ(*decode(hex(bytes)).objectAs<ShareUpdateStatus>(), status) << bytes;
    // The type byte is there but its value is not, which is an error and not a fallback.
    EXPECT_THROW(decode(hex("8b")), RangeError);
    EXPECT_EQ(enumText(ShareUpdateStatus::shareExpired),
        QStringLiteral("ShareUpdateStatus.shareExpired"));
}

TEST_F(ShareBoxForm, OlderNewerAndBrokenStoredRecords)
{
    const DateTime when = at("2024-01-01T00:00:00.000Z");
    // These are the required fields under their stored indices. Index 7, the checksum, is left
    // out, and so the record read from them differs from bareOwnedShare() in that one field.
    const StoredFields owned = { { 0, "ownedshare_1" }, { 1, "s1" }, { 2, "strategy_1" },
        { 3, "SSK" }, { 4, "NONCE" }, { 5, BoxValue::object(when) }, { 8, "Play" } };
    // Only the required fields, in another order, with a newer writer's extra field.
    StoredFields shuffled(owned.rbegin(), owned.rend());
    shuffled.push_back({ 40, "from the future" });
    // Fields are matched by index and not by position, and the unknown index 40 is skipped.
    const OwnedShare older = read<OwnedShare>(ModelTypeIds::ownedShare, shuffled);
    EXPECT_EQ(older, bareOwnedShare().copyWith({ .lastKnownChecksum = std::nullopt }));
    EXPECT_FALSE(older.shareName());

    const StoredFields received = { { 0, "receivedshare_1" }, { 1, "s1" }, { 4, "strategy_1" },
        { 6, "Play" }, { 7, BoxValue::object(when) } };
    const ReceivedShare plain = read<ReceivedShare>(ModelTypeIds::receivedShare, received);
    EXPECT_FALSE(plain.isLiveUpdating());
    EXPECT_FALSE(plain.hasUpdateAvailable());
    // The list has no fields 9 and 11, so both flags read as false; the builder's true has to be
    // turned off before comparing.
    EXPECT_EQ(plain, staticReceivedShare().copyWith({ .hasUpdateAvailable = false }));

    // Each required field left out, and a field of the wrong kind, fail the read.
    auto without = [](StoredFields fields, int index) {
        // The list arrives by value, so the erase works on a copy and the caller's list is
        // complete again for the next index.
        std::erase_if(fields, [&](const auto& pair) { return pair.first == index; });
        return fields;
    };
    // This is each index in the owned list; the gap at 7 is the optional checksum.
    for (int index : { 0, 1, 2, 3, 4, 5, 8 })
        EXPECT_THROW(read<OwnedShare>(ModelTypeIds::ownedShare, without(owned, index)), FormatError)
            << index;
    for (int index : { 0, 1, 4, 6, 7 })
        EXPECT_THROW(
            read<ReceivedShare>(ModelTypeIds::receivedShare, without(received, index)), FormatError)
            << index;
    // The received list has no field 9, so the appended text is the only value for that flag and
    // no earlier one can hide it.
    StoredFields wrongKind = received;
    wrongKind.push_back({ 9, "yes" });
    EXPECT_THROW(read<ReceivedShare>(ModelTypeIds::receivedShare, wrongKind), FormatError);
    wrongKind = owned;
    // An optional field may be missing or empty, but a number where text belongs still fails the
    // read.
    wrongKind.push_back({ 7, 42 });
    EXPECT_THROW(read<OwnedShare>(ModelTypeIds::ownedShare, wrongKind), FormatError);

    // The count says 12, the bytes end early.
    QByteArray cut = encode(BoxValue::object(bareOwnedShare()));
    // The golden bytes end in 0b 00, so this removes exactly the last field. Eleven whole fields
    // remain under a count of twelve, and the reader has to notice that the twelfth is gone.
    cut.chop(2);
    expectTooShort(cut);
}

TEST(ShareRecords, JsonForms)
{
    const Json owned = fullOwnedShare().toJson();
    expectKeys(owned,
        { "id", "shareId", "strategyId", "encryptedSsk", "sskNonce", "createdAt", "lastSyncedAt",
            "lastKnownChecksum", "strategyName", "shareName", "encryptedShareKey",
            "shareKeyNonce" });
    // A local time is written without a suffix and a UTC time with Z, so the zone survives in the
    // text.
    EXPECT_EQ(owned["createdAt"], "2024-01-01T10:00:00.000");
    EXPECT_EQ(owned["lastSyncedAt"], "2024-01-02T11:00:00.000Z");
    testing::expectRoundTrip(fullOwnedShare());
    testing::expectRoundTrip(bareOwnedShare());
    // An empty optional keeps its key and is written as null.
    EXPECT_TRUE(bareOwnedShare().toJson()["shareName"].is_null());
    EXPECT_TRUE(bareOwnedShare().toJson()["lastSyncedAt"].is_null());

    const Json received = fullReceivedShare().toJson();
    // The record has hasUpdateAvailable set, but the flag is not among these keys: it lives in the
    // box form and not in the JSON map.
    expectKeys(received,
        { "id", "shareId", "encryptedShareKey", "shareKeyNonce", "cachedStrategyId",
            "lastKnownChecksum", "originalName", "receivedAt", "lastUpdateCheck", "isLiveUpdating",
            "ownerDisplayName" });
    EXPECT_EQ(received["isLiveUpdating"], true);
    EXPECT_EQ(received["lastUpdateCheck"], "2024-02-01T08:30:00.000");
    EXPECT_TRUE(staticReceivedShare().toJson()["lastUpdateCheck"].is_null());
}

TEST(ShareRecords, OwnedShareJsonReadingRules)
{
    const Json base = bareOwnedShare().toJson();
    // A missing or mistyped required key fails; an optional one may be absent or null.
    for (const char* key : { "id", "shareId", "strategyId", "encryptedSsk", "sskNonce", "createdAt",
             "strategyName" }) {
        // The value passed to changed() is JSON text, and nullptr takes the key out. The three
        // lines thus cover a missing key, a null and a number where text is expected.
        testing::expectReadFails<OwnedShare>(testing::changed(base, { key, nullptr }));
        testing::expectReadFails<OwnedShare>(testing::changed(base, { key, "null" }));
        testing::expectReadFails<OwnedShare>(testing::changed(base, { key, "7" }));
    }
    for (const char* key :
        { "lastSyncedAt", "lastKnownChecksum", "shareName", "encryptedShareKey", "shareKeyNonce" })
        EXPECT_NO_THROW(OwnedShare::fromJson(testing::changed(base, { key, nullptr }))) << key;
    testing::expectReadFails<OwnedShare>(testing::changed(base, { "shareName", "1" }));
    // The inner quotes make this a JSON string, so the type is right and the failure comes from
    // reading it as a time.
    testing::expectReadFails<OwnedShare>(testing::changed(base, { "createdAt", "\"soon\"" }));
    testing::expectReadFails<OwnedShare>(parseJson("[]"));
}

TEST(ShareRecords, ValueSemantics)
{
    const OwnedShare owned = fullOwnedShare();
    // The two records are built separately, so the hash has to depend on the values and not on the
    // instance.
    EXPECT_EQ(owned.hash(), fullOwnedShare().hash());
    EXPECT_NE(owned, owned.copyWith({ .shareName = std::nullopt }));
    EXPECT_FALSE(owned.copyWith({ .shareName = std::nullopt }).shareName());
    // An empty change keeps all fields, whereas nullopt for a named optional field, as above,
    // clears it.
    EXPECT_EQ(owned.copyWith({}), owned);
    EXPECT_EQ(owned.copyWith({ .strategyName = QStringLiteral("X") }).strategyName(),
        QStringLiteral("X"));
    EXPECT_TRUE(owned.toString().startsWith(QStringLiteral(
        "OwnedShare(id: ownedshare_0f8fad5b-d9cb-469f-a165-70867728950e, shareId: Ab3dE, ")));
    EXPECT_TRUE(owned.toString().endsWith(QStringLiteral(", shareKeyNonce: bm9uY2U=)")));

    const ReceivedShare received = fullReceivedShare();
    // Every one of the twelve fields counts, the one the JSON map leaves out included.
    const ReceivedShare flipped = received.copyWith({ .hasUpdateAvailable = false });
    EXPECT_NE(flipped, received);
    EXPECT_NE(flipped.hash(), received.hash());
    const ReceivedShare cleared = received.copyWith(
        { .encryptedShareKey = std::nullopt, .ownerDisplayName = std::nullopt });
    EXPECT_FALSE(cleared.encryptedShareKey());
    EXPECT_FALSE(cleared.ownerDisplayName());
    // The fields are copied independently: clearing the key does not clear the nonce stored with
    // it.
    EXPECT_EQ(cleared.shareKeyNonce(), received.shareKeyNonce());
    EXPECT_EQ(received.toString(),
        QStringLiteral("ReceivedShare(id: receivedshare_1, shareId: s1, encryptedShareKey: a2V5, "
                       "shareKeyNonce: bm9uY2U=, cachedStrategyId: strategy_copy, "
                       "lastKnownChecksum: sum, originalName: Play, "
                       "receivedAt: 2024-01-01T00:00:00.000Z, "
                       "lastUpdateCheck: 2024-02-01T08:30:00.000, isLiveUpdating: true, "
                       "ownerDisplayName: Coach K, hasUpdateAvailable: true)"));
}

// The cloud rows: the columns by name, every column written, required ones needed on reading.
TEST(ShareRecords, CloudRowsByColumnName)
{
    // The encrypted share key, its nonce, the checksum and the sync time are left unset to see
    // them written as null. The version is not given either and comes out as 1 in the text form
    // below.
    const CloudOwnedShare owned { .id = QStringLiteral("0f8fad5b"),
        .userId = QStringLiteral("u1"),
        .shareId = QStringLiteral("Ab3dE"),
        .encryptedSsk = QStringLiteral("c3Nr"),
        .sskNonce = QStringLiteral("bm9uY2U="),
        .strategyId = QStringLiteral("strategy_1"),
        .encryptedShareName = QStringLiteral("bmFtZQ=="),
        .shareNameNonce = QStringLiteral("bm9uY2U="),
        .createdAt = at("2024-01-01T10:00:00.000Z") };
    expectKeys(owned.toJson(),
        { "id", "user_id", "share_id", "encrypted_ssk", "ssk_nonce", "strategy_id",
            "encrypted_share_name", "share_name_nonce", "encrypted_share_key", "share_key_nonce",
            "last_known_checksum", "last_synced_at", "created_at", "encryption_version" });
    EXPECT_TRUE(owned.toJson()["encrypted_share_key"].is_null());
    testing::expectRoundTrip(owned);
    EXPECT_TRUE(
        owned.toString().startsWith(QStringLiteral("CloudOwnedShare(id: 0f8fad5b, userId: u1, ")));
    EXPECT_TRUE(owned.toString().endsWith(QStringLiteral(", encryptionVersion: 1)")));

    const CloudReceivedShare received { .id = QStringLiteral("r1"),
        .userId = QStringLiteral("u1"),
        .shareId = QStringLiteral("Ab3dE"),
        .encryptedShareKey = QStringLiteral("a2V5"),
        .shareKeyNonce = QStringLiteral("bm9uY2U="),
        .cachedStrategyId = QStringLiteral("strategy_copy"),
        .importType = QStringLiteral("authenticated"),
        .importedAt = at("2024-01-01T10:00:00.000Z"),
        .createdAt = at("2024-01-01T10:00:01.000Z") };
    expectKeys(received.toJson(),
        { "id", "user_id", "share_id", "encrypted_share_key", "share_key_nonce",
            "cached_strategy_id", "last_known_checksum", "last_synced_at", "import_type",
            "imported_at", "created_at", "encryption_version" });
    testing::expectRoundTrip(received);

    // Pairs a valid row with the columns it cannot do without, so that both cloud types go through
    // the same checks.
    struct Case {
        const char* what;
        Json row;
        std::vector<const char*> required;
    };
    const Case cases[] = {
        { "owned", owned.toJson(),
            { "id", "user_id", "share_id", "encrypted_ssk", "ssk_nonce", "strategy_id",
                "created_at" } },
        { "received", received.toJson(),
            { "id", "user_id", "share_id", "encrypted_share_key", "share_key_nonce",
                "cached_strategy_id", "import_type", "imported_at", "created_at" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One side is a std::string, so this compares the text and not two pointers.
        const bool isOwned = c.what == std::string("owned");
        // Brings both types down to one integer result. An exception from fromJson passes through,
        // so the same lambda serves the failure checks and the version checks.
        const auto read = [&](const Json& row) {
            return isOwned ? CloudOwnedShare::fromJson(row).encryptionVersion
                           : CloudReceivedShare::fromJson(row).encryptionVersion;
        };
        for (const char* key : c.required) {
            // Any exception will do here; the check does not depend on how the reader reports a
            // bad column.
            EXPECT_ANY_THROW(read(testing::changed(c.row, { key, nullptr }))) << key;
            EXPECT_ANY_THROW(read(testing::changed(c.row, { key, "null" }))) << key;
        }
        // A missing or null version is the first; any number is taken as an integer.
        EXPECT_EQ(read(testing::changed(c.row, { "encryption_version", nullptr })), 1);
        EXPECT_EQ(read(testing::changed(c.row, { "encryption_version", "null" })), 1);
        // The fraction is dropped, so 2.9 gives 2 and not 3.
        EXPECT_EQ(read(testing::changed(c.row, { "encryption_version", "2.9" })), 2);
        // A database time with its offset; no sync time reads as none.
        Json row = testing::changed(c.row, { "created_at", "\"2024-01-01T10:00:00+00:00\"" });
        row["last_synced_at"] = nullptr;
        if (isOwned) {
            // An offset of +00:00 has to give the same UTC value as the Z form.
            EXPECT_EQ(CloudOwnedShare::fromJson(row).createdAt, at("2024-01-01T10:00:00.000Z"));
            EXPECT_FALSE(CloudOwnedShare::fromJson(row).lastSyncedAt);
        } else {
            EXPECT_EQ(CloudReceivedShare::fromJson(row).createdAt, at("2024-01-01T10:00:00.000Z"));
            EXPECT_FALSE(CloudReceivedShare::fromJson(row).lastSyncedAt);
        }
    }
}

} // namespace
} // namespace velmora
