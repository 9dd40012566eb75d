#include "presentation/widgets/auth/quick_unlock_method_x.h"

#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

namespace velmora {

QString quickUnlockLabel(QuickUnlockMethod method)
{
    switch (method) {
    case QuickUnlockMethod::windowsHello:
        return QStringLiteral("Windows Hello");
    case QuickUnlockMethod::faceId:
        return QStringLiteral("Face ID");
    case QuickUnlockMethod::touchId:
        return QStringLiteral("Touch ID");
    case QuickUnlockMethod::deviceLock:
        break;
    }
    // This build's only check is the fingerprint reader (fprintd): no face, no screen lock.
    return browserText("auth.quickUnlock.fingerprint");
}

char32_t quickUnlockGlyph(QuickUnlockMethod method)
{
    switch (method) {
    // The person with a lock and the face are drawn in their outlined forms.
    case QuickUnlockMethod::windowsHello:
        return outlined(0xF8F3);
    case QuickUnlockMethod::faceId:
        return outlined(0xE87C);
    case QuickUnlockMethod::touchId:
    case QuickUnlockMethod::deviceLock:
        break;
    }
    return 0xE90D;
}

QuickUnlockMethod quickUnlockMethodFrom(const state::AsyncValue<QuickUnlockMethod>& watched)
{
    if (watched.hasValue() && !watched.hasError())
        return *watched.value();
    return quickUnlockMethodOf(false);
}

} // namespace velmora
