#include "data/services/crypto/argon2/argon2_backend.h"

#include "core/async/run_off_thread.h"

#include <argon2.h>
#include <openssl/crypto.h>

#include <stdexcept>

namespace velmora {

QByteArray deriveArgon2idInline(uint32_t iterations, uint32_t memoryKiB, uint32_t parallelism,
    QString password, QByteArray salt)
{
    QByteArray utf8 = password.toUtf8();
    QByteArray key(32, '\0');
    const int result = argon2id_hash_raw(iterations, memoryKiB, parallelism, utf8.constData(),
        static_cast<size_t>(utf8.size()), salt.constData(), static_cast<size_t>(salt.size()),
        key.data(), static_cast<size_t>(key.size()));
    OPENSSL_cleanse(utf8.data(), static_cast<size_t>(utf8.size()));
    if (result != ARGON2_OK) {
        throw std::runtime_error(argon2_error_message(result));
    }
    return key;
}

Task<QByteArray> deriveArgon2id(uint32_t iterations, uint32_t memoryKiB, uint32_t parallelism,
    QString password, QByteArray salt)
{
    return runOffThread(deriveArgon2idInline, iterations, memoryKiB, parallelism,
        std::move(password), std::move(salt));
}

} // namespace velmora
