/*
 * Draws random bytes and shapes them into UUIDs and short alphanumeric ids, and checks UUID text.
 * Both generators take their bytes from randomBytes, so a generator failure reaches their callers
 * as its StateError.
 */
#include "core/ids.h"

#include "core/platform_errors.h"

#include <openssl/rand.h>

#include <climits>

namespace velmora {

QByteArray randomBytes(std::size_t count)
{
    // RAND_bytes takes its length as an int, so a larger count would not survive the cast below.
    if (count > static_cast<std::size_t>(INT_MAX))
        throw ArgumentError(
            QStringLiteral("Too many random bytes requested"), QStringLiteral("count"));
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    if (count > 0
        && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw StateError(QStringLiteral("The secure random generator failed"));
    return bytes;
}

QString randomUuidV4()
{
    return uuidV4Of(randomBytes(16));
}

QString uuidV4Of(QByteArrayView random)
{
    if (random.size() != 16)
        throw ArgumentError(QStringLiteral("A UUID takes 16 bytes"), QStringLiteral("bytes"));
    QByteArray bytes = random.toByteArray();
    // The high half of byte 6 becomes 4 and the low half stays random: 0xAB turns into 0x4B.
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40);
    // The top two bits become 10, so the digit here is 8, 9, a or b: 0x12 turns into 0x92.
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    const QByteArray hex = bytes.toHex();
    QString out;
    out.reserve(36);
    for (int i = 0; i < 32; ++i) {
        // These count hex digits, not output positions; with earlier dashes included, the dashes
        // land at 8, 13, 18 and 23, where isUuidV4 expects them.
        if (i == 8 || i == 12 || i == 16 || i == 20)
            out += QLatin1Char('-');
        out += QLatin1Char(hex[i]);
    }
    return out;
}

bool isUuidV4(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')
                       || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    // Setting this bit lowers A and B and leaves the digits unchanged, as they already have it.
    const char16_t variant = text[19].unicode() | 0x20;
    return text[14] == u'4'
        && (variant == u'8' || variant == u'9' || variant == u'a' || variant == u'b');
}

QString randomAlphanumericId(int length)
{
    static constexpr char kAlphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // 248 is the largest multiple of 62 not above 256: bytes from it up are drawn again.
    constexpr int kLimit = 248;
    QString out;
    out.reserve(length);
    while (out.size() < length) {
        // Four spare bytes make a second draw for rejected bytes unlikely.
        const QByteArray bytes = randomBytes(static_cast<std::size_t>(length - out.size()) + 4);
        for (char b : bytes) {
            const int v = uchar(b);
            // Each character has exactly four byte values, such as 0, 62, 124 and 186 for A. The
            // length test drops the spares.
            if (v < kLimit && out.size() < length)
                out += QLatin1Char(kAlphabet[v % 62]);
        }
    }
    return out;
}

} // namespace velmora
