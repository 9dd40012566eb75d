/*
 * Seals and opens single values with AES-256-CBC through OpenSSL. Both constructors check the key
 * and end in init(), which derives the checksum seed and expands the key into one context per
 * direction. A sealed value is its 16-byte vector followed by the padded ciphertext: encrypt()
 * builds it, open() decrypts and checks the padding, and decrypt() adds a move to the front. Each
 * call changes the context it uses, so calls on one cipher must not overlap.
 */
#include "box_store/crypto/box_aes_cipher.h"

#include "box_store/internal/crc32.h"
#include "core/platform_errors.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>
#include <cstring>

namespace velmora::box_store {

namespace {
constexpr int kKeySize = 32;
constexpr size_t kBlock = 16;

[[noreturn]] void badKey()
{
    throw ArgumentError(QStringLiteral("The encryption key has to be a 32 byte (256 bit) array."));
}

[[noreturn]] void badPad()
{
    throw ArgumentError(QStringLiteral("Invalid or corrupted pad block"));
}

[[noreturn]] void cryptoFailed()
{
    throw StateError(QStringLiteral("The cipher library failed"));
}
} // namespace

struct BoxAesCipher::Contexts {
    EVP_CIPHER_CTX* encrypt = nullptr;
    EVP_CIPHER_CTX* decrypt = nullptr;
    // Freeing null is allowed, so an init() that fails halfway still releases what it made.
    ~Contexts()
    {
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
    }
};

BoxAesCipher::BoxAesCipher(const std::vector<int>& key)
{
    if (key.size() != kKeySize)
        badKey();
    QByteArray bytes(kKeySize, '\0');
    for (int i = 0; i < kKeySize; ++i) {
        if (key[static_cast<size_t>(i)] < 0 || key[static_cast<size_t>(i)] > 255)
            badKey();
        bytes[i] = static_cast<char>(key[static_cast<size_t>(i)]);
    }
    init(bytes);
}

BoxAesCipher::BoxAesCipher(const QByteArray& key)
{
    if (key.size() != kKeySize)
        badKey();
    init(key);
}

BoxAesCipher::~BoxAesCipher() = default;

void BoxAesCipher::init(const QByteArray& key)
{
    m_key = QByteArray(key.constData(), key.size()); // a private copy, never shared
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const uint8_t*>(m_key.constData()), kKeySize, digest);
    // The seed is taken from the key's SHA-256 digest. Changing either step changes the seed, and
    // boxes already written with the key would then fail their frame checksums.
    m_keyCrc = crc32Compute(digest, sizeof digest);

    m_contexts = std::make_unique<Contexts>();
    m_contexts->encrypt = EVP_CIPHER_CTX_new();
    m_contexts->decrypt = EVP_CIPHER_CTX_new();
    const auto* k = reinterpret_cast<const uint8_t*>(m_key.constData());
    if (!m_contexts->encrypt || !m_contexts->decrypt
        || EVP_EncryptInit_ex(m_contexts->encrypt, EVP_aes_256_cbc(), nullptr, k, nullptr) != 1
        || EVP_DecryptInit_ex(m_contexts->decrypt, EVP_aes_256_cbc(), nullptr, k, nullptr) != 1)
        cryptoFailed();
    // The padding is checked here rather than by the library so that every bad block gets the
    // same error.
    EVP_CIPHER_CTX_set_padding(m_contexts->decrypt, 0);
}

QByteArray BoxAesCipher::generateIv()
{
    QByteArray iv(kBlock, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kBlock) != 1)
        cryptoFailed();
    return iv;
}

size_t BoxAesCipher::encrypt(const uint8_t* input, size_t length, uint8_t* output)
{
    // The two blocks of headroom cover the vector and the padding, so the sealed size still fits
    // the int lengths OpenSSL takes.
    if (length > static_cast<size_t>(INT_MAX) - 2 * kBlock)
        throw ArgumentError(QStringLiteral("The value is too large to encrypt"));
    if (m_ivSource)
        m_ivSource(output);
    else if (RAND_bytes(output, kBlock) != 1)
        cryptoFailed();
    EVP_CIPHER_CTX* ctx = m_contexts->encrypt;
    int written = 0;
    int last = 0;
    // Null cipher and key keep the expanded key and replace only the vector, which must already be
    // in output. Padding adds 1 to 16 bytes: a length of 20 gives 16 + 32 = 48 bytes, and 0 gives
    // 32.
    if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, output) != 1
        || EVP_EncryptUpdate(ctx, output + kBlock, &written, input, static_cast<int>(length)) != 1
        || EVP_EncryptFinal_ex(ctx, output + kBlock + written, &last) != 1)
        cryptoFailed();
    return kBlock + static_cast<size_t>(written) + static_cast<size_t>(last);
}

BoxCipher::Opened BoxAesCipher::open(const uint8_t* input, size_t length, uint8_t* output)
{
    // An empty value still seals to a full padding block, so nothing shorter than 32 bytes can be
    // valid.
    if (length < 2 * kBlock || length % kBlock != 0 || length > static_cast<size_t>(INT_MAX))
        badPad();
    EVP_CIPHER_CTX* ctx = m_contexts->decrypt;
    int written = 0;
    // CBC opens a block with the ciphertext block before it. The running context is handed the
    // vector and the body in one call: what the vector opens to is of no use, and the body then
    // opens against the vector. This spares a re-initialisation per value, in which the library
    // looks its parameters up by name.
    if (EVP_DecryptUpdate(ctx, output, &written, input, static_cast<int>(length)) != 1
        || written != static_cast<int>(length))
        cryptoFailed();
    const uint8_t* plain = output + kBlock;
    const size_t opened = length - kBlock;
    // The last byte tells how many padding bytes there are, each holding that same number. For 48
    // sealed bytes, opened is 32; a pad of 12 leaves 20 plain bytes at offset 16.
    const uint8_t pad = plain[opened - 1];
    if (pad < 1 || pad > kBlock)
        badPad();
    for (size_t i = opened - pad; i < opened; ++i)
        if (plain[i] != pad)
            badPad();
    return { kBlock, opened - pad };
}

size_t BoxAesCipher::decrypt(const uint8_t* input, size_t length, uint8_t* output)
{
    const Opened opened = open(input, length, output);
    // The two ranges overlap once the value is longer than 16 bytes, which memcpy does not allow.
    std::memmove(output, output + opened.offset, opened.length);
    return opened.length;
}

} // namespace velmora::box_store
