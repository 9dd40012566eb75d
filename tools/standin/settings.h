#pragma once

#include <string>
#include <vector>

namespace velmora::standin {

// What one stand-in process is started with. Secrets come from the environment or are made at
// start; the runtime part (autoconfirm, lifetimes, intervals) can be changed through the
// control API.
struct StandinSettings {
    unsigned short port = 0;
    unsigned short controlPort = 0;
    std::string socketDir;
    std::string database = "velmora";
    std::string restUser = "authenticator";
    std::string authUser = "standin_auth";
    std::string ownerUser = "postgres"; // runs the control port's seed statements
    std::string publicUrl; // empty: http://127.0.0.1:<port>

    std::string jwtSecret;
    std::string controlToken;
    std::string anonKey;

    int accessTokenLifetimeSeconds = 3600;
    bool autoconfirm = false;
    bool anonymousSignIns = true;
    int bcryptCost = 10;
    int emailIntervalSeconds = 60;
    int minimumPasswordLength = 6;
    int requestStallMs = 10000; // a started request silent this long is answered 408
    long long maxRows = 1000; // the most rows one read answers, as the hosted service
    std::string defaultRedirect = "velmora://auth/callback";
    std::vector<std::string> redirectAllowList { "velmora://auth/callback" };
};

} // namespace velmora::standin
