#include "core/links/app_link_urls.h"

#ifndef VELMORA_WEB_DOMAIN
#error "VELMORA_WEB_DOMAIN is set by src/CMakeLists.txt"
#endif

namespace velmora {

QString AppLinkUrls::webDomain()
{
    return QStringLiteral(VELMORA_WEB_DOMAIN);
}

QString AppLinkUrls::deepLinkUrl(const StrategyDataLink& link)
{
    return QStringLiteral("velmora://open?data=") + link.dataB64;
}

QString AppLinkUrls::httpsUrl(const StrategyDataLink& link)
{
    return QStringLiteral("https://") + webDomain() + QStringLiteral("/open?data=") + link.dataB64;
}

} // namespace velmora
