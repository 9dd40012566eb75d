/*
 * Brings the forms in which a byte column can arrive to one base64 text. Hexadecimal text is
 * decoded to the characters it spells, other text is returned unchanged, and a list of byte values
 * is encoded to base64. Any other kind of value ends in an ArgumentError that names its type.
 */
#include "data/models/team/pg_bytea.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <QByteArray>

namespace velmora {

namespace {

// Gives 0 to 15 for a digit of either case, so 'b' and 'B' are both 11, and -1 for any other
// character, which the caller must test before using it.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString jsonTypeName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("Null");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("int");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::array:
        return QStringLiteral("List<dynamic>");
    case Json::value_t::object:
        return QStringLiteral("Map<String, dynamic>");
    default:
        return QStringLiteral("Object");
    }
}

// Being noreturn, this lets pgByteaToBase64 end on the call without a return value.
[[noreturn]] void unexpectedBytea(const Json& value)
{
    throw ArgumentError(QStringLiteral("Unexpected BYTEA type: ") + jsonTypeName(value));
}

QString hexBytesAsText(const QString& text)
{
    // Each byte of the column is one character of the base64 text that was written into it.
    QByteArray bytes;
    // The caller has already matched the two-character prefix, so this is never negative; a bare
    // prefix gives 0 and an empty result.
    const qsizetype digits = text.size() - 2;
    bytes.reserve(digits / 2);
    for (qsizetype i = 2; i < text.size(); i += 2) {
        // Tested pair by pair, so an invalid pair earlier in the text throws its FormatError
        // first. The reported index leaves out the prefix: for "\x414" it is 2.
        if (i + 1 >= text.size())
            throw RangeError(QStringLiteral("Odd number of hexadecimal digits: the digit at "
                                            "index %1 has no pair")
                                 .arg(i - 2));
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            throw FormatError(
                QStringLiteral("Invalid hexadecimal pair \"%1\"").arg(text.mid(i, 2)));
        // For "\x4142" the pairs give 4 * 16 + 1 = 65 and 4 * 16 + 2 = 66, so the result is "AB".
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return QString::fromLatin1(bytes);
}

} // namespace

QString pgByteaToBase64(const Json& value)
{
    if (value.is_string()) {
        const QString text = readString(value, "bytea");
        if (!text.startsWith(QLatin1String("\\x")))
            return text;
        return hexBytesAsText(text);
    }
    if (value.is_array()) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>(value.size()));
        for (const Json& element : value) {
            // One element that is not an integer rejects the whole list, and the message names the
            // list type, not the element's.
            if (!element.is_number_integer())
                unexpectedBytea(value);
            // Keeps the low eight bits, so -1 becomes 255 and 256 becomes 0.
            bytes.push_back(static_cast<char>(element.get<int64_t>() & 0xFF));
        }
        return QString::fromLatin1(bytes.toBase64());
    }
    unexpectedBytea(value);
}

} // namespace velmora
