#include "presentation/services/nudge_tracker.h"

#include "core/state/future_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

namespace velmora {

std::set<QString> NudgeTracker::build()
{
    load().then([](const Task<void>& done) { (void)done.error(); });
    return {};
}

Task<void> NudgeTracker::load()
{
    const int generation = ++m_generation;
    const state::Ref held = ref();
    const std::shared_ptr<StorageRepository> storage
        = co_await held.watchFuture(storageRepositoryProvider);
    std::set<QString> shown;
    for (const QString& id : kIds) {
        if (co_await storage->metadata().getValue<bool>(keyOf(id)) == std::optional(true))
            shown.insert(id);
    }
    if (!held.mounted() || generation != m_generation)
        co_return;
    std::set<QString> next = hasState() ? state() : std::set<QString>();
    next.insert(shown.begin(), shown.end());
    setState(next);
}

void NudgeTracker::addShown(const QString& id)
{
    std::set<QString> next = hasState() ? state() : std::set<QString>();
    next.insert(id);
    setState(next);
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
    co_await stored;
    addShown(id);
}

Task<void> NudgeTracker::markShownLater(QString id)
{
    // The storage's own failure ("NOT_INITIALIZED") comes before anything is stored.
    const std::shared_ptr<StorageRepository> repository
        = co_await ref().readFuture(storageRepositoryProvider);
    co_await repository->metadata().setValue(keyOf(id), true);
    addShown(id);
}

} // namespace velmora
