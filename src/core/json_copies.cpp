/*
 * Copies, moves, empties and compares JSON trees by working on the object and array containers
 * underneath instead of through the library's whole-value operations. The two functions that make
 * room fill a new object in source order, while the other two recurse through nested values.
 * Except in the recursion, nothing here depends on another call, and no state is kept.
 */
#include "core/json_copies.h"

#include <bit>
#include <cstdint>

namespace velmora {

Json copyObjectWithRoom(const Json& object, std::size_t extraKeys)
{
    Json copy = Json::object();
    auto& entries = copy.get_ref<Json::object_t&>();
    const auto& source = object.get_ref<const Json::object_t&>();
    entries.reserve(source.size() + extraKeys);
    // Appending to the entry list skips the search for an equal key, which is unnecessary because
    // the source's keys are already distinct.
    for (const auto& entry : source)
        entries.emplace_back(entry.first, entry.second);
    return copy;
}

Json moveObjectWithRoom(Json&& object, std::size_t extraKeys)
{
    Json moved = Json::object();
    auto& entries = moved.get_ref<Json::object_t&>();
    auto& source = object.get_ref<Json::object_t&>();
    entries.reserve(source.size() + extraKeys);
    for (auto& entry : source)
        entries.emplace_back(entry.first, std::move(entry.second));
    // Until here the source still has all its keys, beside moved-from values.
    object = Json();
    return moved;
}

void releaseJson(Json& value)
{
    if (value.is_object()) {
        auto& entries = value.get_ref<Json::object_t&>();
        // Children are emptied first, so the clear below meets only leaves and empty containers.
        for (auto& entry : entries)
            releaseJson(entry.second);
        entries.clear();
    } else if (value.is_array()) {
        auto& elements = value.get_ref<Json::array_t&>();
        for (Json& element : elements)
            releaseJson(element);
        elements.clear();
    }
}

bool identicalJson(const Json& a, const Json& b)
{
    // Without this check the library's == would take 1 and 1.0 as equal.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Json::value_t::object: {
        const auto& x = a.get_ref<const Json::object_t&>();
        const auto& y = b.get_ref<const Json::object_t&>();
        if (x.size() != y.size())
            return false;
        // The sizes match, so testing one iterator covers both. Entries are paired by position:
        // {a, b} differs from {b, a}.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first || !identicalJson(i->second, j->second))
                return false;
        }
        return true;
    }
    case Json::value_t::array: {
        const auto& x = a.get_ref<const Json::array_t&>();
        const auto& y = b.get_ref<const Json::array_t&>();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!identicalJson(x[i], y[i]))
                return false;
        }
        return true;
    }
    // Comparing bits makes 0.0 differ from -0.0, and a NaN equal to one with the same bits.
    case Json::value_t::number_float:
        return std::bit_cast<std::uint64_t>(a.get<double>())
            == std::bit_cast<std::uint64_t>(b.get<double>());
    default:
        return a == b;
    }
}

} // namespace velmora
