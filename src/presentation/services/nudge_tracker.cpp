#include "presentation/services/nudge_tracker.h"

#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

namespace velmora {

Task<NudgeTracker::Shown> NudgeTracker::build()
{
    Task<std::shared_ptr<StorageRepository>> opening = ref().watchFuture(storageRepositoryProvider);
    const std::shared_ptr<StorageRepository> storage = co_await opening;
    Shown shown;
    for (const QString& id : kIds) {
        Task<std::optional<bool>> reading = storage->metadata().getValue<bool>(keyOf(id));
        shown[id] = co_await reading == std::optional(true) || m_marked.contains(id);
    }
    co_return shown;
}

bool NudgeTracker::wasShown(const QString& id) const
{
    if (!hasState() || !state().hasValue())
        return false;
    const auto found = state().value()->find(id);
    return found != state().value()->end() && found->second;
}

void NudgeTracker::addShown(const QString& id)
{
    m_marked.insert(id);
    Shown next = hasState() && state().hasValue() ? *state().value() : Shown();
    next[id] = true;
    setState(state::AsyncValue<Shown>::data(std::move(next)));
}

Task<void> NudgeTracker::markShown(const QString& id)
{
    const auto storage = ref().read(storageRepositoryProvider);
    if (!storage.hasValue() || storage.isLoading())
        return markShownLater(id);
    Task<void> stored = Task<void>::ready();
    try {
        stored = (*storage.value())->metadata().setValue(keyOf(id), true);
    } catch (...) {
        return Task<void>::failed(std::current_exception());
    }
    // The box writes at once: the hint counts as shown before the caller's next step.
    if (!stored.isReady())
        return finishMark(stored, id);
    if (stored.hasError())
        return stored;
    addShown(id);
    return Task<void>::ready();
}

Task<void> NudgeTracker::finishMark(Task<void> stored, QString id)
{
    const auto alive = keepAlive();
    co_await stored;
    if (mounted())
        addShown(id);
}

Task<void> NudgeTracker::markShownLater(QString id)
{
    const auto alive = keepAlive();
    // The storage's own failure ("NOT_INITIALIZED") comes before anything is stored.
    Task<std::shared_ptr<StorageRepository>> opening = ref().readFuture(storageRepositoryProvider);
    const std::shared_ptr<StorageRepository> repository = co_await opening;
    Task<void> writing = repository->metadata().setValue(keyOf(id), true);
    co_await writing;
    if (mounted())
        addShown(id);
}

} // namespace velmora
