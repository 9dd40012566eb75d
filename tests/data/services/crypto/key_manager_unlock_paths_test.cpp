/*
 * Covers two ways to reach the DEK without the password: quick unlock, where a convenience key in
 * secure storage opens a cached MEK that opens the account row, and device recovery, which needs
 * both a local entry and a backend row. The KeyManager under test writes to a store the tests can
 * read and edit, under names that end in the user id. Tests set up one path, remove or replace one
 * piece of it, and check which error comes out and that no DEK becomes active. A last test runs
 * the same calls with nobody signed in.
 */
#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/errors/security_exceptions.h"
#include "data/services/crypto/key_manager.h"

#include "../../repositories/remote/standin_backend.h"
#include "data/services/startup_test_support.h"

namespace velmora::testing {
namespace {

// Quick unlock and device recovery against a signed-in account of the stand-in.
class KeyManagerUnlockPathsTest : public StandinBackendTest {
protected:
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<KeyManager> keys;
    QByteArray mek = crypto->generateKey();

    void SetUp() override
    {
        // The base class has to go first, because the next line takes the client from device.
        StandinBackendTest::SetUp();
        keys = std::make_unique<KeyManager>(crypto, device->client.get(), storage);
    }

    // Entries are kept per account: a prefix such as "convenience_key_" is followed directly by
    // the user id.
    QString entry(const char* prefix) const { return QString::fromLatin1(prefix) + device->userId; }
    // The text of the error a task failed with, as "Type: message".
    template<typename T> std::string failureText(Task<T> task)
    {
        // These tasks may wait for the backend, so they are pumped until ready. Only an
        // AppException is turned into text; another kind of exception escapes and fails the test.
        EXPECT_TRUE(pumpUntilReady(task));
        try {
            task.result();
        } catch (const AppException& e) {
            return e.toString().toStdString();
        }
        return "no error";
    }
    // ASSERT and FAIL return from this helper only, so the calling test goes on after a failed
    // step and may report further errors that follow from it.
    void done(Task<void> task)
    {
        ASSERT_TRUE(pumpUntilReady(task));
        try {
            task.result();
        } catch (const AppException& e) {
            FAIL() << e.toString().toStdString() << " caused by "
                   << (e.cause() ? e.cause()->text().toStdString() : std::string("nothing"));
        }
    }
    // A DEK wrapped under `key`, the account row's form.
    EncryptedDekData wrappedDek(const QByteArray& dek, const QByteArray& key)
    {
        const EncryptedData sealed = crypto->encryptNow(dek, key, false);
        // The tag goes straight behind the ciphertext, 32 + 16 = 48 bytes, and the nonce travels
        // separately.
        return { sealed.ciphertext + sealed.tag, sealed.nonce, 1 };
    }
};

TEST_F(KeyManagerUnlockPathsTest, QuickUnlockOpensTheDekThroughTheCachedMek)
{
    const QByteArray dek = crypto->generateKey();
    const EncryptedDekData row = wrappedDek(dek, mek);
    done(keys->setupConvenienceKey(mek));
    EXPECT_TRUE(await(keys->hasConvenienceKey()));
    // The entries hold base64 text, so they are decoded before counting: 32 bytes for the key, 12
    // for the nonce.
    EXPECT_EQ(
        QByteArray::fromBase64(storage->entries[entry("convenience_key_")].toLatin1()).size(), 32);
    EXPECT_EQ(
        QByteArray::fromBase64(storage->entries[entry("dek_nonce_cache_")].toLatin1()).size(), 12);
    // Three steps in a chain: the convenience key opens the cached MEK, the MEK opens the row
    // passed in, and the result becomes the active DEK.
    done(keys->unlockWithBiometric(row.nonce, row.encryptedDek));
    EXPECT_EQ(keys->getActiveDek(), dek);

    // A key made for an older MEK opens that MEK, which no longer opens the row.
    keys->clearKeys();
    const EncryptedDekData rewrapped = wrappedDek(dek, crypto->generateKey());
    // The convenience key and the cached MEK still fit each other, so only the last step fails. It
    // has to surface as a DEK error, not as a missing entry.
    EXPECT_EQ(failureText(keys->unlockWithBiometric(rewrapped.nonce, rewrapped.encryptedDek)),
        "DekException: Failed to unlock DEK");
    EXPECT_FALSE(keys->hasActiveDek());

    struct Case {
        const char* removed; // the entry taken away before the unlock
        const char* text;
    };
    const Case cases[] = {
        { "encrypted_mek_cache_",
            "SecureStorageException: Cached MEK not found. Password login required." },
        { "convenience_key_",
            "SecureStorageException: Convenience key not found. Password login required." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // A full setup before each removal restores what the previous case took away, so the
        // message can only come from the one entry missing now.
        done(keys->setupConvenienceKey(mek));
        storage->entries.erase(entry(c.removed));
        EXPECT_EQ(failureText(keys->unlockWithBiometric(row.nonce, row.encryptedDek)), c.text);
    }
    done(keys->setupConvenienceKey(mek));
    // An entry that is present but unreadable is a different case from a missing one: the caller
    // gets the general biometric failure.
    storage->entries[entry("encrypted_mek_cache_")] = QStringLiteral("not base64 at all!");
    EXPECT_EQ(failureText(keys->unlockWithBiometric(row.nonce, row.encryptedDek)),
        "AuthenticationException: Biometric unlock failed");

    done(keys->setBiometricOfferFlag());
    EXPECT_TRUE(await(keys->hasBiometricOfferFlag()));
    done(keys->clearConvenienceKey());
    EXPECT_FALSE(await(keys->hasConvenienceKey()));
    EXPECT_FALSE(await(keys->hasBiometricOfferFlag())) << "the offer flag goes with the key";
    EXPECT_EQ(failureText(keys->unlockWithBiometric(row.nonce, row.encryptedDek)),
        "SecureStorageException: Convenience key not found. Password login required.");

    // The stale mark can be set even though the key itself is already gone. Reading it also
    // removes it, so the second call answers false.
    done(keys->markConvenienceKeyStale());
    EXPECT_TRUE(await(keys->consumeConvenienceKeyStale()));
    EXPECT_FALSE(await(keys->consumeConvenienceKeyStale()));
}

TEST_F(KeyManagerUnlockPathsTest, DeviceRecoveryRewrapsTheDekAfterAPasswordReset)
{
    const QByteArray dek = crypto->generateKey();
    const EncryptedDekData row = wrappedDek(dek, mek);
    // The row starts out wrapped under the old MEK, so the check with newMek further down can pass
    // only if recovery has rewritten it.
    await(device->client->from("user_encryption")
              .insert(Json { { "user_id", device->userId.toStdString() },
                  { "encrypted_dek", row.encryptedDek.toBase64().toStdString() },
                  { "dek_nonce", row.nonce.toBase64().toStdString() } })
              .execute());
    done(keys->setupDeviceRecovery(dek, QStringLiteral("device_r")));
    // Copied now, because the second setup writes to the same entry name.
    const QString firstLocal = storage->entries[entry("device_recovery_encrypted_dek_")];
    done(keys->setupDeviceRecovery(dek, QStringLiteral("device_r")));
    EXPECT_NE(storage->entries[entry("device_recovery_encrypted_dek_")], firstLocal)
        << "a fresh recovery key each time";
    // Two setups ran for the same device id. A single row means that the second replaced the first
    // instead of adding to it.
    const RestResult rows = await(device->client->from("device_recovery").select().execute());
    ASSERT_EQ(rows.rows.size(), 1u) << "one row per user and device";
    EXPECT_TRUE(rows.rows[0]["device_name"].is_null());
    EXPECT_TRUE(await(keys->hasDeviceRecovery()));

    const QByteArray newMek = crypto->generateKey();
    // The old MEK is not passed, as it is lost after a password reset. The local entry and the
    // backend row together give the DEK, which is then wrapped under newMek, written to the
    // account row and made active.
    done(
        keys->recoverDekFromDevice(QStringLiteral("device_r"), QStringLiteral("c2FsdA=="), newMek));
    EXPECT_EQ(keys->getActiveDek(), dek);
    const Json account = await(device->client->from("user_encryption").select().single());
    // The salt is stored just as the caller passed it, since the next password login has to derive
    // the same MEK from it.
    EXPECT_EQ(account["kdf_salt"], "c2FsdA==");
    EXPECT_EQ(account["kdf_version"], 2);
    KeyManager fresh(crypto);
    // Two layers to undo: fromPostgresBytea turns the column's bytea form back into base64 text,
    // and fromBase64 turns that into the wrapped bytes.
    const QByteArray stored = QByteArray::fromBase64(
        CryptoService::fromPostgresBytea(QString::fromStdString(account["encrypted_dek"])));
    const QByteArray storedNonce = QByteArray::fromBase64(
        CryptoService::fromPostgresBytea(QString::fromStdString(account["dek_nonce"])));
    done(fresh.unlockDek(storedNonce, stored, newMek));
    EXPECT_EQ(fresh.getActiveDek(), dek) << "the account row now opens with the new password key";

    // Another installation with the same device id replaced the backend's key.
    auto elsewhere = std::make_unique<KeyManager>(
        crypto, device->client.get(), std::make_shared<MemorySecureStorage>());
    // Same account and device id, but a store of its own. This replaces the backend half while the
    // entry in storage still belongs to the earlier key, so the two no longer match.
    done(elsewhere->setupDeviceRecovery(crypto->generateKey(), QStringLiteral("device_r")));
    keys->clearKeys();
    const std::string refused
        = failureText(keys->recoverDekFromDevice(QStringLiteral("device_r"), {}, newMek));
    // rfind from position 0 is a test for the start of the text; the rest of the message is left
    // open.
    EXPECT_EQ(refused.rfind("EncryptionException: Decryption failed", 0), 0u) << refused;
    EXPECT_FALSE(keys->hasActiveDek());

    // The local entry is still there, so this failure comes from the backend lookup. After
    // clearDeviceRecovery the local half is missing and the message changes accordingly.
    EXPECT_EQ(failureText(keys->recoverDekFromDevice(QStringLiteral("device_unknown"), {}, newMek)),
        "EncryptionException: No device recovery data found on server");
    done(keys->clearDeviceRecovery());
    EXPECT_FALSE(await(keys->hasDeviceRecovery()));
    EXPECT_EQ(failureText(keys->recoverDekFromDevice(QStringLiteral("device_r"), {}, newMek)),
        "EncryptionException: No local device recovery data found");
}

TEST_F(KeyManagerUnlockPathsTest, WithoutAUserNothingIsKept)
{
    ResilientHttpClient http;
    BackendClient signedOut(QUrl(s_standin->baseUrl()), s_standin->anonKey(), http);
    KeyManager anonymous(crypto, &signedOut, storage);
    // The task is kept and read by hand because the test needs the exception's cause, which
    // failureText would drop.
    Task<void> setup = anonymous.setupConvenienceKey(mek);
    ASSERT_TRUE(pumpUntilReady(setup));
    try {
        setup.result();
        ADD_FAILURE();
    } catch (const SecureStorageException& e) {
        EXPECT_EQ(e.message(), "Failed to set up convenience key");
        ASSERT_TRUE(e.cause());
        // The outer message stays general and the actual reason, the missing user, is found only
        // in the cause.
        EXPECT_NE(e.cause()->text().indexOf("not authenticated"), -1);
    }
    EXPECT_EQ(failureText(anonymous.setupDeviceRecovery(crypto->generateKey(), "d")),
        "EncryptionException: Failed to set up device recovery");
    // Unlike the two setup calls, recovery reports the missing user directly instead of wrapping
    // it.
    EXPECT_EQ(failureText(anonymous.recoverDekFromDevice("d", {}, mek)),
        "AuthenticationException: Not authenticated");
    EXPECT_FALSE(await(anonymous.hasConvenienceKey()));
    EXPECT_FALSE(await(anonymous.hasDeviceRecovery()));
    done(anonymous.clearConvenienceKey());
    // Entry names need a user id. An empty store shows that nothing was written under a bare
    // prefix either.
    EXPECT_TRUE(storage->entries.empty());
}

} // namespace
} // namespace velmora::testing
