// The play actions, folder operations, drops, tour and recovery toast of the library screen.
#include "domain/analytics/analytics_events.h"
#include "presentation/analytics/tour_analytics.h"
#include "presentation/screens/browser/strategy_browser_screen.h"

#include "core/analytics/analytics_service.h"
#include "core/async/with_timeout.h"
#include "core/platform_errors.h"
#include "data/models/id_utils.h"
#include "data/providers/auth_provider.h"
#include "data/providers/recovery_providers.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/screens/browser/browser_tour.h"
#include "presentation/screens/browser/library_item_actions.h"
#include "presentation/screens/browser/library_share_links.h"
#include "presentation/screens/browser/library_storage.h"
#include "presentation/widgets/browser/parts/browser_folder_form.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/tutorial/onboarding_state.h"
#include "presentation/widgets/widget_lookup.h"

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

using Storage = std::shared_ptr<StorageRepository>;

// The pointer is shared, so a task or an undo closure that holds it keeps the repository alive
// across its awaits.
Task<Storage> storageOf(state::ProviderContainer& container)
{
    return openLibraryStorage(container);
}

// Queueing never stops a local change.
Task<void> quietly(Task<void> queued)
{
    // The catch covers what the queued task throws when it is awaited here, so callers can await
    // the result without a try of their own.
    try {
        co_await queued;
    } catch (...) {
    }
}

// What a play's rename, duplicate and trash do with the play store, the cloud queue and the
// texts. Queueing never stops a local change; whether the user could sync is taken when the
// deletion is queued and kept for its undo.
LibraryItemKind playKind()
{
    // The flag sits behind a shared pointer because queueDelete writes it and restore reads it,
    // and each closure has its own copy of its captures. Every call of playKind makes a new flag,
    // so two deletions with separate undo bars do not overwrite each other's answer.
    auto couldSync = std::make_shared<bool>(false);
    LibraryItemKind kind;
    kind.renameTitle = browserText("general.rename");
    kind.renamedText = [](const QString& name) {
        return browserText("strategies.strategyRenamed", { { QStringLiteral("name"), name } });
    };
    kind.failedToRenameKey = "strategies.failedToRename";
    kind.newId = [] { return IdUtils::generateStrategyId(); };
    kind.duplicatedText = [](const QString& name) {
        return browserText("strategies.strategyDuplicated", { { QStringLiteral("name"), name } });
    };
    kind.failedToDuplicateKey = "strategies.failedToDuplicate";
    kind.afterDuplicate = [](state::ProviderContainer& c, Strategy copy) -> Task<void> {
        // Tracked before the sync check, so a duplicate made by a user who cannot sync is counted
        // as well.
        track(analytics::StrategyCreated(copy.activityId(), analytics::StrategySource::duplicate));
        if (!c.read(canSyncProvider))
            return Task<void>::ready();
        const auto coordinator = c.read(syncCoordinatorProvider);
        return coordinator ? quietly(coordinator->queueCreate(std::move(copy)))
                           : Task<void>::ready();
    };
    kind.queueUpdate = [](state::ProviderContainer& c, Strategy renamed) -> Task<void> {
        const auto coordinator = c.read(syncCoordinatorProvider);
        return coordinator ? quietly(coordinator->queueUpdate(std::move(renamed)))
                           : Task<void>::ready();
    };
    kind.trash = [](Storage repository, QString id) -> Task<void> {
        return repository->strategies().deleteStrategy(std::move(id));
    };
    kind.queueDelete
        = [couldSync](state::ProviderContainer& c, QString id, int64_t version) -> Task<void> {
        *couldSync = c.read(canSyncProvider);
        // The coordinator is read only when the user can sync. Otherwise the pointer is null and a
        // finished task is returned, so the caller can await the result either way.
        const auto coordinator = *couldSync ? c.read(syncCoordinatorProvider) : nullptr;
        return coordinator ? quietly(coordinator->queueDelete(std::move(id), version))
                           : Task<void>::ready();
    };
    kind.restore = [couldSync](state::ProviderContainer* c, Storage repository,
                       std::vector<QString> ids) -> Task<void> {
        // The inner lambda captures nothing and takes all it needs as parameters, because a
        // coroutine keeps its parameters in its own frame but not the captures of the lambda that
        // started it. The flag is read here, when the undo runs, and so holds what queueDelete
        // found.
        return [](state::ProviderContainer* c, Storage repository, std::vector<QString> ids,
                   bool canSync) -> Task<void> {
            for (const QString& id : ids) {
                try {
                    co_await repository->strategies().restoreStrategy(id);
                    // Invalidated after each play, so those already restored show up even if a
                    // later one fails. With A, B and C where B throws, A is back in the list while
                    // B and C are left as they were.
                    c->invalidate(strategiesMetadataCacheProvider);
                } catch (...) {
                    co_return;
                }
                // Without sync at the time of the deletion nothing was queued by it, so there is
                // no queue entry to take back.
                if (!canSync)
                    continue;
                if (const auto queue = c->read(offlineQueueProvider)) {
                    // The play is back by now, so what the offline queue holds for it is dropped.
                    // A failure here is swallowed and the loop goes on to the next id.
                    Task<void> dropped
                        = quietly(queue->removeForEntity(id, SyncEntityType::strategy));
                    co_await dropped;
                }
            }
        }(c, std::move(repository), std::move(ids), *couldSync);
    };
    kind.invalidate
        = [](state::ProviderContainer& c) { c.invalidate(strategiesMetadataCacheProvider); };
    return kind;
}

} // namespace

// ---- play actions

Task<void> StrategyBrowserScreen::handleStrategyAction(QString actionId, StrategyMetadata entry)
{
    // An action id that matches none of the branches does nothing. Opening happens at once, while
    // the other three wait for their own dialogs and storage work.
    if (actionId == QStringLiteral("edit"))
        openStrategy(entry.id());
    else if (actionId == QStringLiteral("rename"))
        co_await renameStrategy(std::move(entry));
    else if (actionId == QStringLiteral("duplicate"))
        co_await duplicateStrategy(std::move(entry));
    else if (actionId == QStringLiteral("delete"))
        co_await deleteStrategy(std::move(entry));
}

Task<void> StrategyBrowserScreen::renameStrategy(StrategyMetadata entry)
{
    // The shared library helper runs the flow; playKind supplies the texts and store calls that
    // are particular to plays.
    return renameLibraryItem(this, playKind(), std::move(entry));
}

Task<void> StrategyBrowserScreen::duplicateStrategy(StrategyMetadata entry)
{
    return duplicateLibraryItem(this, playKind(), std::move(entry));
}

Task<int> StrategyBrowserScreen::openLinkCount(Storage repository, QString strategyId)
{
    // Gives the number of links that deleteStrategy asks about. A result of 0 means that no
    // question is asked, and it is also the result when neither source can be read.
    state::ProviderContainer& c = container();
    // The owner's list of links while signed in; without it (signed out, failed, late) the
    // local records count.
    if (c.read(currentUserIdProvider)) {
        // A timeout arrives as the StateError made here and is swallowed like any other failure,
        // so control falls through to the local records. A list that loads but carries an error
        // falls through as well.
        try {
            const ShareState state = co_await withTimeout(c.readFuture(sharesProvider),
                shareListWait,
                [] { return std::make_exception_ptr(StateError(QStringLiteral("timed out"))); });
            // Only links open at this moment count, so the current time is passed along in UTC.
            if (!state.error)
                co_return countOpenShareLinks(state.known, strategyId, DateTime::nowUtc());
        } catch (...) {
        }
    }
    try {
        // The local records are counted as they are, with no test of whether a link is still open.
        const auto owned
            = co_await repository->ownedShares().getAllOwnedSharesByStrategyId(strategyId);
        co_return static_cast<int>(owned.size());
    } catch (...) {
        co_return 0;
    }
}

void StrategyBrowserScreen::showUndoSnackBar(
    const QString& message, std::function<Task<void>()> undo)
{
    showLibraryUndoBar(this, message, std::move(undo));
}

Task<void> StrategyBrowserScreen::deleteStrategy(StrategyMetadata entry)
{
    // Taken before the first await, so that the check after the dialog can tell whether the screen
    // is still shown. The id and name are copied out here because entry is moved into
    // trashLibraryItem below.
    const StillShown shown = stillShown();
    const QString id = entry.id();
    const QString name = entry.name();
    // Plays with open share links are trashed only when the user agrees.
    return trashLibraryItem(this, playKind(), std::move(entry),
        [this, shown, id, name](Storage repository) -> Task<bool> {
            // The outer lambda is a plain function that hands its captures to the inner coroutine
            // as parameters. They then live in the coroutine's frame while it waits for the link
            // count and the dialog, even if the outer closure is gone.
            return [](StrategyBrowserScreen* screen, StillShown shown, Storage repository,
                       QString id, QString name) -> Task<bool> {
                Task<int> counting = screen->openLinkCount(repository, id);
                const int links = co_await counting;
                // Comes before the check of the screen: with no links there is nothing to ask, so
                // the deletion goes ahead even if the user has left meanwhile.
                if (links == 0)
                    co_return true;
                // The dialog needs a screen to stand on. Once the screen is gone nobody can agree,
                // so the play is kept.
                if (!shown)
                    co_return false;
                ConfirmRequest request;
                request.title = browserText("strategies.deleteStrategy");
                request.message = browserText("strategies.deleteWithLinksConfirm",
                    { { QStringLiteral("n"), int64_t(links) }, { QStringLiteral("name"), name } });
                request.confirmLabel = browserText("general.delete");
                request.icon = BrowserIcons::linkOff;
                request.isDestructive = true;
                Task<bool> asking = showConfirm(screen, request);
                const bool confirmed = co_await asking;
                // A yes counts only if the screen is still shown when the dialog closes.
                co_return confirmed&& shown.check();
            }(this, shown, std::move(repository), id, name);
        });
}

Task<void> StrategyBrowserScreen::deleteSelectedStrategies()
{
    // Read before the awaits and before clearSelection, so the message names the number of plays
    // that were selected at the start.
    const int n = m_selection.length();
    if (n == 0)
        co_return;
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    // A copy, because the selection can change during the awaits and is cleared before the undo
    // closure needs the ids.
    const std::vector<QString> ids = m_selection.ids().elements();
    try {
        const Storage repository = co_await storageOf(c);
        for (const QString& id : ids)
            co_await repository->strategies().deleteStrategy(id);
        // Queued only for what is in the trash now.
        if (const auto coordinator = c.read(syncCoordinatorProvider)) {
            // The plays are already in the trash at this point. The inner try keeps a queueing
            // failure from reaching the outer catch, which would report the deletion itself as
            // failed.
            try {
                for (const QString& id : ids) {
                    // The version to queue is read from the stored play after it was trashed. A
                    // play that can't be found is skipped.
                    if (const auto stored = co_await repository->strategies().getStrategy(id))
                        co_await coordinator->queueDelete(id, stored->version());
                }
            } catch (...) {
            }
        }
        // The cache belongs to the container and not to this screen, so it is invalidated before
        // the check that may return early.
        c.invalidate(strategiesMetadataCacheProvider);
        if (!shown)
            co_return;
        clearSelection();
        // The undo closure holds the container, the repository and the ids but not the screen, so
        // restoring does not touch the screen's members. It does need the container to outlive the
        // undo bar.
        state::ProviderContainer* held = &c;
        showUndoSnackBar(browserText("strategies.strategiesDeleted",
                             { { QStringLiteral("count"), int64_t(n) } }),
            [held, repository, ids]() -> Task<void> {
                // As in playKind, the coroutine receives its data as parameters, since the
                // captures of the closure may be gone before it finishes.
                return [](state::ProviderContainer* c, Storage repository,
                           std::vector<QString> ids) -> Task<void> {
                    try {
                        for (const QString& id : ids)
                            co_await repository->strategies().restoreStrategy(id);
                        c->invalidate(strategiesMetadataCacheProvider);
                        if (const auto queue = c->read(offlineQueueProvider)) {
                            for (const QString& id : ids)
                                co_await queue->removeForEntity(id, SyncEntityType::strategy);
                        }
                    } catch (...) {
                    }
                }(held, repository, ids);
            });
    } catch (...) {
        if (shown)
            snack.showSolid(AppSnackKind::error,
                browserText("strategies.failedToDeleteStrategies",
                    { { QStringLiteral("error"), browserErrorText(std::current_exception()) } }));
    }
}

// ---- folders

Task<void> StrategyBrowserScreen::createFolder(std::optional<QString> parentId)
{
    const StillShown shown = stillShown();
    // The result is empty when the form is left without one. An empty parentId makes the new
    // folder a root folder.
    const auto result
        = co_await BrowserFolderForm::show(this, browserText("strategies.createFolder"));
    if (!result || !shown)
        co_return;
    co_await persistNewFolder(*result, parentId);
}

Task<std::optional<StrategyGroup>> StrategyBrowserScreen::persistNewFolder(
    BrowserFolderFormResult result, std::optional<QString> parentId)
{
    // Stores a new folder and reports the outcome to the user itself, so callers need no message
    // of their own. The returned folder carries the id that handleStrategyOnStrategyDrop moves
    // plays into; an empty result tells that caller to stop.
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    try {
        const StrategyGroup folder = parentId
            ? StrategyGroup::createNested(
                result.name, *parentId, result.description, result.colorArgb)
            : StrategyGroup::createRoot(result.name, result.description, result.colorArgb);
        const Storage repository = co_await storageOf(c);
        // Stored first and queued second: if storing throws, nothing is queued for a folder that
        // does not exist locally.
        co_await repository->strategyFolders().createGroup(folder);
        if (const auto coordinator = c.read(syncCoordinatorProvider))
            co_await coordinator->queueStrategyGroupCreate(folder);
        c.invalidate(strategyGroupsCacheProvider);
        if (shown)
            snack.show(AppSnackKind::info,
                browserText(
                    "strategies.folderCreated", { { QStringLiteral("name"), folder.name() } }));
        // Returned even if the screen is gone, so callers make their own check before going on.
        co_return folder;
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                browserText("strategies.errorCreatingFolder",
                    { { QStringLiteral("error"), browserErrorText(std::current_exception()) } }));
        co_return std::nullopt;
    }
}

Task<void> StrategyBrowserScreen::handleFolderAction(QString actionId, StrategyGroup folder)
{
    // Deleting also gets the current entries, which deleteFolder uses to word its question. Other
    // action ids do nothing.
    if (actionId == QStringLiteral("rename"))
        co_await renameFolder(std::move(folder));
    else if (actionId == QStringLiteral("delete"))
        co_await deleteFolder(std::move(folder), currentEntries());
}

Task<void> StrategyBrowserScreen::renameFolder(StrategyGroup folder)
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    const auto result
        = co_await BrowserFolderForm::show(this, browserText("strategies.renameFolder"),
            folder.name(), folder.description(), folder.color());
    // An empty name ends the rename without a message and leaves the folder as it was.
    if (!result || result->name.isEmpty() || !shown)
        co_return;
    try {
        // A form result without a colour is passed on as clear(), an explicit request to remove
        // the colour, so taking the colour away in the form reaches the stored folder.
        const StrategyGroup edited = folder.copyWith({ .name = result->name,
            .description = result->description,
            .color
            = result->colorArgb ? CopyArg<int64_t>(*result->colorArgb) : CopyArg<int64_t>::clear(),
            .modifiedAt = DateTime::now() });
        const Storage repository = co_await storageOf(c);
        co_await repository->strategyFolders().updateGroup(edited);
        if (const auto coordinator = c.read(syncCoordinatorProvider))
            co_await coordinator->queueStrategyGroupUpdate(edited);
        c.invalidate(strategyGroupsCacheProvider);
        if (shown)
            snack.show(AppSnackKind::info,
                browserText(
                    "strategies.folderRenamed", { { QStringLiteral("name"), result->name } }));
    } catch (...) {
        if (shown)
            snack.showSolid(AppSnackKind::error,
                browserText("strategies.failedToRenameFolder",
                    { { QStringLiteral("error"), browserErrorText(std::current_exception()) } }));
    }
}

Task<void> StrategyBrowserScreen::deleteFolder(
    StrategyGroup folder, std::vector<StrategyMetadata> entries)
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    int64_t count = 0;
    // Counts the plays directly in the folder, which decides the wording of the question. With
    // three plays in the folder and two in a subfolder the count is 3, and 0 picks the shorter
    // text.
    for (const StrategyMetadata& entry : entries) {
        if (entry.groupId() == folder.id())
            ++count;
    }
    ConfirmRequest request;
    request.title = browserText("strategies.deleteFolder");
    request.message = count == 0
        ? browserText(
            "strategies.deleteStrategyConfirm", { { QStringLiteral("name"), folder.name() } })
        : browserText("strategies.deleteFolderConfirm",
            { { QStringLiteral("name"), folder.name() }, { QStringLiteral("count"), count } });
    request.confirmLabel = browserText("general.delete");
    request.icon = BrowserIcons::deleteOutline;
    request.isDestructive = true;
    const bool confirmed = co_await showConfirm(this, request);
    if (!confirmed || !shown)
        co_return;
    try {
        const Storage repository = co_await storageOf(c);
        // The repository decides what becomes of the contents. The result lists the subfolders and
        // plays it changed, and both the queueing and the final message are built from those
        // lists.
        const SmartDeletionResult result
            = co_await repository->strategyFolders().deleteGroupSmart(folder.id());
        if (const auto coordinator = c.read(syncCoordinatorProvider)) {
            // Subfolders and plays are queued before the folder's own deletion, so in queue order
            // they have left the folder before it goes.
            for (const StrategyGroup& promoted : result.promotedStrategyGroups)
                co_await coordinator->queueStrategyGroupUpdate(promoted);
            for (const StrategyMetadata& moved : result.movedStrategies) {
                // The result holds metadata while the queue takes the whole play, so each one is
                // read back from the store with its new place. One that is no longer found is
                // skipped.
                if (const auto stored = co_await repository->strategies().getStrategy(moved.id()))
                    co_await coordinator->queueUpdate(*stored);
            }
            co_await coordinator->queueStrategyGroupDelete(folder.id());
        }
        // Both caches are stale: the folder list has changed, and so may have the folder ids kept
        // in the plays' metadata.
        c.invalidate(strategiesMetadataCacheProvider);
        c.invalidate(strategyGroupsCacheProvider);
        if (!shown)
            co_return;
        // If the deleted folder is the one being viewed, the view goes up to its parent; otherwise
        // it would stay on a folder that no longer exists.
        if (m_scopeFolderId == folder.id())
            openFolder(folder.parentGroupId());
        // The message grows by a line for each kind of content that moved. Two promoted subfolders
        // and no moved plays give two lines: the deletion and the count of 2.
        QString message = browserText(
            "strategies.deletedFolderMessage", { { QStringLiteral("name"), folder.name() } });
        if (!result.promotedStrategyGroups.empty())
            message += QStringLiteral("\n")
                + browserText("strategies.subgroupsPromoted",
                    { { QStringLiteral("count"), int64_t(result.promotedStrategyGroups.size()) } });
        if (!result.movedStrategies.empty())
            message += QStringLiteral("\n")
                + browserText("strategies.strategiesMovedToUncategorized",
                    { { QStringLiteral("count"), int64_t(result.movedStrategies.size()) } });
        snack.show(AppSnackKind::info, message);
    } catch (...) {
        if (shown)
            snack.showSolid(AppSnackKind::error,
                browserText("strategies.failedToDeleteFolder",
                    { { QStringLiteral("error"), browserErrorText(std::current_exception()) } }));
    }
}

// ---- drops

Task<void> StrategyBrowserScreen::handleStrategyDrop(
    BrowserIdSet ids, std::optional<QString> targetFolderId)
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    // The old folders are noted before the cache is changed below, because the catch needs them to
    // put plays back.
    std::vector<std::pair<QString, std::optional<QString>>> previous;
    for (const StrategyMetadata& entry : currentEntries()) {
        if (ids.contains(entry.id()))
            previous.emplace_back(entry.id(), entry.groupId());
    }
    // The cache is changed first, so the move is visible before the store has confirmed it. The
    // catch reverses this for the plays that did not get stored.
    const auto cache = c.notifier(strategiesMetadataCacheProvider);
    for (const QString& id : ids)
        cache->moveToGroup(id, targetFolderId);
    QSet<QString> stored;
    try {
        const Storage repository = co_await storageOf(c);
        const auto coordinator = c.read(syncCoordinatorProvider);
        for (const QString& id : ids) {
            co_await repository->strategyFolders().moveStrategy(id, targetFolderId);
            // Marked right after the move and before queueing, so a failure in the queue does not
            // send a stored play back in the cache. With A, B and C where moving B throws, A stays
            // in the new folder while B and C return to their old ones.
            stored.insert(id);
            if (coordinator) {
                if (const auto play = co_await repository->strategies().getStrategy(id))
                    co_await coordinator->queueUpdate(*play);
            }
        }
        // Dropping a single play leaves the selection alone; dropping several clears it once all
        // are stored.
        if (shown && ids.size() > 1)
            clearSelection();
        if (!shown)
            co_return;
        const int64_t n = static_cast<int64_t>(ids.size());
        QString message;
        if (!targetFolderId) {
            message = n == 1 ? browserText("strategies.movedToUncategorized")
                             : browserText("strategies.movedCountToUncategorized",
                                 { { QStringLiteral("n"), n } });
        } else {
            // The name is looked up just for the message. It is left empty if the folder can't be
            // found.
            const auto folder = co_await repository->strategyFolders().getGroup(*targetFolderId);
            const QString name = folder ? folder->name() : QString();
            message = n == 1
                ? browserText("strategies.movedToFolder", { { QStringLiteral("folder"), name } })
                : browserText("strategies.movedCountToFolder",
                    { { QStringLiteral("n"), n }, { QStringLiteral("folder"), name } });
        }
        // Checked again because reading the folder's name is another await during which the screen
        // can go away.
        if (shown)
            snack.show(AppSnackKind::info, message, std::nullopt, moveMessageDuration);
    } catch (...) {
        // Only the plays whose new folder was never stored go back; the stored ones are there.
        for (const auto& [id, group] : previous) {
            if (!stored.contains(id))
                cache->moveToGroup(id, group);
        }
        if (shown)
            snack.showSolid(AppSnackKind::error,
                browserText("strategies.failedToMoveStrategy",
                    { { QStringLiteral("error"), browserErrorText(std::current_exception()) } }));
    }
}

bool StrategyBrowserScreen::canAcceptStrategyDrop(
    const QString& targetId, const BrowserIdSet& ids) const
{
    // Decides whether plays may be dropped on another play to form a folder: the target must be
    // among the current entries, must not be one of the dropped plays, and must share its folder
    // with all of them.
    if (ids.contains(targetId))
        return false;
    QHash<QString, std::optional<QString>> groups;
    bool found = false;
    std::optional<QString> targetGroup;
    for (const StrategyMetadata& entry : currentEntries()) {
        groups.insert(entry.id(), entry.groupId());
        if (entry.id() == targetId) {
            found = true;
            targetGroup = entry.groupId();
        }
    }
    if (!found)
        return false;
    for (const QString& id : ids) {
        // Two empty folder ids compare equal, so plays outside any folder are on the same level.
        // With a target in folder F, one dropped play in F and another outside any folder, the
        // drop is refused.
        if (groups.value(id, std::nullopt) != targetGroup)
            return false;
    }
    return true;
}

Task<void> StrategyBrowserScreen::handleStrategyOnStrategyDrop(QString targetId, BrowserIdSet ids)
{
    const StillShown shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    // A refused drop ends with a short message before any form opens. Passing the check also means
    // that the target is not in ids and that one parent folder fits every play.
    if (!canAcceptStrategyDrop(targetId, ids)) {
        snack.show(AppSnackKind::info, browserText("strategies.mustShareFolderLevel"), std::nullopt,
            moveMessageDuration);
        co_return;
    }
    // The new folder goes where the target already is, which the check above has shown to be the
    // level of the dropped plays too. It stays empty for plays outside any folder.
    std::optional<QString> parent;
    for (const StrategyMetadata& entry : currentEntries()) {
        if (entry.id() == targetId)
            parent = entry.groupId();
    }
    const auto result
        = co_await BrowserFolderForm::show(this, browserText("strategies.createFolder"));
    if (!result || !shown)
        co_return;
    // Failure has already been reported by persistNewFolder, so an empty result just ends the
    // drop, with the plays where they were.
    const auto folder = co_await persistNewFolder(*result, parent);
    if (!folder || !shown)
        co_return;
    // The target moves along with the dropped plays, so one play dropped on another gives a set of
    // two.
    BrowserIdSet moving;
    moving.insert(targetId);
    for (const QString& id : ids)
        moving.insert(id);
    co_await handleStrategyDrop(moving, folder->id());
    if (shown && moving.size() > 2)
        clearSelection();
}

// ---- tour and recovery toast

Task<void> StrategyBrowserScreen::maybeShowRecoveryToast()
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    try {
        // Saves waiting for the recovery result when the toast has already been shown.
        if (c.read(recoveryBannerShownProvider))
            co_return;
        const CrashRecoveryResult result = co_await c.readFuture(crashRecoveryProvider);
        // The flag is read a second time because another call may have shown the toast during the
        // await.
        if (!shown || result.recovered < 1 || c.read(recoveryBannerShownProvider))
            co_return;
        // Marked before the toast appears, so a second call that reaches its check later finds the
        // flag set and stops.
        c.notifier(recoveryBannerShownProvider)->markShown();
        const QString text = browserText("strategies.recoveredStrategies",
            { { QStringLiteral("n"), int64_t(result.recovered) } });
        AppSnack::of(this).show(AppSnackKind::info, text,
            SnackAction { browserText("general.dismiss"), {} }, Scheduler::Milliseconds(5000));
    } catch (...) {
    }
}

Task<void> StrategyBrowserScreen::startBrowserOnboardingIfNeeded()
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    std::optional<UserRole> role;
    OnboardingFlags flags;
    // Both the flags and the role are needed to decide. If either fails to load, the tour is
    // skipped without a message.
    try {
        flags = co_await c.readFuture(onboardingStateProvider);
        role = co_await c.readFuture(userRoleManagerProvider);
    } catch (...) {
        co_return;
    }
    if (!shown || !browser_tour::shouldStart(role, flags))
        co_return;
    co_await Scheduler::current().delay(tourDelay);
    // During the delay the screen may have gone or another call may have started a tour, so both
    // are checked again before starting one.
    if (!shown || m_tour)
        co_return;
    startTour(*role);
}

void StrategyBrowserScreen::startTour(UserRole role)
{
    const std::vector<TourStop> stops = browser_tour::stops(role);
    ShowcaseWithDismiss::Config config;
    // The keys are appended in the order of the stops, and each pill position is filed under its
    // stop's key.
    for (const TourStop& stop : stops) {
        config.keys.append(stop.key);
        config.dismissPositions[stop.key] = stop.pill;
    }
    // Runs on each step and sets the flag to true for the centre button's stop and to false for
    // any other, so moving on from that stop resets it.
    config.onStep = [this](int, const QString& key) {
        container()
            .notifier(centerFabShowcaseActiveProvider)
            ->set(key == browser_tour::centerButtonKey);
    };
    config.onTourEnd = [this] { finishTour(); };
    config.analytics = std::make_shared<TourAnalytics>(analytics::TourId::browser);
    m_tour = new ShowcaseWithDismiss(this, std::move(config));
    // A coach's centre button waits while the tour shows it; a player's ends the tour and opens
    // the import at once.
    std::function<void()> onCenterTap;
    // For a coach the function stays empty, and that empty function is what markStops receives.
    if (role != UserRole::coach)
        onCenterTap = [this] {
            auto* nav = findWidget<AppBottomNav>(this);
            // Both are checked before anything happens, so the tour is not ended when there is no
            // navigation bar to press.
            if (!nav || !m_tour)
                return;
            // The tour is left before the press, so that what the button opens does not come up
            // while the tour is still running.
            m_tour->leaveTour();
            nav->pressCenter();
        };
    browser_tour::markStops(this, stops, std::move(onCenterTap));
    // The keys are taken from the tour's own config because the local one was moved into it above
    // and can't be relied on any more.
    m_tour->start(m_tour->config().keys);
}

void StrategyBrowserScreen::finishTour()
{
    // The tour can end while the centre button is the current stop, with no further step to reset
    // the flag, so it is reset here.
    container().notifier(centerFabShowcaseActiveProvider)->set(false);
    // The coroutine holds the onboarding state through a shared pointer parameter and does not use
    // the screen. If completeTour throws, the failure is dropped and the user sees nothing of it.
    run([](std::shared_ptr<OnboardingState> onboarding) -> Task<void> {
        try {
            co_await onboarding->completeTour();
        } catch (...) {
        }
    }(container().notifier(onboardingStateProvider)));
}

} // namespace velmora
