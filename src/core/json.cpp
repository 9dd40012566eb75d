/*
 * Compares, hashes, reads, parses and writes JSON values. Equality and hashing follow one notion
 * of sameness, in which key order and the storage type of a number do not count, so a change to
 * one must be matched in the other. The record readers report a wrong kind as FormatError, and
 * parsing turns the library's exceptions into that same type. Writing goes through one recursive
 * function that appends to a single string.
 */
#include "core/json.h"
#include "core/json_text.h"

#include "core/numbers.h"
#include "core/platform_errors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace velmora {

namespace {

using Type = Json::value_t;

// Both powers are exact as doubles, while the largest int64_t is not and would round up to 2^63.
// Range tests therefore use "less than" against these limits.
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;
// Deeper texts are refused before parsing: the readers, writers and comparisons recurse.
constexpr int kMaxDepth = 512;

bool isInteger(const Json& v)
{
    return v.is_number_integer(); // signed or unsigned
}

// Integer and integer, exactly, across signed and unsigned.
bool integersEqual(const Json& a, const Json& b)
{
    const bool au = a.type() == Type::number_unsigned;
    const bool bu = b.type() == Type::number_unsigned;
    if (au == bu)
        return au ? a.get<uint64_t>() == b.get<uint64_t>() : a.get<int64_t>() == b.get<int64_t>();
    // The sign is tested before the cast, because -1 converted to unsigned would become 2^64 - 1
    // and could match a real value.
    const uint64_t u = au ? a.get<uint64_t>() : b.get<uint64_t>();
    const int64_t s = au ? b.get<int64_t>() : a.get<int64_t>();
    return s >= 0 && static_cast<uint64_t>(s) == u;
}

// An integer and a double are equal only when the double is exactly that integer.
bool integerEqualsDouble(const Json& i, double d)
{
    // NaN, infinities and fractions equal no integer. What passes is whole, so the casts below
    // lose nothing.
    if (!std::isfinite(d) || std::trunc(d) != d)
        return false;
    // The range is checked before the cast, since converting a double that does not fit the
    // integer type is undefined behaviour.
    if (i.type() == Type::number_unsigned)
        return d >= 0 && d < kTwoPow64 && static_cast<uint64_t>(d) == i.get<uint64_t>();
    return d >= -kTwoPow63 && d < kTwoPow63 && static_cast<int64_t>(d) == i.get<int64_t>();
}

// Doubles compare exactly; the very same bits are equal too, so a NaN equals itself.
bool doublesEqual(double a, double b)
{
    return a == b || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// An integer is never converted to double here, as that would round values beyond 2^53 and make
// different numbers look equal.
bool numbersEqual(const Json& a, const Json& b)
{
    const bool ai = isInteger(a);
    const bool bi = isInteger(b);
    if (ai && bi)
        return integersEqual(a, b);
    if (ai)
        return integerEqualsDouble(a, b.get<double>());
    if (bi)
        return integerEqualsDouble(b, a.get<double>());
    return doublesEqual(a.get<double>(), b.get<double>());
}

// The result depends on the order of the arguments and of successive calls, which suits arrays;
// objects need the sum in deepHash instead.
std::size_t mix(std::size_t h, std::size_t v)
{
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Equal numbers hash alike, so a double holding an integer hashes as that integer.
std::size_t numberHash(const Json& v)
{
    // The same integer can be stored signed or unsigned, so values that fit int64_t take the
    // signed hash in both cases. Larger ones have no signed twin and are hashed as unsigned.
    if (v.type() == Type::number_unsigned) {
        const auto u = v.get<uint64_t>();
        return u <= uint64_t(std::numeric_limits<int64_t>::max())
            ? std::hash<int64_t> {}(static_cast<int64_t>(u))
            : std::hash<uint64_t> {}(u);
    }
    if (v.type() == Type::number_integer)
        return std::hash<int64_t> {}(v.get<int64_t>());
    const double d = v.get<double>();
    // The branches mirror the integer cases above: 1.0 hashes as the signed 1, and the double 2^63
    // as the unsigned 2^63. Negative zero is whole as well and hashes as 0, in line with its being
    // equal to 0.
    if (std::isfinite(d) && std::trunc(d) == d) {
        if (d >= -kTwoPow63 && d < kTwoPow63)
            return std::hash<int64_t> {}(static_cast<int64_t>(d));
        if (d >= 0 && d < kTwoPow64)
            return std::hash<uint64_t> {}(static_cast<uint64_t>(d));
    }
    // Fractions, NaN, infinities and whole numbers outside both integer ranges are left. Among
    // these, equal doubles have equal bits, so the bits can serve as the hash.
    return std::hash<uint64_t> {}(std::bit_cast<uint64_t>(d));
}

// The words carry their article because they are placed directly into error messages.
const char* kindName(const Json& v)
{
    switch (v.type()) {
    case Type::null:
        return "null";
    case Type::object:
        return "an object";
    case Type::array:
        return "an array";
    case Type::string:
        return "a string";
    case Type::boolean:
        return "a boolean";
    case Type::number_integer:
    case Type::number_unsigned:
        return "an integer";
    case Type::number_float:
        return "a double";
    case Type::binary:
        return "binary data";
    case Type::discarded:
        break;
    }
    return "nothing";
}

[[noreturn]] void throwWrongKind(const Json& value, const char* what, const char* expected)
{
    // A text in place of an integer gives: "count" must be a number, not a string. All three parts
    // go in through one arg call, so a percent sign inside `what` is not taken for a placeholder.
    throw FormatError(QStringLiteral("\"%1\" must be %2, not %3")
                          .arg(QString::fromUtf8(what), QString::fromLatin1(expected),
                              QString::fromLatin1(kindName(value))));
}

// A member read by `read`; absent or null gives nothing.
template<typename Read>
auto readMember(const Json& object, const char* key, Read read)
    -> std::optional<decltype(read(object, key))>
{
    // A container of the wrong kind is an error, not an absent member; otherwise a malformed
    // record would read as one with its optional fields left out.
    if (!object.is_object())
        throw FormatError(QStringLiteral("Expected an object holding \"%1\", not %2")
                              .arg(QString::fromUtf8(key), QString::fromLatin1(kindName(object))));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // A member that is present with the wrong kind still throws, and the key serves as the name in
    // the message.
    return read(*it, key);
}

// Nesting depth of a JSON text, counting brackets outside strings; stops early past the limit.
bool nestingWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 512, the 512th open bracket passes and the 513th stops the scan.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take the depth below zero. Malformed text is not judged
            // here; the parser rejects it afterwards.
            --depth;
        }
    }
    return true;
}

void writeString(std::string& out, const std::string& s)
{
    // Printable ASCII without quotes or backslashes (ids, most names) reads the same escaped:
    // it is copied as is, without a serialiser per string. Anything else takes the library's
    // own escaping, where invalid UTF-8 becomes U+FFFD instead of failing the write.
    const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends to the caller's string, so nested values need no temporary strings of their own. Each
// level of nesting is one level of recursion.
void write(std::string& out, const Json& v)
{
    switch (v.type()) {
    case Type::null:
    case Type::discarded:
        out += "null";
        return;
    case Type::boolean:
        out += v.get<bool>() ? "true" : "false";
        return;
    case Type::number_integer:
        out += std::to_string(v.get<int64_t>());
        return;
    case Type::number_unsigned:
        out += std::to_string(v.get<uint64_t>());
        return;
    case Type::number_float: {
        // JSON has no NaN or infinities: they are written as null, as the library does.
        const double d = v.get<double>();
        out += std::isfinite(d) ? formatDoubleUtf8(d) : std::string("null");
        return;
    }
    case Type::string:
        writeString(out, v.get_ref<const std::string&>());
        return;
    case Type::array: {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out += ',';
            first = false;
            write(out, e);
        }
        out += ']';
        return;
    }
    case Type::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : v.items()) {
            if (!first)
                out += ',';
            first = false;
            // Keys need the same escaping as text values, since they may hold quotes or control
            // characters.
            writeString(out, key);
            out += ':';
            write(out, value);
        }
        out += '}';
        return;
    }
    case Type::binary:
        out += v.dump();
        return;
    }
}

} // namespace

bool deepEquals(const Json& a, const Json& b)
{
    // Numbers are handled before the type test, because 1 and 1.0 have different types and would
    // be told apart there.
    if (a.is_number() && b.is_number())
        return numbersEqual(a, b);
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Type::object: {
        if (a.size() != b.size())
            return false;
        // With equal sizes and unique keys, finding every key of `a` in `b` also shows that `b`
        // has no others. An ordered object is searched key by key, so the cost grows with the
        // square of the member count.
        for (const auto& [key, value] : a.items()) {
            const auto it = b.find(key);
            if (it == b.end() || !deepEquals(value, *it))
                return false;
        }
        return true;
    }
    case Type::array: {
        if (a.size() != b.size())
            return false;
        // Unlike object keys, array elements must match position by position.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!deepEquals(a[i], b[i]))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

// Values that deepEquals calls equal must get the same hash here, or lookups in hashed containers
// would miss them.
std::size_t deepHash(const Json& value)
{
    // One starting value serves all number types, so 1 and 1.0 still agree after mixing.
    if (value.is_number())
        return mix(0x6e, numberHash(value));
    switch (value.type()) {
    case Type::object: {
        // A sum of the entries' hashes does not depend on their order.
        std::size_t sum = 0;
        // Key and value are mixed before the sum, which ties each value to its key: swapping the
        // values of two keys changes the terms. Overflow of the unsigned sum simply wraps.
        for (const auto& [key, v] : value.items())
            sum += mix(std::hash<std::string> {}(key), deepHash(v));
        return mix(mix(0x6f, value.size()), sum);
    }
    case Type::array: {
        std::size_t h = mix(0x61, value.size());
        for (const auto& e : value)
            h = mix(h, deepHash(e));
        return h;
    }
    case Type::string:
        return mix(0x73, std::hash<std::string> {}(value.get_ref<const std::string&>()));
    case Type::boolean:
        return mix(0x62, value.get<bool>() ? 1 : 0);
    default:
        return mix(static_cast<std::size_t>(value.type()), std::hash<Json> {}(value));
    }
}

int64_t readInt(const Json& value, const char* what)
{
    if (value.type() == Type::number_integer)
        return value.get<int64_t>();
    if (value.type() == Type::number_unsigned) {
        const auto u = value.get<uint64_t>();
        // An unsigned value from 2^63 up would turn negative in the cast.
        if (u > uint64_t(std::numeric_limits<int64_t>::max()))
            throw FormatError(QStringLiteral("\"%1\" is outside the integer range: %2")
                                  .arg(QString::fromUtf8(what), QString::number(u)));
        return static_cast<int64_t>(u);
    }
    // Text and booleans are refused, not converted, so "5" and true both throw.
    if (value.type() != Type::number_float)
        throwWrongKind(value, what, "a number");
    const double d = value.get<double>();
    // The truncated value is what has to fit. For example, 2.9 gives 2 and -2.9 gives -2, while
    // the double 2^63 is refused.
    if (!std::isfinite(d) || !(std::trunc(d) >= -kTwoPow63 && std::trunc(d) < kTwoPow63))
        throw FormatError(QStringLiteral("\"%1\" cannot be read as an integer: %2")
                              .arg(QString::fromUtf8(what), formatDouble(d)));
    return static_cast<int64_t>(std::trunc(d));
}

double readDouble(const Json& value, const char* what)
{
    if (!value.is_number())
        throwWrongKind(value, what, "a number");
    // An integer beyond 2^53 may be rounded to the nearest double.
    return value.get<double>();
}

bool readBool(const Json& value, const char* what)
{
    // The numbers 0 and 1 do not count as booleans and throw.
    if (!value.is_boolean())
        throwWrongKind(value, what, "a boolean");
    return value.get<bool>();
}

QString readString(const Json& value, const char* what)
{
    if (!value.is_string())
        throwWrongKind(value, what, "a string");
    return toQString(value.get_ref<const std::string&>());
}

std::optional<int64_t> readOptionalInt(const Json& object, const char* key)
{
    return readMember(object, key, readInt);
}

std::optional<double> readOptionalDouble(const Json& object, const char* key)
{
    return readMember(object, key, readDouble);
}

std::optional<bool> readOptionalBool(const Json& object, const char* key)
{
    return readMember(object, key, readBool);
}

std::optional<QString> readOptionalString(const Json& object, const char* key)
{
    return readMember(object, key, readString);
}

Json toJson(const QString& text)
{
    return Json(text.toStdString());
}

QString toQString(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

Json parseJson(std::string_view text)
{
    if (!nestingWithin(text, kMaxDepth))
        throw FormatError(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxDepth));
    // Callers have one exception type to catch for bad text. Empty text is malformed as well and
    // ends up here.
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // Mostly parse_error; a number too large for a double ("1e400") is an out_of_range.
        throw FormatError(QString::fromUtf8(e.what()));
    }
}

std::string dumpJson(const Json& value)
{
    std::string out;
    write(out, value);
    return out;
}

// Adds to what `out` already holds, which lets a caller assemble a longer text piece by piece
// without a temporary string for each value.
void appendJson(std::string& out, const Json& value)
{
    write(out, value);
}

// Writes the surrounding quotes too, so the caller adds only separators.
void appendJsonString(std::string& out, const std::string& text)
{
    writeString(out, text);
}

} // namespace velmora
