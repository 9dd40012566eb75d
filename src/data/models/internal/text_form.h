/*
 * Renders values as diagnostic text through one overload set, textOf, which TextForm::field
 * applies to each field of a record. Wrappers and containers call textOf again for their contents,
 * so nested values need no code of their own. For Qt and standard element types, those inner calls
 * find only overloads declared above them, so the order of the declarations matters. Texts are not
 * quoted or escaped, so the result is for reading, not for parsing.
 */
#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_map.h"
#include "data/models/shared_value.h"

#include "core/date_time.h"
#include "core/numbers.h"
#include "core/ordered_map.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace velmora::models_internal {

inline QString textOf(const QString& v)
{
    return v;
}
inline QString textOf(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
// A plain int converts equally well to bool, int64_t and double, so passing one is ambiguous and
// does not compile; counts must be int64_t.
inline QString textOf(int64_t v)
{
    return QString::number(v);
}
inline QString textOf(double v)
{
    return formatDouble(v);
}
inline QString textOf(const DateTime& v)
{
    return v.toString();
}
inline QString textOf(const JsonMap& v)
{
    return v.toString();
}

template<typename E>
requires std::is_enum_v<E> QString textOf(E v)
{
    return enumText(v);
}

// Picks up types that have their own toString. The excluded types are served by the overloads
// above.
template<typename T>
requires requires(const T& t)
{
    t.toString();
} &&(!std::is_same_v<T, DateTime>)&&(!std::is_same_v<T, JsonMap>)&&(
    !std::is_same_v<T, QString>)QString textOf(const T& v)
{
    return v.toString();
}

template<typename T> QString textOf(const std::optional<T>& v)
{
    return v ? textOf(*v) : QStringLiteral("null");
}

template<typename T> QString textOf(const std::vector<T>& list)
{
    QString out = QStringLiteral("[");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += textOf(list[i]);
    }
    return out + u']';
}

// Elements are joined as they are: the single text "a, b" and the two texts "a" and "b" both give
// [a, b].
inline QString textOf(const QStringList& list)
{
    return u'[' + list.join(QStringLiteral(", ")) + u']';
}

template<typename K, typename V, typename H> QString textOf(const OrderedMap<K, V, H>& map)
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += textOf(key) + QStringLiteral(": ") + textOf(value);
    }
    return out + u'}';
}

template<typename T> QString textOf(const Shared<T>& v)
{
    return textOf(v.get());
}

// "Type(name: value, name: value)": the diagnostic text form of every record.
class TextForm {
public:
    explicit TextForm(const char* typeName)
        : m_text(QString::fromLatin1(typeName) + u'(')
    {
    }

    template<typename T> TextForm& field(const char* name, const T& value)
    {
        // The count is 0 only at the first field, so the separator goes between fields and not
        // after the parenthesis.
        if (m_count++)
            m_text += QStringLiteral(", ");
        m_text += QLatin1String(name) + QStringLiteral(": ") + textOf(value);
        return *this;
    }
    QString text() const { return m_text + u')'; }

private:
    // Kept without the closing parenthesis, which text() adds to its copy; fields can still be
    // added after a call to text().
    QString m_text;
    int m_count = 0;
};

// Colours in text forms: "0xAARRGGBB".
inline QString argbText(int64_t argb)
{
    // The cast keeps the low 32 bits, so -1 gives 0xFFFFFFFF. Padding restores leading zeros: 255
    // becomes "ff", then "000000ff", then 0x000000FF. toUpper covers the digits only, so the x
    // stays lower case.
    return QStringLiteral("0x")
        + QString::number(static_cast<uint32_t>(argb), 16).rightJustified(8, u'0').toUpper();
}

inline QString argbText(const std::optional<int64_t>& argb)
{
    return argb ? argbText(*argb) : QStringLiteral("null");
}

} // namespace velmora::models_internal
