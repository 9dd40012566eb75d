#include "core/utf8.h"

#include "core/platform_errors.h"

#include <QStringDecoder>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    const qsizetype size = text.size();
    std::string out(static_cast<std::size_t>(size), '\0');
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype i = 0;
#ifdef __SSE2__
    // Sixteen units at a time while all are ASCII (a sealed payload's base64 is tens of
    // kilobytes), each narrowed to its byte.
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        const __m128i wide = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, zero)) != 0xFFFF)
            return text.toStdString();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = units[i];
        if (c >= 0x80)
            return text.toStdString();
        out[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    return out;
}

} // namespace velmora
