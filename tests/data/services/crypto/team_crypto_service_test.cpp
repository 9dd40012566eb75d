/*
 * Checks team key handling from the bottom up: X25519 and HKDF against known answers, then the
 * TeamCryptoService built on them. On a device, the data key held by the KeyManager seals team key
 * pairs (team_kp_ entries) and cached GSKs (gsk_ entries), and team_kp_index lists the teams whose
 * pair was stored. A GSK travels to a member in an envelope made for their public key, or to an
 * invited person in a wrap derived from the invite token; both are tied to the team id. The
 * fixture's service, key manager and store are shared with the test, which can therefore lock the
 * data key or rewrite an entry and see how the service reacts.
 */
#include "data/services/crypto/team_crypto_service.h"

#include "data/models/team/team_folder_models.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/security_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include "../../memory_secure_storage.h"
#include "data/network/local_http_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora::testing {
namespace {

QByteArray fromHex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// RFC 7748 section 6.1.
const QByteArray alicePrivate
    = fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
const QByteArray alicePublic
    = fromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
const QByteArray bobPrivate
    = fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const QByteArray bobPublic
    = fromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
const QByteArray sharedSecret
    = fromHex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

// EXPECT is used because ASSERT returns without a value and would not compile here. If the task
// never gets ready, the failure is recorded and result() is still called.
template<typename T> T await(Task<T> task)
{
    EXPECT_TRUE(pumpUntilReady(task));
    return task.result();
}
// For a Task<void> both overloads match equally well, and the language then prefers this one
// because it is not a template.
inline void await(Task<void> task)
{
    EXPECT_TRUE(pumpUntilReady(task));
    task.result();
}
// The typed handlers come before std::exception, which would otherwise take over those types that
// derive from it and lose the form "Type: message" that the tests compare.
template<typename T> std::string failureOf(Task<T> task)
{
    EXPECT_TRUE(pumpUntilReady(task));
    try {
        task.result();
    } catch (const AppException& e) {
        return e.toString().toStdString();
    } catch (const PlatformError& e) {
        return e.toString().toStdString();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(TeamKeyPrimitives, X25519KnownAnswers)
{
    EXPECT_EQ(CryptoService::x25519PublicKey(alicePrivate).toHex(), alicePublic.toHex());
    EXPECT_EQ(CryptoService::x25519PublicKey(bobPrivate).toHex(), bobPublic.toHex());
    // Each side combines its own private key with the other's public key, and both must arrive at
    // the same 32 bytes. Envelopes for members depend on this symmetry.
    EXPECT_EQ(CryptoService::x25519(alicePrivate, bobPublic).toHex(), sharedSecret.toHex());
    EXPECT_EQ(CryptoService::x25519(bobPrivate, alicePublic).toHex(), sharedSecret.toHex());

    CryptoService crypto;
    const X25519KeyPair pair = crypto.generateX25519KeyPair();
    EXPECT_EQ(pair.privateKey.size(), 32);
    // The two halves must belong together: deriving the public key again from the private one
    // gives the same bytes.
    EXPECT_EQ(pair.publicKey, CryptoService::x25519PublicKey(pair.privateKey));
}

TEST(TeamKeyPrimitives, X25519RefusesShortAndLowOrderPeers)
{
    // With such a peer key the exchange yields all zeros whatever the private key is, so the
    // result would be no secret. The call has to throw instead of returning it.
    const QByteArray lowOrder[] = {
        QByteArray(32, '\0'), // the neutral point
        fromHex("0100000000000000000000000000000000000000000000000000000000000000"),
        fromHex("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800"),
    };
    for (const QByteArray& peer : lowOrder) {
        SCOPED_TRACE(peer.toHex().toStdString());
        EXPECT_THROW(CryptoService::x25519(alicePrivate, peer), EncryptionException);
    }
    // Lengths of 31 and 33 bytes for the peer and 16 for the private key: input is neither padded
    // nor cut to the expected 32.
    EXPECT_THROW(CryptoService::x25519(alicePrivate, bobPublic.left(31)), EncryptionException);
    EXPECT_THROW(CryptoService::x25519(alicePrivate, bobPublic + 'x'), EncryptionException);
    EXPECT_THROW(CryptoService::x25519(alicePrivate.left(16), bobPublic), EncryptionException);
}

// Arguments are the input key, salt, info and output length. The first case asks for 42 bytes,
// more than the 32 of one SHA-256 block, so the expansion has to run a second round and cut it
// short. The second leaves the length out and gets 32 bytes.
TEST(TeamKeyPrimitives, HkdfKnownAnswers)
{
    // RFC 5869 A.1.
    EXPECT_EQ(CryptoService::hkdfSha256(fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
                  fromHex("000102030405060708090a0b0c"), fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)
                  .toHex(),
        QByteArray(
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b88718"
            "5865"));
    // Made once with `openssl kdf ... HKDF` from the same inputs: the member wrap key of the
    // RFC 7748 secret for "team-1", and the invite key of the token 00 01 .. 1f.
    EXPECT_EQ(CryptoService::hkdfSha256(sharedSecret, "plovak-grup-kexa", "team-1").toHex(),
        QByteArray("83ad6038ccfffbfc67562f7ab2d35d17f92b056ab28dd1666dbff39b67bf0c9b"));
    QByteArray token;
    for (int i = 0; i < 32; ++i)
        token.append(static_cast<char>(i));
    // Neither a crypto service nor a key manager is passed: deriving an invite key uses only the
    // token and the team id.
    TeamCryptoService service(nullptr, nullptr, std::make_shared<EntryStorage>());
    EXPECT_EQ(await(service.deriveInviteKey(token, QStringLiteral("team-1"))).toHex(),
        QByteArray("8b602169cef6dcc3fb841fae3c145bbacb7e907a2f48d80869467852f0700e87"));
    // The hash is written as lowercase hex, two characters for each of the 32 bytes, which gives
    // 64.
    EXPECT_EQ(TeamCryptoService::hashInviteToken(token),
        QString::fromLatin1(CryptoService::sha256Hash(token).toHex()));
    EXPECT_EQ(TeamCryptoService::hashInviteToken(token).size(), 64);
}

TEST(EncryptedEnvelopes, PackedFormOfABareTag)
{
    const QString packed = QString::fromLatin1(QByteArray(16, 't').toBase64());
    const QString nonce = QString::fromLatin1(QByteArray(12, 'n').toBase64());
    // The packed form is the ciphertext followed by a 16-byte tag. With exactly 16 bytes in all,
    // the split leaves an empty ciphertext, which is valid and not an error.
    const EncryptedData data = EncryptedData::unpackBase64(packed, nonce);
    EXPECT_TRUE(data.ciphertext.isEmpty());
    EXPECT_EQ(data.tag, QByteArray(16, 't'));
    EXPECT_EQ(data.packBase64(), packed);
}

// A member's device: its own secure store and key manager, with the data key unlocked or not.
class TeamKeyStore : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so crypto and storage must stay
    // above keys, and all three above service.
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<EntryStorage> storage = std::make_shared<EntryStorage>();
    // The backend client is null: nothing in this fixture needs an account.
    std::shared_ptr<KeyManager> keys = std::make_shared<KeyManager>(crypto, nullptr, storage);
    TeamCryptoService service { crypto, keys, storage };
    // A fixed key instead of a random one, so that tests can open stored entries themselves or
    // switch to a different key on purpose.
    QByteArray dek = QByteArray(32, 'd');

    void SetUp() override { keys->setActiveDek(dek); }
    // Only the key in memory goes; the stored entries stay, as on a locked device.
    void lock() { keys->clearKeys(); }
    // at() throws when the entry is missing, so a test stops there instead of reading an empty
    // value.
    Json entry(const QString& key) { return parseJson(storage->entries.at(key).toStdString()); }
};

TEST_F(TeamKeyStore, StoredPairIsSealedUnderTheDataKeyByteForByte)
{
    const X25519KeyPair pair { alicePrivate, alicePublic };
    await(service.storeTeamKeypair(QStringLiteral("t1"), pair));
    const Json stored = entry(QStringLiteral("team_kp_t1"));
    ASSERT_TRUE(stored.is_object());
    // The order of the fields is checked too. "v", "public", "enc" is not alphabetical, so this
    // passes only while Json keeps the order of insertion.
    std::vector<std::string> keysInOrder;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keysInOrder.push_back(it.key());
    EXPECT_EQ(keysInOrder, (std::vector<std::string> { "v", "public", "enc" }));
    EXPECT_EQ(stored["v"], 2);
    EXPECT_EQ(stored["public"], alicePublic.toBase64().toStdString());
    std::vector<std::string> envelopeKeys;
    for (auto it = stored["enc"].begin(); it != stored["enc"].end(); ++it)
        envelopeKeys.push_back(it.key());
    EXPECT_EQ(envelopeKeys, (std::vector<std::string> { "ciphertext", "nonce", "tag" }));
    // The private key never lies in the clear.
    EXPECT_FALSE(storage->entries.at(QStringLiteral("team_kp_t1"))
                     .contains(QString::fromLatin1(alicePrivate.toBase64())));
    // Opened by hand, without the service, to fix the stored layout: ciphertext, nonce and tag are
    // three separate base64 strings here, not the packed form used for envelopes.
    EncryptedData sealed;
    sealed.ciphertext
        = QByteArray::fromBase64(QByteArray::fromStdString(stored["enc"]["ciphertext"]));
    sealed.nonce = QByteArray::fromBase64(QByteArray::fromStdString(stored["enc"]["nonce"]));
    sealed.tag = QByteArray::fromBase64(QByteArray::fromStdString(stored["enc"]["tag"]));
    EXPECT_EQ(crypto->decryptNow(sealed, dek), alicePrivate);
    // The index is a JSON array of team ids, compared as exact text.
    EXPECT_EQ(storage->entries.at(QStringLiteral("team_kp_index")), QStringLiteral(R"(["t1"])"));

    const auto back = await(service.getStoredTeamKeypair(QStringLiteral("t1")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->privateKey, alicePrivate);
    EXPECT_EQ(back->publicKey, alicePublic);

    // Storing again replaces the entry and leaves the index as it was.
    await(service.storeTeamKeypair(QStringLiteral("t1"), X25519KeyPair { bobPrivate, bobPublic }));
    EXPECT_EQ(storage->entries.at(QStringLiteral("team_kp_index")), QStringLiteral(R"(["t1"])"));
    // The raw getters return base64 text, while getStoredTeamKeypair returns the bytes themselves.
    EXPECT_EQ(await(service.getTeamKeypairRaw(QStringLiteral("t1")))->publicKey,
        QString::fromLatin1(bobPublic.toBase64()));
}

TEST_F(TeamKeyStore, LockedDataKey)
{
    // Both entries are written while the data key is still there, so the empty answers further
    // down come from the lock and not from missing data.
    await(service.storeTeamKeypair(
        QStringLiteral("t1"), X25519KeyPair { alicePrivate, alicePublic }));
    await(service.cacheGskLocally(QStringLiteral("t1"), QByteArray(32, 'g'), 4));
    lock();
    EXPECT_EQ(failureOf(service.storeTeamKeypair(
                  QStringLiteral("t2"), X25519KeyPair { bobPrivate, bobPublic })),
        "Bad state: Cannot store team keypair: DEK not available");
    // The refusal comes before the write, so no entry is left behind, sealed or not.
    EXPECT_FALSE(storage->entries.contains(QStringLiteral("team_kp_t2")));
    // Caught by hand to look at the code and the team id one by one. The team id stays unset for
    // this error, although the call names a team.
    try {
        await(service.cacheGskLocally(QStringLiteral("t1"), QByteArray(32, 'g'), 5));
        ADD_FAILURE() << "cached without the data key";
    } catch (const GskRotationException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DEK not available for GSK caching"));
        EXPECT_EQ(e.code(), QStringLiteral("DEK_UNAVAILABLE"));
        EXPECT_EQ(e.teamId(), std::nullopt);
    }
    // Reading while locked gives an empty answer, not an exception. A caller therefore cannot tell
    // "locked" from "never stored" by the result alone.
    EXPECT_EQ(await(service.getCachedGsk(QStringLiteral("t1"))).has_value(), false);
    EXPECT_EQ(await(service.getStoredTeamKeypair(QStringLiteral("t1"))).has_value(), false);
    EXPECT_TRUE(await(service.getAllTeamKeypairsRaw()).isEmpty());
    EXPECT_TRUE(await(service.getAllCachedGsksRaw()).isEmpty());
}

TEST_F(TeamKeyStore, LegacyPairUpgradesOnlyWithTheDataKey)
{
    // The legacy form has no "v" and keeps both keys as plain base64.
    const QString legacy = QStringLiteral(R"({"private":"%1","public":"%2"})")
                               .arg(QString::fromLatin1(alicePrivate.toBase64()),
                                   QString::fromLatin1(alicePublic.toBase64()));
    storage->entries[QStringLiteral("team_kp_old")] = legacy;
    // A legacy pair needs no data key to be read, but sealing it does. While locked it is returned
    // as it is and the entry stays untouched.
    lock();
    EXPECT_EQ(await(service.getStoredTeamKeypair(QStringLiteral("old")))->privateKey, alicePrivate);
    EXPECT_EQ(storage->entries.at(QStringLiteral("team_kp_old")), legacy);

    keys->setActiveDek(dek);
    // Once the data key is available, reading alone is enough to rewrite the entry in the sealed
    // form.
    EXPECT_EQ(await(service.getTeamKeypairRaw(QStringLiteral("old")))->privateKey,
        QString::fromLatin1(alicePrivate.toBase64()));
    const Json upgraded = entry(QStringLiteral("team_kp_old"));
    EXPECT_EQ(upgraded["v"], 2);
    EXPECT_EQ(upgraded["public"], alicePublic.toBase64().toStdString());
    EXPECT_FALSE(upgraded.contains("private"));
    // The upgrade replaces the entry but does not register the team in the index, so a pair that
    // was never indexed remains reachable by its id only.
    EXPECT_FALSE(storage->entries.contains(QStringLiteral("team_kp_index")));
    EXPECT_EQ(await(service.getStoredTeamKeypair(QStringLiteral("old")))->privateKey, alicePrivate);
}

TEST_F(TeamKeyStore, UnreadableEntriesReadAsNone)
{
    // In order: no JSON at all, JSON that is not an object, a sealed part with bad base64 and no
    // nonce or tag, a public key with no private part, and a public key of the wrong type with an
    // empty sealed part.
    const char* entries[] = { "not json", "[1]", R"({"v":2,"public":"x","enc":{"ciphertext":"!"}})",
        R"({"public":"x"})", R"({"v":2,"public":5,"enc":{}})" };
    for (const char* text : entries) {
        SCOPED_TRACE(text);
        storage->entries[QStringLiteral("team_kp_t")] = QString::fromLatin1(text);
        // The same text goes into both kinds of entry, so both readers meet each shape.
        storage->entries[QStringLiteral("gsk_t")] = QString::fromLatin1(text);
        EXPECT_FALSE(await(service.getStoredTeamKeypair(QStringLiteral("t"))));
        EXPECT_FALSE(await(service.getCachedGsk(QStringLiteral("t"))));
    }
    // Sealed under another data key.
    await(service.cacheGskLocally(QStringLiteral("t"), QByteArray(32, 'g'), 2));
    // The entry itself is intact; it just fails authentication under the new key. That too reads
    // as none, so the caller can fetch the GSK again.
    keys->setActiveDek(QByteArray(32, 'e'));
    EXPECT_FALSE(await(service.getCachedGsk(QStringLiteral("t"))));
}

TEST_F(TeamKeyStore, CachedKeysAndTheirCollections)
{
    await(
        service.storeTeamKeypair(QStringLiteral("a"), X25519KeyPair { alicePrivate, alicePublic }));
    await(service.storeTeamKeypair(QStringLiteral("b"), X25519KeyPair { bobPrivate, bobPublic }));
    await(service.cacheGskLocally(QStringLiteral("a"), QByteArray(32, 'g'), 3));
    // A key without a version, as older writers left it.
    Json bare = Json::parse(storage->entries.at(QStringLiteral("gsk_a")).toStdString());
    // Team a's entry is reused for team b and opens there, which shows that neither the team id
    // nor the version is bound into the seal of a cached GSK.
    bare.erase("version");
    storage->entries[QStringLiteral("gsk_b")] = QString::fromStdString(bare.dump());
    // Not in the index: never collected.
    await(service.cacheGskLocally(QStringLiteral("c"), QByteArray(32, 'h'), 9));

    const auto cached = await(service.getCachedGsk(QStringLiteral("a")));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->gsk, QByteArray(32, 'g'));
    EXPECT_EQ(cached->version, 3);
    // A missing version counts as 1.
    EXPECT_EQ(await(service.getCachedGsk(QStringLiteral("b")))->version, 1);

    // Cached GSKs are collected through the index of key pairs, which storing a pair fills and
    // caching a GSK does not. Team c has no pair and is therefore left out, though getCachedGsk
    // could still read it.
    const TeamGskMap gsks = await(service.getAllCachedGsksRaw());
    EXPECT_EQ(gsks.keys(), (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b") }));
    // In the raw collections the version is text as well, "1" instead of 1.
    EXPECT_EQ(gsks.value(QStringLiteral("b"))->version, QStringLiteral("1"));
    EXPECT_EQ(
        gsks.value(QStringLiteral("a"))->gsk, QString::fromLatin1(QByteArray(32, 'g').toBase64()));
    const TeamKeypairMap pairs = await(service.getAllTeamKeypairsRaw());
    EXPECT_EQ(
        pairs.value(QStringLiteral("b"))->privateKey, QString::fromLatin1(bobPrivate.toBase64()));

    // The two deletions are separate: the first takes the team out of the index, the second
    // removes the cached GSK. Calling just one would leave the other entry behind.
    await(service.deleteTeamKeypair(QStringLiteral("a")));
    await(service.deleteCachedGsk(QStringLiteral("a")));
    EXPECT_EQ(storage->entries.at(QStringLiteral("team_kp_index")), QStringLiteral(R"(["b"])"));
    EXPECT_FALSE(storage->entries.contains(QStringLiteral("gsk_a")));

    // A broken index is treated differently from a broken entry. It must throw, because reading it
    // as empty would make all stored pairs seem to be gone.
    storage->entries[QStringLiteral("team_kp_index")] = QStringLiteral(R"({"a":1})");
    EXPECT_ANY_THROW(await(service.getAllTeamKeypairsRaw()));
}

TEST_F(TeamKeyStore, ThirtyPairsStoredAtOnceAreAllIndexed)
{
    // All tasks are created before the first is awaited. Each has to read the shared index, add
    // its id and write it back, so if these steps overlapped, a later write could drop ids added
    // in between and the count would fall below 30.
    std::vector<Task<void>> running;
    for (int i = 0; i < 30; ++i) {
        X25519KeyPair pair = crypto->generateX25519KeyPair();
        running.push_back(service.storeTeamKeypair(QStringLiteral("team-%1").arg(i), pair));
    }
    for (Task<void>& task : running)
        await(std::move(task));
    const Json index = entry(QStringLiteral("team_kp_index"));
    ASSERT_EQ(index.size(), 30u);
    // The ids appear in the order of the calls, which a count alone would not show.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(index[i], QStringLiteral("team-%1").arg(i).toStdString());
    EXPECT_EQ(await(service.getAllTeamKeypairsRaw()).size(), 30);
}

TEST_F(TeamKeyStore, SignOutWipesEverythingAndGoesOnPastAFailedDelete)
{
    // A store whose one delete fails once.
    class Flaky final : public SecureStorage {
    public:
        EntryStorage inner;
        // The key whose next removal fails. It is cleared when that happens, so a second attempt
        // on the same key succeeds.
        QString failing;
        Task<std::optional<QString>> read(QString key) override { return inner.read(key); }
        Task<bool> containsKey(QString key) override { return inner.containsKey(key); }
        Task<std::map<QString, QString>> readAll() override { return inner.readAll(); }
        Task<void> write(QString key, QString value) override { return inner.write(key, value); }
        Task<void> remove(QString key) override
        {
            if (key == failing) {
                failing.clear();
                // The error arrives through the returned task instead of being thrown by the call,
                // so the service meets it when it awaits the removal.
                return Task<void>::failed(
                    std::make_exception_ptr(StateError(QStringLiteral("busy"))));
            }
            return inner.remove(key);
        }
        QString dataFilePath() const override { return {}; }
    };
    auto flaky = std::make_shared<Flaky>();
    TeamCryptoService device(crypto, keys, flaky);
    // Three pairs, three GSKs and the index make seven entries. After the first wipe two should be
    // left, so the other five were removed despite the failure.
    for (const char* id : { "a", "b", "c" }) {
        await(device.storeTeamKeypair(QLatin1String(id), crypto->generateX25519KeyPair()));
        await(device.cacheGskLocally(QLatin1String(id), QByteArray(32, 'g'), 1));
    }
    flaky->failing = QStringLiteral("team_kp_a");
    // The wipe itself finishes without an exception although one removal failed; what is still in
    // the store is the only sign of it.
    await(device.clearAllTeamKeys());
    // Everything else went; the index stays to find the one left.
    EXPECT_EQ(flaky->inner.entries.size(), 2u);
    EXPECT_TRUE(flaky->inner.entries.contains(QStringLiteral("team_kp_a")));
    EXPECT_TRUE(flaky->inner.entries.contains(QStringLiteral("team_kp_index")));
    // The index still names team a, so this run finds the remaining pair, deletes it and then
    // drops the index as well.
    await(device.clearAllTeamKeys());
    EXPECT_TRUE(flaky->inner.entries.empty());
}

TEST_F(TeamKeyStore, WithoutASecureStoreNothingIsFoundAndNothingIsKept)
{
    // A null store is allowed. Lookups answer with nothing and deletions simply finish, but
    // storing has to fail, since the caller would otherwise rely on a key that was not kept.
    TeamCryptoService device(crypto, keys, nullptr);
    const QString id = QStringLiteral("t1");
    EXPECT_FALSE(await(device.getCachedGsk(id)));
    EXPECT_FALSE(await(device.getStoredTeamKeypair(id)));
    EXPECT_TRUE(await(device.getAllTeamKeypairsRaw()).isEmpty());
    EXPECT_TRUE(await(device.getAllCachedGsksRaw()).isEmpty());
    // A key that cannot be kept is refused, never reported as stored.
    EXPECT_EQ(failureOf(device.storeTeamKeypair(id, X25519KeyPair { alicePrivate, alicePublic })),
        "SecureStorageException: Secure storage not available (Code: SECURE_STORAGE_UNAVAILABLE)");
    // Caching puts the inner error's whole text, including its code, behind its own prefix,
    // whereas storing a pair lets the SecureStorageException through unchanged.
    try {
        await(device.cacheGskLocally(id, QByteArray(32, 'g'), 1));
        ADD_FAILURE() << "cached without a store";
    } catch (const GskRotationException& e) {
        EXPECT_EQ(e.message().toStdString(),
            "Failed to cache GSK locally: SecureStorageException: Secure storage not available "
            "(Code: SECURE_STORAGE_UNAVAILABLE)");
    }
    await(device.deleteCachedGsk(id));
    await(device.deleteTeamKeypair(id));
    await(device.clearAllTeamKeys());
}

TEST_F(TeamKeyStore, MemberEnvelopes)
{
    const QByteArray gsk = crypto->generateKey();
    const X25519KeyPair member = crypto->generateX25519KeyPair();
    // Each wrap brings its own ephemeral public key. The member needs it together with their
    // private key and the team id to open the envelope, so it has to be stored beside the
    // ciphertext.
    const WrappedGsk first
        = await(service.wrapGskWithPublicKey(gsk, member.publicKey, QStringLiteral("t1")));
    const WrappedGsk second
        = await(service.wrapGskWithPublicKey(gsk, member.publicKey, QStringLiteral("t1")));
    // Sizes in base64 characters: the 32-byte GSK plus the 16-byte tag is 48 bytes or 64
    // characters, the 12-byte nonce 16, and the 32-byte ephemeral key 44 with padding.
    EXPECT_EQ(first.encrypted.packBase64().size(), 64);
    EXPECT_EQ(first.encrypted.nonceBase64().size(), 16);
    EXPECT_EQ(QString::fromLatin1(first.ephemeralPublicKey.toBase64()).size(), 44);
    EXPECT_EQ(first.encrypted.version, 1);
    // Wrapping the same GSK twice for the same member must not repeat the ephemeral key or the
    // nonce.
    EXPECT_NE(first.ephemeralPublicKey, second.ephemeralPublicKey);
    EXPECT_NE(first.encrypted.nonce, second.encrypted.nonce);
    for (const WrappedGsk& wrapped : { first, second }) {
        // Goes through the packed text and back, as a stored column would, so this also proves
        // that packing loses nothing.
        const EncryptedData column = EncryptedData::unpackBase64(
            wrapped.encrypted.packBase64(), wrapped.encrypted.nonceBase64());
        EXPECT_EQ(await(service.unwrapGskWithKeypair(
                      column, member, wrapped.ephemeralPublicKey, QStringLiteral("t1"))),
            gsk);
    }
    // Everything but the team id is right, which shows that an envelope made for one team cannot
    // be opened as another's. The error has the code GSK_ROTATION_FAILED even though only an
    // unwrap was asked for.
    const std::string unwrapFailure = failureOf(service.unwrapGskWithKeypair(
        first.encrypted, member, first.ephemeralPublicKey, QStringLiteral("t2")));
    EXPECT_NE(unwrapFailure.find("Failed to unwrap GSK with keypair: "), std::string::npos)
        << unwrapFailure;
    EXPECT_NE(unwrapFailure.find("GSK_ROTATION_FAILED"), std::string::npos) << unwrapFailure;
    EXPECT_NE(
        failureOf(service.unwrapGskWithKeypair(first.encrypted, crypto->generateX25519KeyPair(),
                      first.ephemeralPublicKey, QStringLiteral("t1")))
            .find("Failed to unwrap GSK with keypair"),
        std::string::npos);

    // A peer key of low order or the wrong length cannot be wrapped to.
    for (const QByteArray& peer : { QByteArray(32, '\0'), member.publicKey.left(31) }) {
        // The all-zero key has the right length and is refused by the exchange; the other is one
        // byte short. Both end in the same exception, which here does name the team.
        try {
            await(service.wrapGskWithPublicKey(gsk, peer, QStringLiteral("t1")));
            ADD_FAILURE() << "wrapped to a bad key";
        } catch (const GskRotationException& e) {
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Failed to wrap GSK with public key: ")));
            EXPECT_EQ(e.teamId(), QStringLiteral("t1"));
            // The message repeats the text of the inner error, so it is checked that the GSK has
            // not come along with it.
            EXPECT_FALSE(e.message().contains(QString::fromLatin1(gsk.toBase64())));
        }
    }
}

TEST_F(TeamKeyStore, RotationMaterialLeavesOutMembersWhoseWrapFails)
{
    const X25519KeyPair a = crypto->generateX25519KeyPair();
    const X25519KeyPair b = crypto->generateX25519KeyPair();
    // The map keeps insertion order, and the bad key is placed in the middle so that "ub" is
    // reached only if the rotation goes on after a failed wrap.
    OrderedMap<QString, QByteArray> members;
    members.set(QStringLiteral("ua"), a.publicKey);
    members.set(QStringLiteral("bad"), QByteArray(32, '\0'));
    members.set(QStringLiteral("ub"), b.publicKey);
    // The caller passes the current version, 4, and gets 5 back. A member who could not be served
    // causes no exception, so a caller has to compare the wrapped keys with the members to notice.
    const GskRotationMaterial material = await(service.rotateGsk(QStringLiteral("t"), 4, members));
    EXPECT_EQ(material.newVersion, 5);
    EXPECT_EQ(material.newGsk.size(), 32);
    EXPECT_EQ(material.wrappedGsks.keys(),
        (std::vector<QString> { QStringLiteral("ua"), QStringLiteral("ub") }));
    // Both maps must hold the same members in the same order, because an envelope is useless
    // without its ephemeral key.
    EXPECT_EQ(material.ephemeralKeys.keys(), material.wrappedGsks.keys());
    EXPECT_EQ(await(service.unwrapGskWithKeypair(*material.wrappedGsks.value(QStringLiteral("ub")),
                  b, *material.ephemeralKeys.value(QStringLiteral("ub")), QStringLiteral("t"))),
        material.newGsk);

    // Without members there is still a new 32-byte GSK and the next version, just with nobody it
    // is wrapped for.
    const GskRotationMaterial none = await(service.rotateGsk(QStringLiteral("t"), 1, {}));
    EXPECT_TRUE(none.wrappedGsks.isEmpty());
    EXPECT_EQ(none.newVersion, 2);
    EXPECT_EQ(none.newGsk.size(), 32);
}

TEST_F(TeamKeyStore, InviteWraps)
{
    const QByteArray gsk = crypto->generateKey();
    const QByteArray token = crypto->generateSecureRandom(32);
    const EncryptedData wrapped = await(service.wrapGskForInvite(gsk, token, QStringLiteral("t")));
    EXPECT_EQ(wrapped.version, 1);
    EXPECT_EQ(await(service.unwrapGskFromInvite(wrapped, token, QStringLiteral("t"))), gsk);
    // QByteArray copies its data on the first write, so flipping one bit in other leaves token as
    // it was for the last check.
    QByteArray other = token;
    other[5] = static_cast<char>(other[5] ^ 1);
    // A wrong token and a wrong team id give the same text, so the error does not say which of the
    // two was wrong. Unlike the unwrap for members, the decryption error is passed on without a
    // prefix.
    const std::string wrong = "EncryptionException: Decryption failed: authentication error "
                              "(wrong key or corrupted data)";
    EXPECT_EQ(failureOf(service.unwrapGskFromInvite(wrapped, other, QStringLiteral("t"))), wrong);
    EXPECT_EQ(failureOf(service.unwrapGskFromInvite(wrapped, token, QStringLiteral("u"))), wrong);
}

TEST_F(TeamKeyStore, TeamNamesAndManifests)
{
    const QByteArray gsk = crypto->generateKey();
    const EncryptedData name
        = await(service.encryptTeamName(QStringLiteral("Zürich Falcons"), gsk));
    EXPECT_EQ(name.version, 1);
    // Encryption adds no padding and the tag is kept apart, so the ciphertext is as long as the
    // UTF-8 text: 14 characters, but 15 bytes because of the "ü".
    EXPECT_EQ(name.ciphertext.size(), QStringLiteral("Zürich Falcons").toUtf8().size());
    EXPECT_EQ(await(service.decryptTeamName(name, gsk)), QStringLiteral("Zürich Falcons"));

    const TeamFolderManifest manifest({ .folders = std::vector<TeamFolder> { TeamFolder({ .id
                                            = QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
                                            .name = QStringLiteral("Set pieces") }) },
        .version = 9 });
    const EncryptedData sealed = await(service.encryptFolderManifest(manifest, gsk));
    const QByteArray plain = crypto->decryptNow(sealed, gsk);
    // The version is left out of the sealed text and has to come from the caller when decrypting.
    // That is why the manifest made with version 9 comes back as 12.
    EXPECT_FALSE(plain.contains("version"));
    const TeamFolderManifest back = await(service.decryptFolderManifest(sealed, gsk, 12));
    EXPECT_EQ(back.version(), 12);
    // The id went in as 32 uppercase hex digits and comes out in lowercase with hyphens, so ids
    // should be compared only in this normal form.
    EXPECT_EQ(back.folders()[0].id(), QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));

    // The first two rows are valid JSON of the wrong kind and have a fixed message. The others,
    // cut-off JSON and a folder id that is a number, must only fail in some way, as their text is
    // not fixed here.
    const struct {
        const char* plaintext;
        std::string failure;
    } cases[] = {
        { "[1,2]", "FormatException: Folder manifest is not an object" },
        { "\"text\"", "FormatException: Folder manifest is not an object" },
        { "{", "" },
        { R"({"folders":[{"id":1,"name":"n"}]})", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plaintext);
        // Sealed with the right key, so decryption succeeds and the failure has to come from
        // reading the manifest.
        const EncryptedData bad = crypto->encryptNow(QByteArray(c.plaintext), gsk, false);
        const std::string failure = failureOf(service.decryptFolderManifest(bad, gsk, 1));
        EXPECT_NE(failure, "no error");
        if (!c.failure.empty()) {
            EXPECT_EQ(failure, c.failure);
        }
    }
    // Nested past the JSON depth limit.
    const QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
    // The brackets balance, so the text is not simply cut off. Reading it must end in an exception
    // that can be caught, not in a crash from deep recursion.
    EXPECT_NE(
        failureOf(service.decryptFolderManifest(crypto->encryptNow(deep, gsk, false), gsk, 1)),
        "no error");
    // With the wrong key the error is about authentication, not about the format: the tag is
    // checked before anything is parsed.
    EXPECT_EQ(failureOf(service.decryptFolderManifest(sealed, crypto->generateKey(), 1)),
        "EncryptionException: Decryption failed: authentication error (wrong key or corrupted "
        "data)");
}

} // namespace
} // namespace velmora::testing
