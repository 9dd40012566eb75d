/*
 * Builds and checks HS256 tokens and supplies the hash, hex, base64 and random helpers around
 * them. signJwt encodes header and claims, then appends an HMAC over that text; verifyJwt splits
 * the text again, decodes it strictly and recomputes the HMAC before it reads a claim. The
 * functions share no mutable state, and digests pass between them as raw bytes in a std::string.
 */
#include "standin/jwt.h"
#include "standin/outside_json.h"

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <stdexcept>

namespace velmora::standin {

namespace {

std::string hmacSha256(const std::string& key, const std::string& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
        reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

// Decodes strictly: one invalid character gives nullopt, where Qt's default would skip it.
std::optional<std::string> fromBase64Url(const std::string& text)
{
    const auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return result.decoded.toStdString();
}

std::string hexOf(const unsigned char* bytes, size_t n, bool upper)
{
    static const char* lower = "0123456789abcdef";
    static const char* upperDigits = "0123456789ABCDEF";
    const char* digits = upper ? upperDigits : lower;
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // The high four bits come first: 0x3c gives '3', then 0x3c & 15 = 12 gives 'c'.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

} // namespace

std::string base64Url(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

std::string signJwt(const std::string& secret, const std::string& claimsJson)
{
    // The encoded text is what gets signed, so the same claims with different spacing yield a
    // different token.
    const std::string signingInput
        = base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(claimsJson);
    return signingInput + "." + base64Url(hmacSha256(secret, signingInput));
}

JwtCheck verifyJwt(const std::string& secret, const std::string& token, long long nowSeconds,
    std::string* claimsJson)
{
    const size_t dot1 = token.find('.');
    const size_t dot2 = dot1 == std::string::npos ? dot1 : token.find('.', dot1 + 1);
    // Exactly two dots are required. In "a.b.c" dot1 is 1 and dot2 is 3; "a.b" and "a.b.c.d" are
    // both malformed.
    if (dot2 == std::string::npos || token.find('.', dot2 + 1) != std::string::npos) {
        return JwtCheck::Malformed;
    }
    const auto header = fromBase64Url(token.substr(0, dot1));
    const auto payload = fromBase64Url(token.substr(dot1 + 1, dot2 - dot1 - 1));
    const auto signature = fromBase64Url(token.substr(dot2 + 1));
    if (!header || !payload || !signature) {
        return JwtCheck::Malformed;
    }
    const auto headerJson = parseOutsideJson<nlohmann::json>(*header);
    // Invalid or too deep JSON arrives here as a discarded value, which is not an object.
    if (!headerJson.is_object() || headerJson.value("alg", "") != "HS256") {
        return JwtCheck::Malformed;
    }
    // The HMAC covers the received text up to the second dot, not a re-encoding of the decoded
    // parts, which could differ in bytes.
    if (!constantTimeEquals(hmacSha256(secret, token.substr(0, dot2)), *signature)) {
        return JwtCheck::BadSignature;
    }
    const auto claims = parseOutsideJson<nlohmann::json>(*payload);
    if (!claims.is_object()) {
        return JwtCheck::Malformed;
    }
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number()) {
        return JwtCheck::Malformed;
    }
    // A token is already expired in the second exp names: exp 100 at nowSeconds 100 gives Expired.
    if (exp->get<double>() <= static_cast<double>(nowSeconds)) {
        return JwtCheck::Expired;
    }
    // The caller may pass null, and the claims are written only for a valid token.
    if (claimsJson) {
        *claimsJson = *payload;
    }
    return JwtCheck::Valid;
}

std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return hexOf(digest, sizeof digest, false);
}

std::string sha256Bytes(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string sha1HexUpper(const std::string& bytes)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return hexOf(digest, sizeof digest, true);
}

std::string randomToken(int bytes)
{
    std::string raw(static_cast<size_t>(bytes), '\0');
    // raw still holds zero bytes if the generator fails, so failure throws instead of returning a
    // predictable token.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) {
        throw std::runtime_error("random generator failed");
    }
    return base64Url(raw);
}

bool constantTimeEquals(const std::string& a, const std::string& b)
{
    // Sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both strings.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace velmora::standin
