/*
 * Drives a KeyManager through the life of a data key (DEK): generated and wrapped under a MEK,
 * unlocked, wrapped again under another MEK and cleared. The fixture hands the manager a
 * CryptoService alone, so these tests need neither a signed-in account nor a secure store. Tasks
 * go through await or failure, which drain the microtask queue before they read the result. The
 * active DEK is shared state: DekFieldSealer works through the same manager, so it can seal and
 * open only while that manager holds a key.
 */
#include "core/errors/security_exceptions.h"
#include "core/platform_errors.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/crypto/key_manager.h"

#include "core/async_test_support.h"

namespace velmora::testing {
namespace {

class KeyManagerTest : public VirtualTimeTest {
protected:
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<KeyManager> keys = std::make_shared<KeyManager>(crypto);
    QByteArray mek = crypto->generateKey();

    // The result is read right after the drain, so this suits tasks that finish on microtasks
    // alone, not ones that wait for a timer or the network.
    template<typename T> T await(Task<T> task)
    {
        drainMicrotasks();
        return task.result();
    }
    void await(Task<void> task)
    {
        drainMicrotasks();
        task.result();
    }
    // DekException is caught first because it also names the operation, which is added in
    // brackets, as in "Failed to unlock DEK [unlock]". An exception without an operation would end
    // in empty brackets.
    template<typename T> std::string failure(Task<T> task)
    {
        drainMicrotasks();
        try {
            task.result();
        } catch (const DekException& e) {
            return e.message().toStdString() + " ["
                + e.dekOperation().value_or(QString()).toStdString() + "]";
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(KeyManagerTest, GenerateUnlockAndRewrap)
{
    const EncryptedDekData first = await(keys->generateNewDek(mek));
    // The 32-byte key followed by its 16-byte tag makes 48.
    EXPECT_EQ(first.encryptedDek.size(), 48);
    EXPECT_EQ(first.nonce.size(), 12);
    const QByteArray firstDek = keys->getActiveDek();
    const EncryptedDekData second = await(keys->generateNewDek(mek));
    EXPECT_NE(keys->getActiveDek(), firstDek) << "the second DEK is active";

    const QByteArray otherMek = crypto->generateKey();
    EXPECT_EQ(failure(keys->unlockDek(first.nonce, first.encryptedDek, otherMek)),
        "Failed to unlock DEK [unlock]");
    EXPECT_TRUE(keys->hasActiveDek()) << "a failed unlock keeps the previous key";
    await(keys->unlockDek(first.nonce, first.encryptedDek, mek));
    EXPECT_EQ(keys->getActiveDek(), firstDek);

    // The second row is checked while the first DEK is active, so the comparison below shows that
    // verifying does not install the key it opens.
    EXPECT_TRUE(await(keys->verifyMekUnlocksDek(second.nonce, second.encryptedDek, mek)));
    EXPECT_FALSE(await(keys->verifyMekUnlocksDek(second.nonce, second.encryptedDek, otherMek)));
    EXPECT_EQ(keys->getActiveDek(), firstDek);

    // What gets wrapped is the active DEK, here the first one. A manager with no history then
    // opens it, which proves that the new row and the new MEK are enough.
    const EncryptedDekData rewrapped = await(keys->reEncryptDek(otherMek));
    KeyManager fresh(crypto);
    await(fresh.unlockDek(rewrapped.nonce, rewrapped.encryptedDek, otherMek));
    EXPECT_EQ(fresh.getActiveDek(), firstDek);
}

TEST_F(KeyManagerTest, AWrappedValueThatIsNotAKeyNeverBecomesTheDek)
{
    // Sealed properly under the right MEK, so authentication passes and only the length of the
    // opened value, 16 bytes instead of 32, can give it away.
    const EncryptedData notAKey = crypto->encryptNow(QByteArray(16, 'k'), mek, false);
    EXPECT_EQ(failure(keys->unlockDek(notAKey.nonce, notAKey.ciphertext + notAKey.tag, mek)),
        "Failed to unlock DEK [unlock]");
    EXPECT_FALSE(keys->hasActiveDek());
    EXPECT_FALSE(
        await(keys->verifyMekUnlocksDek(notAKey.nonce, notAKey.ciphertext + notAKey.tag, mek)));
    // Five bytes cannot even hold the 16-byte tag, yet the caller sees the same error as for a
    // wrong key.
    EXPECT_EQ(
        failure(keys->unlockDek(notAKey.nonce, "short", mek)), "Failed to unlock DEK [unlock]");
}

TEST_F(KeyManagerTest, LockedAndLengthMessages)
{
    for (const qsizetype length : { 31, 33 }) {
        try {
            keys->setActiveDek(QByteArray(length, 'd'));
            ADD_FAILURE();
        } catch (const DekException& e) {
            EXPECT_EQ(e.message(),
                QStringLiteral("Invalid DEK length: expected 32 bytes, got %1").arg(length));
        }
    }
    QByteArray mine = crypto->generateKey();
    // Built from pointer and size to force a deep copy. QByteArray shares its buffer on plain
    // assignment, and the wipe below must not be able to reach the expected value.
    const QByteArray kept = QByteArray(mine.constData(), mine.size());
    keys->setActiveDek(mine);
    crypto->secureWipe(mine);
    EXPECT_EQ(keys->getActiveDek(), kept);

    const EncryptedData plain = await(keys->encryptWithDek("x"));
    EXPECT_EQ(plain.version, 1);
    // The second argument selects envelope version 2; left out, it gives version 1.
    EXPECT_EQ(await(keys->encryptWithDek("x", true)).version, 2);

    keys->clearKeys();
    // Clearing a manager that is already empty must do no harm.
    keys->clearKeys();
    EXPECT_THROW(keys->getActiveDek(), DekException);
    EXPECT_EQ(failure(keys->encryptWithDek("x")), "Cannot encrypt: DEK not available [encrypt]");
    EXPECT_EQ(failure(keys->decryptWithDek(plain)), "Cannot decrypt: DEK not available [decrypt]");
    EXPECT_EQ(failure(keys->reEncryptDek(mek)),
        "Cannot re-encrypt: DEK not available in memory [re-encrypt]");
}

TEST_F(KeyManagerTest, SealedFieldsAreBoundToTheirContext)
{
    await(keys->generateNewDek(mek));
    const DekFieldSealer sealer(keys);
    const QString context = QStringLiteral("user_owned_shares.encrypted_share_key:s1");

    const DekSealedField empty = await(sealer.seal({}));
    // The 16 tag bytes take 24 base64 characters, so the size counts encoded text, not raw bytes.
    EXPECT_EQ(empty.ciphertext.size(), 24) << "only the tag";
    EXPECT_TRUE(await(sealer.open(empty)).isEmpty());

    const DekSealedField bound = await(sealer.sealText(QStringLiteral("link key"), context));
    EXPECT_EQ(await(sealer.openText(bound, context)), QStringLiteral("link key"));
    const std::string authFailure
        = "Decryption failed: authentication error (wrong key or corrupted data)";
    // The context is authenticated but not stored in a readable place to compare: leaving it out,
    // or naming :s2 instead of :s1, shows up only as a failed tag check.
    EXPECT_NE(failure(sealer.open(bound)).find(authFailure), std::string::npos);
    EXPECT_NE(
        failure(sealer.open(bound, QStringLiteral("user_owned_shares.encrypted_share_key:s2")))
            .find(authFailure),
        std::string::npos);
    // The opposite direction: a field sealed without a context must not open when one is given.
    const DekSealedField unbound = await(sealer.sealText(QStringLiteral("name")));
    EXPECT_NE(failure(sealer.open(unbound, context)).find(authFailure), std::string::npos);
    EXPECT_EQ(await(sealer.openText(unbound, QString())), QStringLiteral("name"))
        << "an empty context is none";
    EXPECT_NE(await(sealer.sealText(QStringLiteral("name"))).nonce, unbound.nonce);

    // "AAAA" decodes to three bytes, fewer than the tag needs, and is refused before decryption is
    // tried.
    EXPECT_EQ(failure(sealer.open({ QStringLiteral("AAAA"), unbound.nonce })),
        "FormatException: Sealed field shorter than its tag");
    EXPECT_THROW(await(sealer.open({ QStringLiteral("@@@"), unbound.nonce })), FormatError);
    // These two bytes are not valid UTF-8. Sealing takes arbitrary bytes, so the error arises only
    // when openText decodes the opened value.
    const DekSealedField notText = await(sealer.seal(QByteArray("\xff\xfe", 2)));
    EXPECT_THROW(await(sealer.openText(notText)), FormatError);

    keys->clearKeys();
    EXPECT_EQ(failure(sealer.open(unbound)), "Cannot decrypt: DEK not available [decrypt]");
}

} // namespace
} // namespace velmora::testing
