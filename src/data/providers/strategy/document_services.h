#pragma once

#include "data/models/strategy.h"
#include "data/services/sharing/owned_share_service.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

// The services the live document calls after a save, as ports: the application installs the
// real ones; none means the step is skipped. UI thread.

// The service that refreshes the shares this device created of a play (installed at start-up).
inline const state::StateProvider<std::shared_ptr<OwnedShareService>> ownedShareServiceProvider {
    state::Lifetime::kept, std::shared_ptr<OwnedShareService>()
};

// The thumbnails of plays (the painting layer's thumbnail service behind an adapter).
class StrategyThumbnailService {
public:
    virtual ~StrategyThumbnailService() = default;
    // Renders the play under a file stamped `stamp`; the path, or none on any failure.
    virtual std::optional<QString> generateStrategyThumbnail(
        int64_t stamp, const Strategy& strategy)
        = 0;
    // The same without holding up the window: the file is painted and written on a worker where
    // the service can, and the task completes on the UI thread. By default on this thread.
    virtual Task<std::optional<QString>> generateStrategyThumbnailInBackground(
        int64_t stamp, Strategy strategy)
    {
        co_return generateStrategyThumbnail(stamp, strategy);
    }
    // Where the thumbnail of the play's `version` lies, whether or not the file is there; none
    // when the thumbnails folder is not available.
    virtual std::optional<QString> getStrategyThumbnailPath(
        const QString& strategyId, int64_t version) const = 0;
};

inline const state::StateProvider<std::shared_ptr<StrategyThumbnailService>>
    thumbnailServiceProvider { state::Lifetime::kept, std::shared_ptr<StrategyThumbnailService>() };

} // namespace velmora
