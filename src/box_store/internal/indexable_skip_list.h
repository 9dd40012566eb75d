#pragma once

#include "box_store/binary/box_key.h"
#include "box_store/internal/frame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace velmora::box_store {

// The ordered index of a box: each live key to the frame holding its value, in box key order,
// with lookup by key and by position in logarithmic expected time. Not copyable; one thread.
//
// While every new key has come after the last one (a box file read in key order, puts in key
// order) and no key has been removed, the entries are kept as a plain sorted array: appending
// and reading by position cost no node, lookups search the array. The first insert before the
// last key or removal builds the skip list from it.
class IndexableSkipList {
    struct Node;

public:
    static constexpr int maxHeight = 12;

    IndexableSkipList();
    ~IndexableSkipList();
    IndexableSkipList(const IndexableSkipList&) = delete;
    IndexableSkipList& operator=(const IndexableSkipList&) = delete;

    // Stores the frame under the key, which must be the frame's own key (ArgumentError
    // otherwise); returns the frame it replaced, or null for a new key.
    FramePtr insert(const BoxKey& key, FramePtr frame);
    // Takes a frame whose key comes after every key held, as a box read in key order brings
    // them, and answers true; otherwise leaves the frame as it is and answers false.
    bool appendIfLast(FramePtr& frame)
    {
        if (!m_flat
            || (!m_sorted.empty() && defaultKeyComparator(frame->key, m_sorted.back()->key) <= 0))
            return false;
        m_sorted.push_back(std::move(frame));
        m_length = static_cast<int64_t>(m_sorted.size());
        return true;
    }
    // Room for `count` entries while the entries are the sorted array (a box that opens knows
    // about how many its file holds); nothing otherwise.
    void reserve(size_t count)
    {
        if (m_flat)
            m_sorted.reserve(count);
    }
    // Removes the key; returns its frame, or null when it was absent.
    FramePtr remove(const BoxKey& key);
    // The key's frame, or null.
    FramePtr get(const BoxKey& key) const;
    // The entry at `index` in key order. RangeError outside 0..length-1; StateError
    // "Skip list is inconsistent." when the widths do not add up.
    const BoxKey& keyAt(int64_t index) const;
    const FramePtr& valueAt(int64_t index) const
    {
        // A box read in key order is still the sorted array: a scan by position reads it here.
        if (m_flat && static_cast<uint64_t>(index) < m_sorted.size()) [[likely]]
            return m_sorted[static_cast<size_t>(index)];
        return nodeValueAt(index);
    }
    int64_t length() const { return m_length; }
    int height() const { return m_height; }
    void clear();

    // Walks the live level-0 chain; changing the list while iterating is not supported.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(const Node* node)
            : m_node(node)
        {
        }
        explicit const_iterator(const FramePtr* entry)
            : m_entry(entry)
        {
        }
        const BoxKey& key() const;
        const FramePtr& frame() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const
        {
            return m_node == o.m_node && m_entry == o.m_entry;
        }

    private:
        const Node* m_node = nullptr;
        const FramePtr* m_entry = nullptr; // in the sorted array
    };
    const_iterator begin() const;
    const_iterator end() const;

    // For tests: true when every level is ordered and every width adds up.
    bool checkInvariants() const;
    // For tests: whether the entries are still the sorted array.
    bool isFlat() const { return m_flat; }

private:
    void checkIndex(int64_t index) const;
    const Node* nodeAt(int64_t index) const;
    const FramePtr& nodeValueAt(int64_t index) const;
    int drawLevel();
    const Node* findNode(const BoxKey& key) const;
    // The last node before `key` on each level in use, and its position; returns level 0's.
    Node* findPredecessors(const BoxKey& key, std::array<Node*, maxHeight>& update,
        std::array<int64_t, maxHeight>& rank);
    void append(FramePtr frame);
    // The array's position of `key`, or of the first entry after it.
    std::vector<FramePtr>::const_iterator lowerBound(const BoxKey& key) const;
    // The entries of the sorted array become skip list nodes.
    void buildNodes();
    Node* makeNode(FramePtr value, int levels);
    void releaseNode(Node* node);
    void destroyNodes();
    void reset();

    // Nodes are carved from large blocks, and a removed node's memory is kept for the next node
    // of as many levels: loading a box then costs no allocation per entry. clear() returns the
    // blocks.
    bool m_flat = true;
    std::vector<FramePtr> m_sorted; // the entries while m_flat
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    size_t m_blockUsed = 0;
    std::array<void*, maxHeight + 1> m_free {};
    Node* m_head = nullptr;
    std::array<Node*, maxHeight> m_tail; // the last node of each level, or the head
    std::array<int64_t, maxHeight> m_tailRank; // the position of each m_tail (-1: the head)
    // The node last found by position, so that reading positions in ascending order steps
    // along level 0; any change of the list forgets it.
    mutable const Node* m_cursor = nullptr;
    mutable int64_t m_cursorIndex = -1;
    int m_height = 1;
    int64_t m_length = 0;
    // xorshift64* state: a level needs a few fair coins, not a statistical generator's quality.
    uint64_t m_random;
};

} // namespace velmora::box_store
