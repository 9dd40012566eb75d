#include "core/utils/math_utils.h"

#include "core/errors/error_cause.h"

#include <cmath>

namespace velmora {

bool MathUtils::nearlyEqual(double a, double b, double tolerance)
{
    const double difference = std::abs(a - b);
    return !std::isnan(difference) && difference <= tolerance;
}

bool isStorageQuotaError(const QString& errorText)
{
    static const char* const kMarks[]
        = { "quotaexceedederror", "quota_exceeded", "exceeded the quota", "no space left on device",
              "not enough space", "errno = 28", "disk full" };
    const QString lower = errorText.toLower();
    for (const char* mark : kMarks) {
        if (lower.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

bool isStorageQuotaError(const std::exception& error)
{
    return isStorageQuotaError(ErrorCause::of(error).text());
}

bool isStorageQuotaError(std::exception_ptr error)
{
    return error && isStorageQuotaError(ErrorCause::of(std::move(error)).text());
}

QString DateTimeExtensions::toUtcIso8601(const DateTime& time)
{
    return time.toUtc().toIso8601();
}

} // namespace velmora
