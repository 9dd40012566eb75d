#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_map.h"
#include "data/models/shared_value.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace velmora::models_internal {

inline std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Exact double equality as the records define it: numerically equal or bit-identical (so a
// NaN equals itself).
inline bool sameDouble(double a, double b)
{
    return a == b || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

inline std::size_t hashOf(const QString& v)
{
    return qHash(v);
}
inline std::size_t hashOf(bool v)
{
    return v ? 1231 : 1237;
}
inline std::size_t hashOf(int64_t v)
{
    return std::hash<int64_t> {}(v);
}
inline std::size_t hashOf(double v)
{
    return std::hash<uint64_t> {}(std::bit_cast<uint64_t>(v == 0.0 ? 0.0 : v));
}
inline std::size_t hashOf(const DateTime& v)
{
    return v.hash();
}
inline std::size_t hashOf(const JsonMap& v)
{
    return v.hash();
}

template<typename E>
requires std::is_enum_v<E> std::size_t hashOf(E v)
{
    return std::hash<int64_t> {}(static_cast<int64_t>(v)) + 17;
}

template<typename T>
requires requires(const T& t)
{
    t.hash();
} &&(!std::is_same_v<T, DateTime>)&&(!std::is_same_v<T, JsonMap>)std::size_t hashOf(const T& v)
{
    return v.hash();
}

template<typename T> std::size_t hashOf(const std::optional<T>& v)
{
    return v ? mix(0x51ed27, hashOf(*v)) : 0x2545f491;
}

template<typename T> std::size_t hashOf(const std::vector<T>& list)
{
    std::size_t seed = list.size();
    for (const auto& element : list)
        seed = mix(seed, hashOf(element));
    return seed;
}

inline std::size_t hashOf(const QStringList& list)
{
    std::size_t seed = static_cast<std::size_t>(list.size());
    for (const auto& element : list)
        seed = mix(seed, hashOf(element));
    return seed;
}

// Order-independent, as map equality is.
template<typename K, typename V, typename H> std::size_t hashOf(const OrderedMap<K, V, H>& map)
{
    std::size_t sum = map.size();
    for (const auto& [key, value] : map)
        sum += mix(hashOf(key), hashOf(value));
    return sum;
}

template<typename T> std::size_t hashOf(const Shared<T>& v)
{
    return hashOf(v.get());
}

// The hash of a record: its type name and every field.
template<typename... Fields> std::size_t hashRecord(const char* typeName, const Fields&... fields)
{
    std::size_t seed = qHash(QLatin1String(typeName));
    ((seed = mix(seed, hashOf(fields))), ...);
    return seed;
}

} // namespace velmora::models_internal
