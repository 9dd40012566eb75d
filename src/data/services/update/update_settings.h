#pragma once

#include <QString>

namespace velmora {

// Self-update's build settings, compiled in with no environment override (a feed address or a
// key taken from the environment would let anyone who starts the process choose what it
// installs).
struct UpdateSettings {
    // VELMORA_UPDATE_FEED_URL: the feed's base address.
    static QString feedUrl();
    // VELMORA_DOWNLOAD_PAGE_URL: the product's download page.
    static QString downloadPageUrl();
};

} // namespace velmora
