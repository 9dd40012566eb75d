/*
 * Checks how payloads and plays become encrypted rows and come back. Most tests seal through one
 * helper whose data key the fixture sets, look at the row's columns, and open the row again to
 * compare it with the payload. Others change the data or the key, or leave the key out, and expect
 * an exception. Play encoding and sealing run on a worker, so those tests wait for the task before
 * they read its result.
 */
#include "data/services/sync/sync_encoding_helper.h"

#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/crypto/key_manager.h"

#include "../../repositories/storage_test_support.h"
#include "support/wait_for_task.h"

#include "core/crypto/sha256.h"
#include "core/errors/security_exceptions.h"

#include <QThread>

#include <atomic>

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::await;

// The key is set after the helper has been built, so these tests also rely on the helper looking
// up the key when it seals or opens and not when it is constructed.
class SyncEncodingHelperTest : public ::testing::Test {
protected:
    void SetUp() override { keys->setActiveDek(QByteArray(32, 'd')); }

    std::shared_ptr<KeyManager> keys
        = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    // Built from keys, which therefore has to stay declared above it, because members are
    // initialised in declaration order.
    SyncEncodingHelper helper { keys };
    const Strategy play
        = testing::play(QStringLiteral("strategy_5b0e6a0c-1111-4222-8333-444455556666"),
            QStringLiteral("Lineout"), testing::at("2024-05-01T09:00:00Z"));
};

TEST_F(SyncEncodingHelperTest, ASealedPayloadOpensAgainAndItsColumnsDescribeIt)
{
    // 300 repeats of ten characters make 3000 bytes, repetitive enough that the sealed body comes
    // out smaller even with what sealing adds.
    const QByteArray payload = QByteArray("formation ").repeated(300);
    const EncryptedRowFields row = await(helper.seal(payload));
    // Size and checksum describe the sealed bytes, not their base64 text, so the column is decoded
    // before either is compared.
    const QByteArray body = QByteArray::fromBase64(row.encryptedData.toLatin1());
    EXPECT_EQ(row.encryptionVersion, 2) << "compressed before sealing";
    EXPECT_EQ(row.encryptionAlgorithm, QStringLiteral("AES-256-GCM"));
    EXPECT_EQ(QByteArray::fromBase64(row.nonce.toLatin1()).size(), 12);
    EXPECT_EQ(row.dataSizeBytes, body.size());
    EXPECT_LT(row.dataSizeBytes, payload.size()) << "the repeated text compresses";
    EXPECT_EQ(row.checksum, sha256Hex(body));
    EXPECT_EQ(row.checksum.size(), 64);
    EXPECT_EQ(row.checksum, row.checksum.toLower());
    EXPECT_EQ(await(helper.open(row)), payload);
}

TEST_F(SyncEncodingHelperTest, ShortTamperedOrForeignRowsDoNotOpen)
{
    const EncryptedRowFields row = await(helper.seal(QByteArray("play")));
    EncryptedRowFields shortRow = row;
    // An AES-GCM tag takes 16 bytes, so 15 bytes cannot hold even the tag.
    shortRow.encryptedData = QString::fromLatin1(QByteArray(15, 'x').toBase64());
    EXPECT_ANY_THROW(await(helper.open(shortRow)));

    EncryptedRowFields tampered = row;
    QByteArray body = QByteArray::fromBase64(row.encryptedData.toLatin1());
    // Flipping one bit keeps the length, so this row passes any check on size and has to be caught
    // by its content.
    body[0] = static_cast<char>(body[0] ^ 1);
    tampered.encryptedData = QString::fromLatin1(body.toBase64());
    EXPECT_ANY_THROW(await(helper.open(tampered)));

    auto otherKeys = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    // The row is left as it was sealed here; the data key is the only difference.
    otherKeys->setActiveDek(QByteArray(32, 'e'));
    EXPECT_ANY_THROW(await(SyncEncodingHelper(otherKeys).open(row)));
}

TEST_F(SyncEncodingHelperTest, APlayCrossesTheWorkerAsItsPayloadAndDecodesBack)
{
    const Task<QByteArray> encoding = SyncEncodingHelper::encodeStrategy(play);
    testing::waitFor(encoding);
    const QByteArray payload = encoding.result();
    ASSERT_FALSE(payload.isEmpty());
    const Strategy back = SyncEncodingHelper::decodeStrategy(payload);
    EXPECT_EQ(back.id(), play.id());
    EXPECT_EQ(back.name(), play.name());
}

TEST_F(SyncEncodingHelperTest, APlaySealedOnTheWorkerOpensToItsEncodedPayload)
{
    const Task<QByteArray> encoding = SyncEncodingHelper::encodeStrategy(play);
    testing::waitFor(encoding);
    // Two seals of one play differ in their nonce, so the sealed row cannot be compared with
    // another one. The opened bytes are compared with the separately encoded payload instead.
    const Task<EncryptedRowFields> sealing = helper.sealStrategy(play);
    testing::waitFor(sealing);
    const EncryptedRowFields row = sealing.result();
    const QByteArray body = QByteArray::fromBase64(row.encryptedData.toLatin1());
    EXPECT_EQ(row.encryptionVersion, 2);
    EXPECT_EQ(row.encryptionAlgorithm, QStringLiteral("AES-256-GCM"));
    EXPECT_EQ(row.dataSizeBytes, body.size());
    EXPECT_EQ(row.checksum, sha256Hex(body));
    EXPECT_EQ(await(helper.open(row)), encoding.result());
    // A fresh nonce each time, as for every seal.
    const Task<EncryptedRowFields> again = helper.sealStrategy(play);
    testing::waitFor(again);
    EXPECT_NE(again.result().nonce, row.nonce);

    // Without the data key the play is not sealed, as a payload is not.
    auto locked = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    // The helper is a temporary that is gone at the end of this statement, so the sealing task
    // must not need it afterwards. The failure stays in the task and is raised by result(), not by
    // the call or the wait.
    const Task<EncryptedRowFields> refused = SyncEncodingHelper(locked).sealStrategy(play);
    testing::waitFor(refused);
    EXPECT_THROW(refused.result(), DekException);
    EXPECT_THROW(await(SyncEncodingHelper(locked).seal(QByteArray("play"))), DekException);
}

#ifdef __linux__
// A play's seal runs on a worker that stands below the UI thread, so that on a machine with few
// cores the strongest compression holds up neither the UI thread nor the requests it waits on;
// the seal still opens to the play.
TEST_F(SyncEncodingHelperTest, APlayIsSealedOnAWorkerThatGivesWayToTheUiThread)
{
    errno = 0;
    const int uiNiceness = getpriority(PRIO_PROCESS, 0);
    // 19 is the highest nice value on Linux, so from there no worker could stand lower and the
    // comparison below could not hold.
    if (uiNiceness >= 19)
        GTEST_SKIP() << "the tests run at the lowest priority already";
    // Lies outside the nice range of -20 to 19, so the comparison fails if the byte source below
    // did not run. Both values are atomic because another thread writes them.
    std::atomic<int> sealerNiceness { -100 };
    std::atomic<bool> offTheUiThread { false };
    const Qt::HANDLE ui = QThread::currentThreadId();
    // The byte source given to the crypto service is called while sealing, which makes it a probe
    // for the sealing thread. On Linux getpriority with 0 reports the calling thread, so the value
    // read here is the worker's own. The captures are references to locals, so the seal must
    // finish before the test returns.
    const auto crypto = std::make_shared<CryptoService>([&](qsizetype length) {
        errno = 0;
        sealerNiceness = getpriority(PRIO_PROCESS, 0);
        offTheUiThread = QThread::currentThreadId() != ui;
        return QByteArray(length, '\x2a');
    });
    auto sealingKeys = std::make_shared<KeyManager>(crypto);
    sealingKeys->setActiveDek(QByteArray(32, 'd'));
    const Task<EncryptedRowFields> sealing = SyncEncodingHelper(sealingKeys).sealStrategy(play);
    testing::waitFor(sealing);
    const EncryptedRowFields row = sealing.result();
    EXPECT_TRUE(offTheUiThread);
    // A greater nice value means a lower priority.
    EXPECT_GT(sealerNiceness.load(), uiNiceness);
    const QByteArray payload = await(SyncEncodingHelper(sealingKeys).open(row));
    EXPECT_EQ(SyncEncodingHelper::decodeStrategy(payload).name(), play.name());
}
#endif

// A share's link key sealed with the data key as a bare field opens to its bytes; a key sealed
// for a bound text, or under another account's key, does not open.
TEST_F(SyncEncodingHelperTest, AShareKeyOpensOnlyAsItWasSealed)
{
    const QByteArray key(32, '\x5a');
    const DekSealedField sealed = await(DekFieldSealer(keys).seal(key));
    EXPECT_EQ(await(helper.decryptShareKey(sealed.ciphertext, sealed.nonce)), key);

    // The same key bytes and data key, but sealed for a text that decryptShareKey is not given, so
    // the bound field must be refused.
    const DekSealedField bound = await(DekFieldSealer(keys).seal(key, QStringLiteral("Ab3dE")));
    EXPECT_ANY_THROW(await(helper.decryptShareKey(bound.ciphertext, bound.nonce)));
    auto otherKeys = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    otherKeys->setActiveDek(QByteArray(32, 'e'));
    EXPECT_ANY_THROW(
        await(SyncEncodingHelper(otherKeys).decryptShareKey(sealed.ciphertext, sealed.nonce)));
    // The nonce is the one that worked above, so only the ciphertext can make this fail.
    EXPECT_ANY_THROW(await(helper.decryptShareKey(QStringLiteral("c2hvcnQ="), sealed.nonce)));
}

} // namespace
} // namespace velmora
