// The update walk's own build of the application: self-update trusts the key and asks the feed
// that the walk hands it at start, where the shipped build has both built in. Linked before the
// libraries, these two units take the place of the shipped ones.
#include "data/services/update/update_settings.h"

#include <QByteArray>

namespace {

const char* walkUpdateKeys()
{
    static const QByteArray keys = qgetenv("VELMORA_WALK_UPDATE_KEYS");
    return keys.constData();
}

} // namespace

#define VELMORA_UPDATE_KEYS walkUpdateKeys()
#include "data/services/update/update_trust.cpp"

namespace velmora {

QString UpdateSettings::feedUrl()
{
    return qEnvironmentVariable("VELMORA_WALK_UPDATE_FEED");
}

QString UpdateSettings::downloadPageUrl()
{
    return {};
}

} // namespace velmora
