/*
 * Tests CryptoService from its AES-256-GCM core outward: known answers, the versioned envelope,
 * the stored forms, the small helpers and the Argon2id key derivation. Failing calls mostly go
 * through messageOf, which turns the exception into text, so a test pins both the message and the
 * operation. Derivations finish through the Qt event loop, so a test has to pump events, by await
 * or a loop of its own, before it takes the result. Fixed answers cover results that must not
 * change, and round trips cover calls that draw a fresh nonce.
 */
#include "core/async/run_off_thread.h"
#include "core/compression.h"
#include "core/errors/security_exceptions.h"
#include "core/platform_errors.h"
#include "data/services/crypto/argon2/argon2_backend.h"
#include "data/services/crypto/crypto_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmora {
namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Gives "message [operation]", with empty brackets when no operation is set. A run that throws
// nothing gives "no error", so a missing failure shows as a text mismatch.
std::string messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const EncryptionException& e) {
        return e.message().toStdString() + " [" + e.operation().value_or(QString()).toStdString()
            + "]";
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Waits for a task that completes through the event loop (the background derivation).
template<typename T> T await(Task<T> task)
{
    QElapsedTimer timer;
    timer.start();
    while (!task.isReady() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return task.result();
}

TEST(CryptoService, AesGcmKnownAnswers)
{
    // Published AES-256-GCM known answers (NIST test cases 13, 14 and 16).
    struct Case {
        const char* key;
        const char* nonce;
        const char* plaintext;
        const char* aad;
        const char* ciphertext;
        const char* tag;
    };
    const Case cases[] = {
        { "0000000000000000000000000000000000000000000000000000000000000000",
            "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b" },
        { "0000000000000000000000000000000000000000000000000000000000000000",
            "000000000000000000000000", "00000000000000000000000000000000", "",
            "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919" },
        { "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
            "cafebabefacedbaddecaf888",
            "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e"
            "24"
            "49a6b525b16aedf5aa0de657ba637b39",
            "feedfacedeadbeeffeedfacedeadbeefabaddad2",
            "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b"
            "10"
            "56828838c5f61e6393ba7a0abcc9f662",
            "76fc6ece0f4e1768cddf8853bb2d551b" },
    };
    const CryptoService crypto;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EncryptedData data;
        data.ciphertext = hex(c.ciphertext);
        data.nonce = hex(c.nonce);
        data.tag = hex(c.tag);
        // The version is left at its default and the raw plaintext is expected back, so the
        // default has to mean uncompressed. toHex gives lower case, which the texts in the table
        // must match.
        EXPECT_EQ(crypto.decryptNow(data, hex(c.key), hex(c.aad)).toHex(), QByteArray(c.plaintext));
        // One flipped bit in the tag is enough: in the first case its first byte goes from 0x53 to
        // 0x52.
        data.tag[0] = static_cast<char>(data.tag[0] ^ 1);
        EXPECT_EQ(messageOf([&] { crypto.decryptNow(data, hex(c.key), hex(c.aad)); }),
            "Decryption failed: authentication error (wrong key or corrupted data) [decrypt]");
    }
}

TEST(CryptoService, EnvelopeRoundTripsAndVersions)
{
    const CryptoService crypto;
    const QByteArray key = crypto.generateKey();
    const QByteArray text = QByteArray("a play payload ").repeated(40);

    const EncryptedData packed = crypto.encryptNow(text, key);
    EXPECT_EQ(packed.version, 2);
    EXPECT_LT(packed.ciphertext.size(), text.size());
    EXPECT_EQ(crypto.decryptNow(packed, key), text);

    // The false turns compression off, which gives version 1 and, since GCM adds no padding, a
    // ciphertext as long as the text.
    const EncryptedData plain = crypto.encryptNow(text, key, false);
    EXPECT_EQ(plain.version, 1);
    EXPECT_EQ(plain.ciphertext.size(), text.size());
    EXPECT_EQ(plain.nonce.size(), 12);
    EXPECT_EQ(plain.tag.size(), 16);
    // Key and text are the same, so a fresh nonce is what tells the two results apart. GCM must
    // not use one nonce twice under one key.
    EXPECT_NE(crypto.encryptNow(text, key, false).nonce, plain.nonce);
    EXPECT_NE(crypto.encryptNow(text, key, false).ciphertext, plain.ciphertext);

    const EncryptedData empty = crypto.encryptNow({}, key);
    EXPECT_EQ(empty.version, 2);
    // The empty text is deflated too, and the header and checksum of the zlib stream make the
    // ciphertext longer than zero.
    EXPECT_EQ(empty.ciphertext.size(), deflateZlib({}, 9).size());
    EXPECT_TRUE(crypto.decryptNow(empty, key).isEmpty());

    // Marked compressed but not: the generic failure. Compressed but marked plain: the stream.
    EncryptedData wrongVersion = plain;
    // These bytes pass the tag check, since the version is not covered by it, and fail when
    // inflated, because the text is no zlib stream. That is why the message lacks the
    // authentication part.
    wrongVersion.version = 2;
    EXPECT_EQ(
        messageOf([&] { crypto.decryptNow(wrongVersion, key); }), "Decryption failed [decrypt]");
    EncryptedData unmarked = packed;
    unmarked.version = 1;
    // Holds while the service compresses at level 9; another level could give other bytes.
    EXPECT_EQ(crypto.decryptNow(unmarked, key), deflateZlib(text, 9));

    const QByteArray aad("strategy:42");
    const EncryptedData bound = crypto.encryptNow(text, key, false, aad);
    EXPECT_EQ(crypto.decryptNow(bound, key, aad), text);
    EXPECT_EQ(messageOf([&] { crypto.decryptNow(bound, key, "strategy:43"); }),
        "Decryption failed: authentication error (wrong key or corrupted data) [decrypt]");
}

TEST(CryptoService, KeysOfAnotherLengthAreRefusedBeforeUse)
{
    const CryptoService crypto;
    // A key has to be 32 bytes. 31 and 33 sit right beside that, and 16 is refused although AES
    // itself knows keys of that size.
    for (const qsizetype length : { 0, 16, 31, 33 }) {
        SCOPED_TRACE(length);
        const QByteArray key(length, 'k');
        EXPECT_EQ(messageOf([&] { crypto.encryptNow("x", key); }), "Encryption failed [encrypt]");
        const EncryptedData data = crypto.encryptNow("x", crypto.generateKey());
        // The data is intact here and the message lacks the authentication part, so the key is
        // turned down by its length before the tag is checked.
        EXPECT_EQ(messageOf([&] { crypto.decryptNow(data, key); }), "Decryption failed [decrypt]");
    }
    Task<EncryptedData> failed = crypto.encrypt("x", QByteArray(5, 'k'));
    EXPECT_TRUE(failed.hasError());
}

TEST(CryptoService, InflationStopsAtTheCap)
{
    const CryptoService crypto;
    const QByteArray key = crypto.generateKey();
    // A small crafted stream of zeros that inflates past 64 MiB.
    const QByteArray bomb = deflateZlib(QByteArray(CryptoService::kMaxInflatedBytes + 1, '\0'), 9);
    // The stream is already deflated, so it is sealed without compression and marked version 2 by
    // hand afterwards. Its tag is then valid, and what fails is the inflation at one byte past the
    // cap.
    EncryptedData data = crypto.encryptNow(bomb, key, false);
    data.version = 2;
    EXPECT_EQ(messageOf([&] { crypto.decryptNow(data, key); }), "Decryption failed [decrypt]");
}

TEST(CryptoService, StoredForms)
{
    const CryptoService crypto;
    const EncryptedData data = crypto.encryptNow("hello", crypto.generateKey(), false);
    EXPECT_EQ(EncryptedData::fromJson(data.toJson()), data);
    const auto json = data.toJson();
    EXPECT_EQ(json["algorithm"], "AES-256-GCM");
    EXPECT_EQ(json["version"], 1);

    const EncryptedData columns
        = EncryptedData::unpackBase64(data.packBase64(), data.nonceBase64());
    EXPECT_EQ(columns, data);
    const EncryptedData compressed = crypto.encryptNow("hello", crypto.generateKey());
    // Holds the column form to uncompressed envelopes: version 2 data comes back as version 1 and
    // would be decrypted without being inflated.
    EXPECT_EQ(
        EncryptedData::unpackBase64(compressed.packBase64(), compressed.nonceBase64()).version, 1)
        << "the column form carries no version";
    EXPECT_EQ(EncryptedData::fromShareBlob(data.toShareBlob()), data);
    // A share blob carries a 12-byte nonce and a 16-byte tag, so 28 bytes is the least it can be.
    EXPECT_THROW(EncryptedData::fromShareBlob(QByteArray(27, 'x')), FormatError);
    // "AAAA" is valid Base64 but decodes to 3 bytes, too few for the tag; "!!" below is no Base64
    // at all.
    EXPECT_THROW(EncryptedData::unpackBase64("AAAA", data.nonceBase64()), FormatError);
    EXPECT_THROW(EncryptedData::unpackBase64("!!", data.nonceBase64()), FormatError);
    EXPECT_FALSE(data.toString().contains(QString::fromLatin1(data.ciphertext.toBase64())));
}

TEST(CryptoService, HelpersByTheirEdges)
{
    EXPECT_TRUE(CryptoService::fromPostgresBytea("\\x").isEmpty());
    // The length is given because the first byte is zero, which would end a C string. The "\x"
    // prefix is optional and the digits may be in either case.
    EXPECT_EQ(CryptoService::fromPostgresBytea("00ff"), QByteArray("\x00\xff", 2));
    EXPECT_EQ(CryptoService::fromPostgresBytea("\\x00FF"), QByteArray("\x00\xff", 2));
    // An odd number of digits and a character that is no hex digit raise different types: "0ff"
    // has three digits, while "0g" has a proper length and a bad digit.
    EXPECT_THROW(CryptoService::fromPostgresBytea("0ff"), RangeError);
    EXPECT_THROW(CryptoService::fromPostgresBytea("0g"), FormatError);
    EXPECT_THROW(CryptoService::fromPostgresBytea(" f"), FormatError);

    EXPECT_FALSE(CryptoService::constantTimeEquals("abc", "ab"));
    EXPECT_TRUE(CryptoService::constantTimeEquals({}, {}));
    EXPECT_TRUE(CryptoService::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(CryptoService::constantTimeEquals("abc", "abd"));

    EXPECT_EQ(CryptoService::sha256HashString("abc"),
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(CryptoService::deriveSalt("abc"),
        hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(
        CryptoService::kdfFields("c2FsdA==").dump(), R"({"kdf_salt":"c2FsdA==","kdf_version":2})");

    const CryptoService crypto;
    QByteArray empty;
    crypto.secureWipe(empty);
    EXPECT_TRUE(empty.isEmpty());
    QByteArray key = crypto.generateKey();
    const QByteArray other = key; // a shared copy keeps its bytes
    crypto.secureWipe(key);
    // The wipe keeps the length and leaves 32 zero bytes. It has to work on a detached buffer,
    // because the two arrays share one until a write.
    EXPECT_EQ(key, QByteArray(32, '\0'));
    EXPECT_NE(other, key);
    EXPECT_EQ(crypto.generateSecureRandom(7).size(), 7);
}

TEST(CryptoService, Argon2idKnownAnswers)
{
    // Made once with Debian's argon2 tool (version 1.3), raw output.
    EXPECT_EQ(
        deriveArgon2idInline(1, 64, 2, QStringLiteral("pässwörd"), "somesaltsomesalt").toHex(),
        "a9256b13913f5efaedb24a1d734e7489c99c9dafb224fa93fe9a06ab5aa6dbbc");
    const CryptoService crypto;
    // Other default costs would give another key for the same password and salt, and data sealed
    // under the earlier key would no longer open.
    const QByteArray key = await(
        crypto.deriveKeyWithSalt(QStringLiteral("correct horse"), "velmora-salt-0123456789abcdef"));
    EXPECT_EQ(key.toHex(), "c6917247b1180b2ea0a6472618b3b0cd3f2e3e9f3ff80e402a9f56452163c95d")
        << "the default parameters: 3 passes, 64 MiB, 4 lanes";
}

TEST(CryptoService, PasswordKeysFollowTheSalt)
{
    const CryptoService crypto;
    const auto derive = [&](const char* salt) {
        return await(crypto.deriveKeyWithSalt(QStringLiteral("pw"), salt, 1, 64, 1));
    };
    EXPECT_EQ(derive("saltsaltsaltsalt"), derive("saltsaltsaltsalt"));
    EXPECT_NE(derive("saltsaltsaltsalt"), derive("saltsaltsaltsalX"));
    Task<QByteArray> refused = crypto.deriveKeyWithSalt(QStringLiteral("pw"), "short", 1, 64, 1);
    while (!refused.isReady()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    try {
        refused.result();
        ADD_FAILURE() << "a salt under 8 bytes is refused";
    } catch (const KeyDerivationException& e) {
        EXPECT_EQ(e.message(), "Failed to derive key from password");
        EXPECT_EQ(e.code(), QStringLiteral("KEY_DERIVATION_FAILED"));
    }
}

} // namespace
} // namespace velmora
