#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <variant>

namespace velmora::box_store {

// A box key: an integer (0 to 4294967295 when stored) or a string (at most 255 UTF-8 bytes).
// Out-of-range keys can be built but are refused before anything reaches a file.
class BoxKey {
public:
    BoxKey()
        : m_key(int64_t { 0 })
    {
    }
    template<std::integral T>
    requires(!std::same_as<T, bool>) BoxKey(T key)
        : m_key(static_cast<int64_t>(key))
    {
    }
    BoxKey(QString key)
        : m_key(std::move(key))
    {
    }
    BoxKey(const char* key)
        : m_key(QString::fromUtf8(key))
    {
    }

    bool isInt() const { return m_key.index() == 0; }
    bool isString() const { return m_key.index() == 1; }
    int64_t toInt() const { return std::get<0>(m_key); }
    const QString& toString() const { return std::get<1>(m_key); }

    // Throws ArgumentError when the key has no stored form.
    void checkStorable() const;
    // "7" or "abc", for messages.
    QString displayText() const;
    size_t hash() const;

    friend bool operator==(const BoxKey&, const BoxKey&) = default;

private:
    std::variant<int64_t, QString> m_key;
};

// Box order: every integer key before every string key; integers numerically, strings by UTF-16
// code units. Negative, zero or positive.
int defaultKeyComparator(const BoxKey& a, const BoxKey& b);

struct BoxKeyHash {
    size_t operator()(const BoxKey& key) const { return key.hash(); }
};

} // namespace velmora::box_store
