/*
 * Checks the AES cipher on its own, without a box: sizes of sealed data, round trips, refusal of
 * bad keys and bad padding, and the key checksum. A sealed region is a 16-byte vector followed by
 * the encrypted, padded blocks. Because encrypt() always pads correctly, the padding tests build
 * their input with OpenSSL directly and pass it to decrypt().
 */
#include "box_test_support.h"

#include "box_store/crypto/box_aes_cipher.h"

#include <openssl/evp.h>

namespace velmora::box_store::testing {
namespace {

const char* const kKeyMessage
    = "Invalid argument(s): The encryption key has to be a 32 byte (256 bit) array.";

TEST(BoxAesCipher, SealedSizesAndFreshVectors)
{
    BoxAesCipher cipher(QByteArray(32, '\x05'));
    // Sealed size is 16 for the vector plus the plain text padded up to the next full block. A
    // text that already fills its blocks gets one more: 16 becomes 16 + 32 = 48, and 0 becomes 16
    // + 16 = 32.
    for (const auto& [plain, sealed] :
        { std::pair { 1, 32 }, { 15, 32 }, { 16, 48 }, { 0, 32 }, { 33, 64 } }) {
        std::vector<uint8_t> in(static_cast<size_t>(plain), 0x61);
        // The most that sealing can add is 32 bytes, the vector and a full block of padding.
        std::vector<uint8_t> out(static_cast<size_t>(plain) + 32);
        EXPECT_EQ(cipher.encrypt(in.data(), in.size(), out.data()), static_cast<size_t>(sealed));
        std::vector<uint8_t> back(out.size());
        EXPECT_EQ(cipher.decrypt(out.data(), static_cast<size_t>(sealed), back.data()),
            static_cast<size_t>(plain));
        EXPECT_TRUE(std::equal(in.begin(), in.end(), back.begin()));
        // Opened in place, the plain bytes sit behind what the vector opens to.
        std::vector<uint8_t> opened(out.size());
        const BoxCipher::Opened at
            = cipher.open(out.data(), static_cast<size_t>(sealed), opened.data());
        EXPECT_EQ(at.offset, 16u);
        EXPECT_EQ(at.length, static_cast<size_t>(plain));
        EXPECT_TRUE(std::equal(in.begin(), in.end(), opened.begin() + 16));
    }
    const uint8_t value[] = { 4, 1, 0, 0, 0, 0x61 };
    uint8_t first[38];
    uint8_t second[38];
    ASSERT_EQ(cipher.encrypt(value, 6, first), 32u);
    ASSERT_EQ(cipher.encrypt(value, 6, second), 32u);
    // The same six bytes are sealed twice under the same key, so only a new vector for each call
    // can make the results differ.
    EXPECT_NE(QByteArray(reinterpret_cast<char*>(first), 32),
        QByteArray(reinterpret_cast<char*>(second), 32));
}

TEST(BoxAesCipher, RefusesKeysThatAreNot32Bytes)
{
    std::vector<int> good(32, 1);
    auto with = [&](size_t index, int value) {
        std::vector<int> key = good;
        key[index] = value;
        return key;
    };
    // Two keys have the wrong length. The other two have 32 elements, but one of them, 256 or -1,
    // does not fit in a byte and must be refused rather than cut down.
    for (const std::vector<int>& key :
        { std::vector<int>(31, 1), std::vector<int>(33, 1), with(3, 256), with(0, -1) })
        EXPECT_EQ(thrownText([&] { BoxAesCipher cipher(key); }), kKeyMessage);
    EXPECT_EQ(thrownText([&] { BoxAesCipher cipher(good); }), "<none>");
}

// Seals `plain` (a whole number of blocks) with the library directly and no padding, so the
// cipher sees a final block of our choosing.
QByteArray sealRaw(const QByteArray& key, const QByteArray& plain)
{
    // The vector can be fixed here because the tests look only at padding. It is put in front of
    // the result, where the cipher expects it.
    const QByteArray iv(16, '\x09');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
        reinterpret_cast<const uint8_t*>(key.constData()),
        reinterpret_cast<const uint8_t*>(iv.constData()));
    // Left on, the library's own padding would follow the chosen block and hide its last bytes
    // from the test.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out(plain.size(), '\0');
    int n = 0;
    // With padding off and whole blocks as input, the update call delivers all the output, so no
    // final call is needed.
    EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &n,
        reinterpret_cast<const uint8_t*>(plain.constData()), plain.size());
    EVP_CIPHER_CTX_free(ctx);
    return iv + out;
}

TEST(BoxAesCipher, BadPaddingIsRefused)
{
    const QByteArray key(32, '\x02');
    BoxAesCipher cipher(key);
    const auto open = [&](const QByteArray& sealed) {
        std::vector<uint8_t> out(static_cast<size_t>(sealed.size()));
        return cipher.decrypt(reinterpret_cast<const uint8_t*>(sealed.constData()),
            static_cast<size_t>(sealed.size()), out.data());
    };
    // The last byte gives the padding length, which must be 1 to 16, and that many final bytes
    // must all hold it. The blocks break this with 0, with 17, and with a 3 that is preceded by
    // just one more 3.
    QByteArray zero(16, 'a');
    zero[15] = 0;
    QByteArray seventeen(16, 'a');
    seventeen[15] = 17;
    QByteArray threeAfterOthers(16, 'a');
    threeAfterOthers[15] = 3;
    threeAfterOthers[14] = 3;
    for (const QByteArray& block : { zero, seventeen, threeAfterOthers })
        EXPECT_EQ(thrownText([&] { open(sealRaw(key, block)); }),
            "Invalid argument(s): Invalid or corrupted pad block");
    QByteArray good(16, 'a');
    good.replace(13, 3, QByteArray(3, '\x03'));
    // Three valid padding bytes are dropped from the 16, which leaves 13.
    EXPECT_EQ(open(sealRaw(key, good)), 13u);
    // A sealed region that is no whole number of blocks never reads outside itself.
    EXPECT_EQ(thrownText([&] { open(sealRaw(key, good).left(31)); }),
        "Invalid argument(s): Invalid or corrupted pad block");
    // Sixteen bytes are just a vector with no block behind it, so there is no padding to read and
    // the input is refused.
    EXPECT_EQ(thrownText([&] { open(QByteArray(16, 'x')); }),
        "Invalid argument(s): Invalid or corrupted pad block");
}

TEST(BoxAesCipher, KeyCrcFollowsTheKey)
{
    // Two separate ciphers with the same key must agree, so the checksum cannot depend on the
    // instance or on a random vector.
    EXPECT_EQ(BoxAesCipher(QByteArray(32, '\x01')).keyCrc(),
        BoxAesCipher(QByteArray(32, '\x01')).keyCrc());
    EXPECT_NE(BoxAesCipher(QByteArray(32, '\x01')).keyCrc(),
        BoxAesCipher(QByteArray(32, '\x02')).keyCrc());
}

} // namespace
} // namespace velmora::box_store::testing
