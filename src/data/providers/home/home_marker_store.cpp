#include "data/providers/home/home_marker_store.h"

#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "core/state/ref.h"

namespace velmora {

namespace {

template<typename V> Task<void> store(const state::Ref& ref, QString key, V value)
{
    const std::shared_ptr<StorageRepository> storage
        = co_await ref.readFuture(storageRepositoryProvider);
    co_await storage->metadata().setValue(std::move(key), std::move(value));
}

} // namespace

Task<void> storeHomeMarker(const state::Ref& ref, QString key, QString value)
{
    return store(ref, std::move(key), std::move(value));
}

Task<void> storeHomeMarker(const state::Ref& ref, QString key, bool value)
{
    return store(ref, std::move(key), value);
}

} // namespace velmora
