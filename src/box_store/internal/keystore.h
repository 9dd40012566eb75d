#pragma once

#include "box_store/box/box_event.h"
#include "box_store/internal/frame.h"
#include "box_store/internal/indexable_skip_list.h"
#include "core/subscription.h"

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora::box_store {

// The live entries of a box in key order, the count of frames in its file that no longer hold
// a live value, and the write batches whose file work has not finished. One thread.
class Keystore {
public:
    using Listener = BoxListener;

    Keystore();
    Keystore(const Keystore&) = delete;
    Keystore& operator=(const Keystore&) = delete;

    // Inserts a frame (a deletion removes its key) and returns the frame it superseded.
    FramePtr insert(FramePtr frame, bool notify = true);
    // The same without change events for a frame read from the file whose key comes after
    // every key held (the common case while a box opens); false, frame untouched, otherwise.
    bool appendRead(FramePtr& frame) { return !frame->deleted && m_entries.appendIfLast(frame); }
    // Room for about `count` entries read from the file.
    void reserveRead(size_t count) { m_entries.reserve(count); }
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

    // Change events of this box until the subscription ends. The subscription may outlive the
    // keystore: it holds the listener table weakly.
    [[nodiscard]] Subscription watch(Listener listener);
    void closeWatchers() { m_listeners->entries.clear(); }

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
    struct Listeners {
        std::vector<std::pair<int, Listener>> entries;
        int nextId = 1;
    };
    std::shared_ptr<Listeners> m_listeners;
};

} // namespace velmora::box_store
