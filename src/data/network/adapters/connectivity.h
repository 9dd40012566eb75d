#pragma once

#include "core/async/broadcast_stream.h"

#include <QStringList>

#include <memory>

namespace velmora {

// The platform's report of network interfaces: the kinds of the active ones ("ethernet",
// "wifi", "mobile", "bluetooth", "other"; ["none"] when disconnected) and their changes.
// UI thread.
class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual QStringList current() const = 0;
    virtual Stream<QStringList> changes() const = 0;

    // NetworkManager's report through QNetworkInformation, else the interface list polled every
    // few seconds. `loopbackCounts`: a backend on this machine is reachable over loopback alone.
    static std::shared_ptr<Connectivity> platform(bool loopbackCounts);
};

} // namespace velmora
