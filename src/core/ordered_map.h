#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

// A map that keeps its keys in insertion order (re-assigning a key keeps its place; erasing and
// inserting again moves it to the end). Equality ignores the order. Lookups are O(1); erase is
// O(n). Value type: copies are deep. The key index is shared between copies until one of them
// adds or removes a key, so copying a map, or making one with another's keys, hashes nothing.
// Small maps (most records' maps: texts per language, a handful of settings) keep no index and
// are searched in place, which is faster than hashing and saves an allocation per map.
template<typename K, typename V, typename Hash = std::hash<K>> class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const auto& e : entries)
            set(e.first, e.second);
    }

    std::size_t size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.empty(); }
    bool contains(const K& key) const { return position(key) != npos; }

    const V* find(const K& key) const
    {
        const std::size_t at = position(key);
        return at == npos ? nullptr : &m_entries[at].second;
    }
    V* find(const K& key)
    {
        const std::size_t at = position(key);
        return at == npos ? nullptr : &m_entries[at].second;
    }
    // A map with the keys of `model`, in its order, holding `values` (one per key, in that order).
    static OrderedMap withKeysOf(const OrderedMap& model, std::vector<V> values)
    {
        OrderedMap out;
        if (values.size() != model.m_entries.size())
            throw std::invalid_argument("OrderedMap::withKeysOf: one value per key");
        out.m_entries.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            out.m_entries.emplace_back(model.m_entries[i].first, std::move(values[i]));
        out.m_index = model.m_index;
        return out;
    }
    void reserve(std::size_t count)
    {
        m_entries.reserve(count);
        if (count > kUnindexed)
            ownIndex().reserve(count);
    }
    std::optional<V> value(const K& key) const
    {
        const V* v = find(key);
        return v ? std::optional<V>(*v) : std::nullopt;
    }
    V valueOr(const K& key, V fallback) const
    {
        const V* v = find(key);
        return v ? *v : std::move(fallback);
    }

    // Inserts at the end or replaces the value in place.
    void set(const K& key, V value)
    {
        if (V* present = find(key)) {
            *present = std::move(value);
            return;
        }
        if (m_index || m_entries.size() >= kUnindexed)
            ownIndex().emplace(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
    }
    // Returns true when the key was present.
    bool erase(const K& key)
    {
        const std::size_t at = position(key);
        if (at == npos)
            return false;
        if (m_index) {
            Index& index = ownIndex();
            index.erase(key);
            for (auto& [k, i] : index)
                if (i > at)
                    --i;
        }
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }
    void clear()
    {
        m_entries.clear();
        m_index.reset();
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const std::vector<Entry>& entries() const { return m_entries; }
    std::vector<K> keys() const
    {
        std::vector<K> out;
        out.reserve(m_entries.size());
        for (const auto& e : m_entries)
            out.push_back(e.first);
        return out;
    }
    std::vector<V> values() const
    {
        std::vector<V> out;
        out.reserve(m_entries.size());
        for (const auto& e : m_entries)
            out.push_back(e.second);
        return out;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b)
    {
        if (a.size() != b.size())
            return false;
        // Maps made from one another mostly hold their keys in the same places, and with one
        // shared index always do: a key is looked up only where the two orders part.
        const bool sameOrder = a.m_index && a.m_index == b.m_index;
        for (std::size_t i = 0; i < a.m_entries.size(); ++i) {
            const auto& [k, v] = a.m_entries[i];
            const Entry& atSamePlace = b.m_entries[i];
            if (sameOrder || atSamePlace.first == k) {
                if (!(atSamePlace.second == v))
                    return false;
                continue;
            }
            const V* other = b.find(k);
            if (!other || !(*other == v))
                return false;
        }
        return true;
    }

private:
    using Index = std::unordered_map<K, std::size_t, Hash>;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // Up to this many keys a map keeps no index.
    static constexpr std::size_t kUnindexed = 8;

    std::size_t position(const K& key) const
    {
        if (m_index) {
            auto it = m_index->find(key);
            return it == m_index->end() ? npos : it->second;
        }
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].first == key)
                return i;
        return npos;
    }

    // The index, made this map's own before it changes (built from the entries when the map
    // first outgrows its unindexed size).
    Index& ownIndex()
    {
        if (!m_index) {
            m_index = std::make_shared<Index>();
            m_index->reserve(m_entries.size() + 1);
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                m_index->emplace(m_entries[i].first, i);
        } else if (m_index.use_count() > 1) {
            m_index = std::make_shared<Index>(*m_index);
        }
        return *m_index;
    }

    std::vector<Entry> m_entries;
    std::shared_ptr<Index> m_index; // null while the map is small
};

} // namespace velmora
