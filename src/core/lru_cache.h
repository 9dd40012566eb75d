#pragma once

#include <QHash>

#include <cstddef>
#include <iterator>
#include <limits>
#include <list>
#include <utility>

namespace velmora {

// A map that keeps at most `capacity` entries and, optionally, entries whose costs (pixels,
// bytes) add up to at most `costBudget`; the least recently used entries leave first to make
// room. A lookup that finds an entry makes it the most recent one. A new entry is always kept,
// even one that alone exceeds the budget: it then stays alone until the next insert.
// Pointers and references to a value stay valid until its entry leaves. Not locked.
template<typename Key, typename Value> class LruCache {
public:
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    explicit LruCache(std::size_t capacity, std::size_t costBudget = unlimited)
        : m_capacity(capacity)
        , m_costBudget(costBudget)
    {
    }
    // The index points into the entry list: a copy would point into the original's.
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The value kept under `key`, now the most recently used; null when there is none.
    Value* find(const Key& key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return nullptr;
        m_entries.splice(m_entries.end(), m_entries, found.value());
        return &found.value()->value;
    }

    // Whether `key` is kept; leaves the order as it is.
    bool contains(const Key& key) const { return m_index.contains(key); }

    // Keeps `value` under `key` (replacing an entry of that key) as the most recently used, after
    // the least recently used entries have left until one more entry fits the capacity and
    // `cost` fits the budget.
    Value& insert(const Key& key, Value value, std::size_t cost = 0)
    {
        if (const auto old = m_index.find(key); old != m_index.end()) {
            m_cost -= old.value()->cost;
            m_entries.erase(old.value());
            m_index.erase(old);
        }
        while (!m_entries.empty()
            && (m_entries.size() >= m_capacity || m_cost > m_costBudget
                || cost > m_costBudget - m_cost)) {
            m_cost -= m_entries.front().cost;
            m_index.remove(m_entries.front().key);
            m_entries.pop_front();
        }
        m_entries.push_back(Entry { key, std::move(value), cost });
        m_cost += cost;
        m_index.insert(key, std::prev(m_entries.end()));
        return m_entries.back().value;
    }

    void clear()
    {
        m_index.clear();
        m_entries.clear();
        m_cost = 0;
    }

    std::size_t size() const { return m_entries.size(); }
    // The costs of the kept entries together.
    std::size_t cost() const { return m_cost; }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost;
    };
    using Entries = std::list<Entry>;

    std::size_t m_capacity;
    std::size_t m_costBudget;
    std::size_t m_cost = 0;
    Entries m_entries; // least recently used first
    QHash<Key, typename Entries::iterator> m_index;
};

} // namespace velmora
