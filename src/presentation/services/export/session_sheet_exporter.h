#pragma once

#include "presentation/services/export/session_sheet_pdf.h"

#include "data/models/strategy.h"
#include "domain/planning/session_sheet.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPicture;

namespace velmora {

// Gathers what the sheet's writer needs (the fonts of the application's assets, one picture per
// play, the texts in the user's language, the product mark) and writes the PDF. UI thread.
class SessionSheetExporter {
public:
    // The bytes of one application asset by its path ("assets/fonts/Inter-Regular.ttf");
    // throws when the asset cannot be read.
    using AssetLoader = std::function<QByteArray(const QString& path)>;
    // A play of the user's library by id; none when the library has no such play.
    using PlayLoader = std::function<Task<std::optional<Strategy>>(QString id)>;

    static constexpr int stepPictureWidth = 192;
    static constexpr int stepPictureHeight = 128;
    static constexpr double markWidth = 120;
    static constexpr double markHeight = 90.65273271248577;

    explicit SessionSheetExporter(AssetLoader assets);

    // The PDF bytes. Each play is loaded and drawn once; a play the loader cannot give (or that
    // fails to draw) prints a grey cell. Throws when a font asset cannot be read, when the mark
    // cannot be encoded or when the writer fails.
    Task<QByteArray> exportSheet(SessionSheet sheet, PlayLoader loader) const;

    // The writer's texts in the current language.
    static SessionSheetLabels labels();
    // Ends the recording and rasterises it into a PNG of `size` (each side cut to whole pixels).
    // Throws StateError "PNG encode failed" when no bytes come out.
    static QByteArray encodePicture(QPicture& picture, QSizeF size);

    // The application's assets: the fonts map onto the installed Inter family.
    static QByteArray readApplicationAsset(const QString& path);

private:
    AssetLoader m_assets;
};

// The exporter over the application's assets; released when no screen uses it.
extern const state::Provider<std::shared_ptr<const SessionSheetExporter>>
    sessionSheetExporterProvider;

} // namespace velmora
