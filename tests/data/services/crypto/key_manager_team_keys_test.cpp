/*
 * Tests KeyManager in two settings. The first checks the share path without a backend: a link key
 * seals the ssk, and the ssk seals the play content. The second signs in to a test backend and
 * checks the cloud copy of the team keys, kept in the account's user_encryption row and sealed
 * under the active DEK. There syncTeamKeypairsToCloud merges a device's keys into the copy, and
 * restoreTeamKeypairs writes the copy's contents to the device's storage and its index of team
 * ids. The tests read the row and the storage directly, so the stored layout is pinned along with
 * the behaviour.
 */
#include "core/errors/security_exceptions.h"
#include "data/services/crypto/key_manager.h"

#include "../../repositories/remote/standin_backend.h"
#include "core/async_test_support.h"
#include "data/services/startup_test_support.h"

namespace velmora::testing {
namespace {

class KeyManagerShareKeysTest : public VirtualTimeTest {
protected:
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    KeyManager keys { crypto };

    // Pumps the task to its end, then returns the exception's text. It takes the task by value, so
    // callers move theirs in. "no error" stands for a task that succeeded.
    std::string failureText(Task<QByteArray> task)
    {
        EXPECT_TRUE(pumpUntilReady(task));
        try {
            task.result();
        } catch (const AppException& e) {
            return e.toString().toStdString();
        }
        return "no error";
    }
    QByteArray opened(Task<QByteArray> task)
    {
        EXPECT_TRUE(pumpUntilReady(task));
        return task.result();
    }
};

TEST_F(KeyManagerShareKeysTest, LinkKeysAndShareBlobsRoundTrip)
{
    const QByteArray linkKey = keys.generateRawSsk();
    const QByteArray ssk = keys.generateRawSsk();
    const QString text = KeyManager::encodeShareKeyForUrl(linkKey);
    // 32 bytes make ten full groups of three and two bytes over, so 11 * 4 = 44 characters with
    // one "=" at the end.
    EXPECT_EQ(text.size(), 44);
    EXPECT_TRUE(text.endsWith('='));
    EXPECT_FALSE(text.contains('+') || text.contains('/'));
    EXPECT_EQ(KeyManager::decodeShareKeyFromUrl(text), linkKey);
    EXPECT_THROW(KeyManager::decodeShareKeyFromUrl(QStringLiteral("not*base64!")), FormatError);

    const QByteArray wrapped = opened(keys.encryptSskForShare(ssk, linkKey));
    // 12 bytes of nonce, 32 of key and 16 of tag. The key is sealed without compression, which
    // makes the size fixed; an empty one gives 28 below.
    EXPECT_EQ(wrapped.size(), 60);
    EXPECT_EQ(opened(keys.decryptSskFromShare(wrapped, linkKey)), ssk);

    const QByteArray content = QByteArray(5000, 'a') + "play";
    const QByteArray blob = opened(keys.encryptStrategyForShare(content, ssk));
    EXPECT_LT(blob.size(), content.size()) << "content is compressed";
    EXPECT_EQ(opened(keys.decryptStrategyFromShare(blob, ssk)), content);

    const QByteArray empty = opened(keys.encryptSskForShare({}, linkKey));
    EXPECT_EQ(empty.size(), 28);
    EXPECT_EQ(opened(keys.decryptSskFromShare(empty, linkKey)), QByteArray());
}

TEST_F(KeyManagerShareKeysTest, BadBlobsAndKeysFailWithTheirTexts)
{
    const QByteArray linkKey = keys.generateRawSsk();
    const QByteArray ssk = keys.generateRawSsk();
    const QByteArray wrapped = opened(keys.encryptSskForShare(ssk, linkKey));
    const QByteArray blob = opened(keys.encryptStrategyForShare("content", ssk));
    const std::string wrongKey = "EncryptionException: Decryption failed: authentication error "
                                 "(wrong key or corrupted data)";
    struct Case {
        const char* name;
        Task<QByteArray> task;
        std::string text;
    };
    // The first two rows are one byte short of a nonce and a tag. The middle two swap the keys, so
    // a blob opens only under the key of its own layer. The last two pass keys that are not 32
    // bytes. The array is not const because the loop moves the tasks out.
    Case cases[] = {
        { "27 bytes", keys.decryptSskFromShare(QByteArray(27, 'x'), linkKey),
            "EncryptionException: Encrypted SSK data too short" },
        { "27-byte content", keys.decryptStrategyFromShare(QByteArray(27, 'x'), ssk),
            "EncryptionException: Encrypted strategy data too short" },
        { "ssk blob under the ssk", keys.decryptSskFromShare(wrapped, ssk), wrongKey },
        { "content under the link key", keys.decryptStrategyFromShare(blob, linkKey), wrongKey },
        { "short link key", keys.encryptSskForShare(ssk, QByteArray(31, 'k')),
            "EncryptionException: Failed to encrypt SSK for share" },
        { "short share key", keys.encryptStrategyForShare("content", QByteArray(16, 'k')),
            "EncryptionException: Failed to encrypt strategy for share" },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureText(std::move(c.task)), c.text);
    }
}

// The cloud copy of the team keys against a signed-in account of the stand-in.
class KeyManagerTeamKeysTest : public StandinBackendTest {
protected:
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<KeyManager> keys;
    QByteArray dek = crypto->generateKey();

    void SetUp() override
    {
        StandinBackendTest::SetUp();
        keys = std::make_unique<KeyManager>(crypto, device->client.get(), storage);
        // accountRow() asks for a single row, so the account needs one before the tests read it.
        // The tests do not read its DEK columns; they set the DEK directly.
        await(device->client->from("user_encryption")
                  .insert(Json { { "user_id", device->userId.toStdString() },
                      { "encrypted_dek", "ZGVr" }, { "dek_nonce", "bm9uY2U=" } })
                  .execute());
    }

    Json accountRow()
    {
        return await(device->client->from("user_encryption")
                         .select("encrypted_team_keys, team_keys_nonce")
                         .single());
    }
    // A copy sealed under the DEK as another device would have written it.
    std::pair<QString, QString> copyOf(const Json& payload)
    {
        // Compression is off because the two column texts carry no version; a compressed payload
        // would be unpacked as version 1 and come out still deflated.
        const EncryptedData sealed
            = crypto->encryptNow(QByteArray::fromStdString(payload.dump()), dek, false);
        return { sealed.packBase64(), sealed.nonceBase64() };
    }
    int64_t restore(const Json& payload)
    {
        const auto [packed, nonce] = copyOf(payload);
        return await(keys->restoreTeamKeypairs(packed, nonce));
    }
    // The private key a "team_kp_" entry holds, opened with the DEK.
    QByteArray storedPrivateKey(const QString& teamId)
    {
        const Json entry = Json::parse(storage->entries.at("team_kp_" + teamId).toStdString());
        EXPECT_EQ(entry["v"], 2);
        EXPECT_FALSE(entry["enc"].contains("algorithm")) << "the team code's three-text form";
        return crypto->decryptNow(EncryptedData::fromJson(entry["enc"]), dek);
    }
    Json stored(const QString& key) { return Json::parse(storage->entries.at(key).toStdString()); }

    static std::string b64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }
};

TEST_F(KeyManagerTeamKeysTest, SyncWritesACopyThatRestoresOnAnotherDevice)
{
    const QByteArray privateA = crypto->generateKey();
    const QByteArray gskA = crypto->generateKey();
    keys->setActiveDek(dek);
    await(keys->syncTeamKeypairsToCloud(
        TeamKeypairMap { { "team-a", { QString::fromStdString(b64(privateA)), "pub-a" } },
            { "team-b", { QString::fromStdString(b64("bbbb")), "pub-b" } } },
        TeamGskMap { { "team-a", { QString::fromStdString(b64(gskA)), "3" } } }));
    const Json row = accountRow();
    ASSERT_TRUE(row["encrypted_team_keys"].is_string());
    const QString packed = QString::fromStdString(row["encrypted_team_keys"]);
    const QString nonce = QString::fromStdString(row["team_keys_nonce"]);
    const Json payload = Json::parse(
        crypto->decryptNow(EncryptedData::unpackBase64(packed, nonce), dek).toStdString());
    // The dumped text is compared, so the nesting, the order of the fields and the version written
    // as the text "3" all count.
    EXPECT_EQ(payload.dump(),
        Json({ { "v", 2 },
                 { "keypairs",
                     { { "team-a", { { "private", b64(privateA) }, { "public", "pub-a" } } },
                         { "team-b", { { "private", b64("bbbb") }, { "public", "pub-b" } } } } },
                 { "gsks", { { "team-a", { { "gsk", b64(gskA) }, { "version", "3" } } } } } })
            .dump());

    // The new device unlocked the same DEK and restores the copy.
    storage->entries["team_kp_index"] = R"(["team-b","team-z"])";
    // The result counts key pairs; the group key of team-a is not added, or it would be 3.
    EXPECT_EQ(await(keys->restoreTeamKeypairs(packed, nonce)), 2);
    EXPECT_EQ(storedPrivateKey("team-a"), privateA);
    EXPECT_EQ(stored("team_kp_team-a")["public"], "pub-a");
    EXPECT_EQ(storage->entries["team_kp_index"], R"(["team-b","team-z","team-a"])")
        << "known ids keep their place, new ones are appended";
    Json gsk = stored("gsk_team-a");
    EXPECT_EQ(gsk["version"], 3);
    gsk.erase("version"); // the group key's version, not the envelope's
    EXPECT_EQ(crypto->decryptNow(EncryptedData::fromJson(gsk), dek), gskA);
    EXPECT_FALSE(storage->entries.contains("gsk_team-b"));
}

TEST_F(KeyManagerTeamKeysTest, AnUploadAddsToTheCopyAndALockedDekChangesNothing)
{
    // The copy as the team ids it holds and each group key's version.
    const auto held = [&] {
        // Builds a text such as "a b a@4 ": the ids of the key pairs, then each group key with its
        // version, in the order the copy holds them. An empty column gives "none".
        const Json row = accountRow();
        if (!row["encrypted_team_keys"].is_string())
            return std::string("none");
        const Json payload = Json::parse(
            crypto
                ->decryptNow(
                    EncryptedData::unpackBase64(QString::fromStdString(row["encrypted_team_keys"]),
                        QString::fromStdString(row["team_keys_nonce"])),
                    dek)
                .toStdString());
        std::string out;
        for (const auto& [id, pair] : payload["keypairs"].items())
            out += id + " ";
        const Json gsks = payload.value("gsks", Json::object());
        for (const auto& [id, gsk] : gsks.items())
            out += id + "@" + gsk["version"].get<std::string>() + " ";
        return out;
    };
    keys->setActiveDek(dek);
    const TeamKeypairMap both { { "a", { "AAAA", "pa" } }, { "b", { "BBBB", "pb" } } };
    await(keys->syncTeamKeypairsToCloud(both, TeamGskMap { { "a", { "AAAA", "4" } } }));
    EXPECT_EQ(held(), "a b a@4 ");

    // A device whose restore failed holds only the team it joined since: the others stay.
    await(keys->syncTeamKeypairsToCloud(TeamKeypairMap { { "c", { "CCCC", "pc" } } },
        TeamGskMap { { "c", { "CCCC", "1" } }, { "a", { "AAAA", "3" } } }));
    EXPECT_EQ(held(), "c a b c@1 a@4 ") << "an older group key does not replace a later one";
    await(keys->syncTeamKeypairsToCloud({}, {}));
    EXPECT_EQ(held(), "c a b c@1 a@4 ") << "a device without keys takes none away";

    // While the copy cannot be read nothing is written over it.
    fault({ { "kind", "status" }, { "status", 503 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/user_encryption" }, { "count", 1 } });
    await(keys->syncTeamKeypairsToCloud(TeamKeypairMap { { "d", { "DDDD", "pd" } } }, {}));
    EXPECT_EQ(held(), "c a b c@1 a@4 ");
    control("DELETE", "/faults");

    // Leaving a team takes out that team alone; leaving the last one empties the copy.
    await(keys->syncTeamKeypairsToCloud({}, {}, { "a" }));
    EXPECT_EQ(held(), "c b c@1 ");
    keys->clearKeys();
    await(keys->syncTeamKeypairsToCloud({}, {}, { "b", "c" }));
    EXPECT_EQ(held(), "c b c@1 ") << "locked: nothing changes";
    keys->setActiveDek(dek);
    // c is both uploaded and listed as left, and leaving wins. With nothing over, both columns are
    // set to null instead of holding a sealed empty payload.
    await(keys->syncTeamKeypairsToCloud({}, TeamGskMap { { "c", { "CCCC", "1" } } }, { "b", "c" }));
    EXPECT_TRUE(accountRow()["encrypted_team_keys"].is_null());
    EXPECT_TRUE(accountRow()["team_keys_nonce"].is_null());

    // A copy that does not open with this DEK holds nothing for it and is written over.
    keys->setActiveDek(crypto->generateKey());
    await(keys->syncTeamKeypairsToCloud(TeamKeypairMap { { "e", { "EEEE", "pe" } } }, {}));
    keys->setActiveDek(dek);
    await(keys->syncTeamKeypairsToCloud(TeamKeypairMap { { "f", { "FFFF", "pf" } } }, {}));
    EXPECT_EQ(held(), "f ");

    // Never raises, even when the backend refuses.
    fault(
        { { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/user_encryption" } });
    // await would rethrow an error from either task, so reaching the end of the test is the check.
    await(keys->syncTeamKeypairsToCloud(both, {}));
    await(keys->clearTeamKeypairsFromCloud());
}

TEST_F(KeyManagerTeamKeysTest, RestoreFollowsTheCopysVersionAndSkipsBadGroupKeys)
{
    const Json pair { { "private", b64("priv") }, { "public", "pub" } };
    const Json gsks { { "t1", { { "gsk", b64("g1") }, { "version", "x2" } } },
        { "t2", { { "gsk", b64("g2") }, { "version", "7" } } } };
    // Without an active DEK a restore raises, whereas a sync does nothing. The payload can still
    // be sealed because copyOf uses the fixture's own dek.
    EXPECT_THROW(restore({ { "keypairs", { { "t1", pair } } } }), DekException);
    keys->setActiveDek(dek);

    struct Case {
        const char* name;
        Json payload;
        int64_t restored;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // The rows fix how v is read: 3 writes nothing, not even the index; 1 or no v takes the pairs
    // and leaves the group keys; 2 takes both. In the last row t1 loses its group key, whose
    // version "x2" is no number, but keeps its pair, so two are counted.
    const Case cases[] = {
        { "v 3 writes nothing", { { "v", 3 }, { "keypairs", { { "t1", pair } } } }, 0, {},
            { "team_kp_t1", "team_kp_index" } },
        { "v 1 ignores group keys",
            { { "v", 1 }, { "keypairs", { { "t1", pair } } }, { "gsks", gsks } }, 1,
            { "team_kp_t1" }, { "gsk_t1", "gsk_t2" } },
        { "no v reads as 1", { { "keypairs", { { "t1", pair } } }, { "gsks", gsks } }, 1,
            { "team_kp_t1" }, { "gsk_t2" } },
        { "a bad version skips that key only",
            { { "v", 2 }, { "keypairs", { { "t1", pair }, { "t2", pair } } }, { "gsks", gsks } }, 2,
            { "team_kp_t1", "team_kp_t2", "gsk_t2" }, { "gsk_t1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage->entries.clear();
        EXPECT_EQ(restore(c.payload), c.restored);
        for (const char* key : c.present)
            EXPECT_TRUE(storage->entries.contains(key)) << key;
        for (const char* key : c.absent)
            EXPECT_FALSE(storage->entries.contains(key)) << key;
    }
    // These two checks read what the last row left behind, so that row has to stay last.
    EXPECT_EQ(stored("gsk_t2")["version"], 7);
    EXPECT_EQ(storage->entries["team_kp_index"], R"(["t1","t2"])");

    // Restoring again rewrites the entries and leaves the index as it was.
    const QString before = storage->entries["team_kp_t1"];
    // This copy holds t1 alone, yet t2 stays in the index: a restore adds ids and drops none.
    EXPECT_EQ(restore({ { "v", 2 }, { "keypairs", { { "t1", pair } } } }), 1);
    EXPECT_NE(storage->entries["team_kp_t1"], before) << "a fresh seal";
    EXPECT_EQ(storage->entries["team_kp_index"], R"(["t1","t2"])");
}

TEST_F(KeyManagerTeamKeysTest, APartFailedRestoreStillIndexesWhatItWrote)
{
    keys->setActiveDek(dek);
    const Json good { { "private", b64("priv") }, { "public", "pub" } };
    // Pairs are restored in order. b lacks its private key and stops the run, with a written and c
    // not reached.
    const auto [packed, nonce] = copyOf({ { "v", 2 },
        { "keypairs",
            { { "a", good }, { "b", { { "public", "no private" } } }, { "c", good } } } });
    Task<int64_t> restoring = keys->restoreTeamKeypairs(packed, nonce);
    EXPECT_THROW(await(std::move(restoring)), FormatError);
    EXPECT_TRUE(storage->entries.contains("team_kp_a"));
    EXPECT_FALSE(storage->entries.contains("team_kp_c"));
    // The index is written although the restore fails; without that, the pair of a would be in
    // storage with no id leading to it.
    EXPECT_EQ(storage->entries["team_kp_index"], R"(["a"])")
        << "sign-out finds every pair through the index";

    // A copy sealed under another key, or that is not an object, writes nothing.
    storage->entries.clear();
    // The seal is intact but made with a random key, so opening fails before the "{}" is read.
    const EncryptedData foreign = crypto->encryptNow("{}", crypto->generateKey(), false);
    EXPECT_THROW(await(keys->restoreTeamKeypairs(foreign.packBase64(), foreign.nonceBase64())),
        EncryptionException);
    // This copy opens with the right DEK; what is refused is the array, where an object is needed.
    const auto [array, arrayNonce] = copyOf(Json::array({ 1, 2 }));
    EXPECT_THROW(await(keys->restoreTeamKeypairs(array, arrayNonce)), FormatError);
    EXPECT_TRUE(storage->entries.empty());
}

} // namespace
} // namespace velmora::testing
