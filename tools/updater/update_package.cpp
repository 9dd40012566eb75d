/*
 * Reads and writes the zip packages the tools exchange, through libzip, with each entry held in
 * memory as name, bytes and Unix mode. The two directions mirror each other: the mode goes into
 * the upper half of the external attributes on writing and is taken from there on reading. Reading
 * returns all entries or an error and none; writing builds a temporary file beside the target and
 * renames it at the end. Errors travel as text, an empty string meaning success, and two small
 * helpers serve command lines.
 */
#include "update_package.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

namespace velmora::updater {

// Only a whole ".." segment is refused, so "a/../b" fails while "a..b" passes. A trailing slash is
// allowed, because directory entries have one.
bool safeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(u'\0')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part == QStringLiteral(".."))
            return false;
    }
    return true;
}

ReadPackage readPackage(const QString& path)
{
    ReadPackage out;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        out.error = QStringLiteral("not a package: ") + path;
        return out;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && out.error.isEmpty(); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        // A name that cannot be fetched becomes an empty string, which safeEntryName refuses.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!safeEntryName(name)) {
            out.error = QStringLiteral("unsafe entry: ") + name;
            break;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        unsigned mode = 0644;
        // The mode counts only if the entry was made on Unix and has one: 0100755 in the upper 16
        // bits gives 0755. Otherwise the entry keeps 0644.
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
            const unsigned unixMode = attributes >> 16;
            if (S_ISLNK(unixMode)) {
                out.error = QStringLiteral("link entry: ") + name;
                break;
            }
            mode = unixMode & 07777;
        }
        // Directory entries are dropped only after the name and link checks, so a bad one still
        // fails the whole package.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            out.error = QStringLiteral("unreadable entry: ") + name;
            break;
        }
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file) {
            out.error = QStringLiteral("unreadable entry: ") + name;
            break;
        }
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        const zip_int64_t read = stat.size ? zip_fread(file, bytes.data(), stat.size) : 0;
        zip_fclose(file);
        // A count below the recorded size means the data ended early, so the entry is rejected,
        // not kept with zero bytes at its end.
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
            out.error = QStringLiteral("damaged entry: ") + name;
            break;
        }
        out.entries.push_back({ name, std::move(bytes), mode });
    }
    zip_discard(archive);
    // Entries read before the failure are thrown away, so a caller never gets part of a package.
    if (!out.error.isEmpty())
        out.entries.clear();
    return out;
}

QString writePackage(const QString& path, const std::vector<PackageEntry>& entries)
{
    const QString temporary = path + QStringLiteral(".writing");
    QFile::remove(temporary);
    int code = 0;
    zip_t* archive
        = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return QStringLiteral("cannot create ") + temporary;
    for (const PackageEntry& entry : entries) {
        // The final 0 tells libzip not to take over the buffer. It reads the bytes only in
        // zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(
            archive, entry.bytes.constData(), static_cast<zip_uint64_t>(entry.bytes.size()), 0);
        const zip_int64_t index = source
            ? zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)
            : -1;
        if (index < 0) {
            // libzip owns the source once zip_file_add succeeds; after a failure it is still ours
            // to free.
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            QFile::remove(temporary);
            return QStringLiteral("cannot add ") + entry.name;
        }
        // Marks the entry as a regular file: mode 0755 is stored as 0100755 in the upper 16 bits.
        // The mask keeps the caller's mode from setting other file type bits.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
            ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>((S_IFREG | (entry.mode & 07777)) << 16));
    }
    // The archive is really written here. A failed close leaves the handle open, so it still has
    // to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        QFile::remove(temporary);
        return QStringLiteral("cannot write ") + path;
    }
    // QFile::rename does not replace an existing file, so the old package is removed first.
    QFile::remove(path);
    if (!QFile::rename(temporary, path))
        return QStringLiteral("cannot rename ") + temporary;
    return {};
}

// An option standing last has no value and counts as absent; if it is repeated, the first one
// wins.
std::optional<QString> optionValue(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

int failWith(const char* program, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", program, text.toLocal8Bit().constData());
    return 1;
}

} // namespace velmora::updater
