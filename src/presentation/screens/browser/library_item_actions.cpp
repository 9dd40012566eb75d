/*
 * Runs the rename, duplicate and trash flows of a library item as coroutines on the UI thread.
 * Each flow opens the storage, reads the full document by the entry's id, writes the change, hands
 * it to the hooks of LibraryItemKind for the cloud queue and then makes the cached lists stale.
 * The container and the snack bar handle are fetched from the view before the first wait, and the
 * still-shown check guards what is displayed afterwards. A view closed part-way silences the
 * messages but does not stop a write that has begun.
 */
#include "presentation/screens/browser/library_item_actions.h"

#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/screens/browser/library_storage.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/holder_widget.h"

namespace velmora {

namespace {

using ItemStorage = LibraryItemKind::Storage;

// Five seconds, in milliseconds.
constexpr Scheduler::Milliseconds undoWindow { 5000 };

// Call this only inside a catch block: it takes its text from the exception being handled, and
// outside one there is none.
QString itemFailureText(const char* key)
{
    return browserText(
        key, { { QStringLiteral("error"), browserErrorText(std::current_exception()) } });
}

} // namespace

Task<void> renameLibraryItem(HolderWidget* view, LibraryItemKind kind, StrategyMetadata entry)
{
    const StillShown shown = view->stillShown();
    state::ProviderContainer& c = view->container();
    AppSnack snack = AppSnack::of(view);
    Task<std::optional<QString>> asking = StrategyNameDialog::show(
        view, kind.renameTitle, browserText("general.rename"), entry.name());
    const std::optional<QString> name = co_await asking;
    // A cancelled dialog gives no name. Nothing has been written yet, so leaving here changes
    // nothing.
    if (!name || !shown)
        co_return;
    try {
        Task<ItemStorage> opening = openLibraryStorage(c);
        const ItemStorage repository = co_await opening;
        Task<std::optional<Strategy>> reading = repository->strategies().getStrategy(entry.id());
        const std::optional<Strategy> stored = co_await reading;
        // A missing document has two outcomes: without a missingMessage the flow ends quietly,
        // with one it throws below and the catch block reports it like any other failure.
        if (!stored && !kind.missingMessage)
            co_return;
        if (!stored)
            throw storageError(*kind.missingMessage, "TEMPLATE_NOT_FOUND");
        // The edit starts from the stored document, not from the list entry, which is only
        // metadata. A document at version 4 is stored as version 5, and its checksum and device
        // are emptied because they described the earlier content.
        const Strategy renamed = stored->copyWith({ .name = *name,
            .modifiedAt = DateTime::now(),
            .version = stored->version() + 1,
            .checksum = CopyArg<QString>::clear(),
            .lastModifiedByDevice = CopyArg<QString>::clear() });
        Task<void> storing = repository->strategies().updateStrategy(renamed);
        co_await storing;
        // Queued only after the local write has succeeded, so a failed write sends nothing to the
        // cloud.
        Task<void> queued = kind.queueUpdate(c, renamed);
        co_await queued;
        kind.invalidate(c);
        if (shown)
            snack.show(AppSnackKind::info, kind.renamedText(*name));
    } catch (...) {
        if (shown && kind.renameFailureInRed)
            snack.showSolid(AppSnackKind::error, itemFailureText(kind.failedToRenameKey));
        else if (shown)
            snack.show(AppSnackKind::info, itemFailureText(kind.failedToRenameKey));
    }
}

Task<void> duplicateLibraryItem(HolderWidget* view, LibraryItemKind kind, StrategyMetadata entry)
{
    const StillShown shown = view->stillShown();
    state::ProviderContainer& c = view->container();
    AppSnack snack = AppSnack::of(view);
    try {
        Task<ItemStorage> opening = openLibraryStorage(c);
        const ItemStorage repository = co_await opening;
        Task<std::optional<Strategy>> reading = repository->strategies().getStrategy(entry.id());
        const std::optional<Strategy> stored = co_await reading;
        if (!stored) {
            if (shown && kind.missingOnDuplicate)
                snack.show(AppSnackKind::info, *kind.missingOnDuplicate);
            co_return;
        }
        // One timestamp serves both fields, so the copy's creation and change times are equal.
        const DateTime now = DateTime::now();
        // The fresh id keeps the copy apart from its source. A play named "Press" becomes "Press
        // (Copy)", and copying that again gives "Press (Copy) (Copy)".
        const Strategy copy = stored->copyWith({ .id = kind.newId(),
            .name = stored->name() + QStringLiteral(" (Copy)"),
            .createdAt = now,
            .modifiedAt = now });
        Task<QString> storing = repository->strategies().createStrategy(copy);
        co_await storing;
        if (kind.afterDuplicate) {
            Task<void> after = kind.afterDuplicate(c, copy);
            co_await after;
        }
        kind.invalidate(c);
        if (shown)
            snack.show(AppSnackKind::info, kind.duplicatedText(copy.name()));
    } catch (...) {
        // A kind without a failure key wants the exception itself, so it is passed on to whoever
        // awaits the flow.
        if (!kind.failedToDuplicateKey)
            throw;
        if (shown)
            snack.showSolid(AppSnackKind::error, itemFailureText(kind.failedToDuplicateKey));
    }
}

Task<void> trashLibraryItem(HolderWidget* view, LibraryItemKind kind, StrategyMetadata entry,
    std::function<Task<bool>(ItemStorage)> confirm)
{
    const StillShown shown = view->stillShown();
    state::ProviderContainer& c = view->container();
    AppSnack snack = AppSnack::of(view);
    const QString id = entry.id();
    try {
        Task<ItemStorage> opening = openLibraryStorage(c);
        const ItemStorage repository = co_await opening;
        // The question comes after the storage is open, because the callback may need to read from
        // it. Refusing ends the flow before any change.
        if (confirm) {
            Task<bool> asked = confirm(repository);
            if (!co_await asked)
                co_return;
        }
        // Read before the item is trashed, since the queued deletion needs the version from before
        // that step. If the document is not found the item is still trashed, but no deletion is
        // queued.
        Task<std::optional<Strategy>> reading = repository->strategies().getStrategy(id);
        const std::optional<Strategy> stored = co_await reading;
        // Trashed first: a queued deletion must never reach the cloud for an item still here.
        Task<void> trashed = kind.trash(repository, id);
        co_await trashed;
        if (stored) {
            Task<void> queued = kind.queueDelete(c, id, stored->version());
            co_await queued;
        }
        kind.invalidate(c);
        if (!shown)
            co_return;
        // The undo may run after the view has closed, so it captures the container, the storage,
        // the id and the restore hook, and not the view.
        state::ProviderContainer* held = &c;
        auto restore = kind.restore;
        showLibraryUndoBar(view,
            browserText(
                "strategies.strategyMovedToTrash", { { QStringLiteral("name"), entry.name() } }),
            [held, repository, id, restore]() { return restore(held, repository, { id }); });
    } catch (...) {
        // The failure may have come after the item was moved, in which case the cached lists no
        // longer match the storage.
        if (kind.invalidateAfterFailedTrash)
            kind.invalidate(c);
        if (shown)
            snack.showSolid(
                AppSnackKind::error, itemFailureText("strategies.failedToDeleteStrategy"));
    }
}

void showLibraryUndoBar(
    HolderWidget* view, const QString& message, std::function<Task<void>()> undo)
{
    const Task<bool> stands
        = velmora::showUndoSnackBar(view, message, browserText("general.undo"), undoWindow);
    // The task gives true when the change stands and false when "Undo" was pressed. An error
    // counts as standing, so the undo runs only on a plain false.
    stands.then([undo = std::move(undo)](const Task<bool>& done) {
        if (done.hasError() || done.result())
            return;
        undo();
    });
}

} // namespace velmora
