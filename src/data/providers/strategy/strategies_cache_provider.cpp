#include "data/providers/strategy/strategies_cache_provider.h"

#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

namespace velmora {

using state::Lifetime;
using state::Ref;

namespace {

using Repository = std::shared_ptr<StorageRepository>;

// The first build of the plays' list in a process moves the "qr_" plays (left by scanned codes)
// to the trash; later builds leave them.
bool qrCleanupDone = false;

Task<Repository> initializedStorage(Ref ref)
{
    Repository repository = co_await ref.watchFuture(roleAwareStorageRepositoryProvider);
    if (!repository || !repository->isInitialized())
        throw storageNotInitializedError();
    co_return repository;
}

QString roleName(UserRole role)
{
    return role == UserRole::player ? QStringLiteral("player") : QStringLiteral("coach");
}

enum class EntryKind { plays, templates };

// The item events one build of an entry cache hears: applied to the held list once it is
// loaded, buffered before (and after a failed load); a build replaced before its load hands its
// buffer on to the next one, so that none is lost.
template<typename Cache> struct EventIntake : std::enable_shared_from_this<EventIntake<Cache>> {
    Cache* self = nullptr;
    Ref ref;
    QString role;
    SyncEntityType entityType = SyncEntityType::strategy;
    std::vector<SyncItemEvent> buffer;
    bool loaded = false;

    void handle(const SyncItemEvent& event)
    {
        if (event.entityType != entityType || !ref.mounted() || !self->mounted())
            return;
        if (!loaded) {
            buffer.push_back(event);
            return;
        }
        const auto& current = self->state();
        if (current.isLoading()) {
            // The loaded list is about to be published (after the current step).
            scheduleMicrotask(
                [intake = this->shared_from_this(), event] { intake->handle(event); });
            return;
        }
        if (current.hasError() || !current.value())
            return;
        if (auto next = applySyncEvent(*current.value(), event, role))
            self->setState(state::AsyncValue<MetadataList>::data(std::move(*next)));
    }
};

// The build shared by both entry caches.
template<typename Cache> Task<MetadataList> buildEntries(Cache& self, Ref ref, EntryKind kind)
{
    ref.watch(syncRevisionProvider);
    ref.watch(libraryViewerIdProvider);
    auto intake = std::make_shared<EventIntake<Cache>>();
    intake->self = &self;
    intake->ref = ref;
    intake->role = roleName(ref.watch(requireUserRoleDataProvider));
    intake->entityType
        = kind == EntryKind::plays ? SyncEntityType::strategy : SyncEntityType::templateItem;
    auto subscription = std::make_shared<Subscription>(
        ref.read(syncItemEventsProvider)->listen([intake](const SyncItemEvent& event) {
            intake->handle(event);
        }));
    // Events heard by a build this one replaced come first.
    intake->buffer = std::exchange(self.carriedEvents(), {});
    ref.onDispose([subscription, intake, cache = &self] {
        subscription->reset();
        if (intake->loaded)
            return;
        // Replaced before its list loaded: the next build must not lose what this one heard.
        auto& carried = cache->carriedEvents();
        carried.insert(carried.end(), intake->buffer.begin(), intake->buffer.end());
        intake->buffer.clear();
    });
    const QString role = intake->role;
    auto* buffer = &intake->buffer;

    Repository repository = co_await initializedStorage(ref);
    // A build replaced while the storage opened (the role and the viewer settle as a screen
    // opens) reads nothing: its outcome is dropped, and the whole list is the open's largest read.
    if (!ref.mounted())
        co_return MetadataList {};
    // Two statements: a co_await inside a conditional expression is miscompiled by GCC 12.
    MetadataList list;
    if (kind == EntryKind::plays)
        list = co_await repository->strategies().getAllStrategiesMetadata();
    else
        list = co_await repository->strategies().getAllTemplatesMetadata();

    if (kind == EntryKind::plays && !qrCleanupDone) {
        qrCleanupDone = true;
        std::vector<QString> scanned;
        for (const StrategyMetadata& entry : list) {
            if (entry.id().startsWith(QLatin1String("qr_")))
                scanned.push_back(entry.id());
        }
        if (!scanned.empty()) {
            for (const QString& id : scanned) {
                if (!repository->isInitialized())
                    throw storageNotInitializedError();
                co_await repository->strategies().deleteStrategy(id);
            }
            list = co_await repository->strategies().getAllStrategiesMetadata();
        }
    }
    for (const SyncItemEvent& event : *buffer) {
        if (auto next = applySyncEvent(list, event, role))
            list = std::move(*next);
    }
    buffer->clear();
    intake->loaded = true;
    co_return list;
}

} // namespace

std::optional<MetadataList> applySyncEvent(
    const MetadataList& current, const SyncItemEvent& event, const QString& roleName)
{
    if (event.userRole != roleName)
        return std::nullopt;
    if (event.type == SyncItemEventType::deleted) {
        MetadataList next;
        next.reserve(current.size());
        for (const StrategyMetadata& entry : current) {
            if (entry.id() != event.id)
                next.push_back(entry);
        }
        if (next.size() == current.size())
            return std::nullopt;
        return next;
    }
    if (!event.metadata)
        return std::nullopt;
    MetadataList next = current;
    const auto it = std::find_if(next.begin(), next.end(),
        [&event](const StrategyMetadata& entry) { return entry.id() == event.id; });
    if (it != next.end())
        *it = *event.metadata;
    else
        next.push_back(*event.metadata);
    return next;
}

Task<MetadataList> StrategiesMetadataCache::build()
{
    return buildEntries(*this, ref(), EntryKind::plays);
}

void StrategiesMetadataCache::moveToGroup(const QString& strategyId, std::optional<QString> groupId)
{
    if (!hasState() || state().isLoading() || state().hasError() || !state().value())
        return;
    MetadataList next = *state().value();
    for (StrategyMetadata& entry : next) {
        if (entry.id() == strategyId)
            entry = entry.copyWith(
                { .groupId = groupId ? CopyArg<QString>(*groupId) : CopyArg<QString>::clear() });
    }
    setState(state::AsyncValue<MetadataList>::data(std::move(next)));
}

void StrategiesMetadataCache::resetQrCleanupForTesting()
{
    qrCleanupDone = false;
}

Task<MetadataList> TemplatesMetadataCache::build()
{
    return buildEntries(*this, ref(), EntryKind::templates);
}

Task<std::vector<StrategyGroup>> StrategyGroupsCache::build()
{
    const Ref ref = this->ref();
    ref.watch(syncRevisionProvider);
    ref.watch(libraryViewerIdProvider);
    Repository repository = co_await initializedStorage(ref);
    co_return co_await repository->strategyFolders().getAllGroups();
}

Task<std::vector<TemplateGroup>> TemplateGroupsCache::build()
{
    const Ref ref = this->ref();
    ref.watch(syncRevisionProvider);
    ref.watch(libraryViewerIdProvider);
    Repository repository = co_await initializedStorage(ref);
    co_return co_await repository->templateGroups().getAllGroups();
}

const state::AsyncNotifierProvider<StrategiesMetadataCache> strategiesMetadataCacheProvider {
    Lifetime::autoDispose
};
const state::AsyncNotifierProvider<TemplatesMetadataCache> templatesMetadataCacheProvider {
    Lifetime::autoDispose
};
const state::AsyncNotifierProvider<StrategyGroupsCache> strategyGroupsCacheProvider {
    Lifetime::autoDispose
};
const state::AsyncNotifierProvider<TemplateGroupsCache> templateGroupsCacheProvider {
    Lifetime::autoDispose
};

const state::FutureProvider<std::set<QString>> savedCommunityPostsProvider { Lifetime::autoDispose,
    [](Ref ref) -> Task<std::set<QString>> {
        const MetadataList entries = co_await ref.watchFuture(strategiesMetadataCacheProvider);
        std::set<QString> ids;
        for (const StrategyMetadata& entry : entries) {
            const Json& metadata = entry.metadata().json();
            if (const auto it = metadata.find("community_post_id");
                it != metadata.end() && it->is_string())
                ids.insert(toQString(it->get<std::string>()));
        }
        co_return ids;
    } };

const state::FutureProvider<int64_t> linkedVideoCountProvider { Lifetime::autoDispose,
    [](Ref ref) -> Task<int64_t> {
        const MetadataList entries = co_await ref.watchFuture(strategiesMetadataCacheProvider);
        int64_t count = 0;
        for (const StrategyMetadata& entry : entries)
            if (entry.hasVideoReference() && !entry.deletedAt()
                && !entry.id().startsWith(QLatin1String("template_")))
                ++count;
        co_return count;
    } };

const state::FutureProviderFamily<std::optional<QString>, ThumbnailKey>
    strategyThumbnailCacheProvider { Lifetime::kept,
        [](Ref& ref, const ThumbnailKey& key) -> Task<std::optional<QString>> {
            const auto service = ref.read(thumbnailServiceProvider);
            if (!service)
                return Task<std::optional<QString>>::ready(std::nullopt);
            // Only the file of this very version: an older picture shows an older play.
            std::optional<QString> path = service->getStrategyThumbnailPath(key.first, key.second);
            if (path && !QFileInfo(*path).isFile())
                path.reset();
            return Task<std::optional<QString>>::ready(std::move(path));
        } };

} // namespace velmora
