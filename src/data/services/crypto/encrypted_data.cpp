#include "data/services/crypto/encrypted_data.h"

#include "core/json.h"
#include "core/platform_errors.h"
#include "data/data_helpers.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

namespace {

QByteArray fromBase64Strict(const QString& text, const char* what)
{
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw FormatError(QStringLiteral("Invalid base64 in %1").arg(QLatin1String(what)));
    }
    return *decoded;
}

QString requireText(const nlohmann::ordered_json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string()) {
        throw FormatError(QStringLiteral("Envelope without %1").arg(QLatin1String(key)));
    }
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

nlohmann::ordered_json EncryptedData::toJson() const
{
    return nlohmann::ordered_json { { "ciphertext", base64Text(ciphertext).toStdString() },
        { "nonce", base64Text(nonce).toStdString() }, { "tag", base64Text(tag).toStdString() },
        { "algorithm", algorithm.toStdString() }, { "version", version } };
}

EncryptedData EncryptedData::fromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object()) {
        throw FormatError(QStringLiteral("Envelope is not an object"));
    }
    EncryptedData data;
    data.ciphertext = fromBase64Strict(requireText(json, "ciphertext"), "ciphertext");
    data.nonce = fromBase64Strict(requireText(json, "nonce"), "nonce");
    data.tag = fromBase64Strict(requireText(json, "tag"), "tag");
    if (const auto found = json.find("algorithm"); found != json.end() && found->is_string()) {
        data.algorithm = QString::fromStdString(found->get<std::string>());
    }
    if (const auto found = json.find("version"); found != json.end() && found->is_number()) {
        data.version = readInt(*found, "version");
    }
    return data;
}

QString EncryptedData::packBase64() const
{
    return base64Text(ciphertext + tag);
}

QString EncryptedData::nonceBase64() const
{
    return base64Text(nonce);
}

EncryptedData EncryptedData::unpackBase64(
    const QString& packed, const QString& nonce, int64_t version)
{
    const QByteArray bytes = fromBase64Strict(packed, "ciphertext");
    if (bytes.size() < kTagBytes) {
        throw FormatError(QStringLiteral("Encrypted column shorter than its tag"));
    }
    EncryptedData data;
    data.ciphertext = bytes.first(bytes.size() - kTagBytes);
    data.tag = bytes.last(kTagBytes);
    data.nonce = fromBase64Strict(nonce, "nonce");
    if (data.nonce.size() != kNonceBytes) {
        throw FormatError(QStringLiteral("Nonce is not 12 bytes"));
    }
    data.version = version;
    return data;
}

QByteArray EncryptedData::toShareBlob() const
{
    return ciphertext + nonce + tag;
}

EncryptedData EncryptedData::fromShareBlob(const QByteArray& blob, int64_t version)
{
    if (blob.size() < kNonceBytes + kTagBytes) {
        throw FormatError(QStringLiteral("Share blob too short"));
    }
    EncryptedData data;
    const qsizetype cipherLength = blob.size() - kNonceBytes - kTagBytes;
    data.ciphertext = blob.first(cipherLength);
    data.nonce = blob.mid(cipherLength, kNonceBytes);
    data.tag = blob.last(kTagBytes);
    data.version = version;
    return data;
}

QString EncryptedData::toString() const
{
    // Never the bytes themselves: envelopes end up in log lines.
    return QStringLiteral("EncryptedData(ciphertext: %1 bytes, algorithm: %2, version: %3)")
        .arg(ciphertext.size())
        .arg(algorithm)
        .arg(version);
}

} // namespace velmora
