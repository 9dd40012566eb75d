/*
 * Encodes through Qt and decodes strictly: padding, alphabet and length are checked here first, so
 * that an error can name the offset or length at fault, and Qt then decodes the unpadded text.
 */
#include "core/base64url.h"

#include "core/platform_errors.h"

namespace velmora {

namespace {

bool isBase64UrlChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
        || c == u'-' || c == u'_';
}

} // namespace

QString toBase64UrlPadded(QByteArrayView bytes)
{
    return QString::fromLatin1(
        QByteArray(bytes.data(), bytes.size()).toBase64(QByteArray::Base64UrlEncoding));
}

QByteArray fromBase64Url(QStringView text)
{
    qsizetype end = text.size();
    qsizetype padding = 0;
    // Strips at most two "="; a third fails the alphabet check, so "AA===" is reported at offset
    // 2.
    while (end > 0 && text[end - 1] == u'=' && padding < 2) {
        --end;
        ++padding;
    }
    for (qsizetype i = 0; i < end; ++i) {
        if (!isBase64UrlChar(text[i].unicode()))
            throw FormatError(
                QStringLiteral("Invalid base64url data at offset ") + QString::number(i));
    }
    // Padded text fills whole groups of four; unpadded text never leaves a lone character.
    const bool badLength = padding > 0 ? text.size() % 4 != 0 : end % 4 == 1;
    // "QQ==" passes, as does "QQ". "QQ=" fails because its 3 characters are no whole group, and
    // "QQQQQ" because 5 % 4 leaves 1.
    if (badLength || (padding > 0 && end % 4 != 4 - padding))
        throw FormatError(
            QStringLiteral("Invalid base64url length: ") + QString::number(text.size()));
    const auto result = QByteArray::fromBase64Encoding(text.left(end).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw FormatError(QStringLiteral("Invalid base64url data"));
    return result.decoded;
}

} // namespace velmora
