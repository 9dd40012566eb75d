#include "box_store/internal/indexable_skip_list.h"

#include "core/platform_errors.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <unordered_map>
#include <utility>

namespace velmora::box_store {

// A node and its links live in one piece of memory: the links follow the node. The node keeps
// a view of its frame's key rather than a copy: copying the string is an atomic reference count
// update, which stalls behind the value bytes just written while a box loads. The frame holds
// the key's text for as long as it is the node's value.
struct IndexableSkipList::Node {
    struct Link {
        Node* next;
        int64_t width;
    };
    FramePtr value;
    int64_t intKey;
    QStringView textKey;
    bool isIntKey;
    int levels;

    const BoxKey& key() const { return value->key; }
    // Where `key` sorts against this node's key (defaultKeyComparator(key, this key)), without
    // touching the frame.
    int orderOf(const BoxKey& key) const
    {
        if (key.isInt()) {
            if (!isIntKey)
                return -1;
            return key.toInt() < intKey ? -1 : (key.toInt() > intKey ? 1 : 0);
        }
        if (isIntKey)
            return 1;
        const int c = QStringView(key.toString()).compare(textKey, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    void viewKeyOf(const Frame& frame)
    {
        isIntKey = frame.key.isInt();
        intKey = isIntKey ? frame.key.toInt() : 0;
        textKey = isIntKey ? QStringView() : QStringView(frame.key.toString());
    }

    Link* links() { return reinterpret_cast<Link*>(this + 1); }
    const Link* links() const { return reinterpret_cast<const Link*>(this + 1); }
    Node*& next(int level) { return links()[level].next; }
    Node* next(int level) const { return links()[level].next; }
    int64_t& width(int level) { return links()[level].width; }
    int64_t width(int level) const { return links()[level].width; }

    static size_t sizeFor(int levels)
    {
        static_assert(sizeof(Node) % alignof(Link) == 0);
        return sizeof(Node) + sizeof(Link) * static_cast<size_t>(levels);
    }
};

namespace {
constexpr size_t kBlockSize = 64 * 1024;

} // namespace

IndexableSkipList::Node* IndexableSkipList::makeNode(FramePtr value, int levels)
{
    const size_t size = Node::sizeFor(levels);
    void* memory = m_free[static_cast<size_t>(levels)];
    if (memory) {
        m_free[static_cast<size_t>(levels)] = *static_cast<void**>(memory);
    } else {
        if (m_blockUsed + size > kBlockSize) {
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
            m_blockUsed = 0;
            // Under the address sanitizer, memory that holds no node is unaddressable.
            ASAN_POISON_MEMORY_REGION(m_blocks.back().get(), kBlockSize);
        }
        memory = m_blocks.back().get() + m_blockUsed;
        m_blockUsed += size;
    }
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
    Node* node = new (memory) Node { std::move(value), 0, {}, true, levels };
    if (node->value)
        node->viewKeyOf(*node->value);
    for (int i = 0; i < levels; ++i)
        node->links()[i] = Node::Link { nullptr, 0 };
    return node;
}

void IndexableSkipList::releaseNode(Node* node)
{
    const auto levels = static_cast<size_t>(node->levels);
    node->~Node();
    void* memory = node;
    *static_cast<void**>(memory) = m_free[levels];
    m_free[levels] = memory;
    ASAN_POISON_MEMORY_REGION(static_cast<std::byte*>(memory) + sizeof(void*),
        Node::sizeFor(static_cast<int>(levels)) - sizeof(void*));
}

namespace {
// A seed for the level coins. They need only be fair and differ between lists, not be
// unpredictable; std::random_device asks the processor or the system on every list made, which
// in a virtual machine costs more than reading a small box.
uint64_t levelSeed(const void* list)
{
    static std::atomic<uint64_t> made { 0 };
    uint64_t z = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
        ^ (reinterpret_cast<uintptr_t>(list) << 16)
        ^ (made.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ULL);
    // splitmix64's finaliser spreads the few changing bits over the whole state.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return (z ^ (z >> 31)) | 1;
}
} // namespace

IndexableSkipList::IndexableSkipList()
    : m_random(levelSeed(this))
{
    reset();
}

IndexableSkipList::~IndexableSkipList()
{
    destroyNodes();
}

void IndexableSkipList::destroyNodes()
{
    for (Node* x = m_head; x;) {
        Node* next = x->next(0);
        x->~Node();
        x = next;
    }
}

void IndexableSkipList::reset()
{
    for (const auto& block : m_blocks)
        ASAN_UNPOISON_MEMORY_REGION(block.get(), kBlockSize);
    m_blocks.clear();
    m_blockUsed = kBlockSize;
    m_free.fill(nullptr);
    m_head = makeNode(nullptr, maxHeight);
    m_tail.fill(m_head);
    m_tailRank.fill(-1);
    m_cursor = nullptr;
    m_height = 1;
    m_length = 0;
}

int IndexableSkipList::drawLevel()
{
    // Each bit of one draw is one fair coin: the level is the run of zero bits from the lowest.
    m_random ^= m_random >> 12;
    m_random ^= m_random << 25;
    m_random ^= m_random >> 27;
    const auto bits = static_cast<uint32_t>((m_random * 0x2545F4914F6CDD1DULL) >> 32);
    return std::min(std::countr_zero(bits), maxHeight - 1);
}

const IndexableSkipList::Node* IndexableSkipList::findNode(const BoxKey& key) const
{
    const Node* x = m_head;
    for (int j = m_height - 1; j >= 0; --j)
        while (x->next(j) && x->next(j)->orderOf(key) > 0)
            x = x->next(j);
    const Node* candidate = x->next(0);
    return candidate && candidate->orderOf(key) == 0 ? candidate : nullptr;
}

std::vector<FramePtr>::const_iterator IndexableSkipList::lowerBound(const BoxKey& key) const
{
    return std::lower_bound(
        m_sorted.begin(), m_sorted.end(), key, [](const FramePtr& entry, const BoxKey& k) {
            return defaultKeyComparator(entry->key, k) < 0;
        });
}

void IndexableSkipList::buildNodes()
{
    if (!m_flat)
        return;
    m_flat = false;
    std::vector<FramePtr> sorted = std::exchange(m_sorted, {});
    m_length = 0;
    for (FramePtr& frame : sorted)
        append(std::move(frame));
}

FramePtr IndexableSkipList::get(const BoxKey& key) const
{
    if (m_flat) {
        const auto at = lowerBound(key);
        return at != m_sorted.end() && defaultKeyComparator(key, (*at)->key) == 0 ? *at : nullptr;
    }
    const Node* node = findNode(key);
    return node ? node->value : nullptr;
}

IndexableSkipList::Node* IndexableSkipList::findPredecessors(
    const BoxKey& key, std::array<Node*, maxHeight>& update, std::array<int64_t, maxHeight>& rank)
{
    Node* x = m_head;
    int64_t position = -1;
    for (int j = m_height - 1; j >= 0; --j) {
        while (x->next(j) && x->next(j)->orderOf(key) > 0) {
            position += x->next(j)->width(j);
            x = x->next(j);
        }
        update[j] = x;
        rank[j] = position;
    }
    return x;
}

void IndexableSkipList::append(FramePtr frame)
{
    // The predecessors are the last nodes of each level, whose positions are kept, and no node
    // follows the new one on any level.
    int top = drawLevel();
    if (top >= m_height)
        top = m_height++; // the new level's last node is the head, at position -1
    Node* node = makeNode(std::move(frame), top + 1);
    for (int j = 0; j <= top; ++j) {
        m_tail[j]->next(j) = node;
        node->width(j) = m_length - m_tailRank[j];
        m_tail[j] = node;
        m_tailRank[j] = m_length;
    }
    m_cursor = nullptr;
    ++m_length;
}

FramePtr IndexableSkipList::insert(const BoxKey& key, FramePtr frame)
{
    if (!frame || (&key != &frame->key && defaultKeyComparator(key, frame->key) != 0))
        throw ArgumentError(QStringLiteral("The frame must hold the key it is stored under"),
            QStringLiteral("frame"));
    if (m_flat) {
        if (m_sorted.empty() || defaultKeyComparator(key, m_sorted.back()->key) > 0) {
            m_sorted.push_back(std::move(frame));
            m_length = static_cast<int64_t>(m_sorted.size());
            return nullptr;
        }
        const auto at = lowerBound(key);
        if (at != m_sorted.end() && defaultKeyComparator(key, (*at)->key) == 0) {
            FramePtr& slot = m_sorted[static_cast<size_t>(at - m_sorted.begin())];
            FramePtr old = std::move(slot);
            slot = std::move(frame);
            return old;
        }
        buildNodes(); // a new key before the last one
    }
    // A file loads in key order more often than not: a key after the last one is appended.
    if (m_length == 0 || m_tail[0]->orderOf(key) > 0) {
        append(std::move(frame));
        return nullptr;
    }
    // Only the levels in use are filled; a new top level sets its own slot below.
    std::array<Node*, maxHeight> update;
    std::array<int64_t, maxHeight> rank;
    Node* x = findPredecessors(key, update, rank);
    if (Node* existing = x->next(0); existing && existing->orderOf(key) == 0) {
        FramePtr old = std::move(existing->value);
        existing->value = std::move(frame);
        existing->viewKeyOf(*existing->value); // the old frame may go, and its key text with it
        return old;
    }

    int top = drawLevel();
    if (top >= m_height) {
        top = m_height;
        update[top] = m_head;
        rank[top] = -1;
        ++m_height;
    }
    m_cursor = nullptr;
    Node* node = makeNode(std::move(frame), top + 1);
    const int64_t newPosition = rank[0] + 1;
    for (int j = m_height - 1; j >= 0; --j) {
        Node* prev = update[j];
        Node* succ = prev->next(j);
        if (m_tailRank[j] >= newPosition)
            ++m_tailRank[j]; // the last node of this level moves one step right
        if (j > top) {
            if (succ)
                ++succ->width(j);
            continue;
        }
        node->next(j) = succ;
        prev->next(j) = node;
        if (!succ) {
            m_tail[j] = node;
            m_tailRank[j] = newPosition;
        }
        node->width(j) = newPosition - rank[j];
        if (succ)
            succ->width(j) = succ->width(j) + 1 - node->width(j);
    }
    ++m_length;
    return nullptr;
}

FramePtr IndexableSkipList::remove(const BoxKey& key)
{
    if (m_flat) {
        const auto at = lowerBound(key);
        if (at == m_sorted.end() || defaultKeyComparator(key, (*at)->key) != 0)
            return nullptr;
        buildNodes();
    }
    std::array<Node*, maxHeight> update;
    std::array<int64_t, maxHeight> rank;
    Node* x = findPredecessors(key, update, rank);
    Node* node = x->next(0);
    if (!node || node->orderOf(key) != 0)
        return nullptr;
    m_cursor = nullptr;
    const int64_t removedPosition = rank[0] + 1;
    const int top = node->levels - 1;
    for (int i = m_height - 1; i >= 0; --i) {
        if (m_tail[i] == node) {
            m_tail[i] = update[i];
            m_tailRank[i] = rank[i];
        } else if (m_tailRank[i] > removedPosition) {
            --m_tailRank[i];
        }
        if (i > top) {
            if (Node* succ = update[i]->next(i))
                --succ->width(i);
            continue;
        }
        update[i]->next(i) = node->next(i);
        if (Node* succ = node->next(i))
            succ->width(i) += node->width(i) - 1;
    }
    if (top + 1 == m_height && m_height > 1 && !m_head->next(m_height - 1))
        --m_height;
    --m_length;
    FramePtr value = std::move(node->value);
    releaseNode(node);
    return value;
}

void IndexableSkipList::checkIndex(int64_t index) const
{
    if (index < 0 || index >= m_length)
        throw RangeError(QStringLiteral("Invalid value: Not in inclusive range 0..%1: %2")
                             .arg(m_length - 1)
                             .arg(index));
}

const IndexableSkipList::Node* IndexableSkipList::nodeAt(int64_t index) const
{
    checkIndex(index);
    // Reading entries by ascending position (a scan of the box) steps along level 0.
    if (m_cursor && index == m_cursorIndex + 1 && m_cursor->next(0)) {
        m_cursor = m_cursor->next(0);
        m_cursorIndex = index;
        return m_cursor;
    }
    if (m_cursor && index == m_cursorIndex)
        return m_cursor;
    const Node* x = m_head;
    int64_t remaining = index;
    for (int j = m_height - 1; j >= 0; --j) {
        while (x->next(j) && remaining >= x->next(j)->width(j)) {
            remaining -= x->next(j)->width(j);
            x = x->next(j);
        }
    }
    const Node* node = x->next(0);
    if (!node)
        throw StateError(QStringLiteral("Skip list is inconsistent."));
    m_cursor = node;
    m_cursorIndex = index;
    return node;
}

const FramePtr& IndexableSkipList::nodeValueAt(int64_t index) const
{
    return nodeAt(index)->value;
}

const BoxKey& IndexableSkipList::keyAt(int64_t index) const
{
    return valueAt(index)->key;
}

void IndexableSkipList::clear()
{
    destroyNodes();
    reset(); // gives the node memory back
    m_sorted.clear();
    m_flat = true;
}

IndexableSkipList::const_iterator IndexableSkipList::begin() const
{
    return m_flat ? const_iterator(m_sorted.data()) : const_iterator(m_head->next(0));
}

IndexableSkipList::const_iterator IndexableSkipList::end() const
{
    return m_flat ? const_iterator(m_sorted.data() + m_sorted.size()) : const_iterator();
}

const BoxKey& IndexableSkipList::const_iterator::key() const
{
    return m_entry ? (*m_entry)->key : m_node->key();
}

const FramePtr& IndexableSkipList::const_iterator::frame() const
{
    return m_entry ? *m_entry : m_node->value;
}

IndexableSkipList::const_iterator& IndexableSkipList::const_iterator::operator++()
{
    if (m_entry)
        ++m_entry;
    else
        m_node = m_node->next(0);
    return *this;
}

bool IndexableSkipList::checkInvariants() const
{
    if (m_height < 1 || m_height > maxHeight)
        return false;
    if (m_flat) {
        if (m_head->next(0) || m_height != 1 || m_length != static_cast<int64_t>(m_sorted.size()))
            return false;
        for (size_t i = 0; i < m_sorted.size(); ++i)
            if (!m_sorted[i]
                || (i > 0 && defaultKeyComparator(m_sorted[i - 1]->key, m_sorted[i]->key) >= 0))
                return false;
        return true;
    }
    std::unordered_map<const Node*, int64_t> positions;
    int64_t count = 0;
    for (const Node* x = m_head->next(0); x; x = x->next(0)) {
        if (x->width(0) != 1)
            return false;
        if (x->next(0) && defaultKeyComparator(x->key(), x->next(0)->key()) >= 0)
            return false;
        // The node's view must show its own frame's key.
        if (x->orderOf(x->key()) != 0
            || (!x->isIntKey && x->textKey.data() != x->key().toString().constData()))
            return false;
        positions[x] = count++;
    }
    if (count != m_length)
        return false;
    for (int j = 0; j < maxHeight; ++j) {
        if (j >= m_height) {
            if (m_head->next(j))
                return false;
            continue;
        }
        int64_t position = -1;
        const Node* last = m_head;
        for (const Node* x = m_head->next(j); x; x = x->next(j)) {
            position += x->width(j);
            if (positions.at(x) != position)
                return false;
            last = x;
        }
        if (m_tail[j] != last || m_tailRank[j] != position)
            return false;
    }
    return true;
}

} // namespace velmora::box_store
