/*
 * Writes links back as URLs in the forms the parser reads, on a web domain fixed when the program
 * is built. Fields are joined in without escaping, so they must already be fit for a URL.
 */
#include "core/links/app_link_urls.h"

#include "core/links/app_link.h"

#ifndef VELMORA_WEB_DOMAIN
#error "VELMORA_WEB_DOMAIN is set by src/CMakeLists.txt"
#endif
#ifndef VELMORA_OLD_WEB_HOST
#error "VELMORA_OLD_WEB_HOST is set by src/CMakeLists.txt"
#endif

namespace velmora {

QString AppLinkUrls::webDomain()
{
    // QStringLiteral needs a string literal, so the macro's value must include its quotes.
    return QStringLiteral(VELMORA_WEB_DOMAIN);
}

QString AppLinkUrls::oldWebHost()
{
    return QStringLiteral(VELMORA_OLD_WEB_HOST);
}

QString AppLinkUrls::deepLinkUrl(const StrategyDataLink& link)
{
    // Padding survives the trip back: the parser splits at the first "=", so "data=ab==" reads as
    // "ab==".
    return QStringLiteral("velmora://open?data=") + link.dataB64;
}

QString AppLinkUrls::httpsUrl(const StrategyDataLink& link)
{
    return QStringLiteral("https://") + webDomain() + QStringLiteral("/open?data=") + link.dataB64;
}

std::optional<QString> AppLinkUrls::httpsUrl(const AppLink& link)
{
    const QString base = QStringLiteral("https://") + webDomain();
    switch (link.kind()) {
    case AppLinkKind::communityPost:
        return base + QStringLiteral("/c/") + link.postId();
    case AppLinkKind::strategyData:
        return base + QStringLiteral("/open?data=") + link.dataB64();
    // The key follows the "#" because browsers do not send the fragment to the server.
    case AppLinkKind::cloudShare:
        return base + QStringLiteral("/open?s=") + link.shareId() + QLatin1Char('#')
            + link.keyB64();
    case AppLinkKind::teamJoin:
        return base + QStringLiteral("/join?t=") + link.teamId() + QLatin1Char('#')
            + link.tokenB64();
    // Profiles end here too: they are dispatchable but have no web form.
    default:
        return std::nullopt;
    }
}

std::optional<QString> AppLinkUrls::deepLinkUrl(const AppLink& link)
{
    switch (link.kind()) {
    case AppLinkKind::teamJoin:
        return QStringLiteral("velmora://join?t=") + link.teamId() + QLatin1Char('#')
            + link.tokenB64();
    case AppLinkKind::strategyData:
        return QStringLiteral("velmora://open?data=") + link.dataB64();
    default:
        return std::nullopt;
    }
}

bool AppLinkUrls::isDispatchable(const AppLink& link)
{
    switch (link.kind()) {
    case AppLinkKind::communityProfile:
    case AppLinkKind::communityPost:
    case AppLinkKind::strategyData:
    case AppLinkKind::cloudShare:
    case AppLinkKind::teamJoin:
        return true;
    // Covers the kinds that carry a whole URI: unknown, password reset and callback.
    default:
        return false;
    }
}

} // namespace velmora
