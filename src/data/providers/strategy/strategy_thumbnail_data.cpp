/*
 * Finds the play behind a thumbnail, either in the current role's library or among the built-in
 * content. Each provider family runs a coroutine per key: the first asks the open storage, the
 * second goes through the content manifest.
 */
#include "data/providers/strategy/strategy_thumbnail_data.h"

#include "core/platform_errors.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/content/default_content_service.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProviderFamily<std::optional<Strategy>, QString> strategyThumbnailDataProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& id) -> Task<std::optional<Strategy>> {
        // The coroutine suspends below while its key is a reference parameter, so the id is copied
        // into the frame first.
        const QString strategyId = id;
        const std::shared_ptr<StorageRepository> repository
            = co_await ref.readFuture(roleAwareStorageRepositoryProvider);
        // Storage that is not open is an error, which a watcher can tell from the empty result of
        // an unknown id.
        if (!repository || !repository->isInitialized())
            throw storageNotInitializedError();
        co_return co_await repository->strategies().getStrategy(strategyId);
    }
};

const state::FutureProviderFamily<Strategy, DefaultThumbnailKey>
    defaultStrategyThumbnailDataProvider { Lifetime::kept,
        [](Ref& ref, const DefaultThumbnailKey& key) -> Task<Strategy> {
            // Copied for the same reason: both halves of the key are used after the manifest has
            // loaded.
            const DefaultThumbnailKey kept = key;
            const std::shared_ptr<DefaultContentService> service
                = ref.read(defaultContentServiceProvider);
            const DefaultManifest manifest = co_await service->loadManifest();
            const std::optional<DefaultEntry> entry = manifest.find(kept.first);
            if (!entry)
                throw StateError(QStringLiteral("No element"));
            co_return co_await service->loadForThumbnail(*entry, kept.second);
        } };

} // namespace velmora
