/*
 * Builds ZIP files and packages for the update tests and reads archives back, both through libzip.
 * A package is first put together as a list of entries and then zipped in a temporary file, whose
 * bytes are returned. Reading goes the other way, from a file to a map of names and contents.
 */
#include "data/services/update/update_test_support.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

namespace velmora::testing {

QByteArray makeZip(const std::vector<std::tuple<QString, QByteArray, unsigned>>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.zip"));
    int code = 0;
    zip_t* archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [name, bytes, mode] : entries) {
        // libzip does not copy this buffer and reads it only in zip_close, so the entries must
        // stay alive until then.
        zip_source_t* source
            = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index
            = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A mode without type bits becomes a regular file, 0644 giving 0100644; 0120777 already
        // has them and stays a link.
        const unsigned full = (mode & S_IFMT) ? mode : (S_IFREG | mode);
        // The Unix mode belongs in the upper 16 bits of the attributes.
        zip_file_set_external_attributes(
            archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, full << 16);
    }
    // Only this call writes the archive, so the file is read afterwards.
    zip_close(archive);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray makePackage(const QString& version, const QMap<QString, QByteArray>& files,
    const QStringList& removed, bool delta)
{
    std::vector<std::tuple<QString, QByteArray, unsigned>> entries;
    entries.emplace_back(QStringLiteral("Velmora.nuspec"),
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n<package><metadata><id>Velmora</id><version>%1</version>"
            "</metadata></package>\n")
            .arg(version)
            .toUtf8(),
        0644);
    for (auto it = files.begin(); it != files.end(); ++it)
        entries.emplace_back(QStringLiteral("lib/app/") + it.key(), it.value(),
            it.key() == QStringLiteral("velmora") ? 0755 : 0644);
    if (delta)
        entries.emplace_back(
            QStringLiteral("removed.txt"), removed.join(QLatin1Char('\n')).toUtf8(), 0644);
    return makeZip(entries);
}

QMap<QString, QByteArray> zipEntries(const QString& path)
{
    QMap<QString, QByteArray> out;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (stat.size)
            zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        // If a name occurs twice, the later entry wins.
        out.insert(QString::fromUtf8(stat.name), bytes);
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return out;
}

} // namespace velmora::testing
