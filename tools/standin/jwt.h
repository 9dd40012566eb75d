#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace velmora::standin {

// HS256 tokens. sign returns header.payload.signature; verify checks the signature with a
// constant-time comparison and the expiry against nowSeconds, and returns the claims.
std::string signJwt(const std::string& secret, const std::string& claimsJson);

enum class JwtCheck { Valid, Malformed, BadSignature, Expired };

JwtCheck verifyJwt(const std::string& secret, const std::string& token, long long nowSeconds,
    std::string* claimsJson);

std::string base64Url(const std::string& bytes);
std::string sha256Hex(const std::string& bytes);
std::string sha256Bytes(const std::string& bytes);
std::string sha1HexUpper(const std::string& bytes);
// Random bytes from OpenSSL's generator, written as url-safe base64 without padding.
std::string randomToken(int bytes);
bool constantTimeEquals(const std::string& a, const std::string& b);

} // namespace velmora::standin
