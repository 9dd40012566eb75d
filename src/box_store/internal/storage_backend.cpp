#include "box_store/internal/storage_backend.h"

#include "box_store/binary/binary_writer.h"
#include "box_store/box_store_error.h"
#include "box_store/crypto/box_cipher.h"
#include "box_store/file_system_error.h"
#include "box_store/internal/frame_helper.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/logger.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace velmora::box_store {

namespace {
constexpr size_t kCopyBufferSize = 64000;
// A byte value of this size or more is written from its own storage: copying it costs more
// than the extra piece of the gathering write.
constexpr size_t kReferredValueSize = 1024;
const QByteArray kLockProps = QByteArrayLiteral(R"({"isolated":false})");

bool lockSaysIsolated(const QByteArray& text)
{
    const auto json = nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    const auto it = json.find("isolated");
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

// The first `count` bytes of the pieces (all of them when there are fewer).
std::vector<std::span<const uint8_t>> backendFirstBytes(
    const std::vector<std::span<const uint8_t>>& pieces, size_t count)
{
    std::vector<std::span<const uint8_t>> out;
    for (const auto& piece : pieces) {
        if (count == 0)
            break;
        out.push_back(piece.first(std::min(count, piece.size())));
        count -= out.back().size();
    }
    return out;
}

QString separator()
{
    return QString(QDir::separator());
}
} // namespace

StorageBackend::StorageBackend(QString boxPath, QString lockPath, std::shared_ptr<BoxCipher> cipher)
    : m_boxPath(std::move(boxPath))
    , m_lockPath(std::move(lockPath))
    , m_cipher(std::move(cipher))
{
}

StorageBackend::~StorageBackend()
{
    try {
        close();
    } catch (...) {
        // A destructor reports nothing; close() itself is the place to see failures.
    }
}

void StorageBackend::open()
{
    m_file = RandomAccessFile(m_boxPath, RandomAccessFile::Mode::ReadWrite);
    m_writeOffset = m_file.length();
    m_tornTail = false;
}

void StorageBackend::initialize(const TypeRegistry* registry, Keystore& keystore)
{
    if (m_registry)
        throw StateError(QStringLiteral("The backend has already been initialized."));
    m_registry = registry;

    if (fileExists(m_lockPath)) {
        bool isolated = false;
        try {
            isolated = lockSaysIsolated(
                RandomAccessFile(m_lockPath, RandomAccessFile::Mode::Read).readAll());
        } catch (const FileSystemError&) {
            isolated = false;
        }
        if (isolated)
            Logger::info(QStringLiteral(
                "WARNING: The box \"%1\" was last opened through a separate, isolate-aware "
                "access path. Using it from several workers at once can corrupt its data.")
                             .arg(m_boxPath));
    }

    // Lock before writing: a process that cannot get the lock must leave the holder's lock file
    // as it is.
    // A holder that closes deletes the file while it still holds the lock; a lock taken on that
    // deleted file guards nothing, so take it again on the file now at the path.
    for (int attempt = 0;; ++attempt) {
        m_lockFile = RandomAccessFile(m_lockPath, RandomAccessFile::Mode::ReadWrite);
        m_lockFile.lockExclusive();
        if (m_lockFile.isFileAt(m_lockPath))
            break;
        m_lockFile.close();
        if (attempt == 2)
            throw FileSystemError(QStringLiteral("lock failed"), m_lockPath, EWOULDBLOCK);
    }
    m_lockHeld = true;
    m_lockFile.truncate(0);
    m_lockFile.writeAt(0, reinterpret_cast<const uint8_t*>(kLockProps.constData()),
        static_cast<size_t>(kLockProps.size()));

    const int64_t bad = framesFromFile(m_file, keystore, registry, m_cipher.get());
    if (bad == -1)
        return;
    if (bad == 0) {
        uint8_t head[4];
        if (m_file.readAt(0, head, 4) == 4) {
            uint32_t first = 0;
            std::memcpy(&first, head, 4);
            if (first <= static_cast<uint64_t>(m_file.length()))
                throw BoxStoreError(QStringLiteral("Could not read the box. The encryption cipher "
                                                   "may be wrong or the box may be corrupted."));
        }
    }
    Logger::info(QStringLiteral("Recovering corrupted box."));
    m_file.truncate(bad);
    m_writeOffset = bad;
}

void StorageBackend::writeFrames(const std::vector<FramePtr>& frames)
{
    BinaryWriter writer(m_registry);
    // Large values go to the file from where they are held instead of through a copy.
    writer.referToValuesFrom(kReferredValueSize);
    std::vector<int64_t> lengths;
    lengths.reserve(frames.size());
    for (const FramePtr& frame : frames)
        lengths.push_back(writer.writeFrame(*frame, m_cipher.get()));
    const std::vector<std::span<const uint8_t>> pieces = writer.pieces();

    try {
        if (m_writeFault) {
            if (const auto written = m_writeFault(writer.size())) {
                const auto torn = backendFirstBytes(pieces, *written);
                m_file.writeAt(m_writeOffset, torn);
                throw FileSystemError(QStringLiteral("Write failed"), m_boxPath, EIO);
            }
        }
        m_file.writeAt(m_writeOffset, pieces);
    } catch (...) {
        // Cut what reached the file, so that the failed batch neither comes back at the next
        // open nor sits in front of the next batch.
        try {
            m_file.truncate(m_writeOffset);
        } catch (const FileSystemError&) {
            m_tornTail = true;
        }
        throw;
    }

    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i]->length = lengths[i];
        frames[i]->offset = m_writeOffset;
        m_writeOffset += lengths[i];
    }
    if (m_tornTail) {
        m_file.truncate(m_writeOffset);
        m_tornTail = false;
    }
}

void StorageBackend::flush()
{
    m_file.sync();
}

void StorageBackend::clear()
{
    m_file.truncate(0);
    m_writeOffset = 0;
    m_tornTail = false;
}

void StorageBackend::writeCompactionFile(
    const std::vector<FramePtr>& sorted, const QString& compactionPath)
{
    RandomAccessFile out(compactionPath, RandomAccessFile::Mode::Truncate);
    step(CompactionStep::CompactionFileOpened);
    std::vector<uint8_t> buffer(kCopyBufferSize);
    int64_t bufferStart = 0;
    size_t bufferSize = 0;
    std::vector<uint8_t> builder;
    builder.reserve(kCopyBufferSize * 2);
    int64_t outOffset = 0;

    for (const FramePtr& frame : sorted) {
        const auto length = static_cast<size_t>(*frame->length);
        const int64_t offset = frame->offset;
        if (offset < bufferStart
            || offset + static_cast<int64_t>(length)
                > bufferStart + static_cast<int64_t>(bufferSize)) {
            if (buffer.size() < length)
                buffer.resize(length);
            bufferStart = offset;
            bufferSize = m_file.readAt(offset, buffer.data(), buffer.size());
            if (bufferSize < length)
                throw BoxStoreError(QStringLiteral("Could not compact box: Unexpected EOF."));
        }
        const uint8_t* bytes = buffer.data() + (offset - bufferStart);
        builder.insert(builder.end(), bytes, bytes + length);
        if (builder.size() >= kCopyBufferSize) {
            out.writeAt(outOffset, builder.data(), builder.size());
            outOffset += static_cast<int64_t>(builder.size());
            builder.clear();
        }
    }
    if (!builder.empty())
        out.writeAt(outOffset, builder.data(), builder.size());
    // The compaction file replaces the box file; it must be on the disk before it does.
    out.sync();
    out.close();
}

void StorageBackend::compact(const std::vector<FramePtr>& frames)
{
    if (m_compactionScheduled)
        return;
    m_compactionScheduled = true;

    std::vector<FramePtr> sorted;
    sorted.reserve(frames.size());
    for (const FramePtr& frame : frames)
        if (frame->offset != -1 && frame->length)
            sorted.push_back(frame);
    std::sort(sorted.begin(), sorted.end(),
        [](const FramePtr& a, const FramePtr& b) { return a->offset < b->offset; });

    const QString compactionPath = m_boxPath.left(m_boxPath.size() - 4) + QStringLiteral(".boxc");
    // A failure here leaves the box file as it was; the leftover compaction file is removed at
    // the next open, and this box is not compacted again while it stays open.
    writeCompactionFile(sorted, compactionPath);
    step(CompactionStep::CompactionFileWritten);

    m_file.close();
    try {
        renameFile(compactionPath, m_boxPath);
    } catch (...) {
        try {
            deleteFile(compactionPath);
        } catch (const FileSystemError&) {
        }
        open();
        m_compactionScheduled = false;
        throw;
    }
    step(CompactionStep::Renamed);
    open();
    m_compactionScheduled = false;

    int64_t offset = 0;
    for (const FramePtr& frame : sorted) {
        frame->offset = offset;
        offset += *frame->length;
    }
}

void StorageBackend::close()
{
    m_file.close();
    if (m_lockHeld) {
        // Remove the lock file while still holding the lock, so no other process can lock the
        // old file after it is released.
        m_lockHeld = false;
        if (fileExists(m_lockPath))
            deleteFile(m_lockPath);
    }
    m_lockFile.close();
}

void StorageBackend::deleteFromDisk()
{
    close();
    if (fileExists(m_boxPath))
        deleteFile(m_boxPath);
}

QString BackendManager::filePath(const QString& folder, const QString& name, const char* extension)
{
    return folder + separator() + name + QLatin1String(extension);
}

std::unique_ptr<StorageBackend> BackendManager::open(const QString& name, const QString& folder,
    bool crashRecovery, std::shared_ptr<BoxCipher> cipher)
{
    (void)crashRecovery; // always on: a torn tail is cut at every open
    if (folder.isEmpty())
        throw BoxStoreError(
            QStringLiteral("You need to initialize BoxStore or provide a path to store the box."));
    QString dir = folder;
    if (dir.endsWith(separator()) || dir.endsWith(u'/'))
        dir.chop(1);
    createFolder(dir);
    const QString box = findBoxFileAndCleanUp(name, dir);
    auto backend
        = std::make_unique<StorageBackend>(box, filePath(dir, name, ".lock"), std::move(cipher));
    backend->open();
    return backend;
}

QString BackendManager::findBoxFileAndCleanUp(const QString& name, const QString& folder)
{
    const QString box = filePath(folder, name, ".box");
    const QString compaction = filePath(folder, name, ".boxc");
    if (fileExists(box)) {
        // A compaction stopped before its swap: the box file is the valid one.
        if (fileExists(compaction))
            deleteFile(compaction);
        return box;
    }
    if (fileExists(compaction)) {
        Logger::info(QStringLiteral("Restoring compacted file."));
        renameFile(compaction, box);
        return box;
    }
    RandomAccessFile(box, RandomAccessFile::Mode::ReadWrite).close();
    return box;
}

void BackendManager::deleteBox(const QString& name, const QString& folder)
{
    if (folder.isEmpty())
        throw ArgumentError(QStringLiteral("Must not be null"), QStringLiteral("path"));
    QString dir = folder;
    if (dir.endsWith(separator()) || dir.endsWith(u'/'))
        dir.chop(1);
    for (const char* extension : { ".box", ".boxc", ".lock" }) {
        const QString path = filePath(dir, name, extension);
        if (fileExists(path))
            deleteFile(path);
    }
}

} // namespace velmora::box_store
