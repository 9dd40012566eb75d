#pragma once

#include <QString>

namespace velmora {

// The app link that carries a strategy payload: `dataB64` is the padded base64url text of the
// deflated payload, placed into the links without escaping.
struct StrategyDataLink {
    QString dataB64;

    friend bool operator==(const StrategyDataLink&, const StrategyDataLink&) = default;
};

// The shareable URLs of app links.
struct AppLinkUrls {
    // The product's web domain (a build setting: the CMake cache variable VELMORA_WEB_DOMAIN).
    static QString webDomain();
    // "velmora://open?data=" followed by the payload text.
    static QString deepLinkUrl(const StrategyDataLink& link);
    // "https://", the web domain, "/open?data=" and the payload text.
    static QString httpsUrl(const StrategyDataLink& link);
};

} // namespace velmora
