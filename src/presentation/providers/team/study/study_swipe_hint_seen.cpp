/*
 * Reads the flag from the storage repository's metadata and writes it back as true. A store that
 * is null, not initialized or throwing reads as true, while a working store without the key reads
 * as false. markSeen() changes the state first and the store second.
 */
#include "presentation/providers/team/study/study_swipe_hint_seen.h"

#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

namespace velmora {

Task<bool> StudySwipeHintSeen::build()
{
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = ref().readFuture(storageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (!storage || !storage->isInitialized())
            co_return true;
        Task<std::optional<bool>> reading = storage->metadata().getValue<bool>(key);
        const std::optional<bool> seen = co_await reading;
        co_return seen.value_or(false);
    } catch (...) {
        co_return true;
    }
}

Task<void> StudySwipeHintSeen::markSeen()
{
    // Nothing to do without a loaded value, or once it is true, so a repeated call writes nothing.
    if (!state().hasValue() || *state().value())
        co_return;
    setState(state::AsyncValue<bool>::data(true));
    // Held to the end of the coroutine, across both awaits.
    const auto alive = keepAlive();
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = ref().readFuture(storageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (storage && storage->isInitialized()) {
            Task<void> writing = storage->metadata().setValue(key, true);
            co_await writing;
        }
    } catch (...) {
        // The hint shows again next run; nothing else depends on it.
    }
}

const state::AsyncNotifierProvider<StudySwipeHintSeen> studySwipeHintSeenProvider {
    state::Lifetime::kept
};

} // namespace velmora
