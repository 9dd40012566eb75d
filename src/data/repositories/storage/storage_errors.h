#pragma once

#include "core/errors/storage_exceptions.h"

#include <QString>

namespace velmora {

// A storage failure of this library without a cause (severity error, category storage).
StorageException storageError(const QString& message, const char* code);

// Inside a catch block: throws a StorageException whose message is `prefix` followed by the
// caught failure's text form, with that failure as its cause.
[[noreturn]] void rethrowAsStorageError(const QString& prefix, const char* code);

// The one "NOT_INITIALIZED" failure of a storage repository used before initialize().
const StorageException& storageNotInitializedError();

} // namespace velmora
