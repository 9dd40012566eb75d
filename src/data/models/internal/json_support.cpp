/*
 * Converts between JSON members and typed values. Reading goes through member and presentMember,
 * which treats a null like an absent key; the required readers then throw, while the optional ones
 * give their fallback or nothing. A fallback stands in for a missing value, not for a wrong one: a
 * value of the wrong kind is an error in both groups. The writers turn a missing optional into
 * null, which the optional readers take as absent again.
 */
#include "data/models/internal/json_support.h"

#include "core/platform_errors.h"
#include "core/utf8.h"

namespace velmora::models_internal {

namespace {

// Only builds the error; the caller throws it. For example, wrongKind("roles", "a list") reads:
// "roles" must be a list.
FormatError wrongKind(const char* what, const char* expected)
{
    return FormatError(
        QStringLiteral("\"%1\" must be %2").arg(QLatin1String(what), QLatin1String(expected)));
}

} // namespace

// The pointer refers into `object`, so it must not outlive it or a change to its members. On a
// JSON value that is not an object, find gives end(), so the result is null rather than an error.
const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* presentMember(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

// A value that is not an object is reported as a missing key too, so check it with expectObject or
// expectRecordObject first to get the accurate message.
const Json& required(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        throw FormatError(QStringLiteral("Missing required key \"%1\"").arg(QLatin1String(key)));
    return *value;
}

const Json& expectObject(const Json& value, const char* what)
{
    if (!value.is_object())
        throw wrongKind(what, "a map");
    return value;
}

const Json& expectArray(const Json& value, const char* what)
{
    if (!value.is_array())
        throw wrongKind(what, "a list");
    return value;
}

void expectRecordObject(const Json& value, const char* typeName)
{
    if (!value.is_object())
        throw FormatError(
            QStringLiteral("%1: a JSON map is required").arg(QLatin1String(typeName)));
}

QString requiredString(const Json& object, const char* key)
{
    return readString(required(object, key), key);
}

int64_t requiredInt(const Json& object, const char* key)
{
    return readInt(required(object, key), key);
}

double requiredDouble(const Json& object, const char* key)
{
    return readDouble(required(object, key), key);
}

DateTime requiredDateTime(const Json& object, const char* key)
{
    return DateTime::parse(requiredString(object, key));
}

std::optional<DateTime> optionalDateTime(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    return DateTime::parse(readString(*value, key));
}

QString stringOr(const Json& object, const char* key, const QString& fallback)
{
    const Json* value = presentMember(object, key);
    return value ? readString(*value, key) : fallback;
}

// A stored 0 is a value and comes back as 0; only an absent or null member gives the fallback.
int64_t intOr(const Json& object, const char* key, int64_t fallback)
{
    const Json* value = presentMember(object, key);
    return value ? readInt(*value, key) : fallback;
}

double doubleOr(const Json& object, const char* key, double fallback)
{
    const Json* value = presentMember(object, key);
    return value ? readDouble(*value, key) : fallback;
}

bool boolOr(const Json& object, const char* key, bool fallback)
{
    const Json* value = presentMember(object, key);
    return value ? readBool(*value, key) : fallback;
}

JsonMap mapOr(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    // JsonMap's const overload copies the member, so the result does not depend on the lifetime of
    // `object`.
    return value ? JsonMap(expectObject(*value, key)) : JsonMap();
}

QStringList stringListOr(const Json& object, const char* key)
{
    QStringList out;
    const Json* value = presentMember(object, key);
    if (!value)
        return out;
    const Json& list = expectArray(*value, key);
    out.reserve(static_cast<qsizetype>(list.size()));
    // One bad element fails the whole list. Elements are read under the list's key, so the error
    // does not tell which of them it was.
    for (const Json& element : list)
        out.push_back(readString(element, key));
    return out;
}

// Keeps the order of the members. An empty object gives a present, empty vector, which callers can
// tell from the missing value of an absent key.
std::optional<std::vector<std::pair<QString, bool>>> boolMapOr(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    const Json& map = expectObject(*value, key);
    std::vector<std::pair<QString, bool>> out;
    out.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        out.emplace_back(keyText(it.key()), readBool(it.value(), key));
    return out;
}

int64_t readArgb(const Json& value, const char* what)
{
    // The mask folds a colour stored as a signed 32-bit number into the non-negative form:
    // -16777216 becomes 4278190080, which is 0xFF000000. Bits above the low 32 are dropped.
    return readInt(value, what) & 0xFFFFFFFFLL;
}

std::optional<int64_t> optionalArgb(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    return readArgb(*value, key);
}

std::optional<int64_t> optionalIntegerArgb(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    // The check looks at the stored kind, not at the amount: 4278190080 passes, but 4278190080.0
    // is a floating-point value and throws although it is whole.
    if (!value->is_number_integer())
        throw wrongKind(key, "an integer colour");
    return readArgb(*value, key);
}

QString keyText(const std::string& key)
{
    // Passing the length keeps a key that contains a NUL character whole.
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

std::string utf8(const QString& text)
{
    return utf8String(text);
}

Json jsonText(const QString& text)
{
    return Json(utf8(text));
}

Json jsonDateTime(const DateTime& value)
{
    return jsonText(value.toIso8601());
}

Json jsonOptionalText(const std::optional<QString>& text)
{
    return text ? jsonText(*text) : Json();
}

Json jsonOptionalDateTime(const std::optional<DateTime>& value)
{
    return value ? jsonDateTime(*value) : Json();
}

Json jsonOptionalInt(const std::optional<int64_t>& value)
{
    return value ? Json(*value) : Json();
}

Json jsonStringList(const QStringList& list)
{
    Json out = Json::array();
    // Json has no reserve of its own, so the underlying array is reached directly; the value must
    // already be an array for get_ref to succeed.
    out.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(list.size()));
    for (const QString& text : list)
        out.push_back(jsonText(text));
    return out;
}

Json jsonArgb(int64_t argb)
{
    // Same mask as readArgb, so a written colour reads back as the same number.
    return Json(argb & 0xFFFFFFFFLL);
}

Json jsonOptionalArgb(const std::optional<int64_t>& argb)
{
    return argb ? jsonArgb(*argb) : Json();
}

ObjectWriter::ObjectWriter(std::size_t expectedSize)
    : m_json(Json::object())
{
    // Only a capacity hint: adding more members than expected still works, at the cost of a
    // reallocation.
    m_json.get_ref<Json::object_t&>().reserve(expectedSize);
}

ObjectWriter& ObjectWriter::add(const char* key, Json value)
{
    // Appends straight to the underlying vector with no check for an existing key. Adding a key
    // twice would keep both entries, and find would then see only the first. take() moves the
    // object out, so no add may follow it.
    m_json.get_ref<Json::object_t&>().emplace_back(key, std::move(value));
    return *this;
}

ObjectWriter& ObjectWriter::add(std::string key, Json value)
{
    m_json.get_ref<Json::object_t&>().emplace_back(std::move(key), std::move(value));
    return *this;
}

} // namespace velmora::models_internal
