#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// Name tables of the model's enumerations. Each enumeration specialises EnumInfo with its type
// name and the value names in stored order (the index is the box form, the name the JSON form).
template<typename E> struct EnumInfo;

template<typename E> QString enumName(E value)
{
    return QString::fromLatin1(EnumInfo<E>::names[static_cast<std::size_t>(value)]);
}

// The diagnostic text form "Enum.value".
template<typename E> QString enumText(E value)
{
    return QString::fromLatin1(EnumInfo<E>::typeName) + u'.' + enumName(value);
}

// The value whose name is exactly `name`, or nothing.
template<typename E> std::optional<E> enumFromName(QStringView name)
{
    const auto& names = EnumInfo<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == QLatin1String(names[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

// The value at a stored index, or nothing.
template<typename E> std::optional<E> enumFromIndex(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(EnumInfo<E>::names.size()))
        return std::nullopt;
    return static_cast<E>(index);
}

// All supported names joined by ", " (for error messages).
template<typename E> QString enumNameList()
{
    QString out;
    for (const char* name : EnumInfo<E>::names) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += QLatin1String(name);
    }
    return out;
}

} // namespace velmora
