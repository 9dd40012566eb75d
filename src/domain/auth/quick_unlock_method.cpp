#include "domain/auth/quick_unlock_method.h"

namespace velmora {

QString toString(QuickUnlockMethod method)
{
    switch (method) {
    case QuickUnlockMethod::windowsHello:
        return QStringLiteral("QuickUnlockMethod.windowsHello");
    case QuickUnlockMethod::faceId:
        return QStringLiteral("QuickUnlockMethod.faceId");
    case QuickUnlockMethod::touchId:
        return QStringLiteral("QuickUnlockMethod.touchId");
    case QuickUnlockMethod::deviceLock:
        return QStringLiteral("QuickUnlockMethod.deviceLock");
    }
    return {};
}

QuickUnlockMethod quickUnlockMethodOf(bool faceEnrolled)
{
    // fprintd answers for fingerprints only: the labels name a fingerprint.
    (void)faceEnrolled;
    return QuickUnlockMethod::deviceLock;
}

} // namespace velmora
