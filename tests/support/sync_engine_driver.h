#pragma once

#include <QByteArray>

namespace velmora::test {

// What the sync engine driver and the tests that seed or read its profile share: the key that
// seals the profile's boxes and the account's data key.
struct SyncDriverProfile {
    static QByteArray boxKey() { return QByteArray(32, '\x07'); }
    static QByteArray dataKey() { return QByteArray(32, 'a'); }
};

} // namespace velmora::test
