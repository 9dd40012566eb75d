#include "data/models/team/team_strategy_models.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/team/team_sharing_service.h"

#include "core/compression.h"
#include "core/errors/business_exceptions.h"
#include "core/json.h"

#include <openssl/evp.h>

#include <set>

#include "../../repositories/storage_test_support.h"
#include "../crypto/wiped_buffers.h"
#include "../sharing/sharing_activities.h"

namespace velmora {
namespace {

using testing::await;

class TeamSharingServiceTest : public ::testing::Test {
protected:
    const testing::WithActivities activities;
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<const StrategyEncoderService> encoder
        = std::make_shared<StrategyEncoderService>();
    TeamSharingService service { crypto, encoder };
    QByteArray gsk = crypto->generateKey();
    Strategy play = testing::play(QStringLiteral("strategy_shared"),
        QStringLiteral("Corner routine"), testing::at("2025-02-01"));

    // The row as the backend answers it after the insert.
    static TeamStrategy recordOf(const Json& row) { return TeamStrategy::fromSupabase(row); }
    static std::vector<std::string> keysOf(const Json& row)
    {
        std::vector<std::string> keys;
        for (auto it = row.begin(); it != row.end(); ++it)
            keys.push_back(it.key());
        return keys;
    }
    // A record whose payload is `plain`, sealed as the service seals one.
    TeamStrategy recordWithPayload(const QByteArray& plain)
    {
        const QByteArray dek = crypto->generateKey();
        const EncryptedData data = crypto->encryptNow(plain, dek, true);
        const EncryptedData wrapped = crypto->encryptNow(dek, gsk, false);
        return TeamStrategy({ .id = QStringLiteral("row"),
            .teamId = QStringLiteral("team-1"),
            .wrappedDek = wrapped.packBase64(),
            .dekWrapNonce = wrapped.nonceBase64(),
            .encryptedData = data.packBase64(),
            .dataNonce = data.nonceBase64() });
    }
    // What of a play the archive payload carries (its reader stamps frame times afresh).
    std::string carried(const Strategy& strategy) const { return textOf(strategy); }
    std::string textOf(const Strategy& strategy) const
    {
        return encoder->encodeStrategyForCloudSync(strategy).toHex().toStdString();
    }
};

TEST_F(TeamSharingServiceTest, SharingTwiceGivesFreshKeysAndOneChecksum)
{
    const Json first
        = await(service.shareStrategy(gsk, 3, QStringLiteral("coach"), play, QStringLiteral("t")));
    const Json second
        = await(service.shareStrategy(gsk, 3, QStringLiteral("coach"), play, QStringLiteral("t")));
    EXPECT_EQ(keysOf(first),
        (std::vector<std::string> { "id", "team_id", "strategy_id", "wrapped_dek", "dek_wrap_nonce",
            "gsk_version", "encrypted_data", "data_nonce", "data_size_bytes", "content_checksum",
            "play_seconds", "shared_by", "shared_at", "status" }));
    for (const char* key :
        { "id", "wrapped_dek", "dek_wrap_nonce", "encrypted_data", "data_nonce" })
        EXPECT_NE(first[key], second[key]) << key;
    const QByteArray payload = encoder->encodeStrategyForCloudSync(play);
    EXPECT_EQ(first["content_checksum"], second["content_checksum"]);
    EXPECT_EQ(first["content_checksum"],
        QString::fromLatin1(CryptoService::sha256Hash(payload).toHex()).toStdString());
    EXPECT_EQ(first["content_checksum"].get<std::string>().size(), 64u);
    EXPECT_EQ(first["data_size_bytes"], payload.size());
    EXPECT_EQ(first["gsk_version"], 3);
    EXPECT_EQ(first["status"], "active");
    EXPECT_EQ(first["shared_by"], "coach");
    EXPECT_TRUE(first["shared_at"].get<std::string>().ends_with("Z"));
    // 32 key bytes and the tag; a 12-byte nonce.
    EXPECT_EQ(first["wrapped_dek"].get<std::string>().size(), 64u);
    EXPECT_EQ(first["dek_wrap_nonce"].get<std::string>().size(), 16u);

    EXPECT_EQ(textOf(await(service.decryptTeamStrategy(gsk, recordOf(first)))), carried(play));
    EXPECT_EQ(await(service.decryptStrategyName(gsk, recordOf(second))), play.name());
}

// AES-256-GCM of `plain` by OpenSSL directly: the ciphertext followed by its tag.
QByteArray bareSeal(const QByteArray& plain, const QByteArray& key, const QByteArray& nonce)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(plain.size() + 16, '\0');
    int length = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
        reinterpret_cast<const unsigned char*>(key.constData()),
        reinterpret_cast<const unsigned char*>(nonce.constData()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
        reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &length);
    EVP_CIPHER_CTX_ctrl(
        ctx, EVP_CTRL_GCM_GET_TAG, 16, reinterpret_cast<unsigned char*>(out.data()) + plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

TEST_F(TeamSharingServiceTest, TheStoredColumnsAreTheBareSealsOfTheirInputs)
{
    // Random bytes counted up from 1: the content key, then the payload's nonce, then the
    // wrap's nonce.
    auto counter = std::make_shared<int>(0);
    const auto counted = std::make_shared<CryptoService>([counter](qsizetype length) {
        QByteArray out(length, '\0');
        for (char& c : out)
            c = char(++*counter);
        return out;
    });
    const TeamSharingService fixed(counted, encoder);
    const auto drawn = [](int from, int count) {
        QByteArray out(count, '\0');
        for (int i = 0; i < count; ++i)
            out[i] = char(from + i);
        return out;
    };
    const QByteArray dek = drawn(1, 32);
    const QByteArray payloadNonce = drawn(33, 12);
    const QByteArray wrapNonce = drawn(45, 12);
    const QByteArray payload = encoder->encodeStrategyForCloudSync(play);

    const Json shared
        = await(fixed.shareStrategy(gsk, 2, QStringLiteral("coach"), play, QStringLiteral("t")));
    EXPECT_EQ(shared["encrypted_data"],
        bareSeal(deflateZlib(payload, 9), dek, payloadNonce).toBase64().toStdString());
    EXPECT_EQ(shared["data_nonce"], payloadNonce.toBase64().toStdString());
    EXPECT_EQ(shared["wrapped_dek"], bareSeal(dek, gsk, wrapNonce).toBase64().toStdString());
    EXPECT_EQ(shared["dek_wrap_nonce"], wrapNonce.toBase64().toStdString());

    // An update seals the same way, from the next random bytes on.
    *counter = 0;
    const TeamSharingService::Update update = await(fixed.updateSharedStrategy(gsk, 2, QString(),
        play, QStringLiteral("t"), QStringLiteral("row"), QStringLiteral("coach")));
    EXPECT_EQ(update.row["encrypted_data"], shared["encrypted_data"]);
    EXPECT_EQ(update.row["wrapped_dek"], shared["wrapped_dek"]);
    EXPECT_EQ(update.row["content_checksum"], shared["content_checksum"]);
}

TEST_F(TeamSharingServiceTest, SealsOfEveryLengthAreStoredAsTheirBase64)
{
    // Plays whose sealed payloads end on each place of a base64 group: the stored text is the
    // sealed bytes and their tag, as one text.
    std::set<qsizetype> endings;
    for (int length = 1; length < 40 && endings.size() < 3; ++length) {
        const Strategy named = testing::play(QStringLiteral("strategy_shared"),
            QString(length, QLatin1Char('x')) + QString::number(length), testing::at("2025-02-01"));
        const Json shared = await(
            service.shareStrategy(gsk, 1, QStringLiteral("coach"), named, QStringLiteral("t")));
        const TeamStrategy record = recordOf(shared);
        const QByteArray sealed
            = QByteArray::fromBase64(QByteArray::fromStdString(shared["encrypted_data"]));
        EXPECT_EQ(shared["encrypted_data"], sealed.toBase64().toStdString());
        EXPECT_EQ(shared["wrapped_dek"].get<std::string>(),
            QByteArray::fromBase64(QByteArray::fromStdString(shared["wrapped_dek"]))
                .toBase64()
                .toStdString());
        EXPECT_EQ(textOf(await(service.decryptTeamStrategy(gsk, record))), carried(named));
        endings.insert((sealed.size() - 16) % 3);
    }
    EXPECT_EQ(endings.size(), 3u);
}

TEST_F(TeamSharingServiceTest, TheContentKeyIsWipedWhereItWasDrawn)
{
    using Wiped = testing::WipedBuffers::Wiped;
    std::vector<Wiped> wiped;
    Json shared;
    {
        const testing::WipedBuffers watch;
        shared = await(
            service.shareStrategy(gsk, 1, QStringLiteral("coach"), play, QStringLiteral("t")));
        wiped = watch.all();
    }
    const QByteArray dek = crypto->decryptNow(
        EncryptedData::unpackBase64(toQString(shared["wrapped_dek"].get<std::string>()),
            toQString(shared["dek_wrap_nonce"].get<std::string>()), 1),
        gsk);
    ASSERT_EQ(dek.size(), 32);
    // Every buffer that held the key is overwritten in place, none through a shared copy.
    ASSERT_FALSE(wiped.empty());
    EXPECT_TRUE(std::any_of(
        wiped.begin(), wiped.end(), [&](const Wiped& each) { return each.bytes.contains(dek); }));
    for (const Wiped& each : wiped)
        EXPECT_FALSE(each.shared);
}

TEST_F(TeamSharingServiceTest, ThePlayIdLosesOnlyItsPrefix)
{
    const struct {
        QString id;
        const char* strategyId;
    } cases[] = {
        { QStringLiteral("strategy_abc"), "abc" },
        { QStringLiteral("abc"), "abc" },
        { QStringLiteral("mystrategy_abc"), "mystrategy_abc" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strategyId);
        const Strategy withId = testing::play(c.id, QStringLiteral("P"), testing::at("2025-01-01"));
        const Json row = await(
            service.shareStrategy(gsk, 1, QStringLiteral("u"), withId, QStringLiteral("t")));
        EXPECT_EQ(row["strategy_id"], c.strategyId);
    }
}

TEST_F(TeamSharingServiceTest, UpdatesTellWhetherTheContentChanged)
{
    const Json shared
        = await(service.shareStrategy(gsk, 1, QStringLiteral("u"), play, QStringLiteral("t")));
    const QString checksum = QString::fromStdString(shared["content_checksum"]);
    const Strategy renamed = play.copyWith({ .name = QStringLiteral("Renamed") });
    const struct {
        const char* name;
        QString previous;
        Strategy strategy;
        bool changed;
    } cases[] = {
        { "same payload", checksum, play, false },
        { "no previous checksum", QString(), play, true },
        { "renamed", checksum, renamed, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TeamSharingService::Update update
            = await(service.updateSharedStrategy(gsk, 2, c.previous, c.strategy,
                QStringLiteral("t"), QStringLiteral("row-1"), QStringLiteral("editor")));
        EXPECT_EQ(update.contentChanged, c.changed);
        EXPECT_EQ(keysOf(update.row),
            (std::vector<std::string> { "id", "wrapped_dek", "dek_wrap_nonce", "gsk_version",
                "encrypted_data", "data_nonce", "content_checksum", "play_seconds", "updated_at",
                "updated_by" }));
        EXPECT_EQ(update.row["id"], "row-1");
        EXPECT_EQ(update.row["gsk_version"], 2);
        // A fresh content key also when nothing changed.
        EXPECT_NE(update.row["wrapped_dek"], shared["wrapped_dek"]);
        Json merged = shared;
        merged.update(update.row);
        EXPECT_EQ(
            textOf(await(service.decryptTeamStrategy(gsk, recordOf(merged)))), carried(c.strategy));
    }
}

TEST_F(TeamSharingServiceTest, PayloadsAreReadByTheirFirstByte)
{
    Json json = play.toJson();
    const QByteArray jsonText = QByteArray::fromStdString(dumpJson(json));
    EXPECT_EQ(textOf(await(service.decryptTeamStrategy(gsk, recordWithPayload(jsonText)))),
        textOf(Strategy::fromJson(json)));
    EXPECT_EQ(await(service.decryptStrategyName(gsk, recordWithPayload(jsonText))), play.name());

    const struct {
        const char* name;
        QByteArray payload;
        std::optional<QString> shownName;
    } unreadable[] = {
        { "empty: the archive decoder refuses it", QByteArray(), std::nullopt },
        { "broken JSON", QByteArray("{\"name\":"), std::nullopt },
        { "a JSON list is no play", QByteArray("[1]"), std::nullopt },
        { "not an archive", QByteArray("garbage"), std::nullopt },
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        try {
            await(service.decryptTeamStrategy(gsk, recordWithPayload(c.payload)));
            ADD_FAILURE() << "opened";
        } catch (const TeamSharingException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("TEAM_SHARING_FAILED"));
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Failed to decrypt team strategy: ")));
        }
        EXPECT_EQ(
            await(service.decryptStrategyName(gsk, recordWithPayload(c.payload))), c.shownName);
    }
    // A name must be text or null.
    for (const char* payload : { R"({"name":5})", R"({"name":null})" }) {
        EXPECT_EQ(await(service.decryptStrategyName(gsk, recordWithPayload(payload))), std::nullopt)
            << payload;
    }
}

TEST_F(TeamSharingServiceTest, AnotherGroupKeyOpensNothing)
{
    const TeamStrategy record = recordOf(
        await(service.shareStrategy(gsk, 1, QStringLiteral("u"), play, QStringLiteral("team-9"))));
    const QByteArray other = crypto->generateKey();
    try {
        await(service.decryptTeamStrategy(other, record));
        ADD_FAILURE() << "opened";
    } catch (const TeamSharingException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("TEAM_SHARING_FAILED"));
        EXPECT_EQ(e.teamId(), QStringLiteral("team-9"));
        EXPECT_EQ(e.teamOperation(), QStringLiteral("sharing"));
        EXPECT_TRUE(e.message().contains(QStringLiteral(
            "Decryption failed: authentication error (wrong key or corrupted data)")))
            << e.message().toStdString();
        EXPECT_TRUE(e.cause().has_value());
    }
    EXPECT_EQ(await(service.decryptStrategyName(other, record)), std::nullopt);
}

TEST_F(TeamSharingServiceTest, RewrappingMovesTheContentKeyToTheNewGroupKey)
{
    const Json row
        = await(service.shareStrategy(gsk, 1, QStringLiteral("u"), play, QStringLiteral("t")));
    const QByteArray newGsk = crypto->generateKey();
    const Json rewrapped = await(service.rewrapStrategyDek(newGsk, gsk, recordOf(row)));
    EXPECT_EQ(keysOf(rewrapped), (std::vector<std::string> { "wrapped_dek", "dek_wrap_nonce" }));
    Json moved = row;
    moved.update(rewrapped);
    moved["gsk_version"] = 2;
    EXPECT_EQ(textOf(await(service.decryptTeamStrategy(newGsk, recordOf(moved)))),
        textOf(await(service.decryptTeamStrategy(gsk, recordOf(row)))));
    EXPECT_THROW(await(service.decryptTeamStrategy(gsk, recordOf(moved))), TeamSharingException);
    // The old group key cannot give up the content key again.
    EXPECT_THROW(await(service.rewrapStrategyDek(newGsk, gsk, recordOf(moved))), std::exception);
}

} // namespace
} // namespace velmora
