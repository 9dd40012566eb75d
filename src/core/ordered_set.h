#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace velmora {

// A set that keeps its elements in insertion order (inserting a present element keeps its
// place; erasing and inserting again moves it to the end). Equality ignores the order. Lookups
// and inserts are O(1); erase is O(n); clear keeps the allocated storage, so a set that is
// cleared and refilled does not allocate again. Value type: copies are deep.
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
    bool contains(const K& element) const { return m_index.count(element) != 0; }

    // Returns true when the element was not present.
    bool insert(const K& element)
    {
        if (!m_index.emplace(element, m_elements.size()).second)
            return false;
        m_elements.push_back(element);
        return true;
    }
    // Returns true when the element was present.
    bool erase(const K& element)
    {
        auto it = m_index.find(element);
        if (it == m_index.end())
            return false;
        const std::size_t at = it->second;
        m_index.erase(it);
        m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t i = at; i < m_elements.size(); ++i)
            m_index[m_elements[i]] = i;
        return true;
    }
    void clear()
    {
        m_elements.clear();
        m_index.clear();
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
    std::vector<K> m_elements;
    std::unordered_map<K, std::size_t, Hash> m_index;
};

} // namespace velmora
