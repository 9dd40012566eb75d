#include "presentation/helpers/library_open.h"

#include "core/analytics/analytics_service.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/content/default_content_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"

#include <QWidget>

namespace velmora {

QString librarySurfaceName(LibrarySurface surface)
{
    switch (surface) {
    case LibrarySurface::home:
        return QStringLiteral("home");
    case LibrarySurface::library:
        return QStringLiteral("library");
    case LibrarySurface::playbook:
        break;
    }
    return QStringLiteral("playbook");
}

QString libraryDoorName(LibraryDoor door)
{
    return door == LibraryDoor::home ? QStringLiteral("home") : QStringLiteral("playbook");
}

std::optional<LibraryDoor> libraryDoorFromName(const QString& name)
{
    if (name == u"home")
        return LibraryDoor::home;
    if (name == u"playbook")
        return LibraryDoor::playbook;
    return std::nullopt;
}

QString sandboxPath(const DefaultEntry& entry)
{
    using routing::encodeComponent;
    return QStringLiteral("/strategy-editor?sandbox=true&defaultId=") + encodeComponent(entry.id)
        + QStringLiteral("&activityId=") + encodeComponent(entry.activityId);
}

QString libraryPath(const QString& activityId, LibraryDoor door)
{
    return QStringLiteral("/help?tab=library&activity=") + routing::encodeComponent(activityId)
        + QStringLiteral("&from=") + libraryDoorName(door);
}

Task<void> openDefaultEntry(routing::AppRouter& router, DefaultEntry entry, LibrarySurface surface)
{
    track(QStringLiteral("library_item_opened"),
        nlohmann::ordered_json { { "kind", enumName(entry.kind).toStdString() },
            { "activity", entry.activityId.toStdString() },
            { "surface", librarySurfaceName(surface).toStdString() } });
    co_await router.push(sandboxPath(entry));
}

Task<void> saveDefaultEntry(
    routing::AppRouter& router, QPointer<QWidget> context, DefaultEntry entry)
{
    if (!context)
        co_return;
    state::ProviderContainer& container = router.container();
    const auto service = container.read(defaultContentServiceProvider);
    const Strategy play = co_await service->loadAsStrategy(entry);
    const std::shared_ptr<StorageRepository> repository
        = co_await container.readFuture(roleAwareStorageRepositoryProvider);
    if (!repository || !repository->isInitialized())
        throw storageNotInitializedError();
    co_await repository->strategies().createStrategy(play);
    service->recordCopy(entry.id, play.id());
    track(QStringLiteral("strategy_created"),
        nlohmann::ordered_json {
            { "activity", entry.activityId.toStdString() }, { "source", "default" } });
    container.invalidate(strategiesMetadataCacheProvider);
    if (context)
        router.go(QStringLiteral("/strategy-editor?id=") + play.id());
}

} // namespace velmora
