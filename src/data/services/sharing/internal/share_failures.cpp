/*
 * Builds the ShareException that sharing code raises, and settles whether a caught failure leaves
 * as it came or is replaced by a wrapped one.
 */
#include "data/services/sharing/internal/share_failures.h"

namespace velmora::share_failures {

ShareException make(QString message, const char* operation, std::optional<QString> shareId,
    std::optional<QString> code, std::exception_ptr cause)
{
    ShareException::Options options;
    options.code = std::move(code);
    options.shareOperation = QString::fromLatin1(operation);
    options.shareId = std::move(shareId);
    if (cause)
        options.cause = ErrorCause::of(cause);
    return ShareException(std::move(message), std::move(options));
}

void passOrWrap(std::exception_ptr failure, const ShareException& wrapped)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ShareException&) {
        // A bare throw keeps the caught object, with its own code and cause.
        throw;
    } catch (...) {
    }
    throw wrapped;
}

} // namespace velmora::share_failures
