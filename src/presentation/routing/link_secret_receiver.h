#pragma once

#include <QString>

namespace velmora::routing {

// A screen that reads a secret from its link (an invite token): while it is shown, a newer link
// to the same location hands its secret to the screen instead of opening the location again,
// which would find the user already there. UI thread.
class LinkSecretReceiver {
public:
    virtual ~LinkSecretReceiver() = default;
    // True when the screen takes `secret` in place of the one it was built with; false when it
    // keeps what it shows (the same secret, or one it is busy with).
    virtual bool receiveLinkSecret(const QString& secret) = 0;
};

} // namespace velmora::routing
