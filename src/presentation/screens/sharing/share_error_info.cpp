/*
 * Turns the reason a shared link could not be opened into the icon, headline and explanation shown
 * for it. The texts are looked up when of() runs, so a result keeps its wording until of() is
 * called again.
 */
#include "presentation/screens/sharing/share_error_info.h"

#include "presentation/widgets/sharing/sharing_parts.h"

namespace velmora {

ShareErrorInfo ShareErrorInfo::of(ShareError error)
{
    namespace Icons = SharingParts::Icons;
    using SharingParts::text;
    switch (error) {
    case ShareError::notFound:
        return { Icons::linkOff, text("sharing.errorShareNotFound"),
            text("sharing.errorShareNotFoundDesc") };
    case ShareError::expired:
        return { Icons::schedule, text("sharing.errorShareExpired"),
            text("sharing.errorShareExpiredDesc") };
    case ShareError::revoked:
        return { Icons::block, text("sharing.errorAccessRevoked"),
            text("sharing.errorAccessRevokedDesc") };
    case ShareError::viewLimitReached:
        return { Icons::visibilityOff, text("sharing.errorViewLimitReached"),
            text("sharing.errorViewLimitReachedDesc") };
    case ShareError::paused:
        return { Icons::pauseCircleOutline, text("sharing.errorSharePaused"),
            text("sharing.errorSharePausedDesc") };
    case ShareError::decryptionFailed:
        return { Icons::warning, text("sharing.errorDecryptionFailed"),
            text("sharing.errorDecryptionFailedDesc") };
    case ShareError::networkError:
        return { Icons::wifiOff, text("sharing.errorConnectionError"),
            text("sharing.errorConnectionErrorDesc") };
    // Leaves the switch for the general message below. A value that matches no case ends up there
    // too, so the caller gets a filled result for whatever it passes in.
    case ShareError::unknown:
        break;
    }
    return { Icons::errorOutline, text("sharing.errorSomethingWentWrong"),
        text("sharing.errorSomethingWentWrongDesc") };
}

} // namespace velmora
