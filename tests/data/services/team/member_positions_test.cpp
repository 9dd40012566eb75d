/*
 * Checks how a member's position assignment is sealed into a backend row, read back, re-keyed and
 * cached on the device. The service's buildRow() output goes through rowOf(), which adds the
 * backend's timestamp and parses it, and then into decrypt() or reencrypt(). payloadOf() skips the
 * service and decrypts with the crypto object directly, so the exact plaintext can be compared.
 * The fixture's service and its helpers share one crypto object and one generated key. The last
 * test needs no key and drives the local repository alone.
 */
#include "data/repositories/team/local_member_position_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/team/member_position_service.h"

#include "core/errors/business_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include "../../repositories/storage_test_support.h"

namespace velmora {
namespace {

using testing::at;
using testing::await;

// Only the sport is fixed. Leaving out the note gives nullopt, which the sealing test treats the
// same as an empty note.
MemberPositionAssignment assignment(
    const char* teamId, const char* userId, QStringList codes, std::optional<QString> note = {})
{
    return MemberPositionAssignment({ .teamId = QString::fromLatin1(teamId),
        .userId = QString::fromLatin1(userId),
        .sport = QStringLiteral("soccer"),
        .positionCodes = std::move(codes),
        .note = std::move(note) });
}

class MemberPositionsTest : public testing::StorageTest {
protected:
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    // Built from crypto, so crypto has to stay declared above it: members are initialised in
    // declaration order. The same holds for gsk.
    MemberPositionService service { crypto };
    QByteArray gsk = crypto->generateKey();

    // The row as the backend gives it back.
    EncryptedMemberPositions rowOf(const Json& written)
    {
        // Works on a copy, so the caller's row keeps exactly the columns buildRow() wrote.
        Json row = written;
        row["updated_at"] = "2025-03-01T10:00:00Z";
        return EncryptedMemberPositions::fromSupabase(row);
    }
    QByteArray payloadOf(const EncryptedMemberPositions& row, const QByteArray& key)
    {
        return crypto->decryptNow(
            EncryptedData::unpackBase64(row.encryptedPosition, row.positionNonce), key);
    }
    // Seals arbitrary text under gsk, which lets a test hand decrypt() a payload that buildRow()
    // would not produce. The result has key version 1 and no update time.
    EncryptedMemberPositions sealedPayload(const char* payload)
    {
        const EncryptedData sealed = crypto->encryptNow(QByteArray(payload), gsk, false);
        return EncryptedMemberPositions { QStringLiteral("t"), QStringLiteral("u"),
            sealed.packBase64(), sealed.nonceBase64(), 1, std::nullopt };
    }
};

TEST_F(MemberPositionsTest, RowsSealAndOpen)
{
    const MemberPositionAssignment given = assignment(
        "t", "u", { QStringLiteral("GK"), QStringLiteral("CB") }, QStringLiteral("left"));
    const Json row = await(service.buildRow(QStringLiteral("coach"), given, gsk, 3));
    // Collected in iteration order and compared as a vector, so a renamed, added or reordered
    // column fails, not just a missing one.
    std::vector<std::string> keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "team_id", "user_id", "encrypted_position", "position_nonce",
            "gsk_version", "assigned_by" }));
    EXPECT_EQ(row["gsk_version"], 3);
    EXPECT_EQ(row["assigned_by"], "coach");
    const EncryptedMemberPositions read = rowOf(row);
    // The plaintext is compared as bytes, which fixes the key order and the compact spacing as
    // well as the values.
    EXPECT_EQ(payloadOf(read, gsk),
        QByteArray(R"({"sport":"soccer","position_codes":["GK","CB"],"note":"left"})"));
    const MemberPositionAssignment opened = await(service.decrypt(read, gsk));
    EXPECT_EQ(opened.positionCodes(), given.positionCodes());
    EXPECT_EQ(opened.note(), QStringLiteral("left"));
    // This time comes from rowOf(), since updated_at is not among the columns buildRow() writes.
    EXPECT_EQ(opened.updatedAt(), at("2025-03-01T10:00:00Z"));

    // No note, or an empty one: the key is left out.
    for (const std::optional<QString>& note :
        { std::optional<QString>(), std::optional<QString>(QString()) }) {
        const Json bare = await(service.buildRow(
            QStringLiteral("coach"), assignment("t", "u", { QStringLiteral("ST") }, note), gsk, 1));
        EXPECT_EQ(payloadOf(rowOf(bare), gsk),
            QByteArray(R"({"sport":"soccer","position_codes":["ST"]})"));
    }
}

TEST_F(MemberPositionsTest, PayloadsThatDoNotReadFailAsSharing)
{
    // An empty object is still a readable payload: sport and codes fall back to empty values
    // instead of failing. The cases below mark where that tolerance ends.
    const MemberPositionAssignment empty = await(service.decrypt(sealedPayload("{}"), gsk));
    EXPECT_EQ(empty.sport(), QString());
    EXPECT_TRUE(empty.positionCodes().isEmpty());
    // The first three rows are sealed with the right key, so they decrypt and fail on their
    // content. The last has a readable payload and fails on the key. All four must surface as the
    // same exception.
    const struct {
        const char* name;
        EncryptedMemberPositions row;
        QByteArray key;
    } cases[] = {
        { "a number as code", sealedPayload(R"({"position_codes":[5]})"), gsk },
        { "a list payload", sealedPayload("[1]"), gsk },
        { "broken JSON", sealedPayload("{"), gsk },
        { "another key", sealedPayload("{}"), crypto->generateKey() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            await(service.decrypt(c.row, c.key));
            // Reached when decrypt() returns normally. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "opened";
        } catch (const TeamSharingException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("TEAM_SHARING_FAILED"));
            EXPECT_EQ(e.teamId(), QStringLiteral("t"));
            EXPECT_EQ(e.teamOperation(), QStringLiteral("sharing"));
            // Only the prefix is compared, because the four cases fail for different reasons.
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Failed to decrypt position assignment: ")));
        }
    }
}

TEST_F(MemberPositionsTest, ReencryptKeepsThePayloadByteForByte)
{
    const Json row = await(service.buildRow(QStringLiteral("coach"),
        assignment("t", "u", { QStringLiteral("GK") }, QStringLiteral("n")), gsk, 1));
    const EncryptedMemberPositions read = rowOf(row);
    const QByteArray newGsk = crypto->generateKey();
    // The new key comes before the old one. Both are plain byte arrays, so swapping them would
    // still compile.
    const auto columns = await(service.reencrypt(read, newGsk, gsk));
    ASSERT_EQ(columns.size(), 2u);
    // reencrypt() returns just the two sealed columns. They are laid over a copy of the row as a
    // pair, because the new ciphertext opens only with its own nonce.
    EncryptedMemberPositions moved = read;
    moved.encryptedPosition = columns.at(QStringLiteral("encrypted_position"));
    moved.positionNonce = columns.at(QStringLiteral("position_nonce"));
    EXPECT_EQ(payloadOf(moved, newGsk), payloadOf(read, gsk));
    // The old key must no longer open the moved row.
    EXPECT_ANY_THROW(payloadOf(moved, gsk));
    // The row is sealed under gsk, so naming newGsk as the old key has to fail instead of
    // producing columns.
    EXPECT_ANY_THROW(await(service.reencrypt(read, newGsk, newGsk)));
}

TEST_F(MemberPositionsTest, RowReaderRules)
{
    // The raw string leaves \x6147 in the JSON value after unescaping, which is hex for a byte
    // column. The nonce uses the other accepted form, a list of byte values.
    const Json row = parseJson(R"({"team_id":"t","user_id":"u","encrypted_position":"\\x6147",
        "position_nonce":[1,2],"gsk_version":2,"assigned_by":null,"updated_at":null})");
    const EncryptedMemberPositions read = EncryptedMemberPositions::fromSupabase(row);
    // Hex bytes are taken as the stored text itself: 0x61 0x47 are the characters "aG".
    EXPECT_EQ(read.encryptedPosition, QStringLiteral("aG"));
    // Listed bytes are encoded instead: 1, 2 becomes "AQI=" in Base64.
    EXPECT_EQ(read.positionNonce, QStringLiteral("AQI="));
    EXPECT_EQ(read.updatedAt, std::nullopt);
    // Each of these keys is required, and leaving one out is a format error. A null byte column,
    // tested next, raises a different type, so callers can't catch both as FormatError.
    for (const char* key : { "team_id", "user_id", "gsk_version" }) {
        SCOPED_TRACE(key);
        Json broken = row;
        broken.erase(key);
        EXPECT_THROW(EncryptedMemberPositions::fromSupabase(broken), FormatError);
    }
    Json nullBytes = row;
    nullBytes["position_nonce"] = nullptr;
    EXPECT_THROW(EncryptedMemberPositions::fromSupabase(nullBytes), ArgumentError);
    Json badAssigner = row;
    // Null was accepted for this column above, but a value of the wrong type is not read as null.
    badAssigner["assigned_by"] = 5;
    EXPECT_ANY_THROW(EncryptedMemberPositions::fromSupabase(badAssigner));
}

TEST_F(MemberPositionsTest, CacheReplacesATeamsEntries)
{
    LocalMemberPositionRepository cache(std::make_shared<const BoxOpener>(opener()));
    try {
        await(cache.getForTeam(QStringLiteral("a")));
        ADD_FAILURE() << "read before initialize";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral(
                "LocalMemberPositionRepository not initialized. Call initialize() first."));
    }
    // initialize() is not called in this test, yet the reads below succeed, so the box gets opened
    // on the way through clearAll() or the first write.
    await(cache.clearAll());
    // u1 appears twice. The later entry replaces the earlier one, so three assignments leave two,
    // and u1 holds ST.
    await(cache.cacheAssignments(QStringLiteral("a"),
        { assignment("a", "u1", { QStringLiteral("GK") }), assignment("a", "u2", {}),
            assignment("a", "u1", { QStringLiteral("ST") }) }));
    await(cache.cacheAssignments(QStringLiteral("b"), { assignment("b", "u1", {}) }));
    const auto teamA = await(cache.getForTeam(QStringLiteral("a")));
    ASSERT_EQ(teamA.size(), 2u);
    EXPECT_EQ(teamA[0].positionCodes(), QStringList { QStringLiteral("ST") });
    await(cache.removeAssignment(QStringLiteral("a"), QStringLiteral("u2")));
    // Removing a user who has no entry is not an error and leaves the count at 1.
    await(cache.removeAssignment(QStringLiteral("a"), QStringLiteral("nobody")));
    EXPECT_EQ(await(cache.getForTeam(QStringLiteral("a"))).size(), 1u);
    // An empty list still replaces, so it drops the remaining u1. Team b, checked below, must keep
    // its entry, because the replacement covers one team.
    await(cache.cacheAssignments(QStringLiteral("a"), {}));
    EXPECT_TRUE(await(cache.getForTeam(QStringLiteral("a"))).empty());
    EXPECT_EQ(await(cache.getForTeam(QStringLiteral("b"))).size(), 1u);
    await(cache.clearCache(QStringLiteral("b")));
    EXPECT_TRUE(await(cache.getForTeam(QStringLiteral("b"))).empty());
}

} // namespace
} // namespace velmora
