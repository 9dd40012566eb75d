#pragma once

#include <QString>

namespace velmora {

// The kind of quick unlock the screens name in labels and icons. Never stored.
enum class QuickUnlockMethod { windowsHello, faceId, touchId, deviceLock };

QString toString(QuickUnlockMethod method);

// The method of this platform: always the device lock, whatever is enrolled.
QuickUnlockMethod quickUnlockMethodOf(bool faceEnrolled);

} // namespace velmora
