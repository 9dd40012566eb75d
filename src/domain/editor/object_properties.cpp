/*
 * Looks up one key in a JSON object and hands the value on only if its kind fits, so callers get
 * an empty result instead of an exception. The map readers go through member or through the Json
 * overload of number, and points and color build on number, so its finiteness check covers them
 * too.
 */
#include "domain/editor/object_properties.h"

#include "core/json.h"

#include <cmath>

namespace velmora::ObjectProperties {

const Json* member(const JsonMap& map, const char* key)
{
    const Json& json = map.json();
    if (!json.is_object())
        return nullptr;
    auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

std::vector<Position> points(const JsonMap& map, const char* key)
{
    std::vector<Position> out;
    const Json* list = member(map, key);
    if (!list || !list->is_array())
        return out;
    out.reserve(list->size());
    for (const Json& p : *list) {
        const auto x = number(p, "x");
        const auto y = number(p, "y");
        if (x && y)
            out.emplace_back(*x, *y);
    }
    return out;
}

std::optional<double> number(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> number(const JsonMap& map, const char* key)
{
    return number(map.json(), key);
}

std::optional<bool> flag(const JsonMap& map, const char* key)
{
    const Json* value = member(map, key);
    return value && value->is_boolean() ? std::optional<bool>(value->get<bool>()) : std::nullopt;
}

std::optional<QString> text(const JsonMap& map, const char* key)
{
    const Json* value = member(map, key);
    return value && value->is_string()
        ? std::optional<QString>(toQString(value->get_ref<const std::string&>()))
        : std::nullopt;
}

std::optional<int64_t> color(const JsonMap& map, const char* key)
{
    const std::optional<double> value = number(map, key);
    if (!value)
        return std::nullopt;
    // std::fmod keeps the sign of its first operand, so -1 stays -1 and then becomes 4294967295,
    // while 4294967297 gives 1. The remainder is taken as a double before the cast because a value
    // such as 1e300 does not fit an int64_t.
    const double wrapped = std::fmod(std::trunc(*value), 4294967296.0);
    return static_cast<int64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped);
}

} // namespace velmora::ObjectProperties
