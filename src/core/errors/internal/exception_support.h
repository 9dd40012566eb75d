#pragma once

#include "core/errors/base_exception.h"
#include "core/json.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace velmora::internal {

// Severity error, category system, not recoverable: the codec, thumbnail and editor failures.
inline constexpr ErrorTraits kSystemFailure
    = { ErrorSeverity::error, ErrorCategory::system, false };

// The basics of a class whose code is fixed, so that its options carry no code.
template<class Options> ErrorOptions withFixedCode(const Options& options, const char* code)
{
    return { QString::fromLatin1(code), options.cause, options.stackTrace, options.context };
}

// The log forms of optional fields: an absent value is a null entry, never a missing key.

inline Json logValue(const std::optional<QString>& value)
{
    return value ? toJson(*value) : Json();
}

inline Json logValue(const std::optional<bool>& value)
{
    return value ? Json(*value) : Json();
}

inline Json logValue(const std::optional<int64_t>& value)
{
    return value ? Json(*value) : Json();
}

inline Json logValue(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

inline Json logValue(const std::optional<QStringList>& values)
{
    if (!values) {
        return Json();
    }
    Json list = Json::array();
    for (const QString& value : *values) {
        list.push_back(toJson(value));
    }
    return list;
}

} // namespace velmora::internal
