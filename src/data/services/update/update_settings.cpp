/*
 * Returns two addresses fixed at compile time; a build that defines either macro keeps its own
 * value, because the guards skip the default.
 */
#include "data/services/update/update_settings.h"

#ifndef VELMORA_UPDATE_FEED_URL
#define VELMORA_UPDATE_FEED_URL ""
#endif
#ifndef VELMORA_DOWNLOAD_PAGE_URL
#define VELMORA_DOWNLOAD_PAGE_URL ""
#endif

namespace velmora {

QString UpdateSettings::feedUrl()
{
    return QStringLiteral(VELMORA_UPDATE_FEED_URL);
}

QString UpdateSettings::downloadPageUrl()
{
    return QStringLiteral(VELMORA_DOWNLOAD_PAGE_URL);
}

} // namespace velmora
