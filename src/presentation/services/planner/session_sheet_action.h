#pragma once

#include "presentation/services/export/session_sheet_exporter.h"

#include "domain/planning/session_sheet.h"
#include "domain/planning/sheet_links.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace velmora {

namespace state {
class ProviderContainer;
}

// The first settled value of a plan's session sheet holder; none when there is no such plan.
using SessionSheetReader = std::function<Task<std::optional<SessionSheet>>()>;

// The readers of a personal plan's sheet (`personalSessionSheetProvider`) and a team plan's
// (`teamSessionSheetProvider`), by plan id. The container must outlive the reader's runs.
SessionSheetReader personalSheetReader(state::ProviderContainer& container, const QString& planId);
SessionSheetReader teamSheetReader(state::ProviderContainer& container, const QString& planId);

// "session_" + the title without characters other than letters, digits, white space and
// hyphens, trimmed, each run of white space one "_"; "session_sheet" when nothing is left.
QString sessionSheetStem(const QString& title);

// Reads a play of the current role's library by id: none when the library has no such play;
// StorageException "NOT_INITIALIZED" while the storage is not initialised.
SessionSheetExporter::PlayLoader playbookLoader(state::ProviderContainer& container);

// What the sheet's link search reads, made once and kept for the run: the user's share records
// on this device and the user's list of links (`sharesProvider`), reloaded for each sheet: no
// list offline or when it fails, so a sheet with shared plays then goes without codes and says
// so; signed out the list is empty and nothing goes unchecked.
extern const state::Provider<std::shared_ptr<SheetLinkSource>> sheetLinkSourceProvider;

// The session sheet button's action: reads the sheet and its links under a progress dialog,
// asks about the links when any can be printed, writes the PDF under the progress dialog and
// hands it to delivery as the stem + ".pdf". True when the PDF was delivered; failures are told
// on a snack bar, a cancel or a closed screen ends quietly. UI thread.
Task<bool> exportSessionSheet(QWidget* context, state::ProviderContainer& container,
    SessionSheetExporter::PlayLoader loader, SessionSheetReader sheet);

} // namespace velmora
