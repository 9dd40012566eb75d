/*
 * Keeps the process's one shared storage in a function-local static; installing another, or null,
 * replaces it for later callers.
 */
#include "core/platform/secure_storage.h"

namespace velmora {

namespace {
std::shared_ptr<SecureStorage>& slot()
{
    static std::shared_ptr<SecureStorage> storage;
    return storage;
}
} // namespace

std::shared_ptr<SecureStorage> SecureStorage::instance()
{
    return slot();
}

void SecureStorage::setInstance(std::shared_ptr<SecureStorage> storage)
{
    slot() = std::move(storage);
}

} // namespace velmora
