#include "core/crypto/sha256.h"

#include <openssl/sha.h>

namespace velmora {

QByteArray sha256(QByteArrayView bytes)
{
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<size_t>(bytes.size()),
        reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(sha256(bytes).toHex());
}

QString sha256Hex(std::string_view bytes)
{
    return QString::fromLatin1(
        sha256(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))).toHex());
}

} // namespace velmora
