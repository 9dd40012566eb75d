#pragma once

#include "core/async/task.h"
#include "data/models/community/default_content_models.h"

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace velmora::routing {
class AppRouter;
}

namespace velmora {

// Where a built-in entry was opened from, for "library_item_opened".
enum class LibrarySurface { home, library, playbook };
// Where the drill library was entered from: the route's "from".
enum class LibraryDoor { home, playbook };

QString librarySurfaceName(LibrarySurface surface);
QString libraryDoorName(LibraryDoor door);
// None for a name that is neither door.
std::optional<LibraryDoor> libraryDoorFromName(const QString& name);

// "/strategy-editor?sandbox=true&defaultId=<id>&activityId=<activity>"; each value is encoded
// as a URI component, so plain ids read back unchanged and others cannot add route parameters.
QString sandboxPath(const DefaultEntry& entry);
// "/help?tab=library&activity=<activity>&from=<door>", the activity encoded likewise.
QString libraryPath(const QString& activityId, LibraryDoor door);

// Records the opening and pushes the sandbox editor on the entry; completes when it closes.
// Nothing is written to the library.
Task<void> openDefaultEntry(routing::AppRouter& router, DefaultEntry entry, LibrarySurface surface);

// Copies the entry into the current role's library as a new play, remembers the copy, counts it
// as "strategy_created" from "default", refreshes the library lists and, while `context` is
// still shown, replaces the location by the editor on the copy. Fails (before anything is
// written or sent) when storage is not initialised, and with the read or write error otherwise.
// UI thread.
Task<void> saveDefaultEntry(
    routing::AppRouter& router, QPointer<QWidget> context, DefaultEntry entry);

} // namespace velmora
