#pragma once

#include <QString>

namespace velmora::models_internal {

// Raises the model's DataValidationException (severity warning, category validation,
// recoverable) with the message and code.
[[noreturn]] void throwInvalidData(const QString& message, const QString& code);

} // namespace velmora::models_internal
