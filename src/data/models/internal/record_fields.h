#pragma once

// A record's fields listed once serve its JSON map, its text form and its hash: `fields` is a
// callable that hands each (name, value) pair, in order, to the visitor it is given.

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace velmora::models_internal {

inline Json jsonValue(const QString& v)
{
    return jsonText(v);
}
inline Json jsonValue(const DateTime& v)
{
    return jsonDateTime(v);
}
inline Json jsonValue(const std::optional<QString>& v)
{
    return jsonOptionalText(v);
}
inline Json jsonValue(const std::optional<DateTime>& v)
{
    return jsonOptionalDateTime(v);
}
inline Json jsonValue(const std::optional<int64_t>& v)
{
    return jsonOptionalInt(v);
}
inline Json jsonValue(int64_t v)
{
    return v;
}
inline Json jsonValue(bool v)
{
    return v;
}
template<typename E>
requires std::is_enum_v<E> Json jsonValue(E v)
{
    return jsonText(enumName(v));
}
inline Json jsonValue(const QStringList& v)
{
    return jsonStringList(v);
}
template<typename R> Json jsonValue(const std::vector<R>& records)
{
    return writeRecordList(records);
}
// A record as its own JSON map.
template<typename R>
requires requires(const R& r)
{
    r.toJson();
}
Json jsonValue(const R& record)
{
    return record.toJson();
}

template<typename Fields> Json fieldsJson(const Fields& fields, std::size_t fieldCount)
{
    ObjectWriter writer(fieldCount);
    fields([&](const char* name, const auto& value) { writer.add(name, jsonValue(value)); });
    return writer.take();
}

template<typename Fields> QString fieldsText(const Fields& fields, const char* typeName)
{
    TextForm form(typeName);
    fields([&](const char* name, const auto& value) { form.field(name, value); });
    return form.text();
}

// The same value as hashRecord over the fields in their order.
template<typename Fields> std::size_t fieldsHash(const Fields& fields, const char* typeName)
{
    std::size_t seed = qHash(QLatin1String(typeName));
    fields([&](const char*, const auto& value) { seed = mix(seed, hashOf(value)); });
    return seed;
}

} // namespace velmora::models_internal
