/*
 * Builds the StorageExceptions of the local repositories, either from a message and a code or by
 * wrapping the exception being handled.
 */
#include "data/repositories/storage/storage_errors.h"

#include <exception>

namespace velmora {

StorageException storageError(const QString& message, const char* code)
{
    return StorageException(message, { .code = QString::fromLatin1(code) });
}

void rethrowAsStorageError(const QString& prefix, const char* code)
{
    // Must run while a handler is active: outside a catch block std::current_exception() is null
    // and there is no cause to record.
    const ErrorCause cause = ErrorCause::of(std::current_exception());
    throw StorageException(
        prefix + cause.text(), { .code = QString::fromLatin1(code), .cause = cause });
}

const StorageException& storageNotInitializedError()
{
    // Built on the first call and shared afterwards; a `throw` of the returned reference copies
    // it.
    static const StorageException error = storageError(
        QStringLiteral("Storage repository not initialized. Call initialize() first."),
        "NOT_INITIALIZED");
    return error;
}

} // namespace velmora
