#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace velmora {

// A set that keeps its elements in insertion order (inserting a present element keeps its
// place; erasing and inserting again moves it to the end). Equality ignores the order. Lookups
// and inserts are O(1) on an open-addressed table; erase is O(n). clear is O(size) and keeps the
// storage, so a set that is cleared and refilled (the spatial index's query result) allocates
// nothing once it has grown. Value type: copies are deep.
template<typename K, typename Hash = std::hash<K>> class OrderedSet {
public:
    using const_iterator = typename std::vector<K>::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<K> elements)
    {
        for (const auto& e : elements)
            insert(e);
    }

    std::size_t size() const { return m_elements.size(); }
    bool isEmpty() const { return m_elements.empty(); }
    bool contains(const K& element) const
    {
        if (m_slots.empty())
            return false;
        return m_slots[probe(element, Hash {}(element))] >= 0;
    }

    // Returns true when the element was not present.
    bool insert(const K& element)
    {
        if ((m_elements.size() + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::size_t h = Hash {}(element);
        const std::size_t at = probe(element, h);
        if (m_slots[at] >= 0)
            return false;
        m_slots[at] = static_cast<int32_t>(m_elements.size());
        m_elements.push_back(element);
        m_hashes.push_back(h);
        m_slotOf.push_back(at);
        return true;
    }
    // Returns true when the element was present.
    bool erase(const K& element)
    {
        if (m_slots.empty())
            return false;
        const std::size_t at = probe(element, Hash {}(element));
        const int32_t index = m_slots[at];
        if (index < 0)
            return false;
        m_elements.erase(m_elements.begin() + index);
        m_hashes.erase(m_hashes.begin() + index);
        m_slotOf.erase(m_slotOf.begin() + index);
        rehash(m_slots.size()); // linear probing has no cheap removal; erase is rare
        return true;
    }
    void clear()
    {
        for (std::size_t slot : m_slotOf)
            m_slots[slot] = -1;
        m_elements.clear();
        m_hashes.clear();
        m_slotOf.clear();
    }

    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }
    // The elements in insertion order.
    const std::vector<K>& elements() const { return m_elements; }

    friend bool operator==(const OrderedSet& a, const OrderedSet& b)
    {
        if (a.size() != b.size())
            return false;
        for (const auto& e : a.m_elements)
            if (!b.contains(e))
                return false;
        return true;
    }

private:
    // The slot holding `element`, or the empty slot where it would go. The table is never full.
    std::size_t probe(const K& element, std::size_t h) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const int32_t index = m_slots[i];
            if (index < 0
                || (m_hashes[static_cast<std::size_t>(index)] == h
                    && m_elements[static_cast<std::size_t>(index)] == element))
                return i;
        }
    }
    void rehash(std::size_t capacity)
    {
        m_slots.assign(capacity, -1);
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            const std::size_t at = probe(m_elements[i], m_hashes[i]);
            m_slots[at] = static_cast<int32_t>(i);
            m_slotOf[i] = at;
        }
    }

    std::vector<K> m_elements;
    std::vector<std::size_t> m_hashes; // per element
    std::vector<std::size_t> m_slotOf; // per element: its slot
    std::vector<int32_t> m_slots; // element index, or -1; a power of two, at most half full
};

} // namespace velmora
