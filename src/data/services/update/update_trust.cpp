/*
 * Checks signatures against a list of Ed25519 public keys and wraps the OpenSSL calls for making
 * keys, signing and verifying. A signature and the keys arrive as Base64 text; verifyAny decodes
 * them strictly and tries the keys one after another through verifyEd25519. Below that level
 * everything is raw bytes, 32 for a key and 64 for a signature. Bad input to verification gives a
 * negative answer, whereas generating and signing report failure with StateError.
 */
#include "data/services/update/update_trust.h"

#include "core/platform_errors.h"

#include <QRegularExpression>
#include <QStringList>

#include <openssl/evp.h>

#include <memory>

#ifndef VELMORA_UPDATE_KEYS
#define VELMORA_UPDATE_KEYS ""
#endif

namespace velmora {

namespace {

// These deleters let the OpenSSL objects be released on every return and throw below.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

std::optional<QByteArray> strictBase64(const QString& text)
{
    // With the abort flag a single illegal character rejects the text; Qt's default would skip it
    // and decode the rest.
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

UpdateTrust::UpdateTrust(OrderedMap<QString, QString> keys)
    : m_keys(std::move(keys))
{
}

OrderedMap<QString, QString> UpdateTrust::parseKeyList(const QString& setting)
{
    OrderedMap<QString, QString> keys;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& entry : setting.split(separators, Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // Drops entries with no colon (-1), an empty id (0) or an empty key: "abc", ":abc" and
        // "abc:" are all skipped.
        if (colon <= 0 || colon == entry.size() - 1)
            continue;
        // Only the shape is checked here; text that does not decode to 32 bytes is passed over
        // later, in verifyAny.
        keys.set(entry.left(colon), entry.mid(colon + 1));
    }
    return keys;
}

UpdateTrust UpdateTrust::builtIn()
{
    return UpdateTrust(parseKeyList(QString::fromLatin1(VELMORA_UPDATE_KEYS)));
}

std::optional<QString> UpdateTrust::verifyAny(
    const QByteArray& bytes, const QString& signature) const
{
    // Trimmed first, since the strict decoder would reject the line break that often ends a
    // signature file.
    const std::optional<QByteArray> raw = strictBase64(signature.trimmed());
    if (!raw || raw->size() != 64)
        return std::nullopt;
    for (const auto& [id, text] : m_keys) {
        const std::optional<QByteArray> key = strictBase64(text);
        // A malformed key is skipped rather than ending the search, so a usable key after it still
        // gets its turn.
        if (!key || key->size() != 32)
            continue;
        if (verifyEd25519(*key, bytes, *raw))
            return id;
    }
    return std::nullopt;
}

Ed25519KeyPair generateEd25519KeyPair()
{
    EVP_PKEY* made = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1
        || EVP_PKEY_keygen(context.get(), &made) != 1)
        throw StateError(QStringLiteral("Ed25519 key generation failed"));
    // Takes ownership of the key that keygen allocated.
    const Key key(made);
    Ed25519KeyPair pair;
    pair.privateKey.resize(32);
    pair.publicKey.resize(32);
    std::size_t length = 32;
    EVP_PKEY_get_raw_private_key(
        key.get(), reinterpret_cast<unsigned char*>(pair.privateKey.data()), &length);
    // The length is both input and output: the buffer's capacity going in, the bytes written
    // coming out. It is set again before each call.
    length = 32;
    EVP_PKEY_get_raw_public_key(
        key.get(), reinterpret_cast<unsigned char*>(pair.publicKey.data()), &length);
    return pair;
}

QByteArray ed25519PublicKeyOf(const QByteArray& privateKey)
{
    // OpenSSL returns null unless the private key has exactly 32 bytes; the public half is then
    // computed from it.
    const Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char*>(privateKey.constData()),
        static_cast<std::size_t>(privateKey.size())));
    if (!key)
        throw StateError(QStringLiteral("not an Ed25519 private key"));
    QByteArray out(32, '\0');
    std::size_t length = 32;
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(out.data()), &length);
    return out;
}

QByteArray signEd25519(const QByteArray& privateKey, const QByteArray& bytes)
{
    const Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char*>(privateKey.constData()),
        static_cast<std::size_t>(privateKey.size())));
    const Context context(EVP_MD_CTX_new());
    QByteArray signature(64, '\0');
    std::size_t length = 64;
    // The order matters: the null tests stop the chain before OpenSSL is given a missing key or
    // context. The digest argument stays null because Ed25519 does its own hashing and takes the
    // message in one call.
    if (!key || !context
        || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
               &length, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<std::size_t>(bytes.size()))
            != 1)
        throw StateError(QStringLiteral("Ed25519 signing failed"));
    return signature;
}

bool verifyEd25519(
    const QByteArray& publicKey, const QByteArray& bytes, const QByteArray& signature)
{
    // The calls below pass 32 and 64 as fixed lengths, so a shorter array would be read past its
    // end.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char*>(publicKey.constData()), 32));
    const Context context(EVP_MD_CTX_new());
    if (!key || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors, which a plain conversion to bool would turn into true.
    return EVP_DigestVerify(context.get(),
               reinterpret_cast<const unsigned char*>(signature.constData()), 64,
               reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<std::size_t>(bytes.size()))
        == 1;
}

} // namespace velmora
