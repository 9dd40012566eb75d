/*
 * Keeps frames sorted by BoxKey in a skip list whose links also carry widths, so an entry can be
 * reached by key or by position. A search starts at the head, which holds no entry and counts as
 * position -1, runs along the sparse upper levels and drops to level 0, where the entries are
 * chained in key order. insert and remove note the predecessor on each level in use, then relink
 * and correct the widths that nodeAt adds up. m_tail holds the last node of a level, or the head
 * where the level is empty, which lets an append skip the search.
 */
#include "box_store/object/indexable_skip_list.h"

#include "core/platform_errors.h"

#include <unordered_map>

namespace velmora::box_store {

// A node and its links live in one allocation: the links follow the node.
struct IndexableSkipList::Node {
    struct Link {
        Node* next;
        // Number of positions from the previous node on this level to this node. It is stored on
        // the arriving side, so the head's own widths stay 0 and are not read.
        int64_t width;
    };
    BoxKey key;
    FramePtr value;
    // Number of links behind the node. Valid levels are 0 to levels - 1; the accessors do not
    // check the range.
    int levels;

    Link* links() { return reinterpret_cast<Link*>(this + 1); }
    const Link* links() const { return reinterpret_cast<const Link*>(this + 1); }
    Node*& next(int level) { return links()[level].next; }
    Node* next(int level) const { return links()[level].next; }
    int64_t& width(int level) { return links()[level].width; }
    int64_t width(int level) const { return links()[level].width; }

    static Node* make(BoxKey key, FramePtr value, int levels)
    {
        // The links start at this + 1, which suits a Link only if the node's size is a multiple of
        // the link's alignment.
        static_assert(sizeof(Node) % alignof(Link) == 0);
        void* memory = ::operator new(sizeof(Node) + sizeof(Link) * static_cast<size_t>(levels));
        Node* node = new (memory) Node { std::move(key), std::move(value), levels };
        for (int i = 0; i < levels; ++i)
            node->links()[i] = Link { nullptr, 0 };
        return node;
    }
    static void destroy(Node* node)
    {
        // The memory came from ::operator new with extra room for links, so the destructor is run
        // by hand before the block is released.
        node->~Node();
        ::operator delete(node);
    }
};

IndexableSkipList::IndexableSkipList()
    : m_head(Node::make(BoxKey(), nullptr, maxHeight))
    , m_random(std::random_device {}())
{
    m_tail.fill(m_head);
}

IndexableSkipList::~IndexableSkipList()
{
    // clear() starts from the head, so the head has to be destroyed last.
    clear();
    Node::destroy(m_head);
}

// Counts even draws until the first odd one: even, even, odd gives level 2, a node with three
// links. About half the nodes reach level 1 and a quarter level 2, which keeps the upper levels
// sparse.
int IndexableSkipList::drawLevel()
{
    int level = 0;
    while (level < maxHeight - 1 && (m_random() & 1u) == 0)
        ++level;
    return level;
}

// Stops at the last node whose key is smaller than `key`; its level 0 successor is then the match
// or the first larger key. Returns null when the key is absent.
const IndexableSkipList::Node* IndexableSkipList::findNode(const BoxKey& key) const
{
    const Node* x = m_head;
    for (int j = m_height - 1; j >= 0; --j)
        while (x->next(j) && defaultKeyComparator(key, x->next(j)->key) > 0)
            x = x->next(j);
    const Node* candidate = x->next(0);
    return candidate && defaultKeyComparator(key, candidate->key) == 0 ? candidate : nullptr;
}

FramePtr IndexableSkipList::get(const BoxKey& key) const
{
    const Node* node = findNode(key);
    return node ? node->value : nullptr;
}

// Returns the frame that was replaced, or null for a new key. Replacing keeps the node, its
// position and the widths.
FramePtr IndexableSkipList::insert(const BoxKey& key, FramePtr frame)
{
    // update[j] is the last node before the new key on level j, and rank[j] is that node's
    // position, -1 for the head.
    std::array<Node*, maxHeight> update {};
    std::array<int64_t, maxHeight> rank {};
    Node* x = m_head;
    // The length test comes first because in an empty list m_tail[0] is the head, whose key is no
    // entry.
    if (m_length > 0 && defaultKeyComparator(key, m_tail[0]->key) > 0) {
        // After the last key (a file loads in key order more often than not): the predecessors
        // are the last nodes of each level, and their positions follow from the widths between
        // them.
        update[0] = m_tail[0];
        rank[0] = m_length - 1;
        for (int j = 1; j < m_height; ++j) {
            update[j] = m_tail[j];
            int64_t distance = 0;
            for (Node* y = update[j]; y != update[j - 1];) {
                y = y->next(j - 1);
                distance += y->width(j - 1);
            }
            // With the level 0 tail at position 9 and the level 1 tail three entries before it,
            // rank[1] is 9 - 3 = 6.
            rank[j] = rank[j - 1] - distance;
        }
        x = m_tail[0];
    } else {
        int64_t position = -1;
        for (int j = m_height - 1; j >= 0; --j) {
            while (x->next(j) && defaultKeyComparator(key, x->next(j)->key) > 0) {
                position += x->next(j)->width(j);
                x = x->next(j);
            }
            update[j] = x;
            rank[j] = position;
        }
    }
    // Has to come before any level is drawn or width changed. After the append path x is the last
    // node, so there is no successor to compare.
    if (Node* existing = x->next(0); existing && defaultKeyComparator(key, existing->key) == 0) {
        FramePtr old = std::move(existing->value);
        existing->value = std::move(frame);
        return old;
    }

    int top = drawLevel();
    if (top >= m_height) {
        // The list grows by at most one level per insert, however high the draw. The new level is
        // empty, so the head is its predecessor at position -1.
        top = m_height;
        update[top] = m_head;
        rank[top] = -1;
        ++m_height;
    }
    Node* node = Node::make(key, std::move(frame), top + 1);
    const int64_t newPosition = rank[0] + 1;
    for (int j = m_height - 1; j >= 0; --j) {
        Node* prev = update[j];
        Node* succ = prev->next(j);
        // The node does not reach this level, but the link passing over it now spans one more
        // entry.
        if (j > top) {
            if (succ)
                ++succ->width(j);
            continue;
        }
        node->next(j) = succ;
        prev->next(j) = node;
        if (!succ)
            m_tail[j] = node;
        node->width(j) = newPosition - rank[j];
        // Example: prev at position 2, succ at 7 with width 5, new node at 4. The node's width is
        // 4 - 2 = 2 and succ's becomes 5 + 1 - 2 = 4, which puts succ at its new position 8.
        if (succ)
            succ->width(j) = succ->width(j) + 1 - node->width(j);
    }
    ++m_length;
    return nullptr;
}

// Returns the removed frame, or null when the key is absent. `key` may refer to the node's own
// key, since it is not read after the node is destroyed.
FramePtr IndexableSkipList::remove(const BoxKey& key)
{
    std::array<Node*, maxHeight> update {};
    Node* x = m_head;
    for (int j = m_height - 1; j >= 0; --j) {
        while (x->next(j) && defaultKeyComparator(key, x->next(j)->key) > 0)
            x = x->next(j);
        update[j] = x;
    }
    Node* node = x->next(0);
    if (!node || defaultKeyComparator(key, node->key) != 0)
        return nullptr;
    const int top = node->levels - 1;
    for (int i = m_height - 1; i >= 0; --i) {
        if (i > top) {
            if (Node* succ = update[i]->next(i))
                --succ->width(i);
            continue;
        }
        update[i]->next(i) = node->next(i);
        if (m_tail[i] == node)
            m_tail[i] = update[i];
        // The successor takes over the node's span less the node itself: widths 2 and 4 merge into
        // 5, the reverse of the sum in insert.
        if (Node* succ = node->next(i))
            succ->width(i) += node->width(i) - 1;
    }
    // Tested after unlinking, when the head's null link shows that the top level is empty. One
    // level is dropped at most, and level 0 stays.
    if (top + 1 == m_height && m_height > 1 && !m_head->next(m_height - 1))
        --m_height;
    --m_length;
    FramePtr value = std::move(node->value);
    Node::destroy(node);
    return value;
}

const IndexableSkipList::Node* IndexableSkipList::nodeAt(int64_t index) const
{
    if (index < 0 || index >= m_length)
        throw RangeError(QStringLiteral("Invalid value: Not in inclusive range 0..%1: %2")
                             .arg(m_length - 1)
                             .arg(index));
    // `remaining` counts the entries still to pass. The walk ends on the node just before `index`:
    // for index 3 it has used up widths of 3 from position -1 and stands at position 2, so the
    // level 0 successor is the answer.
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
    return node;
}

const BoxKey& IndexableSkipList::keyAt(int64_t index) const
{
    return nodeAt(index)->key;
}

const FramePtr& IndexableSkipList::valueAt(int64_t index) const
{
    return nodeAt(index)->value;
}

void IndexableSkipList::clear()
{
    Node* x = m_head->next(0);
    while (x) {
        // Read before the node is destroyed, because the link lives in the node's own memory.
        Node* next = x->next(0);
        Node::destroy(x);
        x = next;
    }
    // Covers the unused levels too, so that no link or tail still points at a destroyed node.
    for (int i = 0; i < maxHeight; ++i) {
        m_head->next(i) = nullptr;
        m_tail[i] = m_head;
    }
    m_height = 1;
    m_length = 0;
}

IndexableSkipList::const_iterator IndexableSkipList::begin() const
{
    return const_iterator(m_head->next(0));
}

const BoxKey& IndexableSkipList::const_iterator::key() const
{
    return m_node->key;
}

const FramePtr& IndexableSkipList::const_iterator::frame() const
{
    return m_node->value;
}

// Requires a current entry; stepping from the last one leaves a null node.
IndexableSkipList::const_iterator& IndexableSkipList::const_iterator::operator++()
{
    m_node = m_node->next(0);
    return *this;
}

// Numbers the nodes along level 0, checking strict key order and widths of 1, then requires the
// widths summed along each upper level in use to give the same positions. Levels from m_height up
// must be empty.
bool IndexableSkipList::checkInvariants() const
{
    if (m_height < 1 || m_height > maxHeight)
        return false;
    std::unordered_map<const Node*, int64_t> positions;
    int64_t count = 0;
    for (const Node* x = m_head->next(0); x; x = x->next(0)) {
        if (x->width(0) != 1)
            return false;
        if (x->next(0) && defaultKeyComparator(x->key, x->next(0)->key) >= 0)
            return false;
        positions[x] = count++;
    }
    if (count != m_length)
        return false;
    for (int j = 1; j < maxHeight; ++j) {
        if (j >= m_height) {
            if (m_head->next(j))
                return false;
            continue;
        }
        int64_t position = -1;
        for (const Node* x = m_head->next(j); x; x = x->next(j)) {
            position += x->width(j);
            if (positions.at(x) != position)
                return false;
        }
    }
    return true;
}

} // namespace velmora::box_store
