#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace velmora {

// All random ids and key material come from the one CSPRNG (OpenSSL RAND_bytes).
// Throws StateError when the generator fails.
QByteArray randomBytes(std::size_t count);

// Version-4 UUID in lower case, 8-4-4-4-12 hexadecimal digits.
QString randomUuidV4();
// The same text of 16 random bytes the caller drew (with other random bytes, in one draw), the
// version and variant bits set. Throws ArgumentError unless `bytes` holds 16 bytes.
QString uuidV4Of(QByteArrayView bytes);
// 8-4-4-4-12 hexadecimal digits of either case with version 4 and the RFC 4122 variant.
bool isUuidV4(QStringView text);

// `length` characters drawn uniformly from A-Z, a-z and 0-9 (rejection sampling, no modulo
// bias). The system's short ids are 8 characters long.
QString randomAlphanumericId(int length = 8);

} // namespace velmora
