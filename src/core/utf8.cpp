#include "core/utf8.h"

#include "core/platform_errors.h"

#include <QStringDecoder>

namespace velmora {

namespace {

// Index of the first byte of the first malformed sequence, or -1. Only asked once the decoder
// has reported an error, to name the place.
qsizetype firstInvalidIndex(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            const unsigned char c = p[i + k];
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
                return i;
        }
        i += length;
    }
    return -1;
}

[[noreturn]] void fail(qsizetype index, int64_t baseOffset)
{
    throw FormatError(QStringLiteral("Invalid UTF-8 at offset ")
        + QString::number(baseOffset + static_cast<int64_t>(index)));
}

} // namespace

QString decodeUtf8Strict(QByteArrayView bytes, int64_t baseOffset)
{
    // Stateless: a sequence cut off at the end is an error instead of waiting for more bytes; a
    // leading U+FEFF is part of the text, not a byte order mark to drop.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    const qsizetype bad = firstInvalidIndex(bytes);
    if (decoder.hasError() || bad >= 0)
        fail(bad >= 0 ? bad : 0, baseOffset);
    return text;
}

std::string utf8String(const QString& text)
{
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toStdString();
        out[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    return out;
}

} // namespace velmora
