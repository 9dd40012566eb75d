#pragma once

#include <QString>

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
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

namespace detail {
// QString::compare's order (code units, then length), compared in place: opening a box compares
// every key it reads with the one before, and keys are short, so a call and the general search
// through the library cost more than the comparison itself.
inline int compareCodeUnits(const QString& a, const QString& b)
{
    const auto* x = reinterpret_cast<const char16_t*>(a.constData());
    const auto* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    // Four units at a time; the lowest differing bits of two words name the first unit apart.
    static_assert(std::endian::native == std::endian::little);
    for (; i + 4 <= n; i += 4) {
        uint64_t u = 0;
        uint64_t v = 0;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v) {
            const qsizetype at = i + std::countr_zero(u ^ v) / 16;
            return x[at] < y[at] ? -1 : 1;
        }
    }
    for (; i < n; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
} // namespace detail

// Box order: every integer key before every string key; integers numerically, strings by UTF-16
// code units. Negative, zero or positive.
inline int defaultKeyComparator(const BoxKey& a, const BoxKey& b)
{
    if (a.isInt()) {
        if (!b.isInt())
            return -1;
        return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
    }
    if (!b.isString())
        return 1;
    return detail::compareCodeUnits(a.toString(), b.toString());
}

struct BoxKeyHash {
    size_t operator()(const BoxKey& key) const { return key.hash(); }
};

} // namespace velmora::box_store
