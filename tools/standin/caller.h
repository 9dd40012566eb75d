#pragma once

#include <string>

namespace velmora::standin {

struct HttpRequest;

// Who sent a request: the database role it runs as and the token's claims.
struct Caller {
    std::string role = "anon";
    std::string claimsJson = "{}";
    std::string userId;
    std::string sessionId;
    std::string accessToken;
    long long issuedAt = 0;
    bool signedIn() const { return role == "authenticated"; }
};

enum class CallerProblem { None, NoApiKey, BadApiKey, BadToken, Expired, Revoked };

} // namespace velmora::standin
