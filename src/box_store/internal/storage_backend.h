#pragma once

#include "box_store/internal/frame.h"
#include "box_store/internal/random_access_file.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {

class BoxCipher;
class BoxStoreInternal;
class Keystore;
class TypeRegistry;

// The files of one open box: the box file, its lock file and, during a compaction, the
// compaction file. Loads every frame at open (cutting a torn tail), writes each batch at the
// end of the last good frame, flushes, empties, compacts, closes and deletes. Owned by its box;
// one thread; every call runs to completion before the next.
class StorageBackend {
public:
    StorageBackend(QString boxPath, QString lockPath, std::shared_ptr<BoxCipher> cipher);
    ~StorageBackend();
    StorageBackend(const StorageBackend&) = delete;
    StorageBackend& operator=(const StorageBackend&) = delete;

    const QString& path() const { return m_boxPath; }
    int64_t writeOffset() const { return m_writeOffset; }
    bool compactionScheduled() const { return m_compactionScheduled; }

    // Opens the box file; the write offset becomes its length.
    void open();
    // Takes the lock, loads every frame into the keystore and cuts a torn tail. Throws
    // FileSystemError when another process holds the lock and BoxStoreError when the first
    // frame is complete but unreadable.
    void initialize(const TypeRegistry* registry, Keystore& keystore);
    // Encodes the batch into one buffer and writes it at the write offset in one write; sets
    // each frame's length and offset. On failure nothing of the batch stays in the file.
    void writeFrames(const std::vector<FramePtr>& frames);
    void flush();
    void clear();
    // Rewrites the box file with only these frames (copied as stored), in their file order.
    void compact(const std::vector<FramePtr>& frames);
    void close();
    void deleteFromDisk();

    // A write fault gets the batch size and returns how many bytes reach the file before the
    // write fails (none: the write goes through). Set through BoxStoreInternal (tests only).
    using WriteFault = std::function<std::optional<size_t>(size_t)>;
    enum class CompactionStep { CompactionFileOpened, CompactionFileWritten, Renamed };

private:
    friend class BoxStoreInternal;

    void step(CompactionStep s)
    {
        if (m_compactionHook)
            m_compactionHook(s);
    }
    void writeCompactionFile(const std::vector<FramePtr>& sorted, const QString& compactionPath);

    QString m_boxPath;
    QString m_lockPath;
    std::shared_ptr<BoxCipher> m_cipher;
    const TypeRegistry* m_registry = nullptr;
    RandomAccessFile m_file;
    RandomAccessFile m_lockFile;
    bool m_lockHeld = false;
    int64_t m_writeOffset = 0;
    // The file may hold bytes beyond the write offset after a failed write that could not be
    // cut; the next successful write cuts them.
    bool m_tornTail = false;
    bool m_compactionScheduled = false;
    WriteFault m_writeFault;
    std::function<void(CompactionStep)> m_compactionHook;
};

// Places a box's files in a folder and repairs what an interrupted compaction left behind.
class BackendManager {
public:
    // Throws BoxStoreError "You need to initialize BoxStore or provide a path to store the box."
    // when the folder is empty.
    static std::unique_ptr<StorageBackend> open(const QString& name, const QString& folder,
        bool crashRecovery, std::shared_ptr<BoxCipher> cipher);
    static QString findBoxFileAndCleanUp(const QString& name, const QString& folder);
    // Deletes the box, compaction and lock files that exist. ArgumentError without a folder.
    static void deleteBox(const QString& name, const QString& folder);
    static QString filePath(const QString& folder, const QString& name, const char* extension);
};

} // namespace velmora::box_store
