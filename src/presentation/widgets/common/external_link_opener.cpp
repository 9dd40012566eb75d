/*
 * Wraps the desktop's URL handler so that a failed launch comes back as false, and hands it out
 * through a provider that openExternalLink() reads on each call.
 */
#include "presentation/widgets/common/external_link_opener.h"

#include <QDesktopServices>

namespace velmora {

ExternalLinkOpener neverFailing(std::function<bool(const QUrl&)> launcher)
{
    return [launcher = std::move(launcher)](const QUrl& link) {
        try {
            // An empty launcher counts as a failure and is never called, which would otherwise
            // throw.
            return launcher && launcher(link);
        } catch (...) {
            return false;
        }
    };
}

const state::Provider<std::shared_ptr<const ExternalLinkOpener>> externalLinkOpenerProvider {
    state::Lifetime::kept,
    [](state::Ref&) {
        return std::make_shared<const ExternalLinkOpener>(
            neverFailing([](const QUrl& link) { return QDesktopServices::openUrl(link); }));
    }
};

bool openExternalLink(state::ProviderContainer& container, const QUrl& link)
{
    const auto opener = container.read(externalLinkOpenerProvider);
    return opener && (*opener)(link);
}

} // namespace velmora
