/*
 * Builds the editor's performance failure and the message text for a slow average frame time.
 */
#include "core/errors/editor_exceptions.h"

#include "core/errors/internal/exception_support.h"
#include "core/numbers.h"

namespace velmora::editor {

PerformanceException::PerformanceException(QString message, Options options)
    : AppException(
        "PerformanceException", internal::kSystemFailure, std::move(message), std::move(options))
{
}

// Only formats: 20.5 gives "20.50ms exceeds 16ms target", and 10 would read "exceeds" too, so
// compare before calling.
QString PerformanceException::frameTimeMessage(double averageFrameMilliseconds)
{
    return QStringLiteral("Average frame time ") + toStringAsFixed(averageFrameMilliseconds, 2)
        + QStringLiteral("ms exceeds 16ms target");
}

} // namespace velmora::editor
