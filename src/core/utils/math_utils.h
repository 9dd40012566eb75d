#pragma once

#include "core/date_time.h"
#include "core/errors/storage_quota.h"

#include <QString>

#include <exception>

namespace velmora {

struct MathUtils {
    // |a - b| <= tolerance; false whenever a value is not a number.
    static bool nearlyEqual(double a, double b, double tolerance = 0.001);
};

struct DateTimeExtensions {
    // The same instant in UTC, ISO-8601 with milliseconds (microseconds when not zero) and "Z".
    static QString toUtcIso8601(const DateTime& time);
};

} // namespace velmora
