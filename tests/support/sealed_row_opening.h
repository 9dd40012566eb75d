#pragma once

#include "core/json.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <zlib.h>

namespace velmora::testing {

// The payload of a stored plan row ("encrypted_data" = base64 of cipher text and tag,
// "data_nonce", "data_size_bytes"), opened with nothing but OpenSSL and zlib; empty when it
// does not open under `dek`.
inline QByteArray openSealedRow(const Json& row, const QByteArray& dek)
{
    const QByteArray packed = QByteArray::fromBase64(
        QByteArray::fromStdString(row.at("encrypted_data").get<std::string>()));
    const QByteArray nonce = QByteArray::fromBase64(
        QByteArray::fromStdString(row.at("data_nonce").get<std::string>()));
    if (packed.size() < 16)
        return {};
    const QByteArray cipher = packed.left(packed.size() - 16);
    QByteArray tag = packed.right(16);
    QByteArray deflated(cipher.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr,
        reinterpret_cast<const unsigned char*>(dek.constData()),
        reinterpret_cast<const unsigned char*>(nonce.constData()));
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(deflated.data()), &len,
        reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()));
    const int total = len;
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    const int ok
        = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(deflated.data()) + total, &len);
    EVP_CIPHER_CTX_free(ctx);
    if (ok != 1)
        return {};
    deflated.resize(total + len);
    uLongf size = uLongf(row.at("data_size_bytes").get<int64_t>());
    QByteArray plain(qsizetype(size), '\0');
    if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
            reinterpret_cast<const Bytef*>(deflated.constData()), uLong(deflated.size()))
        != Z_OK)
        return {};
    plain.resize(qsizetype(size));
    return plain;
}

} // namespace velmora::testing
