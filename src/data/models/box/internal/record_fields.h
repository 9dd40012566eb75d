#pragma once

// Writing and reading the fields of stored records in the field-numbered object form: the
// values a record's adapter hands the writer, and the reading rules of its fields.

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/box_value.h"
#include "box_store/registry/object_fields.h"
#include "core/date_time.h"
#include "core/numbers.h"
#include "core/platform_errors.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::box_records {

using box_store::BinaryReader;
using box_store::BoxObjectFields;
using box_store::BoxValue;

// ---- values to the box ----

inline BoxValue optionalText(const std::optional<QString>& value)
{
    return value ? BoxValue(*value) : BoxValue();
}
inline BoxValue date(const DateTime& value)
{
    return BoxValue::object(value);
}
inline BoxValue optionalDate(const std::optional<DateTime>& value)
{
    return value ? date(*value) : BoxValue();
}
inline BoxValue texts(const QStringList& list)
{
    return BoxValue::stringList(list);
}
template<typename T> BoxValue records(const std::vector<T>& items)
{
    std::vector<BoxValue> list;
    list.reserve(items.size());
    for (const T& item : items)
        list.push_back(BoxValue::object(item));
    return BoxValue::list(std::move(list));
}

// ---- values from the box ----

// The fields of one stored record with their reading rules: required fields must be
// present and not null; the others take their default when absent or null. A value of another
// kind fails with FormatError naming the field.
class RecordFields {
public:
    explicit RecordFields(BinaryReader& reader)
        : m(BoxObjectFields::read(reader))
    {
    }

    bool has(int i) const { return !m[i].isNull(); }

    QString text(int i) const { return checkedText(m.required(i), i); }
    QString textOr(int i) const { return has(i) ? checkedText(m[i], i) : QString(); }
    std::optional<QString> optionalText(int i) const
    {
        return has(i) ? std::optional(checkedText(m[i], i)) : std::nullopt;
    }
    int64_t integer(int i) const { return toInteger(m.required(i), i); }
    int64_t integerOr(int i, int64_t fallback) const
    {
        return has(i) ? toInteger(m[i], i) : fallback;
    }
    bool boolOr(int i) const
    {
        if (!has(i))
            return false;
        if (m[i].kind() != BoxValue::Kind::Bool)
            kindError(i, "a boolean");
        return m[i].toBool();
    }
    DateTime date(int i) const { return object<DateTime>(m.required(i), i, "a date-time"); }
    std::optional<DateTime> optionalDate(int i) const
    {
        return optionalObject<DateTime>(i, "a date-time");
    }
    QStringList textsOr(int i) const
    {
        if (!has(i))
            return {};
        const BoxValue& value = m[i];
        if (value.kind() == BoxValue::Kind::StringList)
            return value.toStringList();
        QStringList list;
        for (const BoxValue& element : listOf(value, i, "a list of texts"))
            list.push_back(checkedText(element, i));
        return list;
    }
    template<typename T> std::vector<T> recordsOr(int i, const char* what) const
    {
        std::vector<T> items;
        if (!has(i))
            return items;
        for (const BoxValue& element : listOf(m[i], i, what))
            items.push_back(object<T>(element, i, what));
        return items;
    }
    template<typename T> T objectOr(int i, T fallback, const char* what) const
    {
        return has(i) ? object<T>(m[i], i, what) : fallback;
    }
    template<typename T> std::optional<T> optionalObject(int i, const char* what) const
    {
        return has(i) ? std::optional(object<T>(m[i], i, what)) : std::nullopt;
    }

private:
    [[noreturn]] static void kindError(int i, const char* expected)
    {
        throw FormatError(QStringLiteral("Field %1 of the stored record is not %2")
                              .arg(i)
                              .arg(QLatin1String(expected)));
    }
    static QString checkedText(const BoxValue& value, int i)
    {
        if (value.kind() != BoxValue::Kind::String)
            kindError(i, "a text");
        return value.toString();
    }
    static int64_t toInteger(const BoxValue& value, int i)
    {
        if (value.kind() == BoxValue::Kind::Int)
            return value.toInt();
        if (value.kind() != BoxValue::Kind::Double)
            kindError(i, "a number");
        return truncateToInt64(value.toDouble());
    }
    static const std::vector<BoxValue>& listOf(const BoxValue& value, int i, const char* what)
    {
        if (value.kind() != BoxValue::Kind::List)
            kindError(i, what);
        return value.toList();
    }
    template<typename T> static T object(const BoxValue& value, int i, const char* what)
    {
        const T* v = value.template objectAs<T>();
        if (!v)
            kindError(i, what);
        return *v;
    }

    BoxObjectFields m;
};

} // namespace velmora::box_records
