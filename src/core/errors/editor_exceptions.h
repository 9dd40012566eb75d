#pragma once

#include "core/errors/base_exception.h"

// The field editor's own failures. Its PerformanceException is not the family's one: it is a
// system failure (severity error, not recoverable) raised when the canvas misses its frame
// budget, and carries no code.
namespace velmora::editor {

class PerformanceException : public AppException {
public:
    using Options = ErrorOptions;
    explicit PerformanceException(QString message, Options options = {});

    // "Average frame time 17.25ms exceeds 16ms target": the average with two decimals.
    static QString frameTimeMessage(double averageFrameMilliseconds);
};

} // namespace velmora::editor
