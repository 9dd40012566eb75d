/*
 * Packs backup records into a ZIP held in memory and reads such a ZIP back. For a record the
 * writer reserves a path, turns the JSON into gzipped or encrypted bytes, and notes their SHA-256;
 * finish then writes the collected entries and a manifest with the checksums. On the other side,
 * open indexes the archive and checks the manifest, and read fetches one entry under a size cap,
 * compares its checksum, decodes it and parses it.
 */
#include "data/services/backup/backup_archive.h"

#include "data/models/backup/backup_exceptions.h"
#include "data/services/backup/backup_cipher.h"
#include "data/services/crypto/crypto_service.h"

#include "core/compression.h"
#include "core/json.h"

#include <QHash>

#include <zip.h>

#include <sys/stat.h>

#include <array>
#include <ctime>
#include <mutex>

namespace velmora {

namespace {

// The slash matters for more than file names: kindOfPath accepts only entries directly inside the
// folder of a kind.
constexpr std::array<char16_t, 9> kUnsafe { u'<', u'>', u':', u'"', u'/', u'\\', u'|', u'?', u'*' };
const QString kManifestPath = QStringLiteral("manifest.json");
const QString kPlainExtension = QStringLiteral(".json.gz");
const QString kSealedExtension = QStringLiteral(".sealed");

QString hexDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(CryptoService::sha256Hash(bytes).toHex());
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The kind whose folder directly holds `path`, when its name has one of the two extensions.
std::optional<BackupKind> kindOfPath(const QString& path)
{
    for (const BackupKind kind : kBackupKinds) {
        const QString prefix = backupKindFolder(kind) + QLatin1Char('/');
        if (!path.startsWith(prefix))
            continue;
        // For folder/x.json.gz the rest is x.json.gz and passes; folder/, folder/sub/x.json.gz and
        // folder/x.txt do not.
        const QStringView rest = QStringView(path).sliced(prefix.size());
        if (rest.isEmpty() || rest.contains(QLatin1Char('/')))
            continue;
        if (rest.endsWith(kPlainExtension) || rest.endsWith(kSealedExtension))
            return kind;
    }
    return std::nullopt;
}

// Builds the ZIP through a buffer source kept past zip_close, then copies its bytes out.
class ZipBuilder {
public:
    ZipBuilder()
    {
        zip_error_t error;
        zip_error_init(&error);
        m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!m_source)
            fail(&error);
        // The archive takes over one reference and zip_close drops it; this second one lets finish
        // read the bytes afterwards.
        zip_source_keep(m_source);
        m_archive = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
        if (!m_archive) {
            // A failed open leaves both references here, and the destructor does not run after a
            // throwing constructor, so both are given back now.
            zip_source_free(m_source);
            zip_source_free(m_source);
            m_source = nullptr;
            fail(&error);
        }
    }
    ~ZipBuilder()
    {
        // Still set when finish was not reached or zip_close failed.
        if (m_archive)
            zip_discard(m_archive);
        if (m_source)
            zip_source_free(m_source);
    }
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // libzip keeps the pointer, not a copy, and reads through it in zip_close, so `bytes` must
    // stay alive and unchanged until finish has run.
    void add(const QString& path, const QByteArray& bytes, bool deflated, time_t mtime)
    {
        zip_source_t* data = zip_source_buffer(
            m_archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!data)
            fail(zip_get_error(m_archive));
        const zip_int64_t index
            = zip_file_add(m_archive, path.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        // The archive owns the data source only once zip_file_add has succeeded.
        if (index < 0) {
            zip_source_free(data);
            fail(zip_get_error(m_archive));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // The Unix mode, a regular file with rw-r--r--, belongs in the upper 16 bits of the
        // attributes, hence the shift.
        if (zip_set_file_compression(m_archive, at, deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0)
                != 0
            || zip_file_set_external_attributes(
                   m_archive, at, 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16)
                != 0
            || zip_file_set_mtime(m_archive, at, mtime, 0) != 0)
            fail(zip_get_error(m_archive));
    }

    QByteArray finish()
    {
        // The entries are compressed and written here, not in add.
        if (zip_close(m_archive) != 0)
            fail(zip_get_error(m_archive));
        // zip_close has freed the archive; a pointer left here would be discarded a second time by
        // the destructor.
        m_archive = nullptr;
        if (zip_source_open(m_source) != 0)
            fail(zip_source_error(m_source));
        QByteArray out;
        // The offset at the end gives the size. A short read empties `out`, so that the check
        // below raises an error instead of returning a truncated backup.
        if (zip_source_seek(m_source, 0, SEEK_END) == 0) {
            const zip_int64_t size = zip_source_tell(m_source);
            if (size > 0 && zip_source_seek(m_source, 0, SEEK_SET) == 0) {
                out.resize(static_cast<qsizetype>(size));
                if (zip_source_read(m_source, out.data(), static_cast<zip_uint64_t>(size)) != size)
                    out.clear();
            }
        }
        zip_source_close(m_source);
        if (out.isEmpty())
            throw std::runtime_error("The backup archive could not be encoded");
        return out;
    }

private:
    [[noreturn]] static void fail(zip_error_t* error)
    {
        throw std::runtime_error(std::string("ZIP: ") + zip_error_strerror(error));
    }

    zip_source_t* m_source = nullptr;
    zip_t* m_archive = nullptr;
};

} // namespace

// Swaps characters one for one, so a/b and a:b both give a_b, a clash that reservePath settles.
QString fileSafeId(const QString& id)
{
    QString out = id;
    for (QChar& c : out)
        if (std::find(kUnsafe.begin(), kUnsafe.end(), c.unicode()) != kUnsafe.end())
            c = QLatin1Char('_');
    return out;
}

BackupWriter::BackupWriter(const BackupCipher* cipher)
    : m_cipher(cipher)
{
}

BackupWriter::~BackupWriter() = default;

QString BackupWriter::add(const BackupItemRecord& record)
{
    QString path = reservePath(record.kind, record.id);
    // The path is reserved first because sealing takes it as an input.
    addSealed(seal(path, record.json, m_cipher));
    return path;
}

QString BackupWriter::reservePath(BackupKind kind, const QString& id)
{
    // Must agree with isSealed in the manifest, since read refuses an entry whose extension says
    // otherwise.
    const QString extension = m_cipher ? kSealedExtension : kPlainExtension;
    const QString stem = backupKindFolder(kind) + QLatin1Char('/') + fileSafeId(id);
    // With a/b already added, a:b finds a_b taken and becomes a_b~2, the next clash a_b~3. The
    // suffix stands before the extension, so kindOfPath still recognises the name.
    QString path = stem + extension;
    // Ids that differ only in unsafe characters would share one path and lose an entry.
    for (int n = 2; m_paths.contains(path); ++n)
        path = stem + QLatin1Char('~') + QString::number(n) + extension;
    // Recorded at once, so paths stay unique even when several are reserved before their entries
    // are added.
    m_paths.insert(path);
    return path;
}

// Works on its arguments alone and touches no state of the writer. The path goes to the cipher as
// well, and read hands the same path to open.
BackupWriter::SealedEntry BackupWriter::seal(
    QString path, const Json& json, const BackupCipher* cipher)
{
    const QByteArray text = QByteArray::fromStdString(dumpJson(json));
    QByteArray stored = cipher ? cipher->seal(path, text) : deflateGzip(text, 6);
    // Taken over the stored bytes, not the JSON, so that a reader can compare before decoding.
    QString checksum = hexDigest(stored);
    return SealedEntry { std::move(path), std::move(stored), std::move(checksum) };
}

void BackupWriter::addSealed(SealedEntry entry)
{
    m_checksums.set(entry.path, std::move(entry.checksum));
    // The false means no deflate: gzipped or encrypted bytes would hardly shrink further.
    m_entries.push_back(Entry { std::move(entry.path), std::move(entry.bytes), false });
}

QByteArray BackupWriter::finish(const BackupManifest& manifest)
{
    // Works on a copy that carries the checksums collected so far, so all entries have to be added
    // before this call.
    const BackupManifest complete = manifest.copyWith({ .checksums = m_checksums });
    const QByteArray text = QByteArray::fromStdString(dumpJson(complete.toJson()));
    // ZIP times count in seconds: 1500 ms becomes 1. Taking them from the manifest keeps the clock
    // at the time of writing out of the archive.
    const auto mtime = static_cast<time_t>(manifest.createdAt().millisecondsSinceEpoch() / 1000);
    ZipBuilder zip;
    for (const Entry& entry : m_entries)
        zip.add(entry.path, entry.bytes, entry.deflated, mtime);
    zip.add(kManifestPath, text, true, mtime);
    return zip.finish();
}

struct BackupReader::Archive {
    std::unique_ptr<zip_t, ZipDiscard> zip;
    QHash<QString, zip_uint64_t> indexByPath;
    // libzip reads one archive from one thread at a time; decoding what it gives runs in parallel.
    std::mutex reading;
};

BackupReader::BackupReader(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_archive(std::make_unique<Archive>())
{
}

BackupReader::~BackupReader() = default;

// Gives notABackup for input that is empty, too large, no ZIP or without a readable manifest.
// Major versions 1 and 2 are accepted, and 3 or more gives newerFormat.
std::unique_ptr<BackupReader> BackupReader::open(QByteArray bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBackupFileBytes)
        throw BackupFormatException(BackupProblem::notABackup);
    std::unique_ptr<BackupReader> reader(new BackupReader(std::move(bytes)));
    zip_error_t error;
    zip_error_init(&error);
    // Points into m_bytes without copying, so those bytes must stay unchanged while the archive is
    // open.
    zip_source_t* source = zip_source_buffer_create(
        reader->m_bytes.constData(), static_cast<zip_uint64_t>(reader->m_bytes.size()), 0, &error);
    if (!source)
        throw BackupFormatException(BackupProblem::notABackup);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!zip) {
        // The archive would own the source only after a successful open.
        zip_source_free(source);
        throw BackupFormatException(BackupProblem::notABackup);
    }
    reader->m_archive->zip.reset(zip);

    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        const QString path = QString::fromUtf8(name);
        // With duplicate names the first entry wins, here and in the listing below.
        if (!reader->m_archive->indexByPath.contains(path))
            reader->m_archive->indexByPath.insert(path, static_cast<zip_uint64_t>(i));
    }
    if (!reader->m_archive->indexByPath.contains(kManifestPath))
        throw BackupFormatException(BackupProblem::notABackup);

    QByteArray manifestText;
    try {
        manifestText = reader->storedBytes(kManifestPath, kMaxBackupManifestBytes);
    } catch (const BackupFormatException&) {
        // storedBytes reports damaged, but without its manifest the file does not count as a
        // backup at all.
        throw BackupFormatException(BackupProblem::notABackup);
    }
    Json json;
    try {
        json = parseJson(std::string_view(manifestText.constData(), manifestText.size()));
    } catch (const std::exception&) {
        throw BackupFormatException(BackupProblem::notABackup);
    }
    reader->m_manifest = BackupManifest::fromJson(json);
    const int64_t major = reader->m_manifest.major();
    if (major > 2)
        throw BackupFormatException(BackupProblem::newerFormat);
    if (major < 1)
        throw BackupFormatException(BackupProblem::notABackup);

    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        const QString path = QString::fromUtf8(name);
        // Leaves out folders and later duplicates, so a listed path is the very entry that
        // storedBytes will read.
        if (path.endsWith(QLatin1Char('/'))
            || reader->m_archive->indexByPath.value(path) != static_cast<zip_uint64_t>(i))
            continue;
        if (const auto kind = kindOfPath(path))
            reader->m_entries.push_back(BackupEntry { *kind, path });
    }
    // Stable, so entries of one kind keep their order in the archive.
    std::stable_sort(reader->m_entries.begin(), reader->m_entries.end(),
        [](const BackupEntry& a, const BackupEntry& b) { return a.kind < b.kind; });
    return reader;
}

QByteArray BackupReader::storedBytes(const QString& path, std::size_t cap) const
{
    const auto found = m_archive->indexByPath.constFind(path);
    if (found == m_archive->indexByPath.cend())
        throw BackupFormatException(BackupProblem::damaged);
    // Held from opening the entry to closing it, as both use the shared archive handle.
    const std::lock_guard<std::mutex> lock(m_archive->reading);
    zip_file_t* file = zip_fopen_index(m_archive->zip.get(), *found, 0);
    if (!file)
        throw BackupFormatException(BackupProblem::damaged);
    // Read against our own cap, whatever size the archive declares.
    QByteArray out;
    constexpr qsizetype chunk = 64 * 1024;
    bool failed = false;
    while (true) {
        const qsizetype used = out.size();
        // Exactly `cap` bytes still pass, because the next read then returns 0. With a cap of
        // 100000, full chunks reach 65536, then 131072, and the second is refused here.
        if (static_cast<std::size_t>(used) > cap) {
            failed = true;
            break;
        }
        out.resize(used + chunk);
        const zip_int64_t got = zip_fread(file, out.data() + used, chunk);
        if (got < 0) {
            failed = true;
            break;
        }
        // Cuts the buffer back to what arrived; at the end of the data that removes the whole
        // added chunk.
        out.resize(used + static_cast<qsizetype>(got));
        if (got == 0)
            break;
    }
    zip_fclose(file);
    if (failed)
        throw BackupFormatException(BackupProblem::damaged);
    return out;
}

Json BackupReader::read(const BackupEntry& entry, const BackupCipher* cipher) const
{
    const QByteArray stored = storedBytes(entry.path, kMaxBackupEntryBytes);
    if (const QString* expected = m_manifest.checksums().find(entry.path))
        if (hexDigest(stored) != *expected)
            throw BackupFormatException(BackupProblem::damaged);
    const bool sealed = entry.path.endsWith(kSealedExtension);
    // Refuses a plain entry in a sealed backup as well as a sealed entry in a plain one.
    if (sealed != m_manifest.isSealed())
        throw BackupFormatException(BackupProblem::damaged);
    try {
        QByteArray text;
        if (sealed) {
            if (!cipher)
                throw BackupFormatException(BackupProblem::damaged);
            text = cipher->open(entry.path, stored);
        } else {
            // The cap applies again to the inflated text, since a small gzip can expand to many
            // times its stored size.
            text = inflateGzipCapped(stored, kMaxBackupEntryBytes);
        }
        Json json = parseJson(std::string_view(text.constData(), text.size()));
        if (!json.is_object())
            throw BackupFormatException(BackupProblem::damaged);
        return json;
    } catch (const BackupFormatException&) {
        // Keeps the problem already named, while other exceptions, such as a parse error, become
        // damaged below.
        throw;
    } catch (const std::exception&) {
        throw BackupFormatException(BackupProblem::damaged);
    }
}

} // namespace velmora
