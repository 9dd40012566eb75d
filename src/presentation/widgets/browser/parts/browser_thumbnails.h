#pragma once

#include <QString>

#include <memory>

namespace velmora {

class StrategyThumbnailService;

namespace state {
class ProviderContainer;
}

// The thumbnail service over the picture files of `folder`.
std::shared_ptr<StrategyThumbnailService> makeStrategyThumbnailService(QString folder);

// Gives every browser card and row the play thumbnail view (StrategyThumbnailWidget) over
// `container`, which reads the role's library and its thumbnail files;
// `uninstallBrowserThumbnails` before the container goes. UI thread.
void installBrowserThumbnails(state::ProviderContainer& container);
void uninstallBrowserThumbnails();

} // namespace velmora
