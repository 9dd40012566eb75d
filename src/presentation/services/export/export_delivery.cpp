/*
 * Puts a finished export into the Downloads folder under a name nothing else uses. Bytes held in
 * memory go through deliverExportBytes, which writes them to a temporary file and hands its path
 * to deliverExport; a file already on disk enters at deliverExport directly. From there the folder
 * is resolved, a free name is picked and copyIntoNewFile copies the contents. Failures travel as
 * StateError through the returned task, and the snack bar appears only after the copy has
 * succeeded.
 */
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
#include <exception>

namespace velmora {

namespace {

// Set explicitly after the file is created, so the result does not depend on the process's umask.
constexpr QFileDevice::Permissions kShared = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Call this only once `target` has been opened as a new file, because it deletes whatever stands
// at that path. It does not return, so the copy loop needs no further exit after it.
[[noreturn]] void dropPartial(QFile& target, const QString& message)
{
    target.close();
    QFile::remove(target.fileName());
    throw StateError(message);
}

} // namespace

void copyIntoNewFile(QIODevice& source, const QString& to, const QString& from)
{
    QFile target(to);
    // NewOnly makes the open fail when something already has this name, even if it appeared after
    // unusedExportPath looked. This failure throws without dropPartial, since the existing file is
    // not ours to delete.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StateError(QStringLiteral("Could not write ") + to);
    target.setPermissions(kShared);
    // One buffer of 1 MiB serves the whole copy, so memory use does not grow with the export. It
    // can stay uninitialised because only the `read` bytes just filled are written out.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 read = source.read(chunk.data(), chunk.size());
        // A read that fails part way leaves no half file behind to pass for the export.
        if (read < 0)
            dropPartial(target, QStringLiteral("Could not read ") + from);
        if (read == 0)
            break;
        if (target.write(chunk.constData(), read) != read)
            dropPartial(target, QStringLiteral("Could not write ") + to);
    }
    // QFile buffers its writes, so an error such as a full disk may show only here. Without this
    // check a truncated copy could be reported as delivered.
    if (!target.flush())
        dropPartial(target, QStringLiteral("Could not write ") + to);
}

std::optional<QString> platformDownloadsDirectory()
{
    // An empty text means the platform names no such location. mkpath also succeeds when the
    // folder is already there.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

QString unusedExportPath(const QString& folder, const QString& filename)
{
    // With "clip.mp4" taken, the stem "clip" and extension ".mp4" give "clip (2).mp4". A name like
    // ".clip" has its dot at 0 and counts as having no extension, giving ".clip (2)"; "a.tar.gz"
    // becomes "a.tar (2).gz".
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    const bool plain = dot <= 0;
    const QString stem = plain ? filename : filename.left(dot);
    const QString extension = plain ? QString() : filename.mid(dot);
    QString candidate = folder + QLatin1Char('/') + filename;
    // exists() follows symbolic links and is false for a dangling one, so links are tested
    // separately; otherwise that name would be chosen and the NewOnly open would then fail.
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
    // Becomes null when the widget is destroyed, so the message is skipped while the file is still
    // delivered. A null `context` has the same effect.
    const QPointer<QWidget> shown(context);
    const std::optional<QString> folder = platformDownloadsDirectory();
    if (!folder)
        throw StateError(QStringLiteral("Could not access Downloads"));
    // Only the last part of the name: a name never leaves the folder.
    const QString target = unusedExportPath(*folder, QFileInfo(filename).fileName());
    {
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            throw StateError(QStringLiteral("Could not read ") + path);
        copyIntoNewFile(source, target, path);
    }
    if (shown) {
        // Taken from the final path, not from `filename`, because the copy may have gained a "
        // (2)".
        const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        // The action holds its own copy of the folder, since it can be clicked after this
        // coroutine has finished.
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
    // deliverExport opens the file again by its path, so it is closed first.
    file.close();
    // The copy in Downloads is the export: the temporary one is of no further use.
    std::exception_ptr failure;
    QString delivered;
    // The exception is kept rather than left to propagate, so the temporary file is removed on
    // success and failure alike before the caller sees the outcome.
    try {
        Task<QString> copied = deliverExport(
            context && shown ? shown.data() : nullptr, filename, mimeType, temporary);
        delivered = co_await copied;
    } catch (...) {
        failure = std::current_exception();
    }
    QFile::remove(temporary);
    if (failure)
        std::rethrow_exception(failure);
    co_return delivered;
}

const state::Provider<std::shared_ptr<const ExportBytesDeliverer>> exportBytesDelivererProvider {
    state::Lifetime::kept,
    [](state::Ref&) {
        // The provider's signature has the MIME type before the file name, deliverExportBytes the
        // reverse. Both are QString, so a mix-up here would still compile.
        return std::make_shared<const ExportBytesDeliverer>(
            [](QWidget* context, QByteArray bytes, QString mimeType, QString filename) {
                return deliverExportBytes(
                    context, std::move(bytes), std::move(filename), std::move(mimeType));
            });
    }
};

} // namespace velmora
