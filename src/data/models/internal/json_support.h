#pragma once

// Readers and writers shared by the JSON map forms of the records. Every reader throws
// FormatError (or the core readers' errors) on a value of the wrong kind; none returns a
// partial record.

#include "data/models/json_map.h"

#include "core/date_time.h"
#include "core/json.h"
#include "core/ordered_map.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora::models_internal {

// --- reading -------------------------------------------------------------------------------

// The member under `key`, or null when it is absent (a present null is returned as it is).
const Json* member(const Json& object, const char* key);
// The member under `key` unless it is absent or null.
const Json* presentMember(const Json& object, const char* key);
// The member under `key`; throws FormatError when it is absent or null.
const Json& required(const Json& object, const char* key);
// Throws FormatError naming `what` unless `value` is an object / an array.
const Json& expectObject(const Json& value, const char* what);
const Json& expectArray(const Json& value, const char* what);
// Throws FormatError unless `value` is an object (for the record readers' own argument).
void expectRecordObject(const Json& value, const char* typeName);

QString requiredString(const Json& object, const char* key);
int64_t requiredInt(const Json& object, const char* key);
double requiredDouble(const Json& object, const char* key);
DateTime requiredDateTime(const Json& object, const char* key);
// Absent or null give nothing.
std::optional<DateTime> optionalDateTime(const Json& object, const char* key);

QString stringOr(const Json& object, const char* key, const QString& fallback);
int64_t intOr(const Json& object, const char* key, int64_t fallback);
double doubleOr(const Json& object, const char* key, double fallback);
bool boolOr(const Json& object, const char* key, bool fallback);
// An optional object member taken unchanged; absent or null give the empty map.
JsonMap mapOr(const Json& object, const char* key);
// An optional array of texts; absent or null give the empty list.
QStringList stringListOr(const Json& object, const char* key);
// An optional object of booleans; absent or null give nothing.
std::optional<std::vector<std::pair<QString, bool>>> boolMapOr(const Json& object, const char* key);

// An ARGB integer as the colour converter reads it: the low 32 bits of the truncated number.
int64_t readArgb(const Json& value, const char* what);
std::optional<int64_t> optionalArgb(const Json& object, const char* key);
// As optionalArgb, for the colours of branches and folders, which have always been stored as
// integers: a number with a fraction (or any other kind) fails.
std::optional<int64_t> optionalIntegerArgb(const Json& object, const char* key);

QString keyText(const std::string& key);

// --- writing -------------------------------------------------------------------------------

std::string utf8(const QString& text);
Json jsonText(const QString& text);
Json jsonDateTime(const DateTime& value);
Json jsonOptionalText(const std::optional<QString>& text);
Json jsonOptionalDateTime(const std::optional<DateTime>& value);
Json jsonOptionalInt(const std::optional<int64_t>& value);
Json jsonStringList(const QStringList& list);
// A colour as the non-negative ARGB integer.
Json jsonArgb(int64_t argb);
Json jsonOptionalArgb(const std::optional<int64_t>& argb);

// Builds an object whose keys are known to be distinct, appending without the linear key search
// of the ordered object.
class ObjectWriter {
public:
    explicit ObjectWriter(std::size_t expectedSize);
    ObjectWriter& add(const char* key, Json value);
    ObjectWriter& add(std::string key, Json value);
    Json take() { return std::move(m_json); }

private:
    Json m_json;
};

// --- maps and lists of records ---------------------------------------------------------

// A JSON object of record maps, keys kept in order; every value must be a map.
template<typename R> OrderedMap<QString, R> readRecordMap(const Json& json, const char* what)
{
    const Json& map = expectObject(json, what);
    OrderedMap<QString, R> out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.set(keyText(it.key()), R::fromJson(expectObject(it.value(), what)));
    return out;
}

template<typename R> Json writeRecordMap(const OrderedMap<QString, R>& map)
{
    ObjectWriter out(map.size());
    for (const auto& [key, record] : map)
        out.add(utf8(key), record.toJson());
    return out.take();
}

template<typename R> std::vector<R> readRecordList(const Json& json, const char* what)
{
    const Json& list = expectArray(json, what);
    std::vector<R> out;
    out.reserve(list.size());
    for (const Json& element : list)
        out.push_back(R::fromJson(expectObject(element, what)));
    return out;
}

// An optional list of record maps; absent or null give the empty list.
template<typename R> std::vector<R> recordListOr(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    return value ? readRecordList<R>(*value, key) : std::vector<R>();
}

template<typename R> Json writeRecordList(const std::vector<R>& list)
{
    Json out = Json::array();
    auto& array = out.get_ref<Json::array_t&>();
    array.reserve(list.size());
    for (const R& record : list)
        array.push_back(record.toJson());
    return out;
}

} // namespace velmora::models_internal
