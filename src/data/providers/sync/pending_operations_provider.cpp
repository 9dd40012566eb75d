/*
 * Turns the offline queue's pending operations into rows with readable names. The provider waits
 * for the queue's initialisation, reads the pending list and stops there when it is empty;
 * otherwise it opens the role's library and names the operations in turn. kindLabel gives some
 * kinds a fixed label, lookUp reads the others from the library, and the entity id stays where
 * neither yields a name. Each lookup is awaited before the next begins, so the rows keep the
 * queue's order.
 */
#include "data/providers/sync/pending_operations_provider.h"

#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/library_sync.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora {

namespace {

// A null translation falls back to the key, so the row would read "pendingChanges.teamStrategy"
// rather than nothing.
QString label(const char* key)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)];
    return value.isNull() ? QString::fromLatin1(key) : value.toText();
}

struct Named {
    QString name;
    QString description;
};

// Fits every record type with name() and description(); a missing record stays none, which leaves
// the caller's entity id in place.
template<typename Record> std::optional<Named> namedOf(const std::optional<Record>& record)
{
    if (!record)
        return std::nullopt;
    return Named { record->name(), record->description() };
}

// `library` is held by reference across the awaits, so the caller must keep it alive until the
// task ends; the provider does so with its own shared_ptr.
Task<std::optional<Named>> lookUp(StorageRepository& library, SyncEntityType type, QString id)
{
    switch (type) {
    case SyncEntityType::strategy: {
        Task<std::optional<Strategy>> reading = library.strategies().getStrategy(id);
        co_return namedOf(co_await reading);
    }
    case SyncEntityType::templateItem: {
        Task<std::optional<Template>> reading = library.templates().getTemplate(id);
        co_return namedOf(co_await reading);
    }
    case SyncEntityType::templateGroup: {
        Task<std::optional<TemplateGroup>> reading = library.templateGroups().getGroup(id);
        co_return namedOf(co_await reading);
    }
    case SyncEntityType::strategyGroup: {
        Task<std::optional<StrategyGroup>> reading = library.strategyFolders().getGroup(id);
        co_return namedOf(co_await reading);
    }
    // Listed instead of a default, so compiler switch warnings can point out a new kind. The
    // provider labels these three through kindLabel and does not look them up.
    case SyncEntityType::receivedShare:
    case SyncEntityType::teamStrategy:
    case SyncEntityType::teamTrainingPlan:
        break;
    }
    co_return std::nullopt;
}

// None sends the provider to lookUp, so a kind without a library lookup needs a label here or its
// row shows the bare id.
std::optional<QString> kindLabel(SyncEntityType type)
{
    switch (type) {
    case SyncEntityType::receivedShare:
        return label("pendingChanges.receivedShare");
    case SyncEntityType::teamStrategy:
        return label("pendingChanges.teamStrategy");
    case SyncEntityType::teamTrainingPlan:
        return label("pendingChanges.trainingPlan");
    default:
        return std::nullopt;
    }
}

} // namespace

const state::FutureProvider<std::vector<EnrichedPendingOperation>>
    enrichedPendingOperationsProvider { state::Lifetime::autoDispose,
        [](state::Ref ref) -> Task<std::vector<EnrichedPendingOperation>> {
            Task<bool> ready = ref.watchFuture(offlineQueueInitProvider);
            co_await ready;
            const std::shared_ptr<OfflineQueueService> queue = ref.watch(offlineQueueProvider);
            const std::vector<SyncOperation> pending
                = queue ? queue->getPending() : std::vector<SyncOperation>();
            std::vector<EnrichedPendingOperation> out;
            if (pending.empty())
                co_return out;
            Task<std::shared_ptr<StorageRepository>> opening
                = ref.watchFuture(roleAwareStorageRepositoryProvider);
            const std::shared_ptr<StorageRepository> library = co_await opening;
            // `pending` is this run's own list, so the loop stays valid if the queue changes while
            // a lookup is suspended.
            for (const SyncOperation& operation : pending) {
                EnrichedPendingOperation item { operation, operation.entityId, std::nullopt };
                if (const std::optional<QString> kind = kindLabel(operation.entityType)) {
                    item.displayName = *kind;
                } else if (library) {
                    // Caught per item, so one failed lookup costs only its own row the name.
                    try {
                        Task<std::optional<Named>> finding
                            = lookUp(*library, operation.entityType, operation.entityId);
                        if (const std::optional<Named> named = co_await finding) {
                            item.displayName = named->name;
                            item.description = named->description;
                        }
                    } catch (...) {
                        // A failed lookup leaves the entity id as the name.
                    }
                }
                out.push_back(std::move(item));
            }
            co_return out;
        } };

} // namespace velmora
