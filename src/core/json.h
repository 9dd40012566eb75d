#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// Every JSON value in the system keeps its keys in insertion order.
using Json = nlohmann::ordered_json;

// Deep equality and hash that ignore the key order of objects. Numbers compare by exact value
// across int and double (1 equals 1.0, 2^53 + 1 does not equal the double 2^53); doubles with
// the very same bits are equal too, so a NaN equals itself.
bool deepEquals(const Json& a, const Json& b);
std::size_t deepHash(const Json& value);

// Readers of JSON values for records. Each throws FormatError with a message naming `what`
// when the value has the wrong kind.
// Any number, truncated toward zero; NaN, infinities and out-of-range values throw.
int64_t readInt(const Json& value, const char* what);
// Any number (integers included) as a double.
double readDouble(const Json& value, const char* what);
bool readBool(const Json& value, const char* what);
QString readString(const Json& value, const char* what);

// The same for an object member: absent or null gives nothing.
std::optional<int64_t> readOptionalInt(const Json& object, const char* key);
std::optional<double> readOptionalDouble(const Json& object, const char* key);
std::optional<bool> readOptionalBool(const Json& object, const char* key);
std::optional<QString> readOptionalString(const Json& object, const char* key);

// Conversions between QString and JSON strings (UTF-8).
Json toJson(const QString& text);
QString toQString(const std::string& utf8);

// Parses JSON text; throws FormatError on malformed text and on nesting deeper than 512 levels
// (the readers and writers recurse, so deeper input would exhaust the stack).
Json parseJson(std::string_view text);
// Compact text, keys in their stored order, doubles through formatDouble. JSON has no NaN or
// infinities: they are written as null, as the JSON library does. Invalid UTF-8 in texts is
// written as U+FFFD.
std::string dumpJson(const Json& value);

} // namespace velmora
