#pragma once

#include "core/async/task.h"
#include "data/models/strategy.h"
#include "data/models/strategy_metadata.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

class HolderWidget;
class StorageRepository;

// The rename, duplicate and trash flows that a play of the library and a template of the
// gallery share: the still-shown check after every wait, the document read from the play store,
// the cached lists made stale, the cloud queue and the snack bars. What differs between the two
// kinds of item is given as a LibraryItemKind. UI thread.
struct LibraryItemKind {
    using Storage = std::shared_ptr<StorageRepository>;
    using Container = state::ProviderContainer;

    // Rename: the naming dialog's title (its button is always "Rename"), whether a missing
    // document fails with `missingMessage` or ends the flow quietly, the message after it and
    // the text key of a failure (given "error").
    QString renameTitle;
    std::optional<QString> missingMessage;
    std::function<QString(const QString& name)> renamedText;
    const char* failedToRenameKey = nullptr;
    // A failed rename on the red bar, or on the plain one.
    bool renameFailureInRed = true;

    // Duplicate: the copy's fresh id, the message shown when the document is missing (none:
    // quietly), the message after it, and the failure's text key (none: failures reach the
    // caller). `afterDuplicate` runs once the copy is stored (analytics, the cloud queue).
    std::function<QString()> newId;
    std::optional<QString> missingOnDuplicate;
    std::function<QString(const QString& name)> duplicatedText;
    const char* failedToDuplicateKey = nullptr;
    std::function<Task<void>(Container&, Strategy copy)> afterDuplicate;

    // The stores and the queue: `queueUpdate` of a renamed document; `trash` moves an item to
    // the trash, `queueDelete` then queues its deletion (given the version before the trash);
    // `restore` is the undo of a trash; `invalidate` makes the cached lists stale.
    std::function<Task<void>(Container&, Strategy renamed)> queueUpdate;
    std::function<Task<void>(Storage, QString id)> trash;
    std::function<Task<void>(Container&, QString id, int64_t version)> queueDelete;
    std::function<Task<void>(Container*, Storage, std::vector<QString> ids)> restore;
    std::function<void(Container&)> invalidate;
    // Whether the lists are made stale also after a failed trash (they may show a half-done
    // change).
    bool invalidateAfterFailedTrash = false;
};

// Asks for a new name, then stores the document one version up with checksum and device
// cleared, queues it and reports the outcome.
Task<void> renameLibraryItem(HolderWidget* view, LibraryItemKind kind, StrategyMetadata entry);

// Stores a copy of the document under a fresh id, " (Copy)" after its name, created and modified
// now.
Task<void> duplicateLibraryItem(HolderWidget* view, LibraryItemKind kind, StrategyMetadata entry);

// Moves the item to the trash, then queues its deletion, and offers "Undo" for `undoWindow`.
// `confirm`, when given, is asked first with the open storage: false ends the flow.
Task<void> trashLibraryItem(HolderWidget* view, LibraryItemKind kind, StrategyMetadata entry,
    std::function<Task<bool>(LibraryItemKind::Storage)> confirm = {});

// The undo bar of a library list: `message` with "Undo" for 5 s; `undo` runs when it is pressed.
void showLibraryUndoBar(
    HolderWidget* view, const QString& message, std::function<Task<void>()> undo);

} // namespace velmora
