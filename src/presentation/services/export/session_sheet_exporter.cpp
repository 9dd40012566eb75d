/*
 * Collects everything the sheet's PDF writer needs and hands it over in one call. Fonts are read
 * first, then each linked play is loaded and drawn into a PNG, then the texts and the product mark
 * are added. Both kinds of picture take the same route: painting is recorded in a QPicture and
 * encodePicture turns the recording into bytes. A failure in one play costs that picture alone,
 * while a failure with a font or the mark ends the export.
 */
#include "presentation/services/export/session_sheet_exporter.h"

#include "presentation/painting/thumbnail_service.h"
#include "presentation/widgets/brand/velmora_mark.h"
#include "presentation/widgets/editor/editor_style.h"

#include "domain/planning/plan_labels.h"
#include "i18n/date_skeleton.h"

#include "core/platform_errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cmath>

namespace velmora {
namespace {

// exportSheet reads these by index as regular, semi-bold and bold, so the order matters.
const char* const kFontAssets[] = { "assets/fonts/Inter-Regular.ttf",
    "assets/fonts/Inter-SemiBold.ttf", "assets/fonts/Inter-Bold.ttf" };

QByteArray stepPicture(const Strategy& strategy)
{
    const QSizeF size(
        SessionSheetExporter::stepPictureWidth, SessionSheetExporter::stepPictureHeight);
    QPicture picture;
    {
        // The inner scope ends the painter, and with it the recording, before encodePicture plays
        // it back.
        QPainter painter(&picture);
        ThumbnailService::renderStrategyToCanvas(painter, size, strategy);
    }
    return SessionSheetExporter::encodePicture(picture, size);
}

QByteArray markPicture()
{
    const QSizeF size(SessionSheetExporter::markWidth, SessionSheetExporter::markHeight);
    QPicture picture;
    {
        QPainter painter(&picture);
        VelmoraMark::paint(painter, QRectF(QPointF(0, 0), size));
    }
    return SessionSheetExporter::encodePicture(picture, size);
}

} // namespace

SessionSheetExporter::SessionSheetExporter(AssetLoader assets)
    : m_assets(std::move(assets))
{
}

QByteArray SessionSheetExporter::encodePicture(QPicture& picture, QSizeF size)
{
    const int width = int(size.width());
    const int height = int(size.height());
    QByteArray bytes;
    {
        // A side of zero would give a null image that cannot be painted on, so at least one pixel
        // is allocated; the size test further down still rejects such a request. The mark's 120 by
        // 90.65 becomes 120 by 90 pixels.
        QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            picture.play(&painter);
        }
        // Empties the caller's recording as well, since the picture is passed by reference; it
        // cannot be played a second time.
        picture = QPicture();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A failed save may leave part of a file in the buffer, so the bytes are cleared and one
        // emptiness test covers each kind of failure.
        if (width <= 0 || height <= 0 || !image.save(&buffer, "PNG"))
            bytes.clear();
    }
    if (bytes.isEmpty())
        throw StateError(QStringLiteral("PNG encode failed"));
    return bytes;
}

QByteArray SessionSheetExporter::readApplicationAsset(const QString& path)
{
    // Tried in order, and the first file that opens wins. For "assets/fonts/Inter-Bold.ttf" that
    // is the path itself, then Inter-Bold.otf and Inter-Bold.ttf in the opentype folder, then the
    // same two in the truetype folder.
    QStringList candidates { path };
    static const QString fonts = QStringLiteral("assets/fonts/");
    if (path.startsWith(fonts)) {
        // The Inter family comes with the system's fonts-inter package.
        const QString base = QFileInfo(path).completeBaseName();
        for (const char* folder :
            { "/usr/share/fonts/opentype/inter/", "/usr/share/fonts/truetype/inter/" }) {
            candidates << QString::fromLatin1(folder) + base + QStringLiteral(".otf")
                       << QString::fromLatin1(folder) + base + QStringLiteral(".ttf");
        }
    }
    for (const QString& candidate : candidates) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    throw StateError(QStringLiteral("Could not read ") + path);
}

SessionSheetLabels SessionSheetExporter::labels()
{
    SessionSheetLabels labels;
    labels.objectives = planText(u"training.objectives");
    labels.programme = planText(u"training.outline.programme");
    labels.atTheSameTime = planText(u"training.outline.atTheSameTime");
    // The function members look their text up when the writer calls them, whereas the plain
    // strings are fixed here.
    labels.minutes = [](int64_t n) {
        return editorText("training.nMin", { { "n", QString::number(n) } });
    };
    labels.total = planText(u"planner.sheet.total");
    labels.view = planText(u"planner.sheet.view");
    labels.difficulty = [](int64_t value) { return difficultyLabel(value); };
    labels.madeWith = planText(u"planner.sheet.madeWith");
    labels.page = [](int page, int count) {
        return editorText("planner.sheet.page",
            { { "n", QString::number(page) }, { "m", QString::number(count) } });
    };
    labels.linkCaption = [](const std::optional<DateTime>& expiresAt) {
        if (!expiresAt)
            return planText(u"planner.sheet.linkScan");
        // The expiry is converted to local time first, so the printed day is the user's own.
        return editorText("planner.sheet.linkScanUntil",
            { { "date", i18n::formatDateSkeleton(expiresAt->toLocal(), u"MMMd") } });
    };
    return labels;
}

Task<QByteArray> SessionSheetExporter::exportSheet(SessionSheet sheet, PlayLoader loader) const
{
    SessionSheetFonts fonts;
    // Read before the loop, so a missing font ends the export before a play is loaded.
    fonts.regular = m_assets(QString::fromLatin1(kFontAssets[0]));
    fonts.semiBold = m_assets(QString::fromLatin1(kFontAssets[1]));
    fonts.bold = m_assets(QString::fromLatin1(kFontAssets[2]));

    QHash<QString, QByteArray> thumbnails;
    for (const SessionSheetItem& item : sheet.items()) {
        // Steps that share a play share one picture. An id that gave no picture is not in the map,
        // so a later step with the same id asks the loader again.
        if (!item.localStrategyId || thumbnails.contains(*item.localStrategyId))
            continue;
        try {
            const QString id = *item.localStrategyId;
            const std::optional<Strategy> play = co_await loader(id);
            if (play)
                thumbnails.insert(id, stepPicture(*play));
        } catch (...) {
            // The step prints its grey cell.
        }
    }
    // The class name is needed because the new variable already hides the method of the same name.
    SessionSheetLabels labels = SessionSheetExporter::labels();
    QByteArray mark = markPicture();
    co_return co_await writeSessionSheetPdf(std::move(sheet), std::move(fonts), std::move(labels),
        std::move(mark), std::move(thumbnails));
}

const state::Provider<std::shared_ptr<const SessionSheetExporter>> sessionSheetExporterProvider {
    state::Lifetime::autoDispose,
    [](state::Ref&) {
        return std::make_shared<const SessionSheetExporter>(
            &SessionSheetExporter::readApplicationAsset);
    }
};

} // namespace velmora
