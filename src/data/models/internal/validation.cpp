/*
 * Throws DataValidationException with the given message and code, setting none of its other
 * options.
 */
#include "data/models/internal/validation.h"

#include "core/errors/validation_exceptions.h"

namespace velmora::models_internal {

void throwInvalidData(const QString& message, const QString& code)
{
    throw DataValidationException(message, { .code = code });
}

} // namespace velmora::models_internal
