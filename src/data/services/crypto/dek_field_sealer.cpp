#include "data/services/crypto/dek_field_sealer.h"

#include "core/platform_errors.h"
#include "data/services/crypto/key_manager.h"

#include <QStringDecoder>

namespace velmora {

namespace {

QByteArray strictBase64(const QString& text)
{
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw FormatError(QStringLiteral("Invalid base64 data"), text.left(64));
    }
    return *decoded;
}

} // namespace

DekFieldSealer::DekFieldSealer(std::shared_ptr<KeyManager> keys)
    : m_keys(std::move(keys))
{
}

Task<DekSealedField> DekFieldSealer::seal(QByteArray value, std::optional<QString> boundTo) const
{
    const auto keys = m_keys;
    const QByteArray aad = boundTo ? boundTo->toUtf8() : QByteArray();
    EncryptedData data;
    if (aad.isEmpty()) {
        data = co_await keys->encryptWithDek(std::move(value));
    } else {
        data = co_await keys->encryptBoundWithDek(std::move(value), aad);
    }
    co_return DekSealedField { data.packBase64(), data.nonceBase64() };
}

Task<QByteArray> DekFieldSealer::open(DekSealedField field, std::optional<QString> boundTo) const
{
    const auto keys = m_keys;
    const QByteArray packed = strictBase64(field.ciphertext);
    if (packed.size() < 16) {
        throw FormatError(QStringLiteral("Sealed field shorter than its tag"));
    }
    EncryptedData data;
    data.ciphertext = packed.first(packed.size() - 16);
    data.tag = packed.last(16);
    data.nonce = strictBase64(field.nonce);
    data.version = 1;
    const QByteArray aad = boundTo ? boundTo->toUtf8() : QByteArray();
    if (aad.isEmpty()) {
        co_return co_await keys->decryptWithDek(std::move(data));
    }
    co_return co_await keys->decryptBoundWithDek(std::move(data), aad);
}

Task<DekSealedField> DekFieldSealer::sealText(QString text, std::optional<QString> boundTo) const
{
    return seal(text.toUtf8(), std::move(boundTo));
}

Task<QString> DekFieldSealer::openText(DekSealedField field, std::optional<QString> boundTo) const
{
    const QByteArray bytes = co_await open(std::move(field), std::move(boundTo));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        throw FormatError(QStringLiteral("Invalid UTF-8 byte"));
    }
    co_return text;
}

} // namespace velmora
