#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace velmora::standin {

// The deepest nesting taken from a request, a token or a realtime message. Copying, printing and
// comparing JSON values recurse once per level, so deeper input could exhaust the stack.
constexpr int kMaxJsonDepth = 512;

// Parses JSON that came from outside. Values nested deeper than kMaxJsonDepth are left out of the
// result and *tooDeep is set, so a caller can still answer a message whose envelope is shallow.
template<typename JsonType = nlohmann::ordered_json>
JsonType parseOutsideJson(std::string_view text, bool* tooDeep)
{
    *tooDeep = false;
    using Event = nlohmann::detail::parse_event_t;
    return JsonType::parse(
        text,
        [tooDeep](int depth, Event event, JsonType&) {
            if ((event == Event::object_start || event == Event::array_start)
                && depth >= kMaxJsonDepth) {
                *tooDeep = true;
                return false;
            }
            return true;
        },
        false);
}

// The same for callers that only take whole values: too deep input is discarded like invalid
// input (is_discarded()).
template<typename JsonType = nlohmann::ordered_json>
JsonType parseOutsideJson(std::string_view text)
{
    bool tooDeep = false;
    JsonType value = parseOutsideJson<JsonType>(text, &tooDeep);
    return tooDeep ? JsonType(nlohmann::detail::value_t::discarded) : value;
}

} // namespace velmora::standin
