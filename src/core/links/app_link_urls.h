#pragma once

#include <QString>

#include <optional>

namespace velmora {

class AppLink;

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
    // The older web host, which takes only the open form (the setting VELMORA_OLD_WEB_HOST).
    static QString oldWebHost();
    // "velmora://open?data=" followed by the payload text.
    static QString deepLinkUrl(const StrategyDataLink& link);
    // "https://", the web domain, "/open?data=" and the payload text.
    static QString httpsUrl(const StrategyDataLink& link);

    // The web form of a shareable link: post, play data, cloud share ("/open?s=" with the key in
    // the fragment) or team join (the token in the fragment); none for the other kinds.
    static std::optional<QString> httpsUrl(const AppLink& link);
    // The scheme form of a team-join or play-data link; none for the other kinds.
    static std::optional<QString> deepLinkUrl(const AppLink& link);
    // Whether the link opens a screen of its own: profile, post, play data, share and join.
    static bool isDispatchable(const AppLink& link);
};

} // namespace velmora
