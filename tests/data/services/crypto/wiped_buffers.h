#pragma once

#include "data/services/crypto/secure_wipe_watch.h"

#include <QByteArray>

#include <vector>

namespace velmora::testing {

// Every buffer secureWipe is given while this lives: its bytes before the wipe, and whether
// another copy shared them (the wipe then left that copy's bytes as they were).
class WipedBuffers {
public:
    struct Wiped {
        QByteArray bytes;
        bool shared;
    };

    WipedBuffers()
    {
        setSecureWipeWatch([this](const QByteArray& bytes, bool shared) {
            m_wiped.push_back({ QByteArray(bytes.constData(), bytes.size()), shared });
        });
    }
    ~WipedBuffers() { setSecureWipeWatch({}); }
    WipedBuffers(const WipedBuffers&) = delete;
    WipedBuffers& operator=(const WipedBuffers&) = delete;

    const std::vector<Wiped>& all() const { return m_wiped; }

private:
    std::vector<Wiped> m_wiped;
};

} // namespace velmora::testing
