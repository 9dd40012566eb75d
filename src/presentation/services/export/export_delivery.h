#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QWidget;

namespace velmora {

// The Downloads folder, made when missing; none when the platform gives none. Never fails.
std::optional<QString> platformDownloadsDirectory();
// `folder` + "/" + `filename`, or the first free of "stem (2).ext", "stem (3).ext", ...: the
// extension starts at the last dot unless that dot is the first character.
QString unusedExportPath(const QString& folder, const QString& filename);
// Copies what `source` reads into a new file `to` (0644), never replacing one. A failed read or
// write removes the partial file and throws StateError "Could not read " + `from` or "Could not
// write " + `to`.
void copyIntoNewFile(QIODevice& source, const QString& to, const QString& from);
// Opens the file manager on `path`; failures are ignored.
void openFolder(const QString& path);

// Copies the file at `path` into Downloads under an unused name (0644; the source stays) and,
// while `context` is still shown, says so for 6 s with "Open Folder". Returns the new path.
// Throws StateError "Could not access Downloads" without a Downloads folder, and the copy's
// failure. `mimeType` is taken for every platform and changes nothing here. UI thread.
Task<QString> deliverExport(QWidget* context, QString filename, QString mimeType, QString path);
// Writes `bytes` as `filename` into the export temporary folder (replacing one of that name),
// then delivers that file and removes the temporary one.
Task<QString> deliverExportBytes(
    QWidget* context, QByteArray bytes, QString filename, QString mimeType);

// The byte deliverer screens call: (context, bytes, mimeType, filename).
using ExportBytesDeliverer
    = std::function<Task<QString>(QWidget*, QByteArray, QString mimeType, QString filename)>;
extern const state::Provider<std::shared_ptr<const ExportBytesDeliverer>>
    exportBytesDelivererProvider;

} // namespace velmora
