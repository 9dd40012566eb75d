// The restore operations of the trash: one play (with the choice of version when the cloud holds
// another), one template, and everything of a tab.
#include "presentation/screens/browser/recently_deleted_screen.h"

#include "data/models/id_utils.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/dialogs/restore_comparison_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/browser/parts/browser_paint.h"

namespace velmora {

using RestoreStorage = std::shared_ptr<StorageRepository>;
// Defined in the screen's own source file and declared in no header, so the two signatures must be
// changed together. The alias has another name there but is the same type.
Task<RestoreStorage> trashStorageOf(state::ProviderContainer& container);

namespace {

// Lets a queued cloud task run without waiting for it. The continuation reads the error and drops
// it, so a failed queueing does not disturb a restore that is already stored.
void queueQuietly(Task<void> queued)
{
    queued.then([](const Task<void>& done) { (void)done.error(); });
}

// Removes what still waits in the offline queue for one item. Errors are swallowed because the
// item is already restored locally by then. The id is taken by value, since the coroutine keeps
// using it after its first wait.
Task<void> dropQueued(state::ProviderContainer& c, QString id, SyncEntityType type)
{
    try {
        if (const auto queue = c.read(offlineQueueProvider))
            co_await queue->removeForEntity(id, type);
    } catch (...) {
    }
}

} // namespace

void RecentlyDeletedScreen::showRestoreFailure(const std::exception_ptr& error)
{
    showNotice(browserText("strategies.failedToRestore",
                   { { QStringLiteral("error"), browserErrorText(error) } }),
        true);
}

// Searches the plays first and then the templates, and does nothing for an unknown id. The restore
// functions take their item by value, so a reload that replaces the lists does not touch it.
// Returning at once also keeps the loop from going on over a list that may have changed.
void RecentlyDeletedScreen::restoreItem(const QString& id)
{
    for (const Strategy& play : m_strategies) {
        if (play.id() == id) {
            run(restoreStrategy(play));
            return;
        }
    }
    for (const Template& item : m_templates) {
        if (item.id() == id) {
            run(restoreTemplate(item));
            return;
        }
    }
}

// Restores one play in three stages: it asks which version to keep if the cloud's differs,
// restores and repairs the local copy, then updates the caches, queue and list. Choosing the cloud
// or both versions hands over to another method that finishes the work itself.
Task<void> RecentlyDeletedScreen::restoreStrategy(Strategy play)
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    RestoreStorage repository;
    bool canSync = false;
    try {
        repository = co_await trashStorageOf(c);
        canSync = c.read(canSyncProvider);
    } catch (...) {
        if (shown)
            showRestoreFailure(std::current_exception());
        co_return;
    }
    const auto remote = c.read(cloudPlayServiceProvider);

    // Without sync, a cloud service or a visible screen nobody can be asked, so the local copy is
    // restored directly.
    if (canSync && remote && shown) {
        std::optional<RemoteStrategyMetadata> cloud;
        // A failed lookup leaves `cloud` empty. The dialog is then skipped and the restore goes on
        // offline.
        try {
            cloud = co_await remote->fetchMetadata(play.id());
        } catch (...) {
        }
        // Only differing versions raise the question: 4 in the trash and 4 in the cloud pass
        // silently, 4 and 6 open the dialog.
        if (cloud && cloud->version != play.version() && shown) {
            // Downloaded at most once in this restore, never stored by a preview.
            auto preview = std::make_shared<std::optional<Strategy>>();
            const RestoreComparisonDialog::PreviewLoader loader
                = [preview, remote, id = play.id()]() -> Task<std::optional<Strategy>> {
                // The coroutine is a lambda without captures that receives everything as
                // parameters. Parameters are copied into the coroutine's frame, while captures
                // stay in the closure object, which may be gone when the download resumes.
                return [](std::shared_ptr<std::optional<Strategy>> preview,
                           std::shared_ptr<CloudPlayService> remote,
                           QString id) -> Task<std::optional<Strategy>> {
                    if (*preview)
                        co_return *preview;
                    *preview = co_await remote->fetchStrategyPreview(id);
                    co_return *preview;
                }(preview, remote, id);
            };
            // Only the preview choices go round again, so the user returns to the same question
            // after looking at a version. The other choices leave the loop or the method.
            while (true) {
                const auto choice
                    = co_await RestoreComparisonDialog::show(this, play, *cloud, loader);
                // Closing the dialog without a choice leaves the play in the trash; nothing has
                // been changed up to here.
                if (!choice || !shown)
                    co_return;
                if (*choice == RestoreChoice::restoreLocal)
                    break;
                if (*choice == RestoreChoice::restoreCloud) {
                    // This also reloads the list and shows the notice, so the local path below
                    // must not run after it.
                    co_await restoreFromCloud(play, repository, *cloud);
                    co_return;
                }
                if (*choice == RestoreChoice::keepBoth) {
                    bool kept = false;
                    try {
                        // An exception from here is not shown. It leads to the plain local
                        // restore, which reports its own failure.
                        co_await restoreAndKeepBoth(play, repository);
                        kept = true;
                    } catch (...) {
                    }
                    if (kept)
                        co_return;
                    break; // as if the local copy had been chosen
                }
                if (*choice == RestoreChoice::previewLocal && m_router && shown) {
                    // The push is awaited, so the dialog comes back only after that wait has
                    // ended. The cloud's version opens only if the loader has filled `preview`;
                    // otherwise the dialog simply shows again.
                    co_await m_router->push(QStringLiteral("/strategy-editor"), play);
                } else if (*choice == RestoreChoice::previewCloud && *preview && m_router
                    && shown) {
                    co_await m_router->push(QStringLiteral("/strategy-editor"), **preview);
                }
                if (!shown)
                    co_return;
            }
        }
    }

    try {
        co_await repository->strategies().restoreStrategy(play.id());
        if (canSync && remote) {
            // This inner block has its own catch: the play is already out of the trash, and a
            // cloud error must not turn that into a reported failure.
            try {
                const auto cloud = co_await remote->fetchMetadata(play.id());
                // Lifts the restored play above the cloud's version. With 5 in the trash and 7 in
                // the cloud it is stored as 8; with 4 in the cloud it keeps 5.
                if (cloud && cloud->version >= play.version()) {
                    if (const auto restored
                        = co_await repository->strategies().getStrategy(play.id())) {
                        const auto changed = restored->copyWith({ .version = cloud->version + 1 });
                        co_await repository->strategies().updateStrategy(changed, true);
                    }
                }
            } catch (...) {
            }
        }
        // The folder may have been removed while the play lay in the trash, so it is looked up
        // again. Only a missing folder leads to another write of the play.
        if (play.groupId()) {
            const auto folder = co_await repository->strategyFolders().getGroup(*play.groupId());
            if (!folder) {
                if (const auto restored
                    = co_await repository->strategies().getStrategy(play.id())) {
                    const auto changed = restored->copyWith({ .groupId = std::nullopt });
                    co_await repository->strategies().updateStrategy(changed);
                }
            }
        }
    } catch (...) {
        if (shown)
            showRestoreFailure(std::current_exception());
        co_return;
    }
    // Done before the visibility check, because other screens read this cache even if the trash
    // has been closed.
    c.invalidate(strategiesMetadataCacheProvider);
    // Older entries are removed before the restore is queued. In the opposite order the removal
    // could take the new entry with them.
    co_await dropQueued(c, play.id(), SyncEntityType::strategy);
    if (const auto coordinator = c.read(syncCoordinatorProvider))
        queueQuietly(coordinator->queueRestore(play.id(), play.version()));
    if (!shown)
        co_return;
    co_await loadTrashedItems();
    if (shown)
        showNotice(browserText(
            "strategies.strategyRestored", { { QStringLiteral("name"), play.name() } }));
}

// Takes the play out of the trash first and then has the cloud service download its version.
// Without a service the download is skipped and the local content stays. It catches its own errors
// and shows them, so the caller only has to return afterwards. The restore is queued with the
// cloud's version, not the trashed one.
Task<void> RecentlyDeletedScreen::restoreFromCloud(
    Strategy play, RestoreStorage repository, RemoteStrategyMetadata cloud)
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    try {
        co_await repository->strategies().restoreStrategy(play.id());
        if (const auto remote = c.read(cloudPlayServiceProvider))
            co_await remote->downloadStrategy(play.id());
        if (const auto coordinator = c.read(syncCoordinatorProvider))
            queueQuietly(coordinator->queueRestore(play.id(), cloud.version));
    } catch (...) {
        if (shown)
            showRestoreFailure(std::current_exception());
        co_return;
    }
    c.invalidate(strategiesMetadataCacheProvider);
    if (!shown)
        co_return;
    co_await loadTrashedItems();
    if (shown)
        showNotice(browserText(
            "strategies.strategyRestored", { { QStringLiteral("name"), play.name() } }));
}

// Restores the trashed play under its own id and stores the cloud's version beside it as a new
// play. Errors from the restore or from writing the fallback copy are not caught here: they reach
// restoreStrategy, which then restores only the local copy.
Task<void> RecentlyDeletedScreen::restoreAndKeepBoth(Strategy play, RestoreStorage repository)
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    co_await repository->strategies().restoreStrategy(play.id());
    // The version that is queued at the end. It is raised when the cloud is as new or newer: a
    // trashed 5 against a cloud 5 or 6 gives 6 or 7.
    int64_t version = play.version();
    const auto remote = c.read(cloudPlayServiceProvider);
    if (c.read(canSyncProvider) && remote) {
        try {
            const auto cloud = co_await remote->fetchMetadata(play.id());
            if (cloud && cloud->version >= play.version()) {
                version = cloud->version + 1;
                if (const auto restored
                    = co_await repository->strategies().getStrategy(play.id())) {
                    const auto changed = restored->copyWith({ .version = version });
                    co_await repository->strategies().updateStrategy(changed, true);
                }
            }
        } catch (...) {
        }
    }
    if (remote) {
        const QString copyName = play.name() + QStringLiteral(" (cloud)");
        // A download or a write of the cloud's copy that fails makes the copy of the trashed
        // play itself instead.
        std::optional<Strategy> copy;
        // A flag is needed because C++ forbids co_await inside a catch block, and writing the
        // fallback copy has to wait.
        bool fallback = false;
        try {
            if (const auto cloudPlay = co_await remote->fetchStrategyPreview(play.id())) {
                // The new id keeps the copy from overwriting the play just restored. The folder is
                // the local play's and not the one in the cloud's document, so both versions stand
                // together. "Press" becomes "Press (cloud)".
                copy = cloudPlay->copyWith({ .id = IdUtils::generateStrategyId(),
                    .name = copyName,
                    .deletedAt = std::nullopt,
                    .groupId = play.groupId() ? CopyArg<QString>(*play.groupId())
                                              : CopyArg<QString>::clear() });
                Task<QString> writing = repository->strategies().createStrategy(*copy);
                co_await writing;
            }
        } catch (...) {
            fallback = true;
        }
        // Set only by an exception. A preview that comes back empty creates no copy.
        if (fallback) {
            copy = play.copyWith({ .id = IdUtils::generateStrategyId(),
                .name = copyName,
                .deletedAt = std::nullopt });
            Task<QString> writing = repository->strategies().createStrategy(*copy);
            co_await writing;
        }
    }
    c.invalidate(strategiesMetadataCacheProvider);
    if (const auto coordinator = c.read(syncCoordinatorProvider))
        queueQuietly(coordinator->queueRestore(play.id(), version));
    if (!shown)
        co_return;
    co_await loadTrashedItems();
    if (shown)
        showNotice(browserText("strategies.restoredAsCopy"));
}

// The template's counterpart of restoreStrategy, without a version comparison: it restores, checks
// the group, refreshes the caches and queues the restore. The storage steps share one try block,
// so a failure in any of them shows the error and skips the rest.
Task<void> RecentlyDeletedScreen::restoreTemplate(Template item)
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    try {
        const RestoreStorage repository = co_await trashStorageOf(c);
        co_await repository->templates().restoreTemplate(item.id());
        // As with a play's folder, the group may be gone by now, and only then is the template
        // written a second time.
        if (item.groupId()) {
            const auto group = co_await repository->templateGroups().getGroup(*item.groupId());
            if (!group) {
                if (const auto restored = co_await repository->templates().getTemplate(item.id())) {
                    const auto changed = restored->copyWith({ .groupId = std::nullopt });
                    co_await repository->templates().updateTemplate(changed);
                }
            }
        }
    } catch (...) {
        if (shown)
            showRestoreFailure(std::current_exception());
        co_return;
    }
    c.invalidate(templatesMetadataCacheProvider);
    c.invalidate(templateGroupsCacheProvider);
    // The entity type goes with the id, so that only the template's own entries are removed from
    // the queue.
    co_await dropQueued(c, item.id(), SyncEntityType::templateItem);
    if (const auto coordinator = c.read(syncCoordinatorProvider))
        queueQuietly(coordinator->queueTemplateRestore(item.id(), item.version()));
    if (!shown)
        co_return;
    co_await loadTrashedItems();
    if (shown)
        showNotice(browserText(
            "strategies.strategyRestored", { { QStringLiteral("name"), item.name() } }));
}

// Restores every item of the shown tab, one after the other, without comparing versions with the
// cloud. The first failure ends the loop, and items restored before it stay restored.
Task<void> RecentlyDeletedScreen::restoreAll()
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    // The tab and both lists are copied up front, because the user can switch tabs and a reload
    // can replace the lists during the waits below.
    const int tab = m_tab;
    const std::vector<Strategy> plays = m_strategies;
    const std::vector<Template> templates = m_templates;
    bool failed = false;
    try {
        const RestoreStorage repository = co_await trashStorageOf(c);
        const bool canSync = c.read(canSyncProvider);
        // Without sync the coordinator stays null, so the loops need only one check.
        const auto coordinator = canSync ? c.read(syncCoordinatorProvider) : nullptr;
        if (tab == 0) {
            for (const Strategy& play : plays) {
                co_await repository->strategies().restoreStrategy(play.id());
                if (coordinator)
                    queueQuietly(coordinator->queueRestore(play.id(), play.version()));
            }
        } else {
            for (const Template& item : templates) {
                co_await repository->templates().restoreTemplate(item.id());
                if (coordinator)
                    queueQuietly(coordinator->queueTemplateRestore(item.id(), item.version()));
            }
        }
    } catch (...) {
        failed = true;
    }
    // Runs after a failure as well, since some items may already have left the trash.
    if (tab == 0) {
        c.invalidate(strategiesMetadataCacheProvider);
    } else {
        c.invalidate(templatesMetadataCacheProvider);
        c.invalidate(templateGroupsCacheProvider);
    }
    if (!shown)
        co_return;
    // Also after a failure part-way: the items restored before it must leave the list.
    co_await loadTrashedItems();
    if (!failed && shown)
        showNotice(browserText(
            tab == 0 ? "strategies.allStrategiesRestored" : "strategies.allTemplatesRestored"));
}

} // namespace velmora
