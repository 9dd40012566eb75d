#include "core/async/unhandled_error.h"

#include "core/platform_errors.h"

#include <QDebug>

namespace velmora {
namespace {

UnhandledErrorHandler& installedHandler()
{
    static UnhandledErrorHandler handler;
    return handler;
}

void warn(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        qWarning().noquote() << "Unhandled error:" << e.toString();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Unhandled error:" << e.what();
    } catch (...) {
        qWarning() << "Unhandled error of an unknown type";
    }
}

} // namespace

UnhandledErrorHandler setUnhandledErrorHandler(UnhandledErrorHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

void reportUnhandledError(std::exception_ptr error) noexcept
{
    if (!error) {
        return;
    }
    try {
        // A copy, so that a handler may replace itself.
        if (const auto handler = installedHandler()) {
            handler(error);
        } else {
            warn(error);
        }
    } catch (...) {
        // The handler is the last stop; nothing may escape from here into the event loop.
    }
}

} // namespace velmora
