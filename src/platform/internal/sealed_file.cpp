/*
 * Seals bytes with AES-256-GCM and opens them again, so that a wrong key or a changed byte is
 * detected. Sealed data is laid out as header, nonce, cipher text and tag, and seal and open must
 * agree on that order and on the sizes. seal throws when it cannot work, while open gives nothing.
 */
#include "platform/internal/sealed_file.h"

#include "core/ids.h"
#include "core/platform_errors.h"

#include <openssl/evp.h>

#include <memory>

namespace velmora::sealed_file {

namespace {

// These bytes mark sealed data and are also covered by the tag. Changing them would make isSealed
// turn down files that already exist.
constexpr char header[] = { 'V', 'M', 'S', 'S', 0x01 };
constexpr int headerSize = int(sizeof header);
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Context newContext()
{
    return Context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

// Looks at the length and the header only, not at whether a key fits. The shortest sealed data is
// 5 + 12 + 16 = 33 bytes, an empty text. A JSON object cannot pass, as it does not start with
// these bytes.
bool isSealed(const QByteArray& data)
{
    return data.size() >= headerSize + nonceSize + tagSize
        && data.startsWith(QByteArray::fromRawData(header, headerSize));
}

QByteArray seal(const QByteArray& plain, const QByteArray& key)
{
    // OpenSSL reads 32 bytes from the key pointer without knowing its length, so a shorter key
    // would be read past its end.
    if (key.size() != 32)
        throw StateError(QStringLiteral("The secure storage key must be 32 bytes"));
    // Each seal needs a new nonce: using one twice with the same key breaks GCM's protection.
    const QByteArray nonce = randomBytes(nonceSize);
    // A text of 10 bytes gives 5 + 12 + 10 + 16 = 43.
    QByteArray out(headerSize + nonceSize + plain.size() + tagSize, Qt::Uninitialized);
    std::copy(header, header + headerSize, out.data());
    std::copy(nonce.begin(), nonce.end(), out.data() + headerSize);
    auto* cipherText = reinterpret_cast<unsigned char*>(out.data() + headerSize + nonceSize);
    const Context context = newContext();
    int length = 0;
    int finalLength = 0;
    // The order matters: cipher, nonce length, then key and nonce. The update with a null output
    // feeds the header in as authenticated data only, and the next update overwrites its length.
    // The tag can be fetched only after the final step.
    const bool ok = context
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_EncryptUpdate(context.get(), nullptr, &length,
               reinterpret_cast<const unsigned char*>(header), headerSize)
            == 1
        && EVP_EncryptUpdate(context.get(), cipherText, &length, bytes(plain), int(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1
        && EVP_CIPHER_CTX_ctrl(
               context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, cipherText + length + finalLength)
            == 1;
    if (!ok)
        throw StateError(QStringLiteral("The secure storage file could not be sealed"));
    return out;
}

std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& key)
{
    if (!isSealed(sealed) || key.size() != 32)
        return std::nullopt;
    // Not negative, since isSealed has checked the minimum: 43 bytes give 10 and 33 give 0.
    const int textSize = int(sealed.size()) - headerSize - nonceSize - tagSize;
    const auto* nonce = bytes(sealed) + headerSize;
    const auto* cipherText = nonce + nonceSize;
    QByteArray tag = sealed.right(tagSize);
    QByteArray plain(textSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    const Context context = newContext();
    int length = 0;
    int finalLength = 0;
    // Mirrors seal, header included, or the tag would not match. The expected tag must be set
    // before the final step, which is the one that compares it.
    const bool ok = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(sealed), headerSize) == 1
        && EVP_DecryptUpdate(context.get(), out, &length, cipherText, textSize) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1;
    // The buffer may already hold decrypted bytes here, but they are unverified until the final
    // step succeeds, so they are not handed out.
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace velmora::sealed_file
