/*
 * Computes SHA-256 with OpenSSL, in one call for bytes at hand or through a digest context for
 * bytes that arrive in pieces. The hexadecimal forms encode the same raw digest.
 */
#include "core/crypto/sha256.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <new>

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

struct Sha256Stream::Context {
    EVP_MD_CTX* digest = nullptr;
};

Sha256Stream::Sha256Stream()
    : m(new Context { EVP_MD_CTX_new() })
{
    // A throwing constructor never runs the destructor, so both allocations are released here by
    // hand. EVP_MD_CTX_free accepts null, which covers a failed EVP_MD_CTX_new.
    if (!m->digest || EVP_DigestInit_ex(m->digest, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m->digest);
        delete m;
        throw std::bad_alloc();
    }
}

Sha256Stream::~Sha256Stream()
{
    EVP_MD_CTX_free(m->digest);
    delete m;
}

void Sha256Stream::add(std::string_view bytes)
{
    EVP_DigestUpdate(m->digest, bytes.data(), bytes.size());
}

QString Sha256Stream::hexDigest()
{
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    unsigned int length = 0;
    // Finalising ends the context and nothing initialises it again, so this works once, after the
    // last add().
    EVP_DigestFinal_ex(m->digest, reinterpret_cast<unsigned char*>(digest.data()), &length);
    return QString::fromLatin1(digest.toHex());
}

} // namespace velmora
