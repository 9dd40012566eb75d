/*
 * Provides the per-user folder for export files and turns ids into single file-name parts.
 */
#include "data/services/export/export_temp_folder.h"

#include "core/platform_errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

QString exportTempFolder()
{
    const QString path
        = QDir::tempPath() + QStringLiteral("/velmora-export-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw StateError(QStringLiteral("Could not create the temporary folder ") + path);
    struct stat info { };
    // lstat describes a link itself rather than its target, so a link fails the directory test.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        throw StateError(QStringLiteral("Refusing the temporary folder ") + path);
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw StateError(QStringLiteral("Refusing the temporary folder ") + path);
    return path;
}

QString exportFileId(const QString& id)
{
    static const QByteArray kept = QByteArrayLiteral("_-");
    // Percent-encoding leaves '.' and '~' alone, so they are replaced afterwards; done earlier,
    // their '%' would be encoded again. "a.b" becomes "a%2Eb".
    return QString::fromLatin1(id.toUtf8().toPercentEncoding(kept, {}, '%'))
        .replace(QLatin1Char('.'), QStringLiteral("%2E"))
        .replace(QLatin1Char('~'), QStringLiteral("%7E"));
}

} // namespace velmora
