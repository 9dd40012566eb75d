#pragma once

#include "box_store/binary/box_key.h"
#include "box_store/binary/box_value.h"
#include "box_store/box/box_event.h"
#include "core/subscription.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace velmora::box_store {

class BoxStore;
class BoxStoreInternal;
class Keystore;
struct Frame;
class StorageBackend;

// A named, open key-value table. Every live entry is held in memory; every change is appended
// to the box file. Writes change the entries at the call and return once the batch is in the
// file; a failed write is rolled back in memory and rethrown. Nothing reaches the disk until
// flush(). Boxes are made by BoxStore::openBox and shared; one thread (the UI thread).
// Every operation except name, isOpen, toMap, flush, close, deleteFromDisk and watch throws
// BoxStoreError "Box has already been closed." on a closed box.
class Box : public std::enable_shared_from_this<Box> {
public:
    using Entry = std::pair<BoxKey, BoxValue>;

    Box(BoxStore* engine, QString name, std::unique_ptr<StorageBackend> backend, QString valueType);
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    const QString& name() const { return m_name; }
    bool isOpen() const { return m_isOpen; }
    const QString& valueType() const { return m_valueType; }

    int64_t length() const;
    bool isEmpty() const { return length() == 0; }
    bool isNotEmpty() const { return length() != 0; }
    bool containsKey(const BoxKey& key) const;
    // The key's value, or defaultValue when it holds none.
    BoxValue get(const BoxKey& key, BoxValue defaultValue = {}) const;
    // In key order: integer keys ascending, then string keys by UTF-16 code units.
    std::vector<BoxKey> keys() const;
    std::vector<BoxValue> values() const;
    // RangeError outside 0..length-1.
    BoxKey keyAt(int64_t index) const;
    BoxValue getAt(int64_t index) const;
    // Every entry in key order; on a closed box, the entries it held when it closed.
    std::vector<Entry> toMap() const;

    // Keys without a stored form throw ArgumentError before anything changes.
    void put(const BoxKey& key, BoxValue value);
    // One write batch: one frame per entry, in order.
    void putAll(const std::vector<Entry>& entries);
    void deleteKey(const BoxKey& key);
    // One batch with a deletion frame for every listed key that holds a value.
    void deleteAll(const std::vector<BoxKey>& keys);
    // Empties the file and the entries; returns how many entries were removed.
    int64_t clear();
    void flush();
    // Rewrites the file with the live frames only (normally started by the compaction rule).
    void compact();
    void close();
    void deleteFromDisk();

    // Calls the listener with every change until the subscription ends (or the box closes).
    // The subscription may outlive the box; ending it then does nothing.
    [[nodiscard]] Subscription watch(BoxListener listener);

    // Frames in the file that no longer hold a live value.
    int64_t deletedEntries() const;

    // Compact when more than 60 superseded frames make up more than 15% of the live entries.
    static bool defaultCompactionStrategy(int64_t entries, int64_t deletedEntries);

private:
    friend class BoxStoreInternal;

    // Used by BoxStore when the box opens: takes the lock and loads the file.
    void initialize();
    // Every read asks this first: the test stays inline, the throw does not.
    void checkOpen() const
    {
        if (!m_isOpen) [[unlikely]]
            throwClosed();
    }
    [[noreturn]] static void throwClosed();
    void writeFrames(const std::vector<std::shared_ptr<Frame>>& frames);
    void performCompactionIfNeeded();
    void detach();

    BoxStore* m_engine;
    QString m_name;
    std::unique_ptr<StorageBackend> m_backend;
    QString m_valueType;
    std::unique_ptr<Keystore> m_keystore;
    bool m_isOpen = true;
};

} // namespace velmora::box_store
