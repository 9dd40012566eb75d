#include "presentation/services/export/export_delivery.h"

#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include "data/services/export/export_temp_folder.h"

#include "core/platform_errors.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <chrono>

namespace velmora {

namespace {

constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Copies without replacing: a name taken meanwhile fails rather than being overwritten.
void copyNew(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Could not read ") + from);
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StateError(QStringLiteral("Could not write ") + to);
    target.setPermissions(kShared);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        if (target.write(chunk) != chunk.size()) {
            target.close();
            QFile::remove(to);
            throw StateError(QStringLiteral("Could not write ") + to);
        }
    }
    if (!target.flush()) {
        target.close();
        QFile::remove(to);
        throw StateError(QStringLiteral("Could not write ") + to);
    }
}

} // namespace

std::optional<QString> platformDownloadsDirectory()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

QString unusedExportPath(const QString& folder, const QString& filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    const bool plain = dot <= 0;
    const QString stem = plain ? filename : filename.left(dot);
    const QString extension = plain ? QString() : filename.mid(dot);
    QString candidate = folder + QLatin1Char('/') + filename;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder + QLatin1Char('/') + stem + QStringLiteral(" (%1)").arg(n) + extension;
    return candidate;
}

void openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

Task<QString> deliverExport(QWidget* context, QString filename, QString, QString path)
{
    const QPointer<QWidget> shown(context);
    const std::optional<QString> folder = platformDownloadsDirectory();
    if (!folder)
        throw StateError(QStringLiteral("Could not access Downloads"));
    // Only the last part of the name: a name never leaves the folder.
    const QString target = unusedExportPath(*folder, QFileInfo(filename).fileName());
    copyNew(path, target);
    if (shown) {
        const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        const QString downloads = *folder;
        AppSnack::of(shown).show(AppSnackKind::success,
            editorText("export.video.savedTo", { { "name", name } }),
            SnackAction {
                editorText("sharing.openFolder"), [downloads] { openFolder(downloads); } },
            std::chrono::milliseconds(6000));
    }
    co_return target;
}

Task<QString> deliverExportBytes(
    QWidget* context, QByteArray bytes, QString filename, QString mimeType)
{
    const QPointer<QWidget> shown(context);
    const QString temporary
        = exportTempFolder() + QLatin1Char('/') + QFileInfo(filename).fileName();
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush())
        throw StateError(QStringLiteral("Could not write ") + temporary);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.close();
    co_return co_await deliverExport(
        context && shown ? shown.data() : nullptr, filename, mimeType, temporary);
}

const state::Provider<std::shared_ptr<const ExportBytesDeliverer>> exportBytesDelivererProvider {
    state::Lifetime::kept,
    [](state::Ref&) {
        return std::make_shared<const ExportBytesDeliverer>(
            [](QWidget* context, QByteArray bytes, QString mimeType, QString filename) {
                return deliverExportBytes(
                    context, std::move(bytes), std::move(filename), std::move(mimeType));
            });
    }
};

} // namespace velmora
