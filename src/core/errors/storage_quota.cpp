/*
 * Recognises a full disk or storage quota by its wording: the exception overloads take the text
 * that ErrorCause gives for the error and pass it to the text overload, which holds the matching
 * rule.
 */
#include "core/errors/storage_quota.h"

#include "core/errors/error_cause.h"

#include <array>

namespace velmora {

bool isStorageQuotaError(const QString& errorText)
{
    // Keep each phrase in lower case, as the search runs on lower-cased text.
    static const std::array<QLatin1String, 7> phrases { QLatin1String("quotaexceedederror"),
        QLatin1String("quota_exceeded"), QLatin1String("exceeded the quota"),
        QLatin1String("no space left on device"), QLatin1String("not enough space"),
        QLatin1String("errno = 28"), QLatin1String("disk full") };
    const QString lower = errorText.toLower();
    for (const QLatin1String& phrase : phrases) {
        if (lower.contains(phrase))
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
    // An empty pointer carries no error, so the answer is no.
    if (!error)
        return false;
    return isStorageQuotaError(ErrorCause::of(error).text());
}

} // namespace velmora
