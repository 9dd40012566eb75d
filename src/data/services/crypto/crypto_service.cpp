#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/secure_wipe_watch.h"

#include "core/compression.h"
#include "core/errors/security_exceptions.h"
#include "core/ids.h"
#include "core/platform_errors.h"
#include "data/services/crypto/argon2/argon2_backend.h"

#include <nlohmann/json.hpp>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace velmora {

namespace {

const QString kAuthFailure
    = QStringLiteral("Decryption failed: authentication error (wrong key or corrupted data)");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) {
        throw std::runtime_error("No cipher context");
    }
    return context;
}

void checkKey(const QByteArray& key)
{
    if (key.size() != kKeyBytes) {
        throw ArgumentError(QStringLiteral("The key must be 32 bytes"), QStringLiteral("key"));
    }
}

// AES-256-GCM fetched from the default provider once: the implicit form looks the algorithm up
// again at every initialisation, a fixed cost each small seal pays.
const EVP_CIPHER* aesGcm()
{
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return fetched ? fetched : EVP_aes_256_gcm();
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Raised when the tag does not verify; kept apart from every other failure.
struct TagMismatch { };

QByteArray gcmDecrypt(const EncryptedData& data, const QByteArray& key, const QByteArray& aad)
{
    checkKey(key);
    if (data.nonce.size() != kNonceBytes || data.tag.size() != kTagBytes) {
        throw TagMismatch {};
    }
    CipherContext context = newContext();
    int length = 0;
    QByteArray plain(data.ciphertext.size(), '\0');
    if (EVP_DecryptInit_ex(context.get(), aesGcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(data.nonce))
            != 1) {
        throw std::runtime_error("Cipher set-up failed");
    }
    if (!aad.isEmpty()
        && EVP_DecryptUpdate(
               context.get(), nullptr, &length, bytes(aad), static_cast<int>(aad.size()))
            != 1) {
        throw std::runtime_error("Additional data refused");
    }
    if (!data.ciphertext.isEmpty()
        && EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
               bytes(data.ciphertext), static_cast<int>(data.ciphertext.size()))
            != 1) {
        throw std::runtime_error("Decryption step failed");
    }
    QByteArray tag = data.tag;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1) {
        throw std::runtime_error("Tag refused");
    }
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(context.get(), nullptr, &finalLength) != 1) {
        throw TagMismatch {};
    }
    return plain;
}

int hexValue(QChar digit)
{
    const char16_t c = digit.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

} // namespace

EncryptedData CryptoService::encryptNow(
    const QByteArray& plaintext, const QByteArray& key, bool compress, const QByteArray& aad) const
{
    QByteArray nonce;
    try {
        nonce = generateSecureRandom(kNonceBytes);
    } catch (const std::exception& e) {
        throw EncryptionException(QStringLiteral("Encryption failed"),
            { .cause = ErrorCause::of(e), .operation = QStringLiteral("encrypt") });
    }
    return encryptNowWithNonce(plaintext, key, nonce, compress, aad);
}

EncryptedData CryptoService::encryptNowWithNonce(const QByteArray& plaintext, const QByteArray& key,
    const QByteArray& nonce, bool compress, const QByteArray& aad) const
{
    try {
        checkKey(key);
        if (nonce.size() != kNonceBytes)
            throw std::runtime_error("The nonce must be 12 bytes");
        QByteArray input;
        if (compress) {
            try {
                input = deflateZlib(plaintext, 9);
            } catch (const std::exception& e) {
                throw EncryptionException(QStringLiteral("Compression failed"),
                    { .cause = ErrorCause::of(e), .operation = QStringLiteral("compress") });
            }
        } else {
            input = plaintext;
        }
        EncryptedData data;
        data.nonce = nonce;
        data.version = compress ? 2 : 1;
        data.ciphertext = QByteArray(input.size(), '\0');
        data.tag = QByteArray(kTagBytes, '\0');
        CipherContext context = newContext();
        int length = 0;
        if (EVP_EncryptInit_ex(context.get(), aesGcm(), nullptr, nullptr, nullptr) != 1
            || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
            || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(data.nonce))
                != 1) {
            throw std::runtime_error("Cipher set-up failed");
        }
        if (!aad.isEmpty()
            && EVP_EncryptUpdate(
                   context.get(), nullptr, &length, bytes(aad), static_cast<int>(aad.size()))
                != 1) {
            throw std::runtime_error("Additional data refused");
        }
        if (!input.isEmpty()
            && EVP_EncryptUpdate(context.get(),
                   reinterpret_cast<unsigned char*>(data.ciphertext.data()), &length, bytes(input),
                   static_cast<int>(input.size()))
                != 1) {
            throw std::runtime_error("Encryption step failed");
        }
        int finalLength = 0;
        if (EVP_EncryptFinal_ex(context.get(), nullptr, &finalLength) != 1
            || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, data.tag.data())
                != 1) {
            throw std::runtime_error("Tag not produced");
        }
        return data;
    } catch (const std::exception& e) {
        throw EncryptionException(QStringLiteral("Encryption failed"),
            { .cause = ErrorCause::of(e), .operation = QStringLiteral("encrypt") });
    }
}

QByteArray CryptoService::decryptNow(
    const EncryptedData& data, const QByteArray& key, const QByteArray& aad) const
{
    QByteArray plain;
    try {
        plain = gcmDecrypt(data, key, aad);
    } catch (const TagMismatch&) {
        throw EncryptionException(kAuthFailure, { .operation = QStringLiteral("decrypt") });
    } catch (const std::exception& e) {
        throw EncryptionException(QStringLiteral("Decryption failed"),
            { .cause = ErrorCause::of(e), .operation = QStringLiteral("decrypt") });
    }
    if (data.version < 2) {
        return plain;
    }
    try {
        try {
            return inflateZlibCapped(plain, kMaxInflatedBytes);
        } catch (const std::exception& e) {
            throw EncryptionException(QStringLiteral("Decompression failed"),
                { .cause = ErrorCause::of(e), .operation = QStringLiteral("decompress") });
        }
    } catch (const std::exception& e) {
        throw EncryptionException(QStringLiteral("Decryption failed"),
            { .cause = ErrorCause::of(e), .operation = QStringLiteral("decrypt") });
    }
}

Task<EncryptedData> CryptoService::encrypt(
    QByteArray plaintext, QByteArray key, bool compress, QByteArray aad) const
{
    try {
        return Task<EncryptedData>::ready(encryptNow(plaintext, key, compress, aad));
    } catch (...) {
        return Task<EncryptedData>::failed(std::current_exception());
    }
}

Task<QByteArray> CryptoService::decrypt(EncryptedData data, QByteArray key, QByteArray aad) const
{
    try {
        return Task<QByteArray>::ready(decryptNow(data, key, aad));
    } catch (...) {
        return Task<QByteArray>::failed(std::current_exception());
    }
}

QByteArray CryptoService::generateSecureRandom(qsizetype length) const
{
    if (m_random)
        return m_random(length);
    return randomBytes(static_cast<std::size_t>(length));
}

QByteArray CryptoService::sha256Hash(const QByteArray& data)
{
    QByteArray digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(bytes(data), static_cast<size_t>(data.size()),
        reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

namespace {

using KeyHandle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

[[noreturn]] void agreementFailed()
{
    throw EncryptionException(
        QStringLiteral("Key agreement failed"), { .operation = QStringLiteral("key_agreement") });
}

KeyHandle x25519Private(const QByteArray& privateKey)
{
    if (privateKey.size() != kKeyBytes)
        agreementFailed();
    KeyHandle key(EVP_PKEY_new_raw_private_key(
                      EVP_PKEY_X25519, nullptr, bytes(privateKey), privateKey.size()),
        &EVP_PKEY_free);
    if (!key)
        agreementFailed();
    return key;
}

QByteArray rawPublic(const EVP_PKEY* key)
{
    QByteArray out(kKeyBytes, '\0');
    size_t length = static_cast<size_t>(out.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &length) != 1
        || length != static_cast<size_t>(kKeyBytes)) {
        agreementFailed();
    }
    return out;
}

} // namespace

X25519KeyPair CryptoService::generateX25519KeyPair() const
{
    // RFC 7748 clamps on use, so any 32 random bytes form a private key.
    X25519KeyPair pair { generateSecureRandom(kKeyBytes), {} };
    pair.publicKey = x25519PublicKey(pair.privateKey);
    return pair;
}

QByteArray CryptoService::x25519PublicKey(const QByteArray& privateKey)
{
    if (privateKey.size() != kKeyBytes) {
        throw ArgumentError(
            QStringLiteral("The private key must be 32 bytes"), QStringLiteral("privateKey"));
    }
    return rawPublic(x25519Private(privateKey).get());
}

QByteArray CryptoService::x25519(const QByteArray& privateKey, const QByteArray& peerPublicKey)
{
    KeyHandle own = x25519Private(privateKey);
    if (peerPublicKey.size() != kKeyBytes)
        agreementFailed();
    KeyHandle peer(EVP_PKEY_new_raw_public_key(
                       EVP_PKEY_X25519, nullptr, bytes(peerPublicKey), peerPublicKey.size()),
        &EVP_PKEY_free);
    KeyContext context(EVP_PKEY_CTX_new(own.get(), nullptr), &EVP_PKEY_CTX_free);
    if (!peer || !context || EVP_PKEY_derive_init(context.get()) != 1
        || EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1) {
        agreementFailed();
    }
    QByteArray secret(kKeyBytes, '\0');
    size_t length = static_cast<size_t>(secret.size());
    // OpenSSL refuses the all-zero secret of a low-order peer key here.
    if (EVP_PKEY_derive(context.get(), reinterpret_cast<unsigned char*>(secret.data()), &length)
            != 1
        || length != static_cast<size_t>(kKeyBytes)) {
        agreementFailed();
    }
    return secret;
}

QByteArray CryptoService::hkdfSha256(
    const QByteArray& inputKeyMaterial, const QByteArray& salt, const QByteArray& info, int length)
{
    if (length < 1 || length > 255 * 32)
        throw ArgumentError(
            QStringLiteral("HKDF output length out of range"), QStringLiteral("length"));
    using Kdf = std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)>;
    using KdfContext = std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)>;
    Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    KdfContext context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr, &EVP_KDF_CTX_free);
    if (!context)
        throw EncryptionException(
            QStringLiteral("Key derivation failed"), { .operation = QStringLiteral("hkdf") });
    char digest[] = "SHA256";
    // OpenSSL's parameters take non-const pointers but do not write through them.
    auto raw = [](const QByteArray& data) {
        return const_cast<void*>(static_cast<const void*>(data.constData()));
    };
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, raw(inputKeyMaterial),
            static_cast<size_t>(inputKeyMaterial.size())),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_SALT, raw(salt), static_cast<size_t>(salt.size())),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_INFO, raw(info), static_cast<size_t>(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(length, '\0');
    if (EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char*>(out.data()),
            static_cast<size_t>(length), params)
        != 1) {
        throw EncryptionException(
            QStringLiteral("Key derivation failed"), { .operation = QStringLiteral("hkdf") });
    }
    return out;
}

QString CryptoService::sha256HashString(const QString& text)
{
    return QString::fromLatin1(sha256Hash(text.toUtf8()).toHex());
}

bool CryptoService::constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

QByteArray CryptoService::fromPostgresBytea(const QString& text)
{
    QStringView digits = text;
    if (digits.startsWith(QLatin1String("\\x"))) {
        digits = digits.mid(2);
    }
    if (digits.size() % 2 != 0) {
        throw RangeError(QStringLiteral("Odd number of hexadecimal digits"));
    }
    QByteArray result;
    result.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = hexValue(digits[i]);
        const int low = hexValue(digits[i + 1]);
        if (high < 0 || low < 0) {
            throw FormatError(
                QStringLiteral("Invalid hexadecimal pair"), digits.mid(i, 2).toString());
        }
        result.append(static_cast<char>(high * 16 + low));
    }
    return result;
}

namespace {

SecureWipeWatch& wipeWatch()
{
    static SecureWipeWatch watch;
    return watch;
}

} // namespace

void setSecureWipeWatch(SecureWipeWatch watch)
{
    wipeWatch() = std::move(watch);
}

void CryptoService::secureWipe(QByteArray& buffer) const
{
    if (buffer.isEmpty()) {
        return;
    }
    if (wipeWatch()) {
        wipeWatch()(buffer, !buffer.isDetached());
    }
    char* data = buffer.data(); // detaches, so only this copy is overwritten
    std::fill(data, data + buffer.size(), '\0');
    const QByteArray noise = generateSecureRandom(buffer.size());
    std::copy(noise.cbegin(), noise.cend(), data);
    // Through a volatile pointer, so the last pass is not optimised away.
    volatile char* wipe = data;
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        wipe[i] = 0;
    }
}

Task<QByteArray> CryptoService::deriveKeyWithSalt(QString password, QByteArray salt,
    uint32_t iterations, uint32_t memoryKiB, uint32_t parallelism) const
{
    try {
        co_return co_await deriveArgon2id(
            iterations, memoryKiB, parallelism, std::move(password), std::move(salt));
    } catch (const std::exception& e) {
        throw KeyDerivationException(
            QStringLiteral("Failed to derive key from password"), { .cause = ErrorCause::of(e) });
    }
}

Task<QByteArray> CryptoService::deriveKeyFromPassword(QString password, QString saltText) const
{
    return deriveKeyWithSalt(std::move(password), deriveSalt(saltText));
}

QByteArray CryptoService::deriveSalt(const QString& saltText)
{
    return sha256Hash(saltText.toUtf8());
}

nlohmann::ordered_json CryptoService::kdfFields(const QString& saltBase64)
{
    return nlohmann::ordered_json { { "kdf_salt", saltBase64.toStdString() },
        { "kdf_version", 2 } };
}

} // namespace velmora
