#pragma once

#include <QString>
#include <QStringView>

namespace velmora {

// Whitespace removed by trimText at both ends: the ASCII controls TAB..CR and space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isTrimWhitespace(char16_t c);
QString trimText(QStringView text);

// ASCII-only case mapping and comparison; other characters are left as they are.
QString asciiToLower(QStringView text);
QString asciiToUpper(QStringView text);
bool asciiEqualsIgnoreCase(QStringView a, QStringView b);

// Ordering by UTF-16 code unit, the order every sort of texts in the system uses.
inline int compareUtf16(QStringView a, QStringView b)
{
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
// For std::sort and ordered containers.
inline bool lessUtf16(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseSensitive) < 0;
}

} // namespace velmora
