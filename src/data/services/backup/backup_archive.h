#pragma once

#include "data/models/backup/backup_contents.h"
#include "data/models/backup/backup_manifest.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

class BackupCipher;

// The most an item entry may hold once inflated, and the manifest; beyond, the entry is
// damaged or the file no backup, whatever the archive declares.
inline constexpr std::size_t kMaxBackupEntryBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxBackupManifestBytes = 16 * 1024 * 1024;
// A picked file larger than this is not read at all.
inline constexpr qint64 kMaxBackupFileBytes = qint64(2) * 1024 * 1024 * 1024;

// The nine characters a file name cannot hold become underscores.
QString fileSafeId(const QString& id);

// Builds a backup ZIP in memory: one stored entry per item in the order given, then the
// deflated "manifest.json". Plain entries are gzip streams of the item's JSON text; with a
// cipher every entry is sealed under its path. One thread at a time; only seal() runs anywhere.
class BackupWriter {
public:
    // One item's entry as it is stored, with the checksum the manifest lists for it.
    struct SealedEntry {
        QString path;
        QByteArray bytes;
        QString checksum;
    };

    // `cipher` (owned by the caller, outliving the writer) seals every entry; none: plain.
    explicit BackupWriter(const BackupCipher* cipher = nullptr);
    ~BackupWriter();

    // The entry path given to the item; a file-safe id already taken gets "~2", "~3", ...
    // The same as reservePath, seal and addSealed in a row.
    QString add(const BackupItemRecord& record);

    // Adding in three steps, so that the sealing can run on several threads: paths are
    // reserved, and sealed entries added, in the items' order; the archive is then the same as
    // one add after another.
    QString reservePath(BackupKind kind, const QString& id);
    // The stored bytes of the item's JSON map under `path`: sealed by `cipher` (the writer's),
    // or gzipped without one. Pure: any thread, several at once.
    static SealedEntry seal(QString path, const Json& json, const BackupCipher* cipher);
    void addSealed(SealedEntry entry);
    // The whole ZIP file, with the checksums filled into `manifest`. Entries carry the
    // manifest's creation time.
    QByteArray finish(const BackupManifest& manifest);

private:
    struct Entry {
        QString path;
        QByteArray bytes;
        bool deflated = false;
    };
    const BackupCipher* m_cipher;
    std::vector<Entry> m_entries;
    OrderedMap<QString, QString> m_checksums;
    QSet<QString> m_paths;
};

struct BackupEntry {
    BackupKind kind = BackupKind::strategy;
    QString path;
    friend bool operator==(const BackupEntry&, const BackupEntry&) = default;
};

// Reads a backup ZIP held in memory. Opened on one thread, it may then be read from several
// at once.
class BackupReader {
public:
    ~BackupReader();
    BackupReader(const BackupReader&) = delete;
    BackupReader& operator=(const BackupReader&) = delete;

    // Parses the archive and its manifest. Throws BackupFormatException: notABackup for no
    // ZIP, no readable manifest or a major version below 1, newerFormat above 2.
    static std::unique_ptr<BackupReader> open(QByteArray bytes);

    const BackupManifest& manifest() const { return m_manifest; }
    // The item entries, sorted by kind.
    const std::vector<BackupEntry>& entries() const { return m_entries; }

    // The item's JSON object. BackupFormatException (damaged) for an entry that fails its
    // checksum, does not match the archive's sealing, has no key or does not decode; the
    // reader stays usable for the other entries.
    Json read(const BackupEntry& entry, const BackupCipher* cipher) const;

private:
    struct Archive;
    explicit BackupReader(QByteArray bytes);
    QByteArray storedBytes(const QString& path, std::size_t cap) const;

    QByteArray m_bytes;
    std::unique_ptr<Archive> m_archive;
    BackupManifest m_manifest;
    std::vector<BackupEntry> m_entries;
};

} // namespace velmora
