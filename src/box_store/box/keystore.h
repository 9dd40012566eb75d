#pragma once

#include "box_store/binary/frame.h"
#include "box_store/object/indexable_skip_list.h"

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace velmora::box_store {

// One change of a box: for a write the new value, for a deletion the value removed.
struct BoxEvent {
    BoxKey key;
    BoxValue value;
    bool deleted = false;
    // The deleted flag does not take part, as two events of one key and value are one change.
    bool operator==(const BoxEvent& other) const
    {
        return key == other.key && value == other.value;
    }
};

// The live entries of a box in key order, the count of frames in its file that no longer hold
// a live value, and the write batches whose file work has not finished. One thread.
class Keystore {
public:
    using Listener = std::function<void(const BoxEvent&)>;

    // Inserts a frame (a deletion removes its key) and returns the frame it superseded.
    FramePtr insert(FramePtr frame, bool notify = true);
    FramePtr get(const BoxKey& key) const { return m_entries.get(key); }
    bool containsKey(const BoxKey& key) const { return m_entries.get(key) != nullptr; }
    int64_t length() const { return m_entries.length(); }
    const IndexableSkipList& entries() const { return m_entries; }
    std::vector<FramePtr> frames() const;

    int64_t deletedEntries() const { return m_deletedEntries; }
    void resetDeletedEntries() { m_deletedEntries = 0; }

    // Applies one write batch and queues it; false when it changed nothing (nothing queued).
    bool beginTransaction(const std::vector<FramePtr>& frames);
    // The oldest queued batch reached the file.
    void commitTransaction();
    // The oldest queued batch failed: undoes it without disturbing later queued batches.
    void cancelTransaction();
    size_t pendingTransactions() const { return m_transactions.size(); }

    // Removes every entry, publishing one deletion per entry; returns how many there were.
    int64_t clear();

    // Change events of this box; returns an id for unwatch.
    int watch(Listener listener);
    void unwatch(int id);
    void closeWatchers() { m_listeners.clear(); }

private:
    struct KeyTransaction {
        std::vector<BoxKey> added;
        std::unordered_map<BoxKey, FramePtr, BoxKeyHash> deleted;
        bool touches(const BoxKey& key) const;
    };
    void publish(const BoxEvent& event);

    IndexableSkipList m_entries;
    int64_t m_deletedEntries = 0;
    std::deque<KeyTransaction> m_transactions;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextListenerId = 1;
};

} // namespace velmora::box_store
