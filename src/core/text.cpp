/*
 * Trims, maps and compares text one UTF-16 code unit at a time against fixed ranges, without
 * locale or Unicode case tables, so the results do not depend on the user's language and mapped
 * text keeps its length.
 */
#include "core/text.h"

namespace velmora {

bool isTrimWhitespace(char16_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20)
        return true;
    // Settles the remaining units below U+0085 early, so ordinary ASCII text never reaches the
    // switch.
    if (c < 0x85)
        return false;
    switch (c) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString trimText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimWhitespace(text[begin].unicode()))
        ++begin;
    // On text that is all whitespace, begin has already reached end; the loop then stops at once
    // and the slice is empty.
    while (end > begin && isTrimWhitespace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

namespace {

char16_t asciiLower(char16_t c)
{
    // Adds 0x20 inside A to Z only: 'Q' (0x51) becomes 'q' (0x71), while 'É' stays.
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

template<typename Map> QString mapChars(QStringView text, Map map)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = QChar(map(text[i].unicode()));
    return out;
}

} // namespace

QString asciiToLower(QStringView text)
{
    return mapChars(text, asciiLower);
}

QString asciiToUpper(QStringView text)
{
    return mapChars(text, asciiUpper);
}

bool asciiEqualsIgnoreCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    return true;
}

} // namespace velmora
