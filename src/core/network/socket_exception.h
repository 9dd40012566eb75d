#pragma once

#include "core/platform_errors.h"

namespace velmora {

// A connection-level failure of the network: "SocketException: <message>". The transport
// raises it for refused, reset and closed connections and failed host look-ups; its text
// carries the signature ("Connection refused", "Connection reset", "Connection closed", "host
// lookup failed") that the retry rules read.
class SocketException : public PlatformError {
public:
    explicit SocketException(QString message);
    QString toString() const override;
};

} // namespace velmora
