#pragma once

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace velmora {

// Argon2id (version 1.3), 32 bytes out, no secret and no associated data; the password enters
// as UTF-8. Computes on the calling thread; throws std::runtime_error with libargon2's message
// when the parameters are refused.
QByteArray deriveArgon2idInline(uint32_t iterations, uint32_t memoryKiB, uint32_t parallelism,
    QString password, QByteArray salt);

// The same on a background worker (the derivation takes noticeable time); UI thread.
Task<QByteArray> deriveArgon2id(uint32_t iterations, uint32_t memoryKiB, uint32_t parallelism,
    QString password, QByteArray salt);

} // namespace velmora
